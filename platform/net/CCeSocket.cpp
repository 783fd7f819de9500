/*
 * Gives blocking TCP client calls on top of non-blocking descriptors: whatever would block waits
 * in poll, up to a deadline fixed when the call begins. Create opens an IPv4 socket; Connect
 * resolves the host on a separate thread and tries the addresses in turn, with OpenFd putting a
 * new descriptor in place for another address family or after a failed try. Send and Receive work
 * only once Connect has succeeded. Errors become Windows Sockets codes left in SetLastError, and
 * Close brings the object back to where Create can be called.
 */
#include "CCeSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

DWORD ToWsaError(int err)
{
    switch (err) {
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ECONNRESET: return WSAECONNRESET;
    // Writing to a connection that the peer has closed gives EPIPE, reported like a reset.
    case EPIPE: return WSAECONNRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETDOWN: return WSAENETDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case ENOTCONN: return WSAENOTCONN;
    case EISCONN: return WSAEISCONN;
    case EINTR: return WSAEINTR;
    default: return WSAEINVAL;
    }
}

// Returns false in every case, so that OpenFd can return its result directly.
bool Fail(int err)
{
    SetLastError(ToWsaError(err));
    return false;
}

// Waits until fd is ready for events or the deadline passes. 1 ready, 0 timed out, -1 error.
int WaitFor(int fd, short events, Clock::time_point deadline, bool infinite)
{
    for (;;) {
        int ms = -1;
        if (!infinite) {
            // Computed afresh in each round, so signals do not lengthen the wait: with 5000 ms
            // allowed and a signal after 1200, the next poll gets about 3800. The cap keeps the
            // value within an int, and a deadline already past polls once without waiting.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            ms = left > 0 ? int(std::min<long long>(left, 1 << 30)) : 0;
        }
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, ms);
        // Also reached when poll reports an error or hang-up on the descriptor; the caller's next
        // socket call then brings out the actual error.
        if (r > 0)
            return 1;
        if (r == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

Clock::time_point DeadlineAfter(DWORD ms)
{
    // For an infinite wait the callers pass 0, and the resulting time goes unused.
    return Clock::now() + std::chrono::milliseconds(ms);
}

CCeSocket::Resolver& TheResolver()
{
    static CCeSocket::Resolver r;
    return r;
}

// getaddrinfo cannot be given a deadline: it runs on a thread of its own, and a
// lookup that is too late is left to finish there (it frees its own result).
struct Lookup {
    // Guards the fields below and settles who frees the list. If the lookup thread sets finished
    // first, the list goes to the waiting caller; if the caller sets abandoned first, the thread
    // frees its result itself.
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    int rc = EAI_FAIL;
    addrinfo* list = nullptr;
};

// 0 and the list, an EAI_ code, or EAI_AGAIN when the deadline passed first.
int ResolveBefore(const std::string& host, const std::string& service, const addrinfo& hints,
                  Clock::time_point deadline, bool infinite, addrinfo** list)
{
    // Shared by the caller and the detached thread, so it lasts until the later of the two is done
    // with it.
    auto lookup = std::make_shared<Lookup>();
    CCeSocket::Resolver resolver = TheResolver();
    try {
        // Everything is captured by value, because the caller may have returned while the lookup
        // is still running.
        std::thread([lookup, resolver, host, service, hints] {
            addrinfo* result = nullptr;
            int rc = resolver ? resolver(host.c_str(), service.c_str(), &hints, &result)
                              : ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
            // Taken after the lookup, not around it, so that a slow lookup cannot hold up the
            // caller when its deadline passes.
            std::lock_guard lock(lookup->m);
            if (lookup->abandoned) {
                if (rc == 0 && result)
                    ::freeaddrinfo(result);
                return;
            }
            lookup->rc = rc;
            lookup->list = result;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // The thread could not be started; Connect reports this as host not found.
        return EAI_SYSTEM;
    }
    std::unique_lock lock(lookup->m);
    auto ready = [&] { return lookup->finished; };
    if (infinite)
        lookup->done.wait(lock, ready);
    else if (!lookup->done.wait_until(lock, deadline, ready)) {
        lookup->abandoned = true;
        return EAI_AGAIN;
    }
    *list = lookup->list;
    return lookup->rc;
}

} // namespace

CCeSocket::CCeSocket(int socketType) : m_type(socketType) {}

void CCeSocket::SetResolver(Resolver resolver) { TheResolver() = std::move(resolver); }

CCeSocket::~CCeSocket() { Close(); }

// Puts a new non-blocking socket in place of the current one. The old descriptor is closed only
// after the new one is open and bound, so a failure leaves m_fd and m_family as they were.
bool CCeSocket::OpenFd(int family)
{
    int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Fail(errno);
    if (m_localPort) {
        // When a socket is replaced, the old one still holds the chosen local port while the new
        // one is bound to it; SO_REUSEADDR on both lets that succeed.
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_storage ss{};
        socklen_t len;
        if (family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_any;
            a->sin6_port = htons(uint16_t(m_localPort));
            len = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&ss);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_ANY);
            a->sin_port = htons(uint16_t(m_localPort));
            len = sizeof *a;
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0) {
            // Saved first, since close may change errno.
            int err = errno;
            ::close(fd);
            return Fail(err);
        }
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_family = family;
    return true;
}

BOOL CCeSocket::Create(UINT socketPort)
{
    if (m_created) {
        SetLastError(WSAEINVAL);
        return FALSE;
    }
    // A port has 16 bits: 65536 would turn into 0 in the cast made by OpenFd.
    if (socketPort > 65535) {
        SetLastError(WSAEINVAL);
        return FALSE;
    }
    // Kept so that sockets reopened during Connect are bound to the same port.
    m_localPort = socketPort;
    if (!OpenFd(AF_INET))
        return FALSE;
    m_created = true;
    return TRUE;
}

BOOL CCeSocket::Connect(LPCWSTR hostAddress, UINT hostPort)
{
    if (!m_created) {
        SetLastError(WSAENOTSOCK);
        return FALSE;
    }
    if (m_connected) {
        SetLastError(WSAEISCONN);
        return FALSE;
    }
    CString host(hostAddress ? hostAddress : L"");
    host.Trim();
    // "[::1]" becomes "::1", the form the resolver takes. "[]" becomes empty and is rejected
    // below.
    if (host.GetLength() > 1 && host[0] == L'[' && host[host.GetLength() - 1] == L']')
        host = host.Mid(1, host.GetLength() - 2);
    if (host.IsEmpty() || hostPort == 0 || hostPort > 65535) {
        SetLastError(host.IsEmpty() ? WSAHOST_NOT_FOUND : WSAEINVAL);
        return FALSE;
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    std::string service = std::to_string(hostPort);
    const bool infinite = m_connectMs == INFINITE;
    // One deadline serves the lookup and all the addresses: with 5000 ms, a lookup of 2000 leaves
    // 3000 for every connection attempt together.
    const auto deadline = DeadlineAfter(infinite ? 0 : m_connectMs);
    int rc = ResolveBefore(host.ToUtf8(), service, hints, deadline, infinite, &list);
    if (rc != 0 || !list) {
        // EAI_AGAIN is also the resolver's own code for a temporary failure, so the clock decides
        // whether it was a timeout.
        SetLastError(rc == EAI_AGAIN && !infinite && Clock::now() >= deadline ? WSAETIMEDOUT : WSAHOST_NOT_FOUND);
        return FALSE;
    }

    DWORD lastError = WSAETIMEDOUT;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6)
            continue;
        if (ai->ai_family != m_family && !OpenFd(ai->ai_family)) {
            lastError = GetLastError();
            continue;
        }
        int r = ::connect(m_fd, ai->ai_addr, ai->ai_addrlen);
        int err = r == 0 ? 0 : errno;
        if (r != 0 && err == EINPROGRESS) {
            // A non-blocking connect becomes writable when it ends, whether it succeeded or not;
            // SO_ERROR then tells which, with 0 for success.
            int w = WaitFor(m_fd, POLLOUT, deadline, infinite);
            if (w <= 0) {
                err = w == 0 ? ETIMEDOUT : errno;
            } else {
                socklen_t len = sizeof err;
                if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                    err = errno;
            }
        }
        if (err == 0) {
            ::freeaddrinfo(list);
            // Small writes go out at once instead of being held back to be joined with later ones.
            int on = 1;
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            m_connected = true;
            return TRUE;
        }
        lastError = ToWsaError(err);
        // A failed connect leaves the socket unusable: start the next try afresh.
        int family = m_family;
        // Done after the last address too, so that the object stays created and Connect can be
        // called again.
        if (!OpenFd(family)) {
            lastError = GetLastError();
            break;
        }
        if (err == ETIMEDOUT)
            break; // the one deadline is spent
    }
    ::freeaddrinfo(list);
    SetLastError(lastError);
    return FALSE;
}

int CCeSocket::Send(const void* buf, int len, int flags)
{
    if (!m_connected) {
        SetLastError(m_created ? WSAENOTCONN : WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    if (len < 0 || (!buf && len > 0)) {
        SetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    const bool infinite = m_sendMs == INFINITE;
    // Covers the whole buffer, not each partial write.
    const auto deadline = DeadlineAfter(infinite ? 0 : m_sendMs);
    const char* p = static_cast<const char*>(buf);
    int sent = 0;
    while (sent < len) {
        // The kernel may take a part only: of 10000 bytes it may accept 4096, and the next round
        // offers the other 5904. MSG_NOSIGNAL makes a closed connection return EPIPE instead of
        // raising SIGPIPE, which by default ends the process.
        ssize_t n = ::send(m_fd, p + sent, size_t(len - sent), flags | MSG_NOSIGNAL);
        if (n >= 0) {
            sent += int(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Fail(errno);
            return SOCKET_ERROR;
        }
        int w = WaitFor(m_fd, POLLOUT, deadline, infinite);
        if (w <= 0) {
            Fail(w == 0 ? ETIMEDOUT : errno);
            // Bytes sent before the failure are not reported to the caller.
            return SOCKET_ERROR;
        }
    }
    return sent;
}

int CCeSocket::Receive(void* buf, int len, int flags)
{
    if (!m_connected) {
        SetLastError(m_created ? WSAENOTCONN : WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    if (len < 0 || (!buf && len > 0)) {
        SetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    const bool infinite = m_receiveMs == INFINITE;
    const auto deadline = DeadlineAfter(infinite ? 0 : m_receiveMs);
    for (;;) {
        ssize_t n = ::recv(m_fd, buf, size_t(len), flags);
        // Returns whatever has arrived, possibly less than len. A 0 from a closed peer leaves
        // m_connected set, which is reset only by Close.
        if (n >= 0)
            return int(n);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Fail(errno);
            return SOCKET_ERROR;
        }
        int w = WaitFor(m_fd, POLLIN, deadline, infinite);
        if (w <= 0) {
            Fail(w == 0 ? ETIMEDOUT : errno);
            return SOCKET_ERROR;
        }
    }
}

// Can be called repeatedly. The timeouts keep their values for the next Create.
void CCeSocket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_family = 0;
    m_created = false;
    m_connected = false;
}
