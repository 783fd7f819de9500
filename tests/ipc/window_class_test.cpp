// Window classes reached from other threads/processes over the device folder's
// socket: round trips, nested requests, stale and foreign sockets.
#include "DeviceRoot.h"
#include "TestDevice.h"
#include "WindowClassIpc.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

// Runs a sender on its own thread while this (UI) thread takes events.
template <class F>
auto SendFromThread(F f)
{
    // Only the flag is shared while both threads run. The result is written before the flag is set
    // and read after the join, so it can be a plain variable.
    std::atomic<bool> done { false };
    decltype(f()) result {};
    std::thread t([&] {
        result = f();
        done = true;
    });
    // The server's handler runs from this thread's event loop, so joining at once would leave the
    // sender waiting for an answer that nobody gives.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    t.join();
    return result;
}

// The handler keeps a pointer to this object, so it must outlive the server. The tests declare it
// first, which makes the server go first at scope end.
struct Recorded {
    std::vector<ClassRequest> requests;
    WindowClassServer::Handler Handler(LRESULT answer = 0)
    {
        return [this, answer](const ClassRequest& r) {
            requests.push_back(r);
            return answer;
        };
    }
};

// A socket file that nobody listens on, as a crashed program leaves it.
void LeaveStaleSocket(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // The address was zeroed and the copy stops one byte short of the array, so the path stays
    // terminated whatever its length.
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    // Binding creates the file, and closing the descriptor does not unlink it. What remains is a
    // socket file that refuses connections.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
}

} // namespace

TEST(RegisteredMessage, SameNumberForSameNameInRange)
{
    UINT n = RegisteredMessageNumber(L"WM_VELL_MESSAGE");
    // 0xC000 to 0xFFFF is the range Windows gives to registered messages. The empty name below
    // yields 0, outside that range, and letter case makes no difference.
    EXPECT_GE(n, 0xC000u);
    EXPECT_LE(n, 0xFFFFu);
    EXPECT_EQ(n, RegisteredMessageNumber(L"wm_vell_message"));
    EXPECT_NE(n, RegisteredMessageNumber(L"WM_VELL_MESSAGE2"));
    EXPECT_EQ(RegisteredMessageNumber(L""), 0u);
    EXPECT_EQ(VisibleClassName(L"clsWDL_CE"), L"WCE_clsWDL_CE");
}

TEST(WindowClass, SentMessageAndKeyEventRoundTrip)
{
    TestDevice dev;
    Recorded rec;
    WindowClassServer server;
    // A negative answer, like the negative lParam sent below, shows that the sign survives the
    // trip in both directions.
    ASSERT_TRUE(server.Listen(L"clsProbe", rec.Handler(-7)));

    // Only the owner may use the socket.
    struct stat st {};
    ASSERT_EQ(stat(dev.path("WCE_clsProbe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask drops the file type bits, leaving only the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto window = FindWindowClass(L"WCE_clsProbe");
    ASSERT_TRUE(window);
    EXPECT_FALSE(FindWindowClass(L"clsProbe")) << "found only under the visible name";
    EXPECT_TRUE(rec.requests.empty()) << "finding sends nothing";

    LRESULT result = 0;
    EXPECT_TRUE(SendFromThread([&] { return SendMessageToClass(*window, 0xC123, 0x10, -52, &result); }));
    EXPECT_EQ(result, -7);
    EXPECT_TRUE(SendFromThread([&] { return SendKeyToClass(*window, 0x26, 0x0002); }));

    ASSERT_EQ(rec.requests.size(), 2u);
    EXPECT_EQ(rec.requests[0].kind, ClassRequest::SentMessage);
    EXPECT_EQ(rec.requests[0].message, 0xC123u);
    EXPECT_EQ(rec.requests[0].wParam, 0x10u);
    EXPECT_EQ(rec.requests[0].lParam, -52);
    EXPECT_EQ(rec.requests[1].kind, ClassRequest::KeyEvent);
    EXPECT_EQ(rec.requests[1].wParam, 0x26u);
    EXPECT_EQ(rec.requests[1].lParam, 0x0002);

    server.Close();
    EXPECT_FALSE(std::filesystem::exists(dev.path("WCE_clsProbe")));
    EXPECT_FALSE(FindWindowClass(L"WCE_clsProbe"));
    // The handle found earlier outlives the server, and sending through it must fail rather than
    // hang. No event loop is needed here, as nobody is left to answer.
    EXPECT_FALSE(SendMessageToClass(*window, 0xC123, 0, 0, nullptr, 1000));
}

TEST(WindowClass, DeviceFolderLongerThanSocketPathLimit)
{
    TestDevice dev;
    // The two names and their slashes add 122 characters to the root, which alone exceeds the 108
    // bytes of a Linux socket address.
    std::string deep = dev.root() + "/" + std::string(60, 'a') + "/" + std::string(60, 'b');
    std::filesystem::create_directories(deep);
    // Replaces the value that the device object set. Its destructor still restores the one from
    // before the test, and removes this folder along with the root above it.
    setenv("WDL_DEVICE_ROOT", deep.c_str(), 1);

    Recorded rec;
    WindowClassServer server;
    ASSERT_TRUE(server.Listen(L"clsWDL_CE", rec.Handler(5)));
    EXPECT_TRUE(std::filesystem::exists(deep + "/WCE_clsWDL_CE"));
    auto window = FindWindowClass(L"WCE_clsWDL_CE");
    ASSERT_TRUE(window);
    LRESULT result = 0;
    EXPECT_TRUE(SendFromThread([&] { return SendMessageToClass(*window, 0xC001, 0, 3, &result); }));
    EXPECT_EQ(result, 5);
    EXPECT_EQ(rec.requests.size(), 1u);
}

// The program, the key relay and the files take the device folder from one place: the class
// is found in the very folder that the files are in, however WDL_DEVICE_ROOT spells it.
TEST(WindowClass, FoundInTheDeviceFolderHoweverItsPathIsSpelt)
{
    TestDevice dev;
    const std::string relative = std::filesystem::relative(dev.root()).string();
    // The folder x is never created, so the system could not resolve "/x/.." itself; the spelling
    // has to be reduced as text. The last entry depends on the current folder.
    for (const std::string& spelt :
         {dev.root() + "/", dev.root() + "//", dev.root() + "/./", dev.root() + "/x/..", relative + "/"}) {
        SCOPED_TRACE(spelt);
        setenv("WDL_DEVICE_ROOT", spelt.c_str(), 1);
        EXPECT_EQ(DeviceRoot(), dev.root());
        Recorded rec;
        WindowClassServer server;
        ASSERT_TRUE(server.Listen(L"clsWDL_CE", rec.Handler()));
        auto window = FindWindowClass(L"WCE_clsWDL_CE");
        ASSERT_TRUE(window);
        EXPECT_EQ(window->folder, dev.root());
    }
}

TEST(WindowClass, StaleSocketIsNoProgramAndIsReplaced)
{
    TestDevice dev;
    LeaveStaleSocket(dev.path("WCE_clsWDL_CE"));
    // The file exists, yet the class is not found: a lookup needs a listener behind the socket,
    // not just its name in the folder.
    EXPECT_FALSE(FindWindowClass(L"WCE_clsWDL_CE"));

    Recorded rec;
    WindowClassServer server;
    ASSERT_TRUE(server.Listen(L"clsWDL_CE", rec.Handler()));
    EXPECT_TRUE(FindWindowClass(L"WCE_clsWDL_CE"));

    // A second program under the same class does not take it over.
    WindowClassServer second;
    // Unlike the stale file above, this socket has a live listener, so Listen fails and the first
    // server keeps its place.
    EXPECT_FALSE(second.Listen(L"clsWDL_CE", rec.Handler()));
    EXPECT_TRUE(server.IsListening());
    EXPECT_TRUE(FindWindowClass(L"WCE_clsWDL_CE"));
}

TEST(WindowClass, RefusesUnusableNamesAndForeignFiles)
{
    TestDevice dev;
    Recorded rec;
    WindowClassServer server;
    EXPECT_FALSE(server.Listen(L"../x", rec.Handler()));
    EXPECT_FALSE(server.Listen(L"", rec.Handler()));
    EXPECT_FALSE(FindWindowClass(L"../WCE_x"));

    // An ordinary file under the socket's name is left alone.
    { FILE* f = fopen(dev.path("WCE_clsFile").c_str(), "w"); fputs("keep", f); fclose(f); }
    EXPECT_FALSE(server.Listen(L"clsFile", rec.Handler()));
    // Four bytes are the length of "keep": the file was neither replaced by a socket nor emptied.
    EXPECT_EQ(std::filesystem::file_size(dev.path("WCE_clsFile")), 4u);

    // Without a device folder there is nothing to listen in.
    setenv("WDL_DEVICE_ROOT", dev.path("missing").c_str(), 1);
    EXPECT_FALSE(server.Listen(L"clsWDL_CE", rec.Handler()));
}

TEST(WindowClass, RequestsRunInsideNestedLoopOfARunningRequest)
{
    // While one request shows a modal box (a nested loop), another arrives and runs.
    TestDevice dev;
    std::vector<LPARAM> order;
    std::atomic<bool> secondDone { false };
    WindowClassServer server;
    ASSERT_TRUE(server.Listen(L"clsWDL_CE", [&](const ClassRequest& r) -> LRESULT {
        order.push_back(r.lParam);
        if (r.lParam == 1) {
            // Sending blocks until the answer comes, so the second request needs its own thread
            // while this handler goes on taking events.
            std::thread second([&] {
                auto w = FindWindowClass(L"WCE_clsWDL_CE");
                secondDone = w && SendMessageToClass(*w, r.message, 0, 2);
            });
            while (!secondDone)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            second.join();
            order.push_back(-1);
        }
        return r.lParam * 10;
    }));
    auto window = FindWindowClass(L"WCE_clsWDL_CE");
    ASSERT_TRUE(window);
    LRESULT result = 0;
    EXPECT_TRUE(SendFromThread([&] { return SendMessageToClass(*window, 0xC000, 0, 1, &result); }));
    EXPECT_EQ(result, 10);
    // Request 1 is recorded first, request 2 runs inside its loop, and -1 marks the end of request
    // 1. The outer sender still gets its own answer, 1 * 10 = 10.
    EXPECT_EQ(order, (std::vector<LPARAM> { 1, 2, -1 }));
}

TEST(WindowClass, RequestsWaitWhileTheGateIsShutAndRunInTheirOrderAfterResume)
{
    TestDevice dev;
    Recorded rec;
    bool open = false;
    WindowClassServer server;
    // The gate reads the local flag by reference, so the test can open it later without setting a
    // new one.
    server.SetGate([&] { return open; });
    ASSERT_TRUE(server.Listen(L"clsWDL_CE", rec.Handler(7)));
    auto window = FindWindowClass(L"WCE_clsWDL_CE");
    ASSERT_TRUE(window);

    // Two senders, one after the other; both wait, nothing runs.
    std::vector<std::thread> senders;
    // Sized before the threads start, so each sender can write to its own element without the
    // vector moving.
    std::vector<LRESULT> results(2, 0);
    std::atomic<int> done { 0 };
    for (int i = 0; i < 2; ++i) {
        senders.emplace_back([&, i] {
            if (SendMessageToClass(*window, 0xC000, 0, i + 1, &results[size_t(i)]))
                ++done;
        });
        // Waiting until request i + 1 is queued before starting the next sender fixes the order of
        // arrival, which the checks on lParam 1 and 2 rely on.
        while (server.WaitingRequests() < size_t(i + 1))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(rec.requests.empty());
    EXPECT_EQ(done, 0);

    // Resume with the gate still shut runs nothing; opened, both run in order.
    server.Resume();
    // A round of events gives a request let through by mistake the chance to run before the check.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(rec.requests.empty());
    open = true;
    // Changing the flag tells the server nothing by itself; this call makes it look at the gate
    // again.
    server.Resume();
    while (done < 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (std::thread& t : senders)
        t.join();
    ASSERT_EQ(rec.requests.size(), 2u);
    EXPECT_EQ(rec.requests[0].lParam, 1);
    EXPECT_EQ(rec.requests[1].lParam, 2);
    EXPECT_EQ(results, (std::vector<LRESULT> { 7, 7 }));
    EXPECT_EQ(server.WaitingRequests(), 0u);
}

TEST(WindowClass, ClosedWhileHandlingFailsTheSender)
{
    TestDevice dev;
    // Held by pointer so that the handler can destroy the server in the middle of a request.
    auto server = std::make_unique<WindowClassServer>();
    ASSERT_TRUE(server->Listen(L"clsWDL_CE", [&](const ClassRequest&) -> LRESULT {
        server.reset(); // the program ends inside the request
        return 1;
    }));
    auto window = FindWindowClass(L"WCE_clsWDL_CE");
    ASSERT_TRUE(window);
    // The handler returns 1, but its connection went with the server, so the sender sees a failure
    // and not that answer.
    EXPECT_FALSE(SendFromThread([&] { return SendMessageToClass(*window, 0xC000, 0, 1, nullptr, 5000); }));
    EXPECT_FALSE(server);
    EXPECT_FALSE(std::filesystem::exists(dev.path("WCE_clsWDL_CE")));
}

TEST(WindowClass, SenderGivesUpAfterItsTimeoutWhenTheProgramIsBusy)
{
    TestDevice dev;
    Recorded rec;
    WindowClassServer server;
    ASSERT_TRUE(server.Listen(L"clsWDL_CE", rec.Handler()));
    auto window = FindWindowClass(L"WCE_clsWDL_CE");
    ASSERT_TRUE(window);
    // The UI thread takes no messages while the sender waits.
    BOOL ok = TRUE;
    // Joined directly instead of through SendFromThread, which would take events and so let the
    // request be answered within its limit of 100.
    std::thread t([&] { ok = SendMessageToClass(*window, 0xC000, 0, 1, nullptr, 100); });
    t.join();
    EXPECT_FALSE(ok);
    // The request still runs once the thread takes messages; its answer is dropped.
    for (int i = 0; i < 50 && rec.requests.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Giving up does not withdraw the request: it had already reached the socket, so it is handled
    // once, late.
    EXPECT_EQ(rec.requests.size(), 1u);
}
