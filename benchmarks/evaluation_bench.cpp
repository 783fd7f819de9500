// The evaluation of one list of 20 000 pieces: the on-screen overview filled for all
// four kinds, and the wide print job with every listing and the summary on the print
// file (no pauses), against the sqlite3 shell running the same queries to CSV. Prints
// both times and their ratio (target: at most 3).
#include <QApplication>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "EvalMenuDlg.h"
#include "EvalViewDlg.h"
#include "Keyboards.h"
#include "PlatformSleep.h"
#include "PrintLayer.h"
#include "SummaryBreak.h"
#include "WdlApp.h"

namespace {

constexpr int kLogs = 14000, kStacks = 2000, kPoles = 2000, kSawn = 2000;
const char* const kSpecies[] = {"SM", "JD", "BK", "DB", "BO", "SC"};
const char* const kQualities[] = {"3A", "3B", "I", "II", "III"};

void FillList(const std::string& db)
{
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    bench::Exec(h, "BEGIN");
    bench::Exec(h, "INSERT INTO WDL_Hlavicka (ID_File, Datum, Prenos, Riadok1, Riadok28, Typ, Text1, Vzdialenost, "
                   "Odvoz, Nakladanie, Pristavne, Dopravne) VALUES (1, '05.03.2024', 0, 'Lesná správa', 'VELKY', ' ', "
                   "'Text', 30, 150, 33, 15000, 1)");
    auto insert = [&](const char* table, const char* columns, const char* values, int count) {
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("INSERT INTO ") + table + " (ID, ID_File, Cislo, Drevina, Sortiment, "
                                "CisSort, Akost, Pocet, Kubatura, SortMerg, Vyber" + columns + ") VALUES (?1, 1, ?2, ?3, "
                                "?4, ?5, ?6, ?7, ?8, ?9, 0" + values + ")";
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(h));
            std::exit(1);
        }
        for (int i = 0; i < count; ++i) {
            const std::string so = "V" + std::to_string(i % 3);
            const int cis = (i / 7) % 4 * 5;
            char merg[8];
            std::snprintf(merg, sizeof merg, "%-2s%3s", so.c_str(), cis ? std::to_string(cis).c_str() : "");
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_int(st, 2, 100000 + i);
            sqlite3_bind_text(st, 3, kSpecies[i % 6], -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 4, so.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 5, cis);
            sqlite3_bind_text(st, 6, kQualities[(i / 3) % 5], -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 7, 1 + i % 4);
            sqlite3_bind_int(st, 8, 10 + i % 300);
            sqlite3_bind_text(st, 9, merg, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 10, i);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    };
    insert("WDL_Vyrezy", ", HrSt, Dlzka, Priemer, Odkor, Zrazka, Poznamka",
           ", substr('1a2a2b3a3b4a', 1 + 2 * (?10 % 6), 2), 300 + ?10 % 700, 10 + ?10 % 60, "
           "CASE ?10 % 3 WHEN 0 THEN 'KK' WHEN 1 THEN 'KO' ELSE 'K1' END, 100, CASE ?10 % 50 WHEN 0 THEN 'hniloba' "
           "ELSE '' END",
           kLogs);
    insert("WDL_Rovnacka", ", Faktor, Pm, Dlzka, Sirka, Vyska", ", 70, 100 + ?10 % 900, ?10 % 2 * 200, 100, 150",
           kStacks);
    insert("WDL_Tyce", ", Faktor", ", 25", kPoles);
    insert("WDL_Rezivo", ", Faktor, Dlzka, Hrubka, Sirka", ", 100, 40, 25, 100 + 10 * (?10 % 5)", kSawn);
    bench::Exec(h, "COMMIT");
    sqlite3_close(h);
}

double Ms(auto&& run)
{
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The statements the overview and the job run, in their order.
std::vector<std::string> SameQueries()
{
    std::vector<std::string> q;
    const PieceKind kinds[] = {PieceKind::Vyrezy, PieceKind::Rovnacka, PieceKind::Tyce, PieceKind::Rezivo};
    const char* tables[] = {"WDL_Vyrezy", "WDL_Rovnacka", "WDL_Tyce", "WDL_Rezivo"};
    for (PieceKind k : kinds)
        q.push_back(SummaryQuery(k, 1, 0, k == PieceKind::Rezivo).ToUtf8());
    for (int t = 0; t < 3; ++t)
        q.push_back(std::string("SELECT * FROM ") + tables[t] + " WHERE ID_File = 1 AND Vyber = 0 ORDER BY Akost");
    for (int listing = 0; listing < 4; ++listing)
        for (const char* t : tables)
            q.push_back(std::string("SELECT * FROM ") + t + " WHERE ID_File = 1 AND Vyber = 0 ORDER BY ID");
    for (PieceKind k : kinds)
        q.push_back(SummaryQuery(k, 1, 0).ToUtf8());
    for (int t = 0; t < 3; ++t)
        q.push_back(std::string("SELECT * FROM ") + tables[t] + " WHERE ID_File = 1 ORDER BY ID");
    return q;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string root = bench::TempFolder("wdl-eval-bench");
    setenv("WDL_DEVICE_ROOT", root.c_str(), 1);
    std::filesystem::create_directories(root + "/WDL_CE");
    QApplication qt(argc, argv);
    platform::SetSleepScale(0);
    if (!theApp.InitInstance()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    // The overview screen, built as the start builds it once the main screen is up.
    theApp.FinishStart();
    platform::PumpMessages();
    const std::string db = root + "/WDL_CE/WDL_CE.cdb";
    FillList(db);
    CurrentFileId = 1;
    theApp.m_nPrinterType = PRINTER_EPSON_LX300;
    theApp.m_nPort = 7;
    theApp.m_bPrinterCE = FALSE;
    ZebraMode = 0;
    for (int k : {CEvalMenuDlg::KEY_KOMPL1, CEvalMenuDlg::KEY_KOMPL2, CEvalMenuDlg::KEY_EXPORT_A,
                  CEvalMenuDlg::KEY_EXPORT_D, CEvalMenuDlg::KEY_TRIEDENIE})
        keysEvalMenu[k].m_nFlags |= KEYF_INVERT;
    CEvalMenuDlg& menu = *theApp.m_pEvalMenuDlg;
    CEvalViewDlg& view = *theApp.m_pEvalViewDlg;
    if (!view.IsCreated() || !menu.IsCreated()) {
        std::fprintf(stderr, "the evaluation screens were not built\n");
        return 1;
    }

    auto program = [&] {
        return Ms([&] {
            view.ClearFilled();
            view.FillVyrezy();
            view.FillRovnacka();
            view.FillTyce();
            view.FillRezivo();
            menu.m_bTransportValid = FALSE;
            menu.OnPrint();
        });
    };
    std::string script;
    for (const std::string& q : SameQueries())
        script += q + ";\n";
    const std::string scriptFile = root + "/queries.sql";
    if (FILE* f = std::fopen(scriptFile.c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    const std::string shellCommand =
        "sqlite3 -csv '" + db + "' < '" + scriptFile + "' > '" + root + "/queries.csv'";
    auto shell = [&] { return Ms([&] { (void)std::system(shellCommand.c_str()); }); };

    const bench::PairResult r = bench::Pairs(5, program, shell);
    std::printf("overview fill + wide job with every option, %d pieces: %.1f ms (median)\n",
                kLogs + kStacks + kPoles + kSawn, r.a.median);
    std::printf("sqlite3 shell, the same %zu queries to CSV: %.1f ms (median)\n", SameQueries().size(), r.b.median);
    std::printf("ratio: %s (target <= 3)\n", bench::RatioText(r.ratio).c_str());
    std::printf("overview rows: %d logs, %d stacks, %d poles, %d sawn\n", view.m_listVyrezy.GetItemCount(),
                view.m_listRovnacka.GetItemCount(), view.m_listTyce.GetItemCount(), view.m_listRezivo.GetItemCount());

    theApp.ExitInstance();
    std::filesystem::remove_all(root);
    return 0;
}
