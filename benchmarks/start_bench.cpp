// Start of WDL_CE to its main screen against the start of a bare Qt window program, on a
// device folder holding 100 000 logs in 200, 1 000 and 4 000 lists. Both offscreen, both
// ending as soon as their first screen is shown (WDL_EXIT_AFTER_START=1). Warm cache:
// one unmeasured start of each comes first, so program files and the database are in
// the page cache, as on a handheld that has run the program before.
// Runs interleaved pairs and prints, per list count, the medians, the median of the
// per-pair ratios with its spread (target <= 1.5 to the first screen), and peak memory.
// For reference it also prints the ratio to a second yardstick, the bare window with one
// text label (which pays for the font database as WDL_CE does), and what one durable
// commit of the registry costs on this disk (the start makes one: the run-at-event
// registrations).
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kPieces = 100000;
constexpr int kPairs = 9;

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

} // namespace

int main()
{
    const std::string bin = BENCH_BIN_DIR;
    const std::string wdl = bin + "/WDL_CE", bare = bin + "/bench_bare_qt_window",
                      label = bin + "/bench_bare_qt_label";
    const std::string root = bench::TempFolder("wdl-start-bench");
    const std::vector<std::string> env{"WDL_DEVICE_ROOT=" + root, "QT_QPA_PLATFORM=offscreen",
                                       "WDL_EXIT_AFTER_START=1"};
    // The first start makes the database and its tables.
    bench::RunChild(wdl, {}, env);

    std::printf("start to the first screen, WDL_CE against a bare Qt window; %d logs; warm cache;\n"
                "%d interleaved pairs after one warm-up each; ratio = median of per-pair ratios (lowest .. highest)\n\n",
                kPieces, kPairs);
    std::printf("%6s  %12s  %12s  %-24s  %-24s  %-26s  %s\n", "lists", "WDL_CE ms", "bare ms",
                "ratio to first screen", "ratio to process end", "(ratio to bare + label)",
                "peak memory WDL_CE / bare");
    for (int lists : {200, 1000, 4000}) {
        Fill(root + "/WDL_CE/WDL_CE.cdb", lists);
        std::vector<double> endW, endB, shownW, shownL;
        long peakW = 0, peakB = 0;
        auto r = bench::Pairs(
            kPairs,
            [&] {
                bench::ChildRun run = bench::RunChild(wdl, {}, env);
                endW.push_back(run.endMs);
                shownW.push_back(run.shownMs);
                peakW = std::max(peakW, run.peakKb);
                return run.shownMs;
            },
            [&] {
                bench::ChildRun run = bench::RunChild(bare, {}, env);
                endB.push_back(run.endMs);
                peakB = std::max(peakB, run.peakKb);
                shownL.push_back(bench::RunChild(label, {}, env).shownMs);
                return run.shownMs;
            });
        std::vector<double> endRatios, labelRatios;
        for (size_t i = 1; i < endW.size(); ++i) { // index 0 is the warm-up
            endRatios.push_back(endW[i] / endB[i]);
            labelRatios.push_back(shownL[i] > 0 ? shownW[i] / shownL[i] : 0);
        }
        std::printf("%6d  %12.1f  %12.1f  %-24s  %-24s  %-26s  %.1f MB / %.1f MB\n", lists, r.a.median, r.b.median,
                    bench::RatioText(r.ratio).c_str(), bench::RatioText(bench::Summarise(endRatios)).c_str(),
                    bench::RatioText(bench::Summarise(labelRatios)).c_str(), peakW / 1024.0, peakB / 1024.0);
        std::fflush(stdout);
    }
    std::printf("\ntarget: ratio to the first screen <= 1.5\n");
    std::printf("one durable registry commit on this disk (the start makes one): %.1f ms\n", DurableCommitMs(root));
    std::filesystem::remove_all(root);
    return 0;
}
