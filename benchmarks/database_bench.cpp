// Database layer against bare SQLite in the same folder:
//   save: a durable SaveDS of a log row vs. one INSERT and COMMIT (synchronous FULL);
//   read: Reset, Read and MoveNextDS over 100 000 rows vs. a bare sqlite3_step loop.
// Prints the two ratios (targets: save <= 1.3, read <= 3).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "Schema.h"
#include "VellADOCEApp.h"

namespace {

constexpr int kReadRows = 100000;
std::string g_root;
sqlite3* g_bare = nullptr;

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

void BM_SaveDS(benchmark::State& state)
{
    theVyrezy.Reset(L"ID_File = 1 AND ID < 0");
    long id = 1;
    for (auto _ : state) {
        FillLog(id++);
        if (!theVyrezy.SaveDS())
            state.SkipWithError("SaveDS failed");
        theVyrezy.MoveNextDS();
    }
}

void BM_BareInsertCommit(benchmark::State& state)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(g_bare, "INSERT INTO WDL_Vyrezy VALUES (?1, 1, ?2, 'SM', 'V1', 0, 'III', '', '', 450, 32, 36, "
                               "'', 0, 0, 0, '', ?3, 0, 'V1123', 0)", -1, &st, nullptr);
    long id = 1;
    for (auto _ : state) {
        sqlite3_exec(g_bare, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_int(st, 1, int(id));
        sqlite3_bind_int(st, 2, int(id + 1000));
        sqlite3_bind_text(st, 3, "poznámka k výrezu", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
        if (sqlite3_exec(g_bare, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("COMMIT failed");
        ++id;
    }
    sqlite3_finalize(st);
}

void BM_ReadDataset(benchmark::State& state)
{
    long rows = 0;
    for (auto _ : state) {
        rows = 0;
        theVyrezy.Reset(L"ID_File = 2");
        for (; !theVyrezy.Eof(); theVyrezy.MoveNextDS()) {
            theVyrezy.Read();
            ++rows;
        }
        benchmark::DoNotOptimize(theVyrezy.Field(L"Kubatura")->GetLValue());
    }
    if (rows != kReadRows)
        state.SkipWithError("wrong row count");
}

void BM_ReadBare(benchmark::State& state)
{
    long rows = 0;
    for (auto _ : state) {
        rows = 0;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(g_bare, "SELECT * FROM WDL_Vyrezy WHERE ID_File = 2 ORDER BY ID", -1, &st, nullptr);
        long sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            int n = sqlite3_column_count(st);
            for (int i = 0; i < n; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_INTEGER)
                    sum += sqlite3_column_int(st, i);
                else
                    sum += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) ? 1 : 0);
            }
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    if (rows != kReadRows)
        state.SkipWithError("wrong row count");
}

BENCHMARK(BM_SaveDS)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInsertCommit)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDataset)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBare)->MinTime(2.0)->Unit(benchmark::kMillisecond);

// Both databases get the same 100 000 rows to read.
void Prepare()
{
    g_root = (std::filesystem::temp_directory_path() / "wdl-bench-XXXXXX").string();
    if (!mkdtemp(g_root.data()))
        std::exit(1);
    setenv("WDL_DEVICE_ROOT", g_root.c_str(), 1);
    g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
    theVyrezy.Reset(L"");
    {
        CVellDBTransaction t;
        for (long id = 0; id < kReadRows; ++id) {
            FillLog(id);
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    Prepare();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    auto ratio = [&](const char* a, const char* b) {
        return t.count(a) && t.count(b) && t[b] > 0 ? t[a] / t[b] : -1.0;
    };
    std::printf("save ratio (SaveDS / bare INSERT+COMMIT): %.2f (target <= 1.3)\n",
                ratio("BM_SaveDS/min_time:2.000", "BM_BareInsertCommit/min_time:2.000"));
    std::printf("read ratio (Reset+MoveNextDS+Read / bare step loop): %.2f (target <= 3)\n",
                ratio("BM_ReadDataset/min_time:2.000", "BM_ReadBare/min_time:2.000"));
    sqlite3_close_v2(g_bare);
    theVyrezy.Disconnect();
    std::filesystem::remove_all(g_root);
    return 0;
}
