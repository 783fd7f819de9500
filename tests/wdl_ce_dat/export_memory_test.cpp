// The DAT export holds no list whole: what it allocates at once stays far below the size of
// a large list's file, also when the card takes the files slower than the export makes them.
// Counted through operator new, which this program replaces (so it runs on its own); the
// database's own memory is not counted. The program's write() stands in for the C library's
// (also for the shared libraries), so a test can hold the card.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// While the card is held, writes into the files the export is making (its temporary files)
// wait: the writer threads stand still, as behind a slow card.
std::atomic<bool> g_cardHeld{false};
std::mutex g_cardLock;
std::condition_variable g_cardFree;

bool IsExportFile(int fd)
{
    char link[32], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = 0;
    return std::strstr(target, ".wdltmp-") != nullptr;
}

} // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t n)
{
    if (g_cardHeld && IsExportFile(fd)) {
        std::unique_lock<std::mutex> hold(g_cardLock);
        g_cardFree.wait(hold, [] { return !g_cardHeld; });
    }
    return ::syscall(SYS_write, fd, buf, n);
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

class DatExportMemory : public testing::Test {
protected:
    void SetUp() override
    {
        g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
        std::filesystem::create_directories(dev.path("WDL_CE/Export"));
        for (CVellDBDataset* ds : kStored)
            ds->Reset(CString()); // creates the tables
        platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform", L"DeviceId", L"7712345678");

        // One list of 100 000 logs and one of 20 000 sawn pieces beside two small lists: the
        // large files are some 7.3 MB and 1.3 MB.
        Exec(dev.path("WDL_CE/WDL_CE.cdb"),
             "BEGIN;"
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
    }

    void TearDown() override
    {
        for (CVellDBDataset* ds : kStored) {
            ds->ClearFields();
            ds->Connect();
        }
        g_DBPath = L"";
    }

    // The export with every list marked, its peak allocation counted.
    DatFile::ExportResult CountedExport()
    {
        g_live = 0;
        g_peak = 0;
        g_counting = true;
        const DatFile::ExportResult r = DatFile::ExportAndMarkTransferred(-1);
        g_counting = false;
        return r;
    }

    // Whole: the header records as in the small list's file, then every piece line (a log
    // 73 columns, a sawn piece 66, each with CR LF).
    void ExpectWholeFiles()
    {
        const auto size = [&](const char* name) { return std::filesystem::file_size(dev.path(name)); };
        EXPECT_EQ(size("VELKY.DAT"), size("MALY.DAT") - 75 + 100000 * 75 + 20000 * 68);
        EXPECT_EQ(size("POSLEDNY.DAT"), size("MALY.DAT"));
    }

    TestDevice dev;
};

TEST_F(DatExportMemory, ALargeListIsWrittenAsItIsReadNotHeldWhole)
{
    const DatFile::ExportResult r = CountedExport();
    EXPECT_EQ(r.written, (std::vector<long>{1, 2, 3}));
    ExpectWholeFiles();
    // Far below the large file: nothing of the size of a list at once.
    EXPECT_LT(g_peak.load(), 3LL << 20) << "the export held " << g_peak.load() << " bytes at once";
}

// A card that takes nothing while the export runs on: the export waits once 1 MiB waits to be
// written, and goes on as the card takes it.
TEST_F(DatExportMemory, ACardSlowerThanTheExportHoldsItBackAtTheBound)
{
    g_cardHeld = true;
    // The card is let go once the export has allocated nothing new for a while: it waits
    // for the card (or, were it not held back, it has made every file).
    std::thread card([] {
        long long seen = -1;
        for (int still = 0; still < 30;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const long long peak = g_peak;
            still = peak == seen ? still + 1 : 0;
            seen = peak;
        }
        std::lock_guard<std::mutex> hold(g_cardLock);
        g_cardHeld = false;
        g_cardFree.notify_all();
    });
    const DatFile::ExportResult r = CountedExport();
    card.join();
    EXPECT_EQ(r.written, (std::vector<long>{1, 2, 3}));
    ExpectWholeFiles();
    // The 1 MiB waiting for the card and what the export holds of its own (some 0.6 MB).
    EXPECT_LT(g_peak.load(), 2LL << 20) << "the export held " << g_peak.load() << " bytes at once";
}
