#pragma once
// A TCP printer on loopback: takes one connection on its own thread and keeps every
// byte until the peer closes.
#include <atomic>
#include <string>
#include <thread>

class TcpSink {
public:
    TcpSink();
    ~TcpSink();
    unsigned port() const { return m_port; }
    // The bytes received, once the peer has closed (waits up to a generous deadline).
    std::string Received();

private:
    int m_listen = -1;
    unsigned m_port = 0;
    std::string m_bytes;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// A loopback port on which nobody listens.
unsigned ClosedPort();
