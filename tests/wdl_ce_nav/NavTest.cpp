/*
 * Drives the whole program in-process for the navigation tests, through mouse events sent to its
 * real widgets. SetUp prepares the platform and a hook that answers modal boxes, Start or
 * StartAgain brings up theApp, and the tap helpers then act on whichever screen is active at that
 * moment. Exec and Query reach the database over connections of their own, beside the program's.
 * Because theApp, the keyboards and the platform settings are global, TearDown puts back what a
 * test may have changed.
 */
#include "NavTest.h"

#include "CodeTables.h"
#include "DeviceClock.h"
#include "Keyboards.h"
#include "ListSelectDlg.h"
#include "PlatformSleep.h"
#include "PowerStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QWidget>

#include <sqlite3.h>

#include <cwchar>
#include <filesystem>

namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPointF p)
{
    // A release reports no button as still held, a press or double click reports the left one, as
    // Qt does for real input.
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    platform::PumpMessages();
}

} // namespace

void NavApp::SetUp()
{
    platform::SetSleepScale(0);
    platform::ResetQuit();
    // Timers now move only when a test advances the clock, as Back() does.
    platform::FreezeTimerClock(TRUE);
    platform::SetPowerSupplyFolder(dev.path("power"));
    std::filesystem::create_directories(dev.path("WDL_CE"));
    std::filesystem::create_directories(dev.path("power"));
    platform::SetModalHook([this](HWND box) {
        // Texts are recorded before the box is answered, in this order of ids; absent controls and
        // empty texts are skipped.
        for (int id : {0xFFFF, int(IDC_BOX_LINE1), int(IDC_BOX_LINE2), int(IDC_BOX_LINE3)}) {
            if (HWND s = GetDlgItem(box, id)) {
                wchar_t buf[256] = {};
                GetWindowText(s, buf, 255);
                if (buf[0])
                    boxTexts.push_back(CString(buf));
            }
        }
        if (onBox) {
            // The callback is taken out before it runs, so it serves one box only and may itself
            // set onBox for a later one.
            auto f = std::move(onBox);
            onBox = nullptr;
            f();
        }
        if (!answers.empty()) {
            // The answer leaves the queue before the click, so a box opened by that click gets the
            // next answer.
            int id = answers.front();
            answers.pop_front();
            platform::ClickDlgButton(box, id);
            return;
        }
        // With no answer queued, the first of these buttons that the box has is clicked.
        for (int id : {IDOK, int(IDC_BOX_OK), int(IDC_BOX_YES)})
            if (GetDlgItem(box, id)) {
                platform::ClickDlgButton(box, id);
                return;
            }
    });
}

void NavApp::TearDown()
{
    // After Stop() the flag is false, so the program is not shut down twice.
    if (started) {
        theApp.ExitInstance();
        platform::PumpMessages();
    }
    platform::ResetQuit();
    // The hook captures this fixture, so it must not outlive it.
    platform::SetModalHook(nullptr);
    platform::FreezeTimerClock(FALSE);
    platform::SetBaseClockForTest(std::nullopt);
    platform::SetPowerSupplyFolder("");
    SetCursor(nullptr);
    ResetCodeTables();
    CurrentFileId = -1;
}

void NavApp::SetDeviceTime(int hour, int minute)
{
    SYSTEMTIME t;
    t.wYear = 2024;
    t.wMonth = 2;
    t.wDay = 3;
    t.wHour = WORD(hour);
    t.wMinute = WORD(minute);
    t.wSecond = 30;
    ASSERT_TRUE(SetLocalTime(&t));
}

void NavApp::Start()
{
    platform::SetBaseClockForTest(platform::DeviceTimePoint(std::chrono::milliseconds(1700000000000LL)));
    SetDeviceTime(9, 5);
    ASSERT_TRUE(theApp.InitInstance());
    // Set before the checks below, so that TearDown still exits the program if one of them fails.
    started = true;
    ASSERT_NE(theApp.m_pMainDlg, nullptr);
    ASSERT_NE(theApp.m_pListSelectDlg, nullptr);
    ASSERT_NE(theApp.m_pNewListDlg, nullptr);
    ASSERT_NE(theApp.m_pListMenuDlg, nullptr);
    platform::PumpMessages();
}

void NavApp::Stop()
{
    if (!started)
        return;
    theApp.ExitInstance();
    platform::PumpMessages();
    platform::ResetQuit();
    started = false;
}

// Unlike Start(), this leaves the clock and the device time as they are and calls FinishStart()
// itself, so a test can see what a second run makes of the stored data.
void NavApp::StartAgain()
{
    ASSERT_TRUE(theApp.InitInstance());
    started = true;
    theApp.FinishStart();
    platform::PumpMessages();
}

void NavApp::Exec(const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // A failing statement marks the test but does not return, so the message is freed and the
    // connection closed either way.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

Rows NavApp::Query(const std::string& sql)
{
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Db().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const unsigned char* t = sqlite3_column_text(st, i);
                    // A marker keeps NULL apart from an empty text.
                    row.push_back(t ? reinterpret_cast<const char*>(t) : "<null>");
                }
                rows.push_back(row);
            }
        } else {
            // Bad SQL fails the test and yields no rows; a database that cannot be opened yields
            // no rows without a failure.
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    // SQLite hands out a handle even when opening fails, so the close stands outside the if.
    sqlite3_close(db);
    return rows;
}

// Null when the active dialog is not a keyboard screen; the tap helpers assert on that.
CVellKeybDlg* NavApp::Active() const { return dynamic_cast<CVellKeybDlg*>(theApp.GetActiveDlg()); }

void NavApp::TapKeyAt(int index)
{
    CVellKeybDlg* screen = Active();
    ASSERT_NE(screen, nullptr);
    const CVellKeyboard* kb = screen->GetKeyboard();
    ASSERT_NE(kb, nullptr);
    ASSERT_LT(index, kb->KeyCount());
    CPoint p = CVellKeybDlg::KeyRect(*kb, kb->m_pKeys[index]).CenterPoint();
    auto* w = static_cast<QWidget*>(platform::WidgetOf(screen->m_hWnd));
    SendMouse(w, QEvent::MouseButtonPress, QPointF(p.x, p.y));
    SendMouse(w, QEvent::MouseButtonRelease, QPointF(p.x, p.y));
}

void NavApp::TapKey(const wchar_t* label)
{
    CVellKeybDlg* screen = Active();
    ASSERT_NE(screen, nullptr);
    const CVellKeyboard* kb = screen->GetKeyboard();
    ASSERT_NE(kb, nullptr);
    for (int i = 0; i < kb->KeyCount(); ++i) {
        const CVellKey& k = kb->m_pKeys[i];
        // Matches the label of the current shift state, so a letter is found only while it is the
        // one shown; keys without a label are skipped.
        LPCTSTR shown = kb->m_bShift ? k.m_pszShiftLabel : k.m_pszLabel;
        if (shown && std::wcscmp(shown, label) == 0)
            return TapKeyAt(i);
    }
    FAIL() << "no key " << CString(label).ToUtf8();
}

void NavApp::TapBar(int n)
{
    CVellKeybDlg* screen = Active();
    ASSERT_NE(screen, nullptr);
    // The bar keys are the last kBarKeys entries of a keyboard. With 30 keys and a kBarKeys of 6,
    // n = 0 would tap index 24.
    TapKeyAt(screen->GetKeyboard()->KeyCount() - kBarKeys + n);
}

void NavApp::Back()
{
    TapBar(0);
    // The timer clock is frozen, so work the key leaves to a timer runs only after this step.
    platform::AdvanceTimerClock(150);
    platform::PumpMessages();
}

void NavApp::Type(const wchar_t* text)
{
    for (const wchar_t* c = text; *c; ++c) {
        // Fetched anew for each character, since a tap may change the active screen.
        CVellKeybDlg* screen = Active();
        ASSERT_EQ(screen->GetKeyboard(), &keybAlpha);
        const bool letter = *c != L' ';
        // Shift is checked before each letter, so this works whether or not a tap drops it. The
        // text must match the shifted labels.
        if (letter && !keybAlpha.m_bShift)
            TapKey(KEYLABEL_SHIFT);
        const wchar_t s[2] = {*c, 0};
        TapKey(s);
    }
}

void NavApp::TapRow(int row, bool twice)
{
    auto* tree = static_cast<QTreeWidget*>(platform::WidgetOf(theApp.m_pListSelectDlg->m_list.m_hWnd));
    ASSERT_NE(tree, nullptr);
    ASSERT_LT(row, tree->topLevelItemCount());
    // The item's rectangle is in viewport coordinates, so the events go to the viewport and not to
    // the tree.
    const QPointF p = tree->visualItemRect(tree->topLevelItem(row)).center();
    SendMouse(tree->viewport(), QEvent::MouseButtonPress, p);
    SendMouse(tree->viewport(), QEvent::MouseButtonRelease, p);
    if (twice) {
        // Qt delivers the second press of a double click as MouseButtonDblClick, hence no second
        // press event.
        SendMouse(tree->viewport(), QEvent::MouseButtonDblClick, p);
        SendMouse(tree->viewport(), QEvent::MouseButtonRelease, p);
    }
}

void NavApp::TapBelowRows()
{
    auto* tree = static_cast<QTreeWidget*>(platform::WidgetOf(theApp.m_pListSelectDlg->m_list.m_hWnd));
    ASSERT_NE(tree, nullptr);
    const QPointF p(20, tree->viewport()->height() - 3);
    // If the rows reach down to this point, the test stops here instead of tapping one.
    ASSERT_EQ(tree->itemAt(p.toPoint()), nullptr);
    SendMouse(tree->viewport(), QEvent::MouseButtonPress, p);
    SendMouse(tree->viewport(), QEvent::MouseButtonRelease, p);
}

CString NavApp::RowText(int row, int col) { return theApp.m_pListSelectDlg->m_list.GetItemText(row, col); }

int NavApp::RowCount() { return theApp.m_pListSelectDlg->m_list.GetItemCount(); }

CString NavApp::Text(CWnd* screen, int id)
{
    CString s;
    screen->GetDlgItemText(id, s);
    return s;
}

void NavApp::Shot(const char* name)
{
    // Pending messages are handled first, so the picture shows the screen's settled state.
    platform::PumpMessages();
    auto* w = static_cast<QWidget*>(platform::WidgetOf(theApp.GetActiveDlg()->m_hWnd));
    QDir().mkpath(QString::fromStdString(ArtifactDir()));
    w->grab().save(QString::fromStdString(ArtifactDir() + "/" + name + ".png"));
}
