// DAT export of 100 marked lists of 1 000 logs each, against the sqlite3 shell dumping
// the same rows as CSV. Prints both times and their ratio (target: at most 2).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DatFile.h"
#include "Schema.h"
#include "VellADOCEApp.h"

namespace {

constexpr int kLists = 100;
constexpr int kPieces = 1000;

double Seconds(auto&& run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

} // namespace

int main()
{
    std::string root = (std::filesystem::temp_directory_path() / "wdl-bench-XXXXXX").string();
    if (!mkdtemp(root.data()))
        return 1;
    setenv("WDL_DEVICE_ROOT", root.c_str(), 1);
    std::filesystem::create_directories(root + "/WDL_CE/Export");
    g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
    for (CVellDBDataset* ds : {(CVellDBDataset*)&theHlavicka, (CVellDBDataset*)&theVyrezy, (CVellDBDataset*)&theRovnacka,
                               (CVellDBDataset*)&theTyce, (CVellDBDataset*)&theRezivo})
        ds->Reset(CString());

    const std::string db = root + "/WDL_CE/WDL_CE.cdb";
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (int l = 1; l <= kLists; ++l) {
        std::string sql = "INSERT INTO WDL_Hlavicka (ID_File, Datum, Prenos, Riadok1, Riadok28, Typ) VALUES (" +
                          std::to_string(l) + ", '05.03.2024', 1, 'Lesná správa', 'L" + std::to_string(l) + "', ' ')";
        sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Druh, HrSt, Dlzka, "
                       "Priemer, Kubatura, Odkor, Cast, Zrazka, Pocet, Znak, Poznamka, Cena, SortMerg, Vyber) "
                       "VALUES (?1, ?2, ?3, 'SM', 'V1', 12, '3A', 'K', '2a', ?4, ?5, ?6, 'K1', 1, 0, 1, '', 'poznámka', 0, 'V1 12', 0)",
                       -1, &st, nullptr);
    for (int l = 1; l <= kLists; ++l)
        for (int p = 0; p < kPieces; ++p) {
            sqlite3_bind_int(st, 1, p);
            sqlite3_bind_int(st, 2, l);
            sqlite3_bind_int(st, 3, l * kPieces + p);
            sqlite3_bind_int(st, 4, 300 + p % 700);
            sqlite3_bind_int(st, 5, 10 + p % 80);
            sqlite3_bind_int(st, 6, 10 + p % 500);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);

    size_t files = 0;
    double dat = Seconds([&] { files = DatFile::ExportDatFiles(-1).written.size(); });
    const std::string csv = "sqlite3 -csv '" + db + "' 'SELECT * FROM WDL_Hlavicka WHERE Prenos = 1 ORDER BY ID_File; " +
                            "SELECT * FROM WDL_Vyrezy ORDER BY ID_File, ID' > '" + root + "/dump.csv'";
    int rc = 0;
    double shell = Seconds([&] { rc = std::system(csv.c_str()); });

    std::printf("DAT export of %d lists x %d logs: %.3f s (%zu files)\n", kLists, kPieces, dat, files);
    std::printf("sqlite3 shell CSV dump of the same rows: %.3f s (exit %d)\n", shell, rc);
    std::printf("ratio: %.2f (target <= 2)\n", dat / shell);
    for (CVellDBDataset* ds : {(CVellDBDataset*)&theHlavicka, (CVellDBDataset*)&theVyrezy, (CVellDBDataset*)&theRovnacka,
                               (CVellDBDataset*)&theTyce, (CVellDBDataset*)&theRezivo})
        ds->Connect();
    std::filesystem::remove_all(root);
    return 0;
}
