// The key relay as a real process against a listening main-program class.
#include "SanitizerCopies.h"
#include "TestDevice.h"
#include "WindowClassIpc.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace platform;

namespace {

const UINT kVellMessage = RegisteredMessageNumber(L"WM_VELL_MESSAGE");

// Starts the relay, in the folder `cwd` when one is given.
pid_t Spawn(std::vector<std::string> args, const std::string& cwd = {})
{
    args.insert(args.begin(), WDL_BIN_DIR "/Slave");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    pid_t pid = -1;
    int err = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return err == 0 ? pid : -1;
}

bool HasExited(pid_t pid)
{
    siginfo_t info {};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Takes events (the listening side's requests) until the process ends; its exit code.
int PumpUntilExit(pid_t pid)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunSlave(std::vector<std::string> args)
{
    pid_t pid = Spawn(std::move(args));
    return pid < 0 ? -1 : PumpUntilExit(pid);
}

struct MainProgram {
    std::vector<ClassRequest> requests;
    WindowClassServer server;
    bool Listen()
    {
        return server.Listen(L"clsWDL_CE", [this](const ClassRequest& r) -> LRESULT {
            requests.push_back(r);
            return 0;
        });
    }
};

} // namespace

TEST(Slave, EachCommandLineSendsItsRequest)
{
    struct Case {
        std::vector<std::string> args;
        ClassRequest::Kind kind;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        { { "K" }, ClassRequest::SentMessage, kVellMessage, 0, 3 },
        { { "k" }, ClassRequest::SentMessage, kVellMessage, 0, 3 },
        { { "I" }, ClassRequest::SentMessage, kVellMessage, 0, 4 },
        { { "E" }, ClassRequest::SentMessage, kVellMessage, 0, 5 },
        { { "e" }, ClassRequest::SentMessage, kVellMessage, 0, 5 },
        { { "X" }, ClassRequest::SentMessage, kVellMessage, 0, 6 },
        { { "x" }, ClassRequest::SentMessage, kVellMessage, 0, 6 },
        { { "S" }, ClassRequest::SentMessage, kVellMessage, 0, 52 },
        { { "s" }, ClassRequest::SentMessage, kVellMessage, 0, 52 },
        // Anything else brings the active screen to the front.
        { {}, ClassRequest::SentMessage, kVellMessage, 0, 51 },
        { { "" }, ClassRequest::SentMessage, kVellMessage, 0, 51 },
        { { "Q" }, ClassRequest::SentMessage, kVellMessage, 0, 51 },
        { { "7" }, ClassRequest::SentMessage, kVellMessage, 0, 51 },
        { { "č" }, ClassRequest::SentMessage, kVellMessage, 0, 51 },
        { { "SS" }, ClassRequest::SentMessage, kVellMessage, 0, 51 },
        { { "S", "" }, ClassRequest::SentMessage, kVellMessage, 0, 51 },
        { { "AppRunAfterWakeup" }, ClassRequest::SentMessage, kVellMessage, 0, 51 },
        { { "AppRunAtNetConnect" }, ClassRequest::SentMessage, kVellMessage, 0, 51 },
        // The cursor keys are typed into the program's focused control: key-down only.
        { { "U" }, ClassRequest::KeyEvent, 0, 0x26, 0x0004 },
        { { "u" }, ClassRequest::KeyEvent, 0, 0x26, 0x0004 },
        { { "D" }, ClassRequest::KeyEvent, 0, 0x28, 0x0004 },
        { { "d" }, ClassRequest::KeyEvent, 0, 0x28, 0x0004 },
    };
    TestDevice dev;
    MainProgram program;
    ASSERT_TRUE(program.Listen());
    for (const Case& c : cases) {
        std::string shown = c.args.empty() ? "(none)" : "'" + c.args[0] + "'" + (c.args.size() > 1 ? " ''" : "");
        SCOPED_TRACE(shown);
        program.requests.clear();
        EXPECT_EQ(RunSlave(c.args), 0);
        ASSERT_EQ(program.requests.size(), 1u);
        const ClassRequest& r = program.requests[0];
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == ClassRequest::SentMessage) {
            EXPECT_EQ(r.message, c.message);
        }
        EXPECT_EQ(r.wParam, c.wParam);
        EXPECT_EQ(r.lParam, c.lParam);
    }
}

TEST(Slave, WaitsUntilTheRequestIsDone)
{
    TestDevice dev;
    pid_t pid = -1;
    bool exitedDuringRequest = true;
    int handled = 0;
    WindowClassServer server;
    ASSERT_TRUE(server.Listen(L"clsWDL_CE", [&](const ClassRequest& r) -> LRESULT {
        EXPECT_EQ(r.lParam, 52);
        std::this_thread::sleep_for(std::chrono::milliseconds(150)); // a scan in progress
        exitedDuringRequest = HasExited(pid);
        ++handled;
        return 0;
    }));
    pid = Spawn({ "S" });
    ASSERT_GT(pid, 0);
    EXPECT_EQ(PumpUntilExit(pid), 0);
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(exitedDuringRequest);
}

TEST(Slave, WithoutTheMainProgramSendsNothingAndEndsWithZero)
{
    TestDevice dev;
    for (auto args : std::vector<std::vector<std::string>> { { "S" }, { "U" }, { "K" }, {} })
        EXPECT_EQ(RunSlave(args), 0);

    // A socket left behind by a program that has ended.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, dev.path("WCE_clsWDL_CE").c_str(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    EXPECT_EQ(RunSlave({ "S" }), 0);
    EXPECT_EQ(RunSlave({}), 0);
}

// A copy of the relay that another user can run, whatever the mode of the folders the
// build lies in (a checkout under a 0700 folder keeps that user out of bin/), and the
// environment to run it in: the sanitizers' suppression files copied beside it.
class RunnableCopy {
public:
    RunnableCopy()
    {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "wdl-relay-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            return;
        dir = tmpl;
        std::error_code ec;
        fs::copy_file(fs::path(WDL_BIN_DIR) / "Slave", fs::path(dir) / "Slave", ec);
        fs::permissions(fs::path(dir) / "Slave", fs::perms(0755), ec);
        fs::permissions(dir, fs::perms(0755), ec);
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            const bool options = std::find_if(std::begin(kSanitizerOptions), std::end(kSanitizerOptions),
                                              [&](const char* n) { return name == n; }) != std::end(kSanitizerOptions);
            env.push_back(options ? name + "=" + WithSuppressionCopies(name, entry.substr(name.size() + 1), dir) : entry);
        }
    }
    ~RunnableCopy()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
    std::vector<std::string> env;
};

TEST(Slave, AnotherUsersRelayIsRefused)
{
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run a relay as another user";
    TestDevice dev;
    MainProgram program;
    ASSERT_TRUE(program.Listen());
    // Open the folder and even the socket's mode: the peer's user is still checked.
    std::filesystem::permissions(dev.root(), std::filesystem::perms(0755));
    std::filesystem::permissions(dev.path("WCE_clsWDL_CE"), std::filesystem::perms(0666));

    // The relay itself, run as another user, ends with 0 and reaches nothing.
    {
        RunnableCopy relay;
        ASSERT_FALSE(relay.dir.empty());
        std::vector<std::string> args = { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                          relay.dir + "/Slave", "K" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        std::vector<char*> envp;
        for (auto& e : relay.env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
        EXPECT_EQ(PumpUntilExit(pid), 0);
        EXPECT_TRUE(program.requests.empty());
    }

    // A raw sender of another user that writes a well-formed request gets the
    // connection closed without an answer; the same sender as the owner is served.
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, dev.path("WCE_clsWDL_CE").c_str(), sizeof(addr.sun_path) - 1);
    struct Frame {
        uint32_t magic, kind, message, reserved;
        uint64_t wParam;
        int64_t lParam;
    } frame { 0x4D4C4457, 1, kVellMessage, 0, 0, 3 };
    auto rawSend = [&](uid_t uid) {
        pid_t pid = fork();
        if (pid == 0) {
            if (setgid(uid) != 0 || setuid(uid) != 0)
                _exit(9);
            // A refused sender may find the connection closed before it writes.
            signal(SIGPIPE, SIG_IGN);
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
                _exit(2);
            if (::write(fd, &frame, sizeof(frame)) != ssize_t(sizeof(frame)))
                _exit(0); // closed without an answer
            char reply[16];
            _exit(::read(fd, reply, sizeof(reply)) == ssize_t(sizeof(reply)) ? 1 : 0);
        }
        return PumpUntilExit(pid);
    };
    EXPECT_EQ(rawSend(65534), 0);
    EXPECT_TRUE(program.requests.empty());
    EXPECT_EQ(rawSend(0), 1);
    EXPECT_EQ(program.requests.size(), 1u);
}

TEST(Slave, TakesNoLibraryFromTheFolderItStartsIn)
{
    // A file named as a library the program needs, in the current folder, is not loaded
    // in place of that library (here another library's copy, which would not bind).
    TestDevice dev;
    const std::string folder = dev.path("start here");
    std::filesystem::create_directories(folder);
    for (const char* needed : {"libstdc++.so.6", "libc.so.6"})
        std::filesystem::copy_file(WDL_BIN_DIR "/libWandlink.so", folder + "/" + needed);
    pid_t pid = Spawn({"S"}, folder);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(PumpUntilExit(pid), 0);
}

TEST(Slave, LoadsNeitherQtNorTheProjectsLibraries)
{
    // What the relay has mapped while it waits for its request: a key press starts it, so
    // it carries only the C++ runtime and the socket.
    TestDevice dev;
    pid_t pid = -1;
    std::string maps;
    WindowClassServer server;
    ASSERT_TRUE(server.Listen(L"clsWDL_CE", [&](const ClassRequest&) -> LRESULT {
        std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
        maps.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return 0;
    }));
    for (const char* args : {"U", "S"}) {
        SCOPED_TRACE(args);
        maps.clear();
        pid = Spawn({args});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(PumpUntilExit(pid), 0);
        ASSERT_NE(maps.find("/Slave"), std::string::npos) << "the relay's mappings were not read";
        for (const char* library : {"libQt6", "libWdlPlatform", "libVellMFC", "libVellADOCE", "libWandlink",
                                    "libicu", "libfontconfig", "libdbus"})
            EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded:\n" << maps;
    }
}
