#include "WindowClassIpc.h"

#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// Wire format (same machine, native byte order).
constexpr uint32_t kMagic = 0x4D4C4457; // "WDLM"
constexpr uint32_t kReplyOk = 0;
constexpr uint32_t kReplyRefused = 1;

struct RequestFrame {
    uint32_t magic;
    uint32_t kind;
    uint32_t message;
    uint32_t reserved;
    uint64_t wParam;
    int64_t lParam;
};
struct ReplyFrame {
    uint32_t magic;
    uint32_t status;
    int64_t result;
};
static_assert(sizeof(RequestFrame) == 32 && sizeof(ReplyFrame) == 16);

// A request must arrive this soon after its connection.
constexpr int kRequestArrivalMs = 5000;
// Longest wait when only probing whether a class exists.
constexpr int kProbeTimeoutMs = 2000;

using Clock = std::chrono::steady_clock;

std::string DeviceFolder()
{
    const char* env = getenv("WDL_DEVICE_ROOT");
    std::string root = (env && *env) ? env : "./device";
    std::error_code ec;
    auto abs = std::filesystem::absolute(root, ec);
    return ec ? root : abs.lexically_normal().string();
}

std::string ToUtf8(const std::wstring& s)
{
    return QString::fromWCharArray(s.data(), qsizetype(s.size())).toStdString();
}

// One path component, nothing that walks elsewhere.
bool IsUsableName(const std::string& name)
{
    if (name.empty() || name.size() > 80 || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\0')
            return false;
    return true;
}

// The socket's address: its path in the folder, or, when that is too long for
// sun_path, the same file reached through the folder's descriptor.
struct SocketPlace {
    int dirFd = -1;
    sockaddr_un addr {};
    socklen_t len = 0;
    SocketPlace() = default;
    SocketPlace(const SocketPlace&) = delete;
    SocketPlace& operator=(const SocketPlace&) = delete;
    ~SocketPlace()
    {
        if (dirFd >= 0)
            ::close(dirFd);
    }
};

bool MakePlace(const std::string& folder, const std::string& name, SocketPlace& p)
{
    if (!IsUsableName(name))
        return false;
    p.dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (p.dirFd < 0)
        return false;
    std::string path = folder + "/" + name;
    if (path.size() >= sizeof(p.addr.sun_path))
        path = "/proc/self/fd/" + std::to_string(p.dirFd) + "/" + name;
    if (path.size() >= sizeof(p.addr.sun_path))
        return false;
    p.addr.sun_family = AF_UNIX;
    std::memcpy(p.addr.sun_path, path.c_str(), path.size() + 1);
    p.len = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

bool PeerIsOwnUser(int fd)
{
    ucred cred {};
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return false;
    return cred.uid == geteuid();
}

int MsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd pfd { fd, events, 0 };
        int r = ::poll(&pfd, 1, MsLeft(deadline));
        if (r > 0)
            return (pfd.revents & events) != 0;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

// Connects to a listening class of this user; -1 when none answers.
int ConnectClass(const std::string& folder, const std::string& name, Clock::time_point deadline)
{
    SocketPlace place;
    if (!MakePlace(folder, name, place))
        return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    for (;;) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&place.addr), place.len) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS) {
            int err = 0;
            socklen_t len = sizeof(err);
            if (WaitFor(fd, POLLOUT, deadline) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0
                && err == 0)
                break;
        } else if (errno == EAGAIN && MsLeft(deadline) > 0) {
            // The receiver's backlog is full: it is busy; try again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        ::close(fd);
        return -1;
    }
    if (!PeerIsOwnUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const void* data, size_t size, Clock::time_point deadline)
{
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            size -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size, Clock::time_point deadline)
{
    auto p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::recv(fd, p, size, 0);
        if (n > 0) {
            p += n;
            size -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLIN, deadline))
                return false;
        } else {
            return false; // closed by the receiver, or an error
        }
    }
    return true;
}

BOOL Transact(const ClassWindow& window, const RequestFrame& request, LRESULT* result, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int fd = ConnectClass(window.folder, window.name, deadline);
    if (fd < 0)
        return FALSE;
    ReplyFrame reply {};
    bool ok = WriteAll(fd, &request, sizeof(request), deadline) && ReadAll(fd, &reply, sizeof(reply), deadline)
        && reply.magic == kMagic && reply.status == kReplyOk;
    ::close(fd);
    if (ok && result)
        *result = LRESULT(reply.result);
    return ok ? TRUE : FALSE;
}

} // namespace

UINT RegisteredMessageNumber(LPCTSTR name)
{
    // FNV-1a over the upper-cased UTF-16 code units, folded into 0xC000..0xFFFF.
    if (!name || !*name)
        return 0;
    QString upper = QString::fromWCharArray(name).toUpper();
    uint32_t h = 2166136261u;
    for (char16_t unit : upper.toStdU16String()) {
        h ^= uint32_t(unit & 0xff);
        h *= 16777619u;
        h ^= uint32_t(unit >> 8);
        h *= 16777619u;
    }
    return 0xC000u + (h % 0x4000u);
}

std::wstring VisibleClassName(LPCTSTR className)
{
    return std::wstring(L"WCE_") + (className ? className : L"");
}

// ---------------------------------------------------------------- receiving side

std::optional<ClassRequest> DecodeRequestFrame(const void* data, size_t size)
{
    RequestFrame frame;
    if (!data || size != sizeof(frame))
        return std::nullopt;
    std::memcpy(&frame, data, sizeof(frame));
    if (frame.magic != kMagic || frame.reserved != 0
        || (frame.kind != ClassRequest::SentMessage && frame.kind != ClassRequest::KeyEvent))
        return std::nullopt;
    ClassRequest req;
    req.kind = ClassRequest::Kind(frame.kind);
    req.message = frame.message;
    req.wParam = WPARAM(frame.wParam);
    req.lParam = LPARAM(frame.lParam);
    return req;
}

struct WindowClassServer::Impl : std::enable_shared_from_this<Impl> {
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
    dev_t dev = 0;
    ino_t ino = 0;
    std::map<int, std::shared_ptr<Conn>> conns;
    // Arrived requests in their order, while the gate is shut.
    std::deque<std::weak_ptr<Conn>> waiting;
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
    std::string sockName = ToUtf8(VisibleClassName(className));
    std::string dir = DeviceFolder();
    SocketPlace place;
    if (!MakePlace(dir, sockName, place))
        return FALSE;

    // A socket left by a program that has ended is replaced; a running one is not.
    struct stat st {};
    if (fstatat(place.dirFd, sockName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return FALSE;
        int probe = ConnectClass(dir, sockName, Clock::now() + std::chrono::milliseconds(kProbeTimeoutMs));
        if (probe >= 0) {
            ::close(probe);
            return FALSE;
        }
        if (unlinkat(place.dirFd, sockName.c_str(), 0) != 0 && errno != ENOENT)
            return FALSE;
    }

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return FALSE;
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
    conn->notifier->setEnabled(false);
    conn->timer->stop();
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
    while (!waiting.empty() && (!gate || gate())) {
        auto conn = waiting.front().lock();
        waiting.pop_front();
        if (conn && conn->fd >= 0)
            Answer(conn);
    }
}

void WindowClassServer::Impl::Answer(const std::shared_ptr<Conn>& conn)
{
    ReplyFrame reply { kMagic, kReplyRefused, 0 };
    if (conn->valid) {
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
    QTimer::singleShot(0, [weak] {
        if (auto self = weak.lock())
            self->RunWaiting();
    });
}

size_t WindowClassServer::WaitingRequests() const
{
    size_t n = 0;
    for (const auto& w : d->waiting)
        if (auto conn = w.lock(); conn && conn->fd >= 0)
            ++n;
    return n;
}

// ---------------------------------------------------------------- sending side

std::optional<ClassWindow> FindWindowClass(LPCTSTR visibleClassName)
{
    if (!visibleClassName)
        return std::nullopt;
    ClassWindow window { DeviceFolder(), ToUtf8(visibleClassName) };
    int fd = ConnectClass(window.folder, window.name, Clock::now() + std::chrono::milliseconds(kProbeTimeoutMs));
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return window;
}

BOOL SendMessageToClass(const ClassWindow& window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                        int timeoutMs)
{
    RequestFrame request { kMagic, ClassRequest::SentMessage, message, 0, uint64_t(wParam), int64_t(lParam) };
    return Transact(window, request, result, timeoutMs);
}

BOOL SendKeyToClass(const ClassWindow& window, UINT virtualKey, DWORD flags, int timeoutMs)
{
    RequestFrame request { kMagic, ClassRequest::KeyEvent, 0, 0, uint64_t(virtualKey), int64_t(flags) };
    return Transact(window, request, nullptr, timeoutMs);
}

} // namespace platform
