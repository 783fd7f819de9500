// The files of the device folder at start-up: a FIFO in place of a file that the start reads
// never holds it up, and what copies killed on their way left is gone after it.
#include "AppTestSupport.h"
#include "FifoGuard.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using AppStart = AppFixture;

// Runs the program's own start on the device folder up to its main screen, where it ends.
// When this runs as root it runs as another user, for whom a file not open to its writing is
// one (root may write anything). False when it did not end by itself within the deadline.
bool StartEndsByItself(const std::string& root, int deadlineMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WDL_DEVICE_ROOT", QString::fromStdString(root));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("WDL_SLEEP_SCALE", "0");
    env.insert("WDL_SOUND", "0");
    env.insert("WDL_EXIT_AFTER_START", "1");
    p.setProcessEnvironment(env);
    QString program = WDL_BIN_DIR "/WDL_CE";
    QStringList args;
    if (::geteuid() == 0) {
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program};
        program = "/usr/bin/setpriv";
    }
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return false;
    if (p.waitForFinished(deadlineMs))
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    p.kill();
    p.waitForFinished(10000);
    return false;
}

// A FIFO that is not open to the program's writing, as one of another user is: SQLite then
// opens it to read only, and a plain open to read waits for a writer.
TEST(StartFiles, AFifoInPlaceOfAFileThatTheStartReadsDoesNotHoldItUp)
{
    if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs setpriv to run the program as another user";
    for (const char* fifo : {".secrets", "registry.db", ".locks/WDL_CE.lock", "WDL_CE/WDL_CE.cdb", "WDL_CE/WDL.ini"}) {
        SCOPED_TRACE(fifo);
        TestDevice dev;
        for (const std::string& folder : {dev.root(), dev.path("WDL_CE"), dev.path(".locks")}) {
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms::all);
        }
        const std::string settings = dev.path("WDL_CE/WDL.ini");
        if (std::string(fifo) != "WDL_CE/WDL.ini") {
            std::ofstream(settings) << "[Internet]\nheslo=\"Tajne9\"\nMeno=jano\n";
            fs::permissions(settings, fs::perms::all);
        }
        FifoGuard guard(dev.path(fifo), std::chrono::seconds(30));
        ::chmod(dev.path(fifo).c_str(), 0444);

        EXPECT_TRUE(StartEndsByItself(dev.root(), 90000));
        EXPECT_FALSE(guard.Fired());
        EXPECT_TRUE(fs::is_directory(dev.path("WDL_CE/Import"))) << "made late in the start";
        if (std::string(fifo) == ".secrets") { // the password took the FIFO's place
            EXPECT_TRUE(fs::is_regular_file(dev.path(".secrets")));
        } else {
            EXPECT_TRUE(fs::is_fifo(dev.path(fifo)));
        }
        if (std::string(fifo) != "registry.db" && std::string(fifo) != "WDL_CE/WDL.ini")
            EXPECT_FALSE(fs::exists(settings)) << "the settings file was taken over";
    }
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
