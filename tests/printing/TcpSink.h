#pragma once
// A TCP printer on loopback: takes one connection on its own thread and keeps every
// byte until the peer closes.
#include <atomic>
#include <string>
#include <thread>

class TcpSink {
public:
    // With resetOnSignal, the connection is reset (not read) once Reset() is called.
    explicit TcpSink(bool resetOnSignal = false);
    // Resets the connection and returns when it is gone.
    void Reset();
    ~TcpSink();
    unsigned port() const { return m_port; }
    // The bytes received, once the peer has closed (waits up to a generous deadline).
    std::string Received();

private:
    int m_listen = -1;
    unsigned m_port = 0;
    std::string m_bytes;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_reset{false};
    bool m_resetOnSignal;
    std::thread m_thread;
};

// A loopback port on which nobody listens.
unsigned ClosedPort();
