// A run that ends after its start (WDL_EXIT_AFTER_START), as the tests of a whole run make:
// nobody answers a box in it, so a box raised there ends the run at once with a failure and
// the box's caption and text on stderr, instead of waiting for an answer that never comes.
#include "AppTestSupport.h"
#include "ExitAfterStart.h"
#include "NamedMutex.h"
#include "PlatformSleep.h"
#include "StartRun.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The program's own start, with a message box raised before its main screen is up: the
// run ends with the failure, the box's caption and text on stderr.
void ExpectTheRunEndedByTheBox(const StartRun& run, const std::string& captionAndText)
{
    EXPECT_TRUE(run.ended && !run.crashed && run.exitCode == kBoxRaisedExitCode &&
                run.output.find(captionAndText) != std::string::npos)
        << "expected the end with " << kBoxRaisedExitCode << " and " << captionAndText << "\n"
        << run;
}

TEST(ExitAfterStart, AMalformedVolumeTableEndsTheRunWithAFailureAndItsMessage)
{
    const TestTime time;
    TestDevice dev;
    const std::string data = dev.path("tables");
    fs::create_directories(data);
    for (const auto& e : fs::directory_iterator(WDL_DATA_DIR))
        fs::copy_file(e.path(), data + "/" + e.path().filename().string());
    std::ofstream(data + "/VolumeTableTP.csv", std::ios::trunc) << "TP;20;x\n1;2\n";
    ExpectTheRunEndedByTheBox(
        RunTheStart(dev.root(), {"a malformed volume table", {{"WDL_DATA_DIR", data}}, false, time.LeftMs()}),
        "\"WDL_CE\" \"" + data + "/VolumeTableTP.csv, riadok 1");
}

TEST(ExitAfterStart, AnotherRunningInstanceEndsTheRunWithAFailureAndItsMessage)
{
    const TestTime time;
    TestDevice dev;
    HANDLE running = CreateMutexW(nullptr, TRUE, L"WDL_CE");
    ASSERT_NE(running, nullptr);
    const StartRun run = RunTheStart(dev.root(), {"another instance runs", {}, false, time.LeftMs()});
    CloseHandle(running);
    ExpectTheRunEndedByTheBox(run, "\"Info\" \"The application runs already!\"");
}

// A database held by another program through the start: the start goes on and says so at
// its end, in a box that nobody answers in such a run.
TEST(ExitAfterStart, AHeldDatabaseEndsTheRunWithAFailureAndTheStartsWarning)
{
    const TestTime time;
    TestDevice dev;
    fs::create_directories(dev.path("WDL_CE"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dev.path("WDL_CE/WDL_CE.cdb").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const StartRun run = RunTheStart(dev.root(), {"a held database", {}, false, time.LeftMs()});
    sqlite3_close(db);
    ExpectTheRunEndedByTheBox(run, "\"Pozor!\" \"Databáza sa nedá prečítať!\"");
}

// The question box gives its caption and lines the same way.
TEST(ExitAfterStart, AQuestionBoxEndsTheRunWithItsLines)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::SetSleepScale(0);
    EXPECT_EXIT(
        {
            EndTheRunAtTheFirstBox();
            theApp.AskYesNo(L"Ukončiť program?");
        },
        ::testing::ExitedWithCode(kBoxRaisedExitCode), "\"Otázka\" \"Ukončiť program\\?\"");
}

} // namespace
