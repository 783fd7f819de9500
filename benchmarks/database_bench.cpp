// Reading through the database layer against bare SQLite in the same folder: Reset, Read
// and MoveNextDS over 100 000 rows vs. a bare sqlite3_step loop. Prints the ratio
// (target <= 3). The durable save is measured on the log screen by bench_save.
#include "BenchSupport.h"

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Schema.h"
#include "VellADOCEApp.h"

namespace {

// Both readers end the benchmark when they count a different number of rows, so a time for a
// partial read is never reported.
constexpr int kReadRows = 100000;
std::string g_root;
sqlite3* g_bare = nullptr;

// Fills the fields of the current record without saving it. Cislo follows the id: id 5 gives 1005.
void FillLog(long id)
{
    theVyrezy.ClearFields();
    theVyrezy.Field(L"ID")->SetLValue(id);
    theVyrezy.Field(L"ID_File")->SetLValue(1);
    theVyrezy.Field(L"Cislo")->SetLValue(id + 1000);
    theVyrezy.Field(L"Drevina")->SetBstrValue(L"SM");
    theVyrezy.Field(L"Sortiment")->SetBstrValue(L"V1");
    theVyrezy.Field(L"Akost")->SetBstrValue(L"III");
    theVyrezy.Field(L"Dlzka")->SetLValue(450);
    theVyrezy.Field(L"Priemer")->SetLValue(32);
    theVyrezy.Field(L"Kubatura")->SetLValue(36);
    theVyrezy.Field(L"Poznamka")->SetBstrValue(L"poznámka k výrezu");
    theVyrezy.Field(L"SortMerg")->SetBstrValue(L"V1123");
}

// Both readers add what they read here, so their values are used beyond the timed loops.
long g_sink = 0;

double Ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One timed pass through the dataset layer. Reset lies inside the timing, as preparing the
// statement does in ReadBare, so both sides pay for their query.
double ReadDataset()
{
    auto t0 = std::chrono::steady_clock::now();
    long rows = 0;
    {
        theVyrezy.Reset(L"ID_File = 2");
        for (; !theVyrezy.Eof(); theVyrezy.MoveNextDS()) {
            theVyrezy.Read();
            ++rows;
        }
        g_sink += theVyrezy.Field(L"Kubatura")->GetLValue();
    }
    double ms = Ms(t0);
    if (rows != kReadRows)
        std::exit(1);
    return ms;
}

double ReadBare()
{
    auto t0 = std::chrono::steady_clock::now();
    long rows = 0;
    {
        sqlite3_stmt* st = nullptr;
        // The same filter as in ReadDataset, with the order spelled out.
        sqlite3_prepare_v2(g_bare, "SELECT * FROM WDL_Vyrezy WHERE ID_File = 2 ORDER BY ID", -1, &st, nullptr);
        long sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            int n = sqlite3_column_count(st);
            // Fetches every column, because stepping alone would leave the values unread. Integers
            // add their value, others their byte length plus 1 when there is text: "SM" adds 3,
            // NULL adds 0.
            for (int i = 0; i < n; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_INTEGER)
                    sum += sqlite3_column_int(st, i);
                else
                    sum += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) ? 1 : 0);
            }
            ++rows;
        }
        sqlite3_finalize(st);
        g_sink += sum;
    }
    double ms = Ms(t0);
    if (rows != kReadRows)
        std::exit(1);
    return ms;
}

// Both databases get the same 100 000 rows to read.
void Prepare()
{
    g_root = (std::filesystem::temp_directory_path() / "wdl-bench-XXXXXX").string();
    if (!mkdtemp(g_root.data()))
        std::exit(1);
    // Folder and database path are set before the first Reset, the first use of the dataset here.
    setenv("WDL_DEVICE_ROOT", g_root.c_str(), 1);
    g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
    theVyrezy.Reset(L"");
    {
        // One transaction spans all the rows. It must be committed before the file is copied
        // below, or the copy would lack them.
        CVellDBTransaction t;
        for (long id = 0; id < kReadRows; ++id) {
            FillLog(id);
            // Must follow FillLog, which sets ID_File to 1: both readers ask for 2 and would find
            // no rows.
            theVyrezy.Field(L"ID_File")->SetLValue(2);
            theVyrezy.SaveDSNoUpdate();
            theVyrezy.MoveNextDS();
        }
        t.Commit();
    }
    std::string bare = g_root + "/WDL_CE/bare.db";
    std::filesystem::copy_file(g_root + "/WDL_CE/WDL_CE.cdb", bare);
    sqlite3_open_v2(bare.c_str(), &g_bare, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(g_bare, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
}

} // namespace

int main()
{
    Prepare();
    // With the warm-up each reader runs 16 times. The ratio is dataset time over bare time, so 90
    // ms against 30 ms gives 3.00, just within the target.
    auto r = bench::Pairs(15, ReadDataset, ReadBare);
    std::printf("reading %d logs: dataset layer (Reset, MoveNextDS, Read) against a bare sqlite3_step loop,\n"
                "%d interleaved pairs\n\n", kReadRows, r.pairs);
    std::printf("  dataset layer  %8.1f ms (%.1f .. %.1f)\n", r.a.median, r.a.low, r.a.high);
    std::printf("  bare loop      %8.1f ms (%.1f .. %.1f)\n", r.b.median, r.b.low, r.b.high);
    std::printf("  ratio          %s   target <= 3\n", bench::RatioText(r.ratio).c_str());
    // Both databases are closed before their folder is removed.
    sqlite3_close_v2(g_bare);
    theVyrezy.Disconnect();
    std::filesystem::remove_all(g_root);
    return 0;
}
