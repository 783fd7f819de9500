// The files of the device folder at start-up: a FIFO in place of a file that the start reads
// never holds it up, and what copies killed on their way left is gone after it.
#include "AppTestSupport.h"
#include "FifoGuard.h"
#include "StartRun.h"

#include <cctype>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using AppStart = AppFixture;

// A FIFO in place of a file that the start reads, not open to the program's writing, as
// one of another user is: SQLite then opens it to read only, and a plain open to read
// waits for a writer. When this runs as root, the program runs as another user, for whom
// such a file is one (root may write anything).
class AFifoInPlaceOfAFileThatTheStartReads : public ::testing::TestWithParam<const char*> {};

TEST_P(AFifoInPlaceOfAFileThatTheStartReads, DoesNotHoldItUp)
{
    if (!CanRunAsAnotherUser()) {
        GTEST_SKIP() << "needs setpriv to run the program as another user";
    }
    const TestTime time;
    const std::string fifo = GetParam();
    TestDevice dev;
    for (const std::string& folder : {dev.root(), dev.path("WDL_CE"), dev.path(".locks")}) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);
    }
    const std::string settings = dev.path("WDL_CE/WDL.ini");
    if (fifo != "WDL_CE/WDL.ini") {
        std::ofstream(settings) << "[Internet]\nheslo=\"Tajne9\"\nMeno=jano\n";
        fs::permissions(settings, fs::perms::all);
    }
    FifoGuard guard(dev.path(fifo), std::chrono::seconds(30));
    ::chmod(dev.path(fifo).c_str(), 0444);

    const StartRun run = RunTheStart(dev.root(), {"a FIFO at " + fifo, {}, true, time.LeftMs()});
    EXPECT_TRUE(run.EndedWell()) << run;
    EXPECT_FALSE(guard.Fired()) << "the program had the FIFO open, or waited to open it, 30 s into its start";
    EXPECT_TRUE(fs::is_directory(dev.path("WDL_CE/Import"))) << "made late in the start";
    if (fifo == ".secrets") { // the password took the FIFO's place
        EXPECT_TRUE(fs::is_regular_file(dev.path(".secrets")));
    } else {
        EXPECT_TRUE(fs::is_fifo(dev.path(fifo)));
    }
    if (fifo != "registry.db" && fifo != "WDL_CE/WDL.ini") {
        EXPECT_FALSE(fs::exists(settings)) << "the settings file was taken over";
    }
}

INSTANTIATE_TEST_SUITE_P(StartFiles, AFifoInPlaceOfAFileThatTheStartReads,
                         ::testing::Values(".secrets", "registry.db", ".locks/WDL_CE.lock", "WDL_CE/WDL_CE.cdb",
                                           "WDL_CE/WDL.ini"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A checkout and its build in a folder that other users cannot enter (a private home folder,
// one made by mktemp -d): the program, run as another user, still finds tables it can read,
// and under the sanitizers the suppression files that their options name in the checkout.
TEST(StartFiles, AStartAsAnotherUserRunsFromABuildInAFolderThatOthersCannotEnter)
{
    if (::geteuid() != 0 || !CanRunAsAnotherUser()) {
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    }
    const TestTime time;
    TestDevice build; // mode 0700, as mkdtemp makes it
    ASSERT_EQ(fs::status(build.root()).permissions() & fs::perms::others_all, fs::perms::none);
    fs::create_directories(build.path("bin"));
    fs::copy(WDL_BIN_DIR "/WDL_CE", build.path("bin/WDL_CE"));
    fs::copy(WDL_BIN_DIR "/../share", build.path("share"), fs::copy_options::recursive);
    fs::copy(WDL_TEST_SOURCE_DIR "/../scripts/sanitizer", build.path("sanitizer"));
    std::vector<std::pair<std::string, std::string>> env;
    for (const char* name : {"LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* options = std::getenv(name);
        const std::string file = std::string(name) == "LSAN_OPTIONS" ? "lsan.supp" : "ubsan.supp";
        env.emplace_back(name, std::string(options && *options ? options + std::string(":") : "") +
                                   "suppressions=" + build.path("sanitizer/" + file));
    }
    TestDevice dev;
    fs::permissions(dev.root(), fs::perms::all);

    const StartRun run = RunTheStart(dev.root(), {"a build that others cannot enter", env, true, time.LeftMs(),
                                                  build.path("bin/WDL_CE")});
    EXPECT_TRUE(run.EndedWell()) << run;
}

// A backup, restore or card copy killed on its way leaves its temporary file beside its
// target; the next start removes those, and nothing else.
TEST_F(AppStart, WhatCopiesKilledOnTheirWayLeftIsGoneAfterTheNextStart)
{
    const std::vector<std::string> leftovers = {
        "WDL_CE/WDL_CE.cdb.wdltmp-Ab3xZ9",         // a restore
        "Storage Card/WDL_CE.cdb.wdltmp-q1W2e3",   // a backup
        "Speicherkarte/wdl_ce.CDB.wdltmp-000000",  // a backup to the other card folder
        "Storage Card/ZOZNAM 1.DAT.wdltmp-aBcDeF", // a card copy of the lists
        "Storage Card/Tlac.rtf.wdltmp-x1y2z3",     // a print file's copy
        "Tlac      .rtf.wdltmp-r2t4v6",            // a print file
        "Tlac      .pdf.wdltmp-p1d2f3",            // a PDF
    };
    const std::vector<std::string> kept = {
        "Storage Card/WDL_CE.cdb",                // the backup itself
        "Storage Card/WDL_CE.cdb.wdltmp-abc12",   // not the form of a copy's temporary file
        "Storage Card/WDL_CE.cdb.wdltmp-abc1234",
        "WDL_CE/WDL_CE.cdb.wdltmp-ab_c12",
        "Storage Card/poznamky.txt.wdltmp-abcdef", // no file that the program copies there
        "poznamky.txt.wdltmp-abcdef",
        "WDL_CE/ine.cdb.wdltmp-abcdef",
        "ZOZNAM 2.DAT.wdltmp-abcdef", // an old list file that an export set aside: the next export's
    };
    for (const auto* names : {&leftovers, &kept})
        for (const std::string& name : *names) {
            fs::create_directories(fs::path(dev.path(name)).parent_path());
            std::ofstream(dev.path(name)) << "bytes";
        }
    fs::create_directories(dev.path("Storage Card/WDL_CE.cdb.wdltmp-folder"));

    ASSERT_TRUE(Start());
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(dev.path(name))) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(dev.path(name))) << name;
    EXPECT_TRUE(fs::is_directory(dev.path("Storage Card/WDL_CE.cdb.wdltmp-folder")));
}

} // namespace
