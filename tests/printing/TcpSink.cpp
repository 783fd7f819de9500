/*
 * Accepts one connection on a background thread and either collects its bytes until the peer
 * closes or, in reset mode, waits for Reset() and aborts it. The threads meet in two atomic flags:
 * m_reset asks for the abort, m_done says the thread has finished.
 */
#include "TcpSink.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int ListenOnLoopback(unsigned& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace

TcpSink::TcpSink(bool resetOnSignal) : m_resetOnSignal(resetOnSignal)
{
    m_listen = ListenOnLoopback(m_port);
    m_thread = std::thread([this] {
        pollfd p{m_listen, POLLIN, 0};
        if (m_listen >= 0 && ::poll(&p, 1, 120000) == 1) {
            int c = ::accept(m_listen, nullptr, nullptr);
            if (m_resetOnSignal) {
                auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (!m_reset && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // Linger on with zero seconds makes close send a reset instead of a normal end of
                // connection.
                linger l{1, 0};
                ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                ::close(c);
                m_done = true;
                return;
            }
            char buf[4096];
            ssize_t n;
            while (c >= 0 && (n = ::read(c, buf, sizeof buf)) > 0)
                m_bytes.append(buf, size_t(n));
            if (c >= 0)
                ::close(c);
        }
        // Set after the last append, so whoever sees it true may read m_bytes without a lock.
        m_done = true;
    });
}

TcpSink::~TcpSink()
{
    // Wakes a thread still waiting in poll. The descriptor is closed only after the join, so its
    // number cannot be reused while the thread has it.
    if (m_listen >= 0)
        ::shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

void TcpSink::Reset()
{
    m_reset = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!m_done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the reset reaches the peer
}

std::string TcpSink::Received()
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!m_done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // After a timeout the thread may still be appending, so m_bytes is not touched.
    return m_done ? m_bytes : std::string();
}

unsigned ClosedPort()
{
    unsigned port = 0;
    int fd = ListenOnLoopback(port);
    if (fd >= 0)
        ::close(fd);
    // The number of a port just closed, or 0 when listening failed.
    return port;
}
