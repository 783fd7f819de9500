/*
 * Plays a ServerScript to a single TCP client on a loopback port. The constructor is already
 * listening when it starts the thread, so a client may connect as soon as the object exists. The
 * thread then waits for the request, sends the chunks and ends the connection the way the script
 * asks. That thread fills m_request without a lock, which is why Request() joins it before
 * reading.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace {

bool Readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

int Listen(int family, unsigned& port)
{
    int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The zeroed address leaves the port at 0, so bind picks a free one; getsockname reads it back
    // below.
    sockaddr_storage ss{};
    socklen_t len;
    if (family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof *a;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                    : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    return fd;
}

} // namespace

LoopbackServer::LoopbackServer(ServerScript script, int family) : m_script(std::move(script))
{
    m_listen = Listen(family, m_port);
    if (m_listen >= 0)
        m_thread = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

std::string LoopbackServer::Request()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_request;
}

void LoopbackServer::Run()
{
    // The wait is bounded, so a client that never connects cannot block the join for good.
    if (!Readable(m_listen, 10000))
        return;
    int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0)
        return;
    char buf[256];
    // The request comes first.
    if (Readable(fd, 10000)) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0)
            m_request.append(buf, size_t(n));
    }
    for (size_t i = 0; i < m_script.chunks.size(); ++i) {
        if (i && m_script.gapMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_script.gapMs));
        ::send(fd, m_script.chunks[i].data(), m_script.chunks[i].size(), MSG_NOSIGNAL);
    }
    if (m_script.reset) {
        // Lingering for zero seconds makes close send a reset instead of an orderly end.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd);
        return;
    }
    // Only the sending half closes: the client reads end of stream, while its remaining bytes
    // still reach m_request.
    if (!m_script.hold)
        ::shutdown(fd, SHUT_WR);
    // Whatever else the client sends, until it closes.
    while (Readable(fd, 10000)) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        m_request.append(buf, size_t(n));
    }
    ::close(fd);
}

unsigned UnusedPort()
{
    unsigned port = 0;
    // Once this listener is closed again, a connect to its port is refused.
    int fd = Listen(AF_INET, port);
    if (fd >= 0)
        ::close(fd);
    return port;
}
