/*
 * Serves messages sent to a window class by other processes, over a Unix-domain stream socket
 * driven by Qt notifiers. A connection goes from OnAccept to OnReadable, which gathers one
 * fixed-size request frame, then through the waiting queue to RunWaiting and Answer, which calls
 * the handler, sends one reply and drops the connection. The conns map owns the connections, while
 * the queue and the Qt callbacks hold weak references. Close undoes Listen, after which the same
 * object can listen again.
 */
#include "WindowClassIpc.h"
#include "ClassSocket.h"

#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <deque>
#include <map>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using namespace classsocket;

namespace {

// A request must arrive this soon after its connection.
constexpr int kRequestArrivalMs = 5000;

} // namespace

UINT RegisteredMessageNumber(LPCTSTR name)
{
    if (!name || !*name)
        return 0;
    // Upper-casing by Qt does not depend on the locale, so two processes with different locales
    // still get the same number.
    return MessageNumberOfUpperCaseName(QString::fromWCharArray(name).toUpper().toStdU16String());
}

std::wstring VisibleClassName(LPCTSTR className)
{
    // "Main" becomes "WCE_Main"; a null name gives the bare prefix.
    return std::wstring(L"WCE_") + (className ? className : L"");
}

// ---------------------------------------------------------------- receiving side

struct WindowClassServer::Impl : std::enable_shared_from_this<Impl> {
    // One accepted connection, good for one request and one reply. Drop sets fd to -1, which is
    // how code that held the connection across a handler call learns that it has ended.
    struct Conn {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        QTimer* timer = nullptr;
        std::string buffer;
        bool busy = false; // its request has arrived: it waits or is being handled
        ClassRequest request;
        bool valid = false; // the request is well-formed
    };

    int listenFd = -1;
    QSocketNotifier* acceptNotifier = nullptr;
    Handler handler;
    std::string folder;
    std::string name;
    // Identity of the socket file as bound, so that Close can tell it from a file that another
    // program has since put under the same name.
    dev_t dev = 0;
    ino_t ino = 0;
    std::map<int, std::shared_ptr<Conn>> conns;
    // Arrived requests in their order, while the gate is shut.
    std::deque<std::weak_ptr<Conn>> waiting;
    // An empty gate counts as open.
    std::function<bool()> gate;

    ~Impl() { Close(); }

    BOOL Listen(LPCTSTR className, Handler h);
    void Close();
    void OnAccept();
    void OnReadable(const std::shared_ptr<Conn>& conn);
    void RunWaiting();
    void Answer(const std::shared_ptr<Conn>& conn);
    void Drop(const std::shared_ptr<Conn>& conn);
};

BOOL WindowClassServer::Impl::Listen(LPCTSTR className, Handler h)
{
    if (listenFd >= 0 || !className || !*className || !h)
        return FALSE;
    std::string sockName = Utf8Of(VisibleClassName(className));
    std::string dir = DeviceRoot();
    SocketPlace place;
    if (!MakePlace(dir, sockName, place))
        return FALSE;

    // A socket left by a program that has ended is replaced; a running one is not.
    struct stat st {};
    if (fstatat(place.dirFd, sockName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return FALSE;
        // A connection that succeeds proves that a listener is alive. It is closed without sending
        // anything, which the other side takes as a sender that gave up.
        int probe = ConnectClass(dir, sockName, Clock::now() + std::chrono::milliseconds(kProbeTimeoutMs));
        if (probe >= 0) {
            ::close(probe);
            return FALSE;
        }
        // ENOENT is fine: the file went away by itself after the check, and the name is free.
        if (unlinkat(place.dirFd, sockName.c_str(), 0) != 0 && errno != ENOENT)
            return FALSE;
    }

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return FALSE;
    // The order matters: permissions are narrowed to the owner before listen, and until listen
    // runs a connection attempt is refused. The fstatat call records the identity that Close
    // compares.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&place.addr), place.len) != 0
        || fchmodat(place.dirFd, sockName.c_str(), S_IRUSR | S_IWUSR, 0) != 0
        || fstatat(place.dirFd, sockName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || ::listen(fd, 16) != 0) {
        ::close(fd);
        return FALSE;
    }
    listenFd = fd;
    dev = st.st_dev;
    ino = st.st_ino;
    // Close works from these copies and does not ask DeviceRoot again.
    folder = dir;
    name = sockName;
    handler = std::move(h);

    std::weak_ptr<Impl> weak = weak_from_this();
    acceptNotifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read);
    QObject::connect(acceptNotifier, &QSocketNotifier::activated, [weak] {
        if (auto self = weak.lock())
            self->OnAccept();
    });
    return TRUE;
}

void WindowClassServer::Impl::Close()
{
    // Drop erases from conns, so the loop walks a copy.
    auto all = conns;
    for (auto& [fd, conn] : all)
        Drop(conn);
    conns.clear();
    waiting.clear();
    if (acceptNotifier) {
        acceptNotifier->setEnabled(false);
        delete acceptNotifier;
        acceptNotifier = nullptr;
    }
    if (listenFd >= 0) {
        ::close(listenFd);
        listenFd = -1;
        // Remove the socket only when it is still ours.
        SocketPlace place;
        struct stat st {};
        if (MakePlace(folder, name, place)
            && fstatat(place.dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == dev
            && st.st_ino == ino)
            unlinkat(place.dirFd, name.c_str(), 0);
    }
    handler = nullptr;
}

void WindowClassServer::Impl::OnAccept()
{
    for (;;) {
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // A client that went away before it was accepted must not end the loop, as others may
            // be queued behind it.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: all taken
        }
        if (!PeerIsOwnUser(fd)) {
            ::close(fd);
            continue;
        }
        auto conn = std::make_shared<Conn>();
        conn->fd = fd;
        conns[fd] = conn;
        std::weak_ptr<Impl> weak = weak_from_this();
        // The callbacks live as long as the notifier and the timer, so they hold weak references
        // and keep neither the server nor the connection alive.
        std::weak_ptr<Conn> weakConn = conn;
        conn->notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read);
        QObject::connect(conn->notifier, &QSocketNotifier::activated, [weak, weakConn] {
            auto self = weak.lock();
            auto c = weakConn.lock();
            if (self && c)
                self->OnReadable(c);
        });
        conn->timer = new QTimer;
        conn->timer->setSingleShot(true);
        QObject::connect(conn->timer, &QTimer::timeout, [weak, weakConn] {
            auto self = weak.lock();
            auto c = weakConn.lock();
            // The time limit covers only the arrival of the request. Once busy, it may wait for
            // the gate or the handler for as long as they take.
            if (self && c && !c->busy)
                self->Drop(c);
        });
        conn->timer->start(kRequestArrivalMs);
    }
}

void WindowClassServer::Impl::OnReadable(const std::shared_ptr<Conn>& conn)
{
    if (conn->busy || conn->fd < 0)
        return;
    char chunk[sizeof(RequestFrame)];
    while (conn->buffer.size() < sizeof(RequestFrame)) {
        // Asks for just the missing bytes, so the buffer cannot grow past one frame; with 10 bytes
        // in hand it asks for the frame size less 10.
        ssize_t n = ::recv(conn->fd, chunk, sizeof(RequestFrame) - conn->buffer.size(), 0);
        if (n > 0) {
            conn->buffer.append(chunk, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return; // the rest comes later
        } else {
            Drop(conn); // the sender gave up, or only probed
            return;
        }
    }

    std::optional<ClassRequest> decoded = DecodeRequestFrame(conn->buffer.data(), conn->buffer.size());
    conn->busy = true;
    // The descriptor stays readable if the sender closes or writes more, and an enabled notifier
    // would then keep firing while the request waits.
    conn->notifier->setEnabled(false);
    conn->timer->stop();
    // A malformed frame is queued too, and gets its refusal in its turn.
    conn->valid = decoded.has_value();
    if (decoded)
        conn->request = *decoded;
    waiting.push_back(conn);
    RunWaiting();
}

// Runs the waiting requests in order while the gate lets them.
void WindowClassServer::Impl::RunWaiting()
{
    // The handler may run nested loops in which this server is closed or destroyed;
    // keep what is needed afterwards alive.
    auto self = shared_from_this();
    // The gate is asked again before each request, since the handler just run may have shut it.
    while (!waiting.empty() && (!gate || gate())) {
        auto conn = waiting.front().lock();
        // Removed before it is answered: a nested event loop in the handler can re-enter
        // RunWaiting, which must not find the same request again.
        waiting.pop_front();
        if (conn && conn->fd >= 0)
            Answer(conn);
    }
}

void WindowClassServer::Impl::Answer(const std::shared_ptr<Conn>& conn)
{
    // Starts as a refusal, which stands for a malformed frame, a missing handler and a handler
    // without a result.
    ReplyFrame reply { kMagic, kReplyRefused, 0 };
    if (conn->valid) {
        // Close, called from inside the handler, clears the member; the copy keeps the running
        // function alive.
        Handler h = handler;
        std::optional<LRESULT> result;
        if (h)
            result = h(conn->request);
        if (conn->fd < 0)
            return; // closed meanwhile: the sender sees the connection end
        if (result) {
            reply.status = kReplyOk;
            reply.result = int64_t(*result);
        }
    }
    // The reply fits in the empty socket buffer; a sender that has gone away
    // is no concern of ours.
    (void)::send(conn->fd, &reply, sizeof(reply), MSG_NOSIGNAL);
    Drop(conn);
}

void WindowClassServer::Impl::Drop(const std::shared_ptr<Conn>& conn)
{
    if (conn->fd < 0)
        return;
    // A notifier is disabled before its descriptor closes; one that may be
    // delivering its signal right now is deleted later.
    conn->notifier->setEnabled(false);
    conn->timer->stop();
    if (conn->busy) {
        conn->notifier->deleteLater();
        conn->timer->deleteLater();
    } else {
        delete conn->notifier;
        delete conn->timer;
    }
    conn->notifier = nullptr;
    conn->timer = nullptr;
    // Erased before the descriptor closes, as its number can be reused by the next connection. The
    // conn argument must not be a reference to the map's own element, which is destroyed here; the
    // callers pass copies.
    conns.erase(conn->fd);
    ::close(conn->fd);
    conn->fd = -1;
}

WindowClassServer::WindowClassServer()
    : d(std::make_shared<Impl>())
{
}

WindowClassServer::~WindowClassServer()
{
    // Closed explicitly because RunWaiting may hold another reference to Impl further up the
    // stack, and giving up d would then not destroy it yet.
    d->Close();
}

BOOL WindowClassServer::Listen(LPCTSTR className, Handler handler)
{
    return d->Listen(className, std::move(handler));
}

void WindowClassServer::Close()
{
    d->Close();
}

bool WindowClassServer::IsListening() const
{
    return d->listenFd >= 0;
}

void WindowClassServer::SetGate(std::function<bool()> ready)
{
    d->gate = std::move(ready);
}

void WindowClassServer::Resume()
{
    std::weak_ptr<Impl> weak = d;
    // A zero timer runs from the event loop after the caller has returned. Several calls do no
    // harm, since a later run finds the queue empty or goes on with what is left.
    QTimer::singleShot(0, [weak] {
        if (auto self = weak.lock())
            self->RunWaiting();
    });
}

size_t WindowClassServer::WaitingRequests() const
{
    // The request being handled has already left the queue and is not counted.
    size_t n = 0;
    for (const auto& w : d->waiting)
        if (auto conn = w.lock(); conn && conn->fd >= 0)
            ++n;
    return n;
}

} // namespace platform
