// The DAT export holds no list whole: what it allocates at once stays far below the size of
// a large list's file. Counted through operator new, which this program replaces (so it
// runs on its own); the database's own memory is not counted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include <malloc.h>

#include "DatFile.h"
#include "Registry.h"
#include "Schema.h"
#include "TestDevice.h"
#include "VellADOCEApp.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long long> g_live{0}, g_peak{0};

void Counted(long long bytes)
{
    const long long now = g_live += bytes;
    for (long long peak = g_peak; now > peak && !g_peak.compare_exchange_weak(peak, now);) {
    }
}

} // namespace

void* operator new(std::size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    if (g_counting)
        Counted((long long)malloc_usable_size(p));
    return p;
}

void operator delete(void* p) noexcept
{
    if (p && g_counting)
        Counted(-(long long)malloc_usable_size(p));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

CVellDBDataset* const kStored[] = {&theHlavicka, &theVyrezy, &theRovnacka, &theTyce, &theRezivo};

void Exec(const std::string& db, const std::string& sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

} // namespace

TEST(DatExportMemory, ALargeListIsWrittenAsItIsReadNotHeldWhole)
{
    TestDevice dev;
    g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
    std::filesystem::create_directories(dev.path("WDL_CE/Export"));
    for (CVellDBDataset* ds : kStored)
        ds->Reset(CString()); // creates the tables
    platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform", L"DeviceId", L"7712345678");

    // One list of 100 000 logs and one of 20 000 sawn pieces beside two small lists: the
    // large files are some 7.3 MB and 1.3 MB.
    const std::string db = dev.path("WDL_CE/WDL_CE.cdb");
    Exec(db, "BEGIN;"
             "INSERT INTO WDL_Hlavicka (ID_File, Datum, Prenos, Riadok28, Typ) VALUES "
             "(1, '01.02.2024', 1, 'MALY', ' '), (2, '01.02.2024', 1, 'VELKY', ' '), (3, '01.02.2024', 1, 'POSLEDNY', ' ');"
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
             "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Dlzka, Priemer, Kubatura, Poznamka) "
             "SELECT i, 2, i + 1, 'SM', 300 + i % 700, 10 + i % 80, 10 + i % 500, 'kus' FROM n;"
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
             "INSERT INTO WDL_Rezivo (ID, ID_File, Cislo, Drevina, Dlzka, Hrubka, Sirka, Kubatura) "
             "SELECT i, 2, i + 1, 'BK', 40, 25, 100, 125 FROM n;"
             "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina) VALUES (0, 1, 7, 'DB'), (0, 3, 9, 'JD');"
             "COMMIT;");

    g_live = 0;
    g_peak = 0;
    g_counting = true;
    const DatFile::ExportResult r = DatFile::ExportAndMarkTransferred(-1);
    g_counting = false;

    EXPECT_EQ(r.written, (std::vector<long>{1, 2, 3}));
    // Whole: the header records as in the small list's file, then every piece line (a log
    // 73 columns, a sawn piece 66, each with CR LF).
    const auto size = [&](const char* name) { return std::filesystem::file_size(dev.path(name)); };
    EXPECT_EQ(size("VELKY.DAT"), size("MALY.DAT") - 75 + 100000 * 75 + 20000 * 68);
    EXPECT_EQ(size("POSLEDNY.DAT"), size("MALY.DAT"));
    // Far below the large file: nothing of the size of a list at once.
    EXPECT_LT(g_peak.load(), 3LL << 20) << "the export held " << g_peak.load() << " bytes at once";

    for (CVellDBDataset* ds : kStored) {
        ds->ClearFields();
        ds->Connect();
    }
    g_DBPath = L"";
}
