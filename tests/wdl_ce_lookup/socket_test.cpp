// The platform's TCP client socket against a loopback server.
#include "CCeSocket.h"
#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

std::string ReadAll(CCeSocket& s)
{
    std::string got;
    char buf[64];
    int n;
    while ((n = s.Receive(buf, sizeof buf)) > 0)
        got.append(buf, size_t(n));
    EXPECT_EQ(n, 0) << "error " << WSAGetLastError();
    return got;
}

} // namespace

TEST(CeSocket, ConnectsByNameAndLiteralsAndExchangesBytes)
{
    struct Case { const wchar_t* host; int family; };
    const Case cases[] = {
        {L"127.0.0.1", AF_INET},
        {L"localhost", AF_INET},
        {L" 127.0.0.1 ", AF_INET},
        {L"::1", AF_INET6},
        {L"[::1]", AF_INET6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.host).ToUtf8());
        LoopbackServer server({{"hello", std::string("\0x\xe8", 3)}}, c.family);
        if (!server.ok()) {
            ASSERT_EQ(c.family, AF_INET6);
            continue; // no IPv6 loopback on this machine
        }
        CCeSocket s;
        ASSERT_TRUE(s.Create());
        ASSERT_TRUE(s.Connect(c.host, server.port())) << WSAGetLastError();
        EXPECT_TRUE(s.IsConnected());
        EXPECT_EQ(s.Send("ab\0c", 4), 4);
        EXPECT_EQ(ReadAll(s), std::string("hello\0x\xe8", 8));
        s.Close();
        EXPECT_FALSE(s.IsCreated());
        EXPECT_EQ(server.Request(), std::string("ab\0c", 4));
    }
}

TEST(CeSocket, FailuresGiveTheirErrorCodes)
{
    {
        CCeSocket s;
        char b;
        EXPECT_EQ(s.Send("x", 1), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
        ASSERT_TRUE(s.Create());
        EXPECT_FALSE(s.Create());
        EXPECT_EQ(s.Receive(&b, 1), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
        EXPECT_FALSE(s.Connect(L"", 4210));
        EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
        EXPECT_FALSE(s.Connect(L"127.0.0.1", UnusedPort()));
        EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    }
    {
        // The peer says nothing: the receive deadline ends the wait.
        LoopbackServer server({{}, 0, true});
        CCeSocket s;
        s.SetReceiveTimeout(100);
        ASSERT_TRUE(s.Create());
        ASSERT_TRUE(s.Connect(L"127.0.0.1", server.port()));
        ASSERT_EQ(s.Send("1", 1), 1);
        char buf[8];
        EXPECT_EQ(s.Receive(buf, sizeof buf), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    }
    {
        // A reset by the peer.
        LoopbackServer server({{"ab"}, 0, false, true});
        CCeSocket s;
        ASSERT_TRUE(s.Create());
        ASSERT_TRUE(s.Connect(L"127.0.0.1", server.port()));
        ASSERT_EQ(s.Send("1", 1), 1);
        server.Request();
        char buf[8];
        int n = s.Receive(buf, sizeof buf);
        if (n == 2) // the bytes may still be delivered before the reset
            n = s.Receive(buf, sizeof buf);
        EXPECT_EQ(n, SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    }
}

TEST(CeSocket, SilentNameServerIsInsideTheConnectDeadline)
{
    // A lookup that hangs until it is let go, as with a name server that never answers.
    // Its state outlives the test: the lookup's thread finishes on its own.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool release = false;
    };
    auto gate = std::make_shared<Gate>();
    CCeSocket::SetResolver([gate](const char* host, const char* service, const addrinfo* hints, addrinfo** list) {
        std::unique_lock lock(gate->m);
        gate->cv.wait_for(lock, std::chrono::seconds(120), [&] { return gate->release; });
        return ::getaddrinfo(host, service, hints, list);
    });
    CCeSocket s;
    ASSERT_TRUE(s.Create());
    s.SetConnectTimeout(300);
    EXPECT_FALSE(s.Connect(L"127.0.0.1", 4210)); // would wait for the lookup otherwise
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    {
        std::lock_guard lock(gate->m);
        EXPECT_FALSE(gate->release); // the lookup still hangs
        gate->release = true;
    }
    gate->cv.notify_all();
    CCeSocket::SetResolver(nullptr);

    // A name that resolves in time still connects.
    LoopbackServer server({{"ok", ""}}, AF_INET);
    CCeSocket t;
    ASSERT_TRUE(t.Create());
    EXPECT_TRUE(t.Connect(L"localhost", server.port())) << WSAGetLastError();
}
