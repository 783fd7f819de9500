// Start of WDL_CE to its main screen on an X display against the start of a bare Qt window
// with one text label, on a device folder holding 100 000 logs in 200, 4 000 and 20 000
// lists. Both run on an Xvfb display of the benchmark's own; the moment a program's first
// frame is there is seen from outside it, on the X server: the DAMAGE extension reports each
// change of the screen, and the pixels are read back until they are the program's settled
// frame (WDL_CE: its main screen, below the clock line, which changes by the minute). Each
// program is ended (SIGKILL) as soon as its frame is there. Warm cache: one unmeasured start
// of each comes first, so program files and the database are in the page cache, as on a
// handheld that has run the program before.
// Runs interleaved pairs and prints, per list count, the medians, the median of the
// per-pair ratios with its spread (target <= 1.3 at every count), and the peak memory up to
// the first frame. For reference it also prints what one durable commit of the registry
// costs on this disk (the start makes one: the run-at-event registrations).
#include "BenchSupport.h"
#include "XDisplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr int kPieces = 100000;
constexpr int kPairs = 15;

void Fill(const std::string& dbFile, int lists)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(dbFile.c_str(), &db) != SQLITE_OK)
        std::exit(1);
    bench::Exec(db, "BEGIN");
    bench::Exec(db, "DELETE FROM WDL_Hlavicka");
    bench::Exec(db, "DELETE FROM WDL_Vyrezy");
    sqlite3_stmt* head = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO WDL_Hlavicka (ID_File, Nazov, Datum, Prenos, Riadok28, Typ) "
                           "VALUES (?, '', '01.02.2024', 0, ?, ' ')", -1, &head, nullptr);
    sqlite3_stmt* log = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Sortiment, Akost, Dlzka, Priemer, "
                           "Kubatura) VALUES (?, ?, ?, 'SM', 'V1', 'III', 450, 32, 36)", -1, &log, nullptr);
    long id = 1;
    const int perList = kPieces / lists;
    for (int list = 1; list <= lists; ++list) {
        std::string name = "LES" + std::to_string(list);
        sqlite3_bind_int(head, 1, list);
        sqlite3_bind_text(head, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(head);
        sqlite3_reset(head);
        for (int piece = 0; piece < perList; ++piece, ++id) {
            sqlite3_bind_int64(log, 1, id);
            sqlite3_bind_int(log, 2, list);
            sqlite3_bind_int64(log, 3, id);
            sqlite3_step(log);
            sqlite3_reset(log);
        }
    }
    sqlite3_finalize(head);
    sqlite3_finalize(log);
    bench::Exec(db, "COMMIT");
    sqlite3_close(db);
}

// One durable registry commit as the registry makes it (journal DELETE, synchronous
// FULL), on the disk of the device folder: the median of nine, in ms.
double DurableCommitMs(const std::string& folder)
{
    const std::string file = folder + "/commit-probe.db";
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        std::exit(1);
    bench::Exec(db, "PRAGMA journal_mode=DELETE");
    bench::Exec(db, "PRAGMA synchronous=FULL");
    bench::Exec(db, "CREATE TABLE v(name TEXT PRIMARY KEY, data BLOB)");
    std::vector<double> ms;
    for (int i = 0; i < 9; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        bench::Exec(db, "BEGIN IMMEDIATE");
        bench::Exec(db, "INSERT OR REPLACE INTO v VALUES ('5', '" + std::to_string(i) + "')");
        bench::Exec(db, "COMMIT");
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    sqlite3_close(db);
    std::filesystem::remove(file);
    return bench::Summarise(ms).median;
}

// A program under measurement: how it is started and the frame it settles on.
struct Program {
    Program(const char* n, std::string p, std::vector<std::string> e, int row)
        : name(n), path(std::move(p)), env(std::move(e)), fromRow(row)
    {
    }
    const char* name;
    std::string path;
    std::vector<std::string> env;
    int fromRow; // rows above are left out of the comparison
    bench::Pixels frame;
    long peakKb = 0;
};

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

// Starts the program, waits until its screen has been quiet for a while and takes that as
// the frame it settles on.
void Settle(bench::XDisplay& x, Program& p)
{
    x.Drain();
    const pid_t pid = bench::Spawn(p.path, p.env);
    if (pid <= 0)
        Fail(std::string("cannot start ") + p.path);
    if (!x.WaitForChange(bench::Clock::now() + std::chrono::seconds(60)))
        Fail(std::string(p.name) + " drew nothing");
    x.WaitForQuiet(std::chrono::milliseconds(700), bench::Clock::now() + std::chrono::seconds(20));
    p.frame = x.Grab(240, 320);
    bench::Kill(pid);
}

// Spawn to the program's settled frame on the X server, in ms.
double FirstFrameMs(bench::XDisplay& x, Program& p)
{
    if (!x.WaitUntilNot(p.frame, p.fromRow, bench::Clock::now() + std::chrono::seconds(30)))
        Fail("the last program's frame stayed on the display");
    x.Drain();
    const auto t0 = bench::Clock::now();
    const pid_t pid = bench::Spawn(p.path, p.env);
    if (pid <= 0)
        Fail(std::string("cannot start ") + p.path);
    const auto at = x.WaitForPixels(p.frame, p.fromRow, t0 + std::chrono::seconds(60));
    const bench::Pixels last = x.Grab(240, 320);
    p.peakKb = std::max(p.peakKb, bench::Kill(pid));
    if (!at) {
        last.Save("start-bench-last.ppm");
        p.frame.Save("start-bench-wanted.ppm");
        Fail(std::string(p.name) + " never showed its frame (start-bench-last.ppm, start-bench-wanted.ppm)");
    }
    return std::chrono::duration<double, std::milli>(*at - t0).count();
}

} // namespace

int main()
{
    const std::string bin = BENCH_BIN_DIR;
    const std::string root = bench::TempFolder("wdl-start-bench");
    bench::XDisplay x;
    if (std::string why = x.Start(); !why.empty())
        Fail(why);
    // Both without a session bus (none is there), and the same Qt platform.
    const std::vector<std::string> common{"DISPLAY=" + x.Name(), "QT_QPA_PLATFORM=xcb",
                                          "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    Program wdl{"WDL_CE", bin + "/WDL_CE", common, 22};
    wdl.env.insert(wdl.env.end(), {"WDL_DEVICE_ROOT=" + root, "WDL_SOUND=0"});
    Program bare{"bare Qt window", bin + "/bench_bare_qt_window", common, 0};
    // The first start makes the database and its tables; both settle on their frames.
    Settle(x, wdl);
    Settle(x, bare);

    std::printf("start to the first frame on the X display (Xvfb), WDL_CE's main screen against a bare Qt window\n"
                "with one label; %d logs; warm cache; %d interleaved pairs after one warm-up each;\n"
                "ratio = median of per-pair ratios (lowest .. highest)\n\n",
                kPieces, kPairs);
    std::printf("%6s  %10s  %10s  %-24s  %s\n", "lists", "WDL_CE ms", "bare ms", "ratio", "peak memory WDL_CE / bare");
    for (int lists : {200, 4000, 20000}) {
        Fill(root + "/WDL_CE/WDL_CE.cdb", lists);
        sync(); // the filled database on disk first: no writeback of it under the starts
        wdl.peakKb = bare.peakKb = 0;
        const bench::PairResult r =
            bench::Pairs(kPairs, [&] { return FirstFrameMs(x, wdl); }, [&] { return FirstFrameMs(x, bare); });
        std::printf("%6d  %10.1f  %10.1f  %-24s  %.1f MB / %.1f MB\n", lists, r.a.median, r.b.median,
                    bench::RatioText(r.ratio).c_str(), wdl.peakKb / 1024.0, bare.peakKb / 1024.0);
        std::fflush(stdout);
    }
    std::printf("\ntarget: ratio <= 1.3 at every count\n");
    std::printf("one durable registry commit on this disk (the start makes one): %.1f ms\n", DurableCommitMs(root));
    std::filesystem::remove_all(root);
    return 0;
}
