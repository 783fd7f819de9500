// The desktop launcher with a recording stand-in for the Application Manager.
#include "Registry.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const wchar_t* const kAppPaths = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";

// A manager that waits for "go", then writes its argument count and arguments.
std::string MakeFakeManager(const TestDevice& dev)
{
    fs::create_directories(dev.path("Desktop Tools"));
    std::string path = dev.path("Desktop Tools/CE App Mgr");
    std::ofstream(path) << "#!/bin/sh\n"
                           "i=0; while [ ! -e \"$FAKE_DIR/go\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                           "printf '%s\\n' \"$#\" \"$@\" > \"$FAKE_DIR/argv.tmp\"\n"
                           "mv \"$FAKE_DIR/argv.tmp\" \"$FAKE_DIR/argv\"\n";
    fs::permissions(path, fs::perms(0755));
    return path;
}

// The launcher copied into an install folder; its exit code.
int RunLauncher(const std::string& launcher)
{
    std::string arg0 = launcher;
    char* argv[] = { arg0.data(), nullptr };
    pid_t pid = -1;
    if (posix_spawn(&pid, launcher.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string InstallLauncher(const TestDevice& dev, const std::string& folder)
{
    fs::create_directories(dev.path(folder));
    std::string launcher = dev.path(folder + "/WDL_Setup.exe");
    fs::copy_file(WDL_BIN_DIR "/WDL_Setup", launcher);
    // Laid out as installed: the program finds its library beside itself only.
    fs::create_symlink(WDL_BIN_DIR "/libWdlPlatform.so", dev.path(folder + "/libWdlPlatform.so"));
    return launcher;
}

} // namespace

TEST(WDL_Setup, StartsTheManagerWithTheInstallFileOfItsOwnFolder)
{
    TestDevice dev;
    setenv("FAKE_DIR", dev.root().c_str(), 1);
    std::string manager = MakeFakeManager(dev);
    ASSERT_TRUE(platform::RegWriteString(HKEY_LOCAL_MACHINE, kAppPaths, L"", CString::FromUtf8(manager)));
    std::string launcher = InstallLauncher(dev, "My Install Disk");

    // The launcher ends at once, while the manager still runs.
    EXPECT_EQ(RunLauncher(launcher), 1);
    EXPECT_FALSE(fs::exists(dev.path("argv")));
    std::ofstream(dev.path("go")).put('\n');

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!fs::exists(dev.path("argv")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::stringstream got;
    got << std::ifstream(dev.path("argv")).rdbuf();
    EXPECT_EQ(got.str(), "1\n" + dev.path("My Install Disk/WDL_CE.ini") + "\n");
    unsetenv("FAKE_DIR");
}

TEST(WDL_Setup, WithoutARegisteredManagerStartsNothing)
{
    TestDevice dev;
    setenv("FAKE_DIR", dev.root().c_str(), 1);
    std::ofstream(dev.path("go")).put('\n');
    std::string manager = MakeFakeManager(dev);
    std::string launcher = InstallLauncher(dev, "Install");

    EXPECT_EQ(RunLauncher(launcher), 1); // no App Paths key at all
    // A key without its default value, and a manager under another name.
    ASSERT_TRUE(platform::RegWriteString(HKEY_LOCAL_MACHINE, kAppPaths, L"Path", CString::FromUtf8(manager)));
    ASSERT_TRUE(platform::RegWriteString(HKEY_LOCAL_MACHINE,
                                         L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Other.exe", L"",
                                         CString::FromUtf8(manager)));
    EXPECT_EQ(RunLauncher(launcher), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(dev.path("argv")));
    unsetenv("FAKE_DIR");
}
