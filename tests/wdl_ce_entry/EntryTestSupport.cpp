/*
 * Plays a user at the running application and reads or fills its database file through separate
 * SQLite connections. Start has to come first, since it starts theApp, sets scr and installs the
 * hook that answers boxes; Stop undoes this. A key tap looks the key up on the keyboard of the
 * screen shown, takes the centre of its rectangle and sends a press and a release to that screen's
 * widget, pumping messages after both. The screen is asked for anew at each tap, so taps follow a
 * switch of screens. A key that is not found is recorded as a test failure.
 */
#include "EntryTestSupport.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

#include "Dlg.h"
#include "Keyboards.h"
#include "PlatformSleep.h"
#include "WdlBoxes.h"

// Failures to open or prepare come back as a row of text, so a test comparing rows shows the
// reason in its output.
Rows Query(const std::string& dbFile, const std::string& sql)
{
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        return {"cannot open"};
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        rows.push_back("error: " + std::string(sqlite3_errmsg(db)));
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                // A NULL column is spelled out, so it differs from an empty text: 1, NULL, ''
                // gives "1|NULL|".
                row += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
            rows.push_back(row);
        }
    }
    // Finalizing comes before closing, because sqlite3_close refuses while a statement is open; a
    // null statement after a failed prepare does no harm.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Without the create flag a missing file makes this return false instead of leaving a new empty
// database behind.
bool Exec(const std::string& dbFile, const std::string& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

namespace {

void Mouse(HWND h, QEvent::Type type, int x, int y)
{
    auto* w = static_cast<QWidget*>(platform::WidgetOf(h));
    const QPointF local(x, y);
    const bool down = type == QEvent::MouseButtonPress;
    // Qt's last button argument is the state after the event: left is held after a press, nothing
    // after a release.
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    platform::PumpMessages();
}

void TapAt(HWND h, CPoint p)
{
    Mouse(h, QEvent::MouseButtonPress, p.x, p.y);
    Mouse(h, QEvent::MouseButtonRelease, p.x, p.y);
}

std::string DeviceRoot()
{
    const char* root = std::getenv("WDL_DEVICE_ROOT");
    return root ? root : "./device";
}

} // namespace

void EntryDriver::Start()
{
    platform::SetSleepScale(0);
    platform::ResetQuit();
    std::filesystem::create_directories(DeviceRoot() + "/WDL_CE");
    // Installed before InitInstance, so boxes raised during the start are answered too. It
    // captures this driver, so Stop has to remove it while the driver still exists.
    platform::SetModalHook([this](HWND box) {
        for (int id : {0xFFFF, int(IDC_BOX_LINE1), int(IDC_BOX_LINE2), int(IDC_BOX_LINE3)}) {
            if (HWND s = GetDlgItem(box, id)) {
                wchar_t buf[256] = {};
                GetWindowText(s, buf, 255);
                if (buf[0])
                    boxes.push_back(CString(buf));
            }
        }
        // The order decides: a box with both IDOK and IDC_BOX_YES gets IDOK, and only one button
        // is clicked.
        for (int id : {IDOK, int(IDC_BOX_OK), int(IDC_BOX_YES)})
            if (GetDlgItem(box, id)) {
                platform::ClickDlgButton(box, id);
                return;
            }
    });
    ASSERT_TRUE(theApp.InitInstance());
    scr = theApp.m_pVyrezyDlg;
    ASSERT_NE(scr, nullptr);
    platform::PumpMessages();
    // Drops the texts of boxes met during the start, so a test finds only those it caused.
    boxes.clear();
}

void EntryDriver::Stop()
{
    // The hook is still in place here, so a box raised on exit is answered as well.
    theApp.ExitInstance();
    platform::PumpMessages();
    platform::ResetQuit();
    platform::SetModalHook(nullptr);
    SetCursor(nullptr);
}

std::string EntryDriver::Db() const { return DeviceRoot() + "/WDL_CE/WDL_CE.cdb"; }

// The Nazov column is made from the id (5 gives 'L5'), while name goes to Riadok28.
void EntryDriver::AddList(long id, const char* typ, const std::string& name)
{
    ASSERT_TRUE(Exec(Db(), "INSERT INTO WDL_Hlavicka (ID_File, Nazov, Prenos, Typ, Riadok28) VALUES (" +
                               std::to_string(id) + ", 'L" + std::to_string(id) + "', 0, '" + typ + "', '" + name +
                               "')"));
}

// Kubatura is stored as given, not worked out from length and diameter, so a test chooses values
// that agree if that matters.
void EntryDriver::AddLog(long idFile, long id, long cislo, const char* species, long dlzka, long priemer,
                         long kubatura, long vyber)
{
    ASSERT_TRUE(Exec(Db(), "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Druh, "
                           "HrSt, Dlzka, Priemer, Kubatura, Odkor, Cast, Zrazka, Pocet, Znak, Poznamka, Cena, "
                           "SortMerg, Vyber) VALUES (" +
                               std::to_string(id) + ", " + std::to_string(idFile) + ", " + std::to_string(cislo) +
                               ", '" + species + "', 'Vy', 0, '1  ', ' ', '3 ', " + std::to_string(dlzka) + ", " +
                               std::to_string(priemer) + ", " + std::to_string(kubatura) +
                               ", 'KK', 0, 0, 1, ' ', 'stock', 0, 'Vy   ', " + std::to_string(vyber) + ")"));
}

void EntryDriver::Open(long id) { OpenScreen(scr, id); }

void EntryDriver::OpenScreen(CVellBaseDlg* screen, long id)
{
    // Set before the switch, so the list id is already in place when the screen opens.
    CurrentFileId = id;
    theApp.SwitchToDialog(screen, FALSE);
    platform::PumpMessages();
}

// Falls back to scr when the active dialog is no keyboard screen, or there is none.
CVellKeybDlg* EntryDriver::Shown() const
{
    auto* shown = dynamic_cast<CVellKeybDlg*>(theApp.GetActiveDlg());
    return shown ? shown : scr;
}

void EntryDriver::Tap(const wchar_t* label)
{
    // Searches the whole chain of keyboards, unlike the other key lookups, which stay on the
    // first; the first equal label wins.
    for (CVellKeyboard* kb = Shown()->GetKeyboard(); kb; kb = kb->m_pNext)
        for (CVellKey* k = kb->m_pKeys; k && !k->m_bEnd; ++k)
            if (k->m_pszLabel && CString(k->m_pszLabel) == label) {
                TapAt(Shown()->m_hWnd, CVellKeybDlg::KeyRect(*kb, *k).CenterPoint());
                return;
            }
    ADD_FAILURE() << "no key " << CString(label).ToUtf8();
}

void EntryDriver::TapAction(int action)
{
    CVellKeyboard* kb = Shown()->GetKeyboard();
    ASSERT_NE(kb, nullptr);
    for (CVellKey* k = kb->m_pKeys; !k->m_bEnd; ++k)
        if (k->m_nAction == action && k->m_nY == kEntryBarRow) {
            TapAt(Shown()->m_hWnd, CVellKeybDlg::KeyRect(*kb, *k).CenterPoint());
            return;
        }
    ADD_FAILURE() << "no bar key " << action;
}

void EntryDriver::TapKey(int action)
{
    CVellKeyboard* kb = Shown()->GetKeyboard();
    ASSERT_NE(kb, nullptr);
    for (CVellKey* k = kb->m_pKeys; !k->m_bEnd; ++k)
        if (k->m_nAction == action) {
            TapAt(Shown()->m_hWnd, CVellKeybDlg::KeyRect(*kb, *k).CenterPoint());
            return;
        }
    ADD_FAILURE() << "no key " << action;
}

void EntryDriver::TapEntry(const wchar_t* text)
{
    CVellKeyboard* kb = Shown()->GetKeyboard();
    ASSERT_NE(kb, nullptr);
    for (CVellKey* k = kb->m_pKeys; !k->m_bEnd; ++k) {
        // A negative index marks a key without a table entry, so TableText is not asked for it.
        LPCTSTR shown = k->m_nTableIndex >= 0 ? kb->TableText(*k) : nullptr;
        if (shown && CString(shown) == text) {
            TapAt(Shown()->m_hWnd, CVellKeybDlg::KeyRect(*kb, *k).CenterPoint());
            return;
        }
    }
    ADD_FAILURE() << "no entry " << CString(text).ToUtf8();
}

void EntryDriver::Screenshot(const std::string& name)
{
    platform::PumpMessages();
    auto* w = static_cast<QWidget*>(platform::WidgetOf(Shown()->m_hWnd));
    w->grab().save(QString::fromStdString(ArtifactDir() + "/" + name + ".png"));
}

// Taps one key per character: "12" taps the key labelled "1", then the one labelled "2".
void EntryDriver::TapDigits(const wchar_t* digits)
{
    for (const wchar_t* c = digits; *c; ++c) {
        const wchar_t s[2] = {*c, 0};
        Tap(s);
    }
}

// The point is relative to the edit's own client area, so the tap goes to its window, not the
// screen's.
void EntryDriver::TapEdit(CWnd& edit)
{
    CRect r;
    edit.GetClientRect(&r);
    TapAt(edit.m_hWnd, r.CenterPoint());
}

void EntryDriver::DeviceKey(UINT vk)
{
    keybd_event(BYTE(vk), 0, 0, 0);
    keybd_event(BYTE(vk), 0, KEYEVENTF_KEYUP, 0);
    platform::PumpMessages();
}

void EntryDriver::Back()
{
    TapAction(KEYACT_CLOSE);
    // Moves the timer clock by hand after the tap has started the close timer, so no real time is
    // waited.
    platform::AdvanceTimerClock(200);
    platform::PumpMessages();
}

CString EntryDriver::Text(CWnd& w)
{
    CString s;
    w.GetWindowText(s);
    return s;
}

CString EntryDriver::Item(int id)
{
    CWnd* w = Shown()->GetDlgItem(id);
    // The marker tells a missing control from one whose text is empty.
    return w ? Text(*w) : CString(L"<none>");
}
