// A kill -9 right after an Enter has returned loses no saved log: the child process
// enters logs by taps, reports, and is killed; the database file is read afterwards.
#include "EntryTestSupport.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Keyboards.h"

extern char** environ;

// Runs in the process that EntryCrash spawns. The DISABLED_ prefix keeps it out of an ordinary
// run, because its last loop never ends: SIGKILL from the parent is what stops it.
TEST(EntryCrashChild, DISABLED_EntersLogsThenWaits)
{
    const char* marker = std::getenv("WDL_ENTRY_CHILD_MARKER");
    if (!marker)
        GTEST_SKIP() << "run by EntryCrash only";
    EntryDriver d;
    d.Start();
    d.AddList(1, " ", "Havaria");
    d.Open(1);
    d.TapAction(IDC_ENTRY_ZIFF);
    // Length and diameter go in as one number: 430 becomes Dlzka 400 and Priemer 30.
    for (const wchar_t* m : {L"430", L"424"}) {
        d.Tap(L"SM");
        d.TapDigits(m);
        d.TapAction(KEYACT_OK);
    }
    // Created after the second Enter has returned, so the parent cannot kill too early.
    std::ofstream(marker) << "entered\n";
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(EntryCrash, KillRightAfterEnterLosesNoSavedLog)
{
    TestDevice dev;
    const std::string marker = dev.path("entered");
    std::string markerEnv = "WDL_ENTRY_CHILD_MARKER=" + marker;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(markerEnv);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    // The pointers are taken once env has stopped growing; a later push_back could move the
    // strings and leave them dangling.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=EntryCrashChild.DISABLED_EntersLogsThenWaits";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // Already reaped: 0 skips the kill below, where the old pid could by then belong to
            // another process.
            pid = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid) {
        // SIGKILL cannot be caught, so no destructor or database close runs in the child; the wait
        // makes sure it is gone before the file is read.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(std::filesystem::exists(marker)) << "the child did not get through its Enters";
    EXPECT_EQ(Query(dev.path("WDL_CE/WDL_CE.cdb"),
                    "SELECT ID, ID_File, Cislo, Drevina, Dlzka, Priemer, Kubatura FROM WDL_Vyrezy ORDER BY ID"),
              (Rows{"1|1|1|SM|400|30|26", "2|1|2|SM|400|24|17"}));
}
