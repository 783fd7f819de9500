// DAT export as the user starts it: request 4 ("Slave I") sent through the relay socket to
// a running WDL_CE, which writes one DAT file per marked list and marks them transferred.
// The yardstick: the sqlite3 shell dumping the same rows as CSV into a file, then syncing
// the file. Both sides run in interleaved pairs; the lists are marked again (unmeasured)
// before every export. Printed per size: medians, and the median of the per-pair ratios
// with its spread; and the program's memory: its peak before the first export (start and
// the list selection), its peak after the exports, and what stays resident after them.
// Targets: at most 1x at 100 000 pieces; the peak at 1 000 000 pieces at most 16 MB above
// the one before.
#include "BenchSupport.h"
#include "ProgramWindow.h"
#include "WindowClassIpc.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void Fill(const std::string& dbFile, int lists, int pieces)
{
    sqlite3* h = nullptr;
    if (sqlite3_open(dbFile.c_str(), &h) != SQLITE_OK)
        std::exit(1);
    bench::Exec(h, "BEGIN");
    bench::Exec(h, "DELETE FROM WDL_Hlavicka");
    bench::Exec(h, "DELETE FROM WDL_Vyrezy");
    for (int l = 1; l <= lists; ++l)
        bench::Exec(h, "INSERT INTO WDL_Hlavicka (ID_File, Datum, Prenos, Riadok1, Riadok28, Typ) VALUES (" +
                           std::to_string(l) + ", '05.03.2024', 1, 'Lesná správa', 'L" + std::to_string(l) + "', ' ')");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Druh, HrSt, Dlzka, "
                       "Priemer, Kubatura, Odkor, Cast, Zrazka, Pocet, Znak, Poznamka, Cena, SortMerg, Vyber) "
                       "VALUES (?1, ?2, ?3, 'SM', 'V1', 12, '3A', 'K', '2a', ?4, ?5, ?6, 'K1', 1, 0, 1, '', 'poznámka', 0, 'V1 12', 0)",
                       -1, &st, nullptr);
    const int perList = pieces / lists;
    for (int l = 1; l <= lists; ++l)
        for (int p = 0; p < perList; ++p) {
            sqlite3_bind_int(st, 1, p);
            sqlite3_bind_int(st, 2, l);
            sqlite3_bind_int(st, 3, p + 1); // the piece number within its list: six digits at most
            sqlite3_bind_int(st, 4, 300 + p % 700);
            sqlite3_bind_int(st, 5, 10 + p % 80);
            sqlite3_bind_int(st, 6, 10 + p % 500);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
    sqlite3_finalize(st);
    bench::Exec(h, "COMMIT");
    sqlite3_close(h);
}

// A "VmHWM:" or "VmRSS:" figure of a process, in MB.
double StatusMb(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string wdl = std::string(BENCH_BIN_DIR) + "/WDL_CE";
    // --quick: without the 1 000 000 rows; --size PIECES LISTS: that size alone;
    // --pairs N: N pairs at every size.
    bool quick = false;
    int onlyPieces = 0, onlyLists = 0, pairs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            quick = true;
        } else if (a == "--size" && i + 2 < argc) {
            onlyPieces = std::atoi(argv[++i]);
            onlyLists = std::atoi(argv[++i]);
        } else if (a == "--pairs" && i + 1 < argc) {
            pairs = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--size PIECES LISTS] [--pairs N]\n", argv[0]);
            return 2;
        }
    }
    const std::string root = bench::TempFolder("wdl-export-bench");
    setenv("WDL_DEVICE_ROOT", root.c_str(), 1);
    const std::string db = root + "/WDL_CE/WDL_CE.cdb";
    const UINT msg = platform::RegisteredMessageNumber(L"WM_VELL_MESSAGE");

    std::printf("DAT export through request 4 to a running WDL_CE (marks included), against the sqlite3 shell\n"
                "dumping the same rows as CSV to a file and syncing it; interleaved pairs after one warm-up each;\n"
                "ratio = median of per-pair ratios (lowest .. highest)\n\n");
    std::printf("%9s  %6s  %12s  %12s  %-22s  %11s  %10s  %11s\n", "pieces", "lists", "export ms", "sqlite3 ms",
                "ratio", "peak before", "peak after", "resident after");
    std::vector<int> sizes{10000, 100000}, listCounts{100, 200};
    if (!quick)
        sizes.push_back(1000000);
    if (onlyPieces > 0 && onlyLists > 0) {
        sizes = {onlyPieces};
        listCounts = {onlyLists};
    }
    for (int pieces : sizes) {
        for (int lists : listCounts) {
            // A first start makes the database; fill it while the program is not running.
            pid_t pid = bench::StartProgram(wdl, root);
            std::optional<platform::ClassWindow> win = bench::WaitForProgramWindow();
            if (!win) {
                std::fprintf(stderr, "WDL_CE did not come up\n");
                return 1;
            }
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            Fill(db, lists, pieces);
            pid = bench::StartProgram(wdl, root);
            win = bench::WaitForProgramWindow();
            if (!win)
                return 1;
            // A request that does nothing runs once the start is over: the peak before the export.
            if (!platform::SendMessageToClass(*win, msg, 0, 0)) {
                std::fprintf(stderr, "WDL_CE does not answer\n");
                return 1;
            }
            const double peakBefore = StatusMb(pid, "VmHWM:");
            sqlite3* h = nullptr;
            sqlite3_open(db.c_str(), &h);
            sqlite3_busy_timeout(h, 60000);
            // The rows the export writes: every list (all are marked before each export, and
            // transferred after it, so no transfer state is asked for) and all their pieces.
            const std::string dump = "sqlite3 -csv '" + db +
                                     "' 'SELECT * FROM WDL_Hlavicka ORDER BY ID_File; "
                                     "SELECT * FROM WDL_Vyrezy ORDER BY ID_File, ID' > '" +
                                     root + "/dump.csv' && sync '" + root + "/dump.csv'";
            auto r = bench::Pairs(
                pairs > 0 ? pairs : pieces >= 1000000 ? 3 : 7,
                [&] {
                    bench::Exec(h, "UPDATE WDL_Hlavicka SET Prenos = 1");
                    auto t0 = Clock::now();
                    LRESULT res = 0;
                    if (!platform::SendMessageToClass(*win, msg, 0, 4, &res)) {
                        std::fprintf(stderr, "request 4 failed\n");
                        std::exit(1);
                    }
                    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                },
                [&] {
                    auto t0 = Clock::now();
                    if (std::system(dump.c_str()) != 0)
                        std::exit(1);
                    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                });
            sqlite3_close(h);
            const double peakAfter = StatusMb(pid, "VmHWM:"), residentAfter = StatusMb(pid, "VmRSS:");
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            std::printf("%9d  %6d  %12.1f  %12.1f  %-22s  %8.1f MB  %7.1f MB  %11.1f MB\n", pieces, lists, r.a.median,
                        r.b.median, bench::RatioText(r.ratio).c_str(), peakBefore, peakAfter, residentAfter);
            std::fflush(stdout);
        }
    }
    std::printf("\ntargets: <= 1x at 100 000 pieces; peak after <= peak before + 16 MB at 1 000 000 pieces\n");
    std::filesystem::remove_all(root);
    return 0;
}
