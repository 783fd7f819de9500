/*
 * Runs the application object inside the test process and lets a test look at what it left in the
 * database and the registry. SetUp prepares the device folder and a hook that answers modal boxes,
 * Start and Stop bracket one run and may be repeated within a test, and TearDown ends a run still
 * open. The hook notes the box texts in the fixture, and PumpUntil keeps messages flowing while a
 * test waits.
 */
#include "AppTestSupport.h"

#include "CodeTables.h"
#include "Dlg.h"
#include "LogTables.h"
#include "PlatformSleep.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>

// A failed open or prepare gives no rows, just as an empty result does. A NULL column reads
// "<null>", which keeps it apart from empty text.
std::vector<std::vector<std::string>> Query(const std::string& dbFile, const std::string& sql)
{
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                row.push_back(t ? reinterpret_cast<const char*>(t) : "<null>");
            }
            rows.push_back(row);
        }
    }
    // The statement goes first, as sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

void AppFixture::SetUp()
{
    platform::SetSleepScale(0);
    platform::ResetQuit();
    std::filesystem::create_directories(dev.path("WDL_CE"));
    platform::SetModalHook([this](HWND box) {
        for (int id : {0xFFFF, int(IDC_BOX_LINE1), int(IDC_BOX_LINE2), int(IDC_BOX_LINE3)}) {
            if (HWND s = GetDlgItem(box, id)) {
                wchar_t buf[256] = {};
                GetWindowText(s, buf, 255);
                boxTexts.push_back(CString(buf));
            }
        }
        // Only the first button found is clicked, so a box with both OK and Yes is answered with
        // OK.
        for (int id : {IDOK, int(IDC_BOX_OK), int(IDC_BOX_YES)})
            if (GetDlgItem(box, id)) {
                platform::ClickDlgButton(box, id);
                return;
            }
    });
}

void AppFixture::TearDown()
{
    // Stopped while the hook is still set, so boxes shown on the way out are answered too; the
    // hook holds this and must not outlive the fixture.
    Stop();
    platform::SetModalHook(nullptr);
    SetCursor(nullptr);
    ResetCodeTables();
}

BOOL AppFixture::Start()
{
    if (besideWindowSystem) {
        StartLoadingTheLogTables();
        theApp.StartBesideWindowSystem();
    }
    BOOL ok = theApp.InitInstance();
    // Set even when InitInstance fails, so that Stop runs ExitInstance after a refused start as
    // well.
    started = true;
    return ok;
}

void AppFixture::Stop()
{
    if (!started)
        return;
    started = false;
    theApp.ExitInstance();
    platform::PumpMessages();
    platform::ResetQuit();
}

bool AppFixture::PumpUntil(const std::function<bool()>& pred, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the clock, so one that already holds succeeds even with no
    // time left.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        platform::PumpMessages();
        QThread::msleep(2);
    }
    return true;
}

void MakeShellKey(int n, const CString& command, DWORD flags)
{
    CString key = CString(kShellKeys) + CString::Formatted(L"\\40C%d", n);
    platform::RegWriteString(HKEY_LOCAL_MACHINE, key, L"", command);
    platform::RegWriteDword(HKEY_LOCAL_MACHINE, key, L"Flags", flags);
}

CString ShellKeyValue(int n, const CString& name)
{
    CString v;
    platform::RegReadString(HKEY_LOCAL_MACHINE, CString(kShellKeys) + CString::Formatted(L"\\40C%d", n), name, v);
    return v;
}

DWORD ShellKeyFlags(int n)
{
    // A start value that tells a read which left v alone from flags of 0.
    DWORD v = 0xDEAD;
    platform::RegReadDword(HKEY_LOCAL_MACHINE, CString(kShellKeys) + CString::Formatted(L"\\40C%d", n), L"Flags", v);
    return v;
}
