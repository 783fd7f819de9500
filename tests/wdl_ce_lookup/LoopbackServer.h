#pragma once
// A one-connection TCP server on loopback that answers with exact byte strings,
// on a thread of its own (the client under test blocks the test's thread).
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

struct ServerScript {
    std::vector<std::string> chunks; // written one by one after the request arrived
    int gapMs = 0;                   // pause between chunks
    bool hold = false;               // keep the connection open until the client closes
    bool reset = false;              // end with a reset instead of a close
};

class LoopbackServer {
public:
    // family AF_INET (127.0.0.1) or AF_INET6 (::1); ok() is false when it cannot listen.
    explicit LoopbackServer(ServerScript script, int family = AF_INET);
    ~LoopbackServer();

    bool ok() const { return m_listen >= 0; }
    unsigned port() const { return m_port; }
    // Every byte the client sent, once the connection is over.
    std::string Request();

private:
    void Run();

    ServerScript m_script;
    int m_listen = -1;
    unsigned m_port = 0;
    std::string m_request;
    std::thread m_thread;
};

// A loopback port on which nobody listens.
unsigned UnusedPort();
