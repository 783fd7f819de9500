// The stock build as the user starts it: "Vytvoriť zásobník" on the function menu's stock
// page (its command sent to the menu, both questions answered "Áno"), which moves the
// undispatched logs of every receipt list into the stock list, deletes the lists and
// refills the list selection. The yardstick: the sqlite3 shell making the same change in
// one session (the stock header, the moves numbered in list and ID order, the deletes), in
// one transaction with the same durable modes. Every run starts from the same rows, filled
// unmeasured: receipt lists of 25 logs each, 2 of every 25 dispatched (they go with their
// list). Printed per size: the medians and the median of the per-pair ratios with its
// spread. Target: under 10 s at 100 000 logs in 4 000 lists.
#include <QApplication>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FunctionMenuDlg.h"
#include "PlatformSleep.h"
#include "WdlApp.h"
#include "WdlBoxes.h"

namespace {

constexpr int kLogsPerList = 25;

// Empties the tables and fills them with `lists` receipt lists of kLogsPerList logs.
void Fill(const std::string& dbFile, int lists)
{
    sqlite3* h = nullptr;
    if (sqlite3_open(dbFile.c_str(), &h) != SQLITE_OK)
        std::exit(1);
    sqlite3_busy_timeout(h, 60000);
    bench::Exec(h, "BEGIN");
    for (const char* t : {"WDL_Hlavicka", "WDL_Vyrezy", "WDL_Rovnacka", "WDL_Tyce", "WDL_Rezivo"})
        bench::Exec(h, std::string("DELETE FROM ") + t);
    sqlite3_stmt* header = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO WDL_Hlavicka (ID_File, Nazov, Datum, Prenos, Riadok1, Riadok28, Typ) "
                          "VALUES (?1, '', '05.03.2024', 0, 'Lesná správa', 'L' || ?1, ' ')", -1, &header, nullptr);
    sqlite3_stmt* log = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Druh, HrSt, Dlzka, "
                       "Priemer, Kubatura, Odkor, Cast, Zrazka, Pocet, Znak, Poznamka, Cena, SortMerg, Vyber) "
                       "VALUES (?1, ?2, ?3, 'SM', 'V1', 12, '3A', 'K', '2a', ?4, ?5, ?6, 'K1', 1, 0, 1, '', 'poznámka', 0, "
                       "'V1 12', ?7)",
                       -1, &log, nullptr);
    for (int l = 1; l <= lists; ++l) {
        sqlite3_bind_int(header, 1, l);
        sqlite3_step(header);
        sqlite3_reset(header);
        for (int p = 0; p < kLogsPerList; ++p) {
            sqlite3_bind_int(log, 1, p);
            sqlite3_bind_int(log, 2, l);
            sqlite3_bind_int(log, 3, (l % 9000) * 100 + p + 1);
            sqlite3_bind_int(log, 4, 300 + p % 700);
            sqlite3_bind_int(log, 5, 10 + (l + p) % 80);
            sqlite3_bind_int(log, 6, 10 + (l * 7 + p) % 500);
            sqlite3_bind_int(log, 7, p % 25 == 7 || p % 25 == 19 ? 1 : 0);
            sqlite3_step(log);
            sqlite3_reset(log);
        }
    }
    sqlite3_finalize(header);
    sqlite3_finalize(log);
    bench::Exec(h, "COMMIT");
    sqlite3_close(h);
}

// The build's change in one shell session: receipt lists are the headers with a blank
// type other than the stock list; their undispatched pieces go to ID_File 0 numbered on
// from the stock list's last ID per table, in list and ID order; the rest of each list
// and its header are deleted.
std::string ShellScript()
{
    std::string s = "PRAGMA journal_mode=DELETE;\nPRAGMA synchronous=FULL;\nBEGIN;\n"
                    "INSERT INTO WDL_Hlavicka (ID_File, Nazov, Datum, Prenos, Riadok28, Riadok29, Typ) "
                    "SELECT 0, '', '05.03.2024', 0, 'Zasobnik  ', '05.03.2024 10:00', '' "
                    "WHERE NOT EXISTS (SELECT 1 FROM WDL_Hlavicka WHERE ID_File = 0);\n"
                    "CREATE TEMP TABLE receipts AS SELECT ID_File FROM WDL_Hlavicka "
                    "WHERE ID_File <> 0 AND trim(ifnull(Typ, '')) = '';\n";
    for (const char* t : {"WDL_Vyrezy", "WDL_Rovnacka", "WDL_Tyce", "WDL_Rezivo"}) {
        const std::string table = t;
        s += "UPDATE " + table + " SET ID_File = 0, ID = m.n FROM (SELECT p.rowid AS k, (SELECT ifnull(max(ID) + 1, 0) FROM " +
             table + " WHERE ID_File = 0) + row_number() OVER (ORDER BY p.ID_File, p.ID, p.rowid) - 1 AS n FROM " + table +
             " p WHERE p.ID_File IN receipts AND p.Vyber = 0) AS m WHERE " + table + ".rowid = m.k;\n";
        s += "DELETE FROM " + table + " WHERE ID_File IN receipts;\n";
    }
    s += "DELETE FROM WDL_Hlavicka WHERE ID_File IN receipts;\nCOMMIT;\n";
    return s;
}

double Ms(auto&& run)
{
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

std::string Single(const std::string& dbFile, const std::string& sql)
{
    sqlite3* h = nullptr;
    sqlite3_open(dbFile.c_str(), &h);
    sqlite3_stmt* st = nullptr;
    std::string answer;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0))
        answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return answer;
}

// What both sides must have left: one header, the moved logs numbered 0..n-1 under list 0.
std::string Outcome(const std::string& dbFile)
{
    return Single(dbFile, "SELECT (SELECT COUNT(*) FROM WDL_Hlavicka) || ' header, ' || COUNT(*) || ' logs, IDs ' || "
                          "MIN(ID) || '..' || MAX(ID) || ', ' || COUNT(DISTINCT ID) || ' distinct, ' || "
                          "SUM(ID_File <> 0) || ' outside' FROM WDL_Vyrezy");
}

} // namespace

int main(int argc, char** argv)
{
    // --lists N: that many lists alone (of 25 logs each); --pairs N: N pairs at every size.
    std::vector<int> listCounts{400, 4000};
    int pairs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--lists" && i + 1 < argc) {
            listCounts = {std::atoi(argv[++i])};
        } else if (a == "--pairs" && i + 1 < argc) {
            pairs = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--lists N] [--pairs N]\n", argv[0]);
            return 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string root = bench::TempFolder("wdl-stock-bench");
    setenv("WDL_DEVICE_ROOT", root.c_str(), 1);
    std::filesystem::create_directories(root + "/WDL_CE");
    QApplication qt(argc, argv);
    platform::SetSleepScale(0);
    platform::SetModalHook([](HWND box) { platform::ClickDlgButton(box, IDC_BOX_YES); });
    if (!theApp.InitInstance()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    theApp.FinishStart();
    platform::PumpMessages();
    const std::string db = root + "/WDL_CE/WDL_CE.cdb";
    // The shell works on a copy of the program's file: the same tables and indexes.
    const std::string shellDb = root + "/shell.cdb";
    std::filesystem::copy_file(db, shellDb);
    const std::string scriptFile = root + "/stock.sql";
    if (FILE* f = std::fopen(scriptFile.c_str(), "w")) {
        std::fputs(ShellScript().c_str(), f);
        std::fclose(f);
    }
    const std::string shellCommand = "sqlite3 '" + shellDb + "' < '" + scriptFile + "' > /dev/null";
    CFunctionMenuDlg& menu = *theApp.m_pFunctionMenuDlg;

    std::printf("Stock build through the function menu (\"Vytvoriť zásobník\", list selection refilled), against\n"
                "the sqlite3 shell making the same change in one session; %d logs a list, 2 of them dispatched;\n"
                "interleaved pairs after one warm-up each; ratio = median of per-pair ratios (lowest .. highest)\n\n",
                kLogsPerList);
    std::printf("%8s  %6s  %12s  %12s  %s\n", "logs", "lists", "build ms", "sqlite3 ms", "ratio");
    for (int lists : listCounts) {
        std::string programOutcome, shellOutcome;
        auto program = [&] {
            Fill(db, lists);
            double ms = Ms([&] { ::SendMessage(menu.m_hWnd, WM_COMMAND, CFunctionMenuDlg::IDC_BUILD_STOCK, 0); });
            programOutcome = Outcome(db);
            return ms;
        };
        auto shell = [&] {
            Fill(shellDb, lists);
            double ms = Ms([&] { (void)std::system(shellCommand.c_str()); });
            shellOutcome = Outcome(shellDb);
            return ms;
        };
        const int n = pairs > 0 ? pairs : lists <= 1000 ? 9 : 5;
        const bench::PairResult r = bench::Pairs(n, program, shell);
        std::printf("%8d  %6d  %12.1f  %12.1f  %s\n", lists * kLogsPerList, lists, r.a.median, r.b.median,
                    bench::RatioText(r.ratio).c_str());
        std::printf("          build: %s (spread %.1f .. %.1f ms)\n", programOutcome.c_str(), r.a.low, r.a.high);
        std::printf("          shell: %s\n", shellOutcome.c_str());
        std::fflush(stdout);
    }
    theApp.ExitInstance();
    std::filesystem::remove_all(root);
    return 0;
}
