// A small database screen over a real SQLite table, driven by focus, taps on its
// on-screen keyboard and device keys.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "PlatformSleep.h"
#include "Sounds.h"
#include "TestDevice.h"
#include "VellADOCEApp.h"
#include "VellDBDialog.h"
#include "VellDBEdit.h"

inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

namespace {

using FT = CVellDBField;

CVellDBField KusFields[] = {
    CVellDBField(L"Cislo", FT::FT_LONG, 4, 0, FF_INDEX),
    CVellDBField(L"Nazov", FT::FT_BSTR, 8, 0),
    CVellDBField(L"Dlzka", FT::FT_LONG, 3, 2, 0),
    CVellDBField(L"Priemer", FT::FT_LONG, 3, 0, FF_SHOWZERO | FF_NOWIDTH),
    CVellDBField(L"Druh", FT::FT_BSTR, 2, 0),
    CVellDBField(L"Pozn", FT::FT_BSTR, 10, 0),
};
enum { F_CISLO, F_NAZOV, F_DLZKA, F_PRIEMER, F_DRUH, F_POZN };

class KusDataset : public CVellDBDataset {
public:
    KusDataset()
    {
        m_strTable = L"WDL_Kusy";
        m_pFields = KusFields;
        m_nFields = 6;
    }
};

constexpr UINT IDD_KUSY = 0x7B01;
enum : UINT {
    IDC_CISLO = 1001, IDC_NAZOV, IDC_DLZKA, IDC_PRIEMER, IDC_DRUH, IDC_POZN,
    IDC_L_CISLO = 2001, IDC_L_DLZKA = 2003, IDC_L_DRUH = 2005, IDC_L_POZN = 2006,
};

const platform::DialogTemplateRegistration g_template({IDD_KUSY, L"", 0, 0, 0, 240, 320,
    {LTEXT(L"Číslo", IDC_L_CISLO, 0, 0, 60, 18), EDITTEXT(IDC_CISLO, 60, 0, 100, 18),
     EDITTEXT(IDC_NAZOV, 60, 20, 100, 18),
     LTEXT(L"Dĺžka", IDC_L_DLZKA, 0, 40, 60, 18), EDITTEXT(IDC_DLZKA, 60, 40, 100, 18),
     EDITTEXT(IDC_PRIEMER, 60, 60, 100, 18),
     LTEXT(L"Druh", IDC_L_DRUH, 0, 80, 60, 18), EDITTEXT(IDC_DRUH, 60, 80, 100, 18),
     LTEXT(L"Pozn.", IDC_L_POZN, 0, 100, 60, 18), EDITTEXT(IDC_POZN, 60, 100, 100, 18)}});

// The keyboard: 40 x 30 keys, six in a row, at (0, 133).
CVellKey keysNum[] = {
    CVellKey(0, 0, 40, 30, L"1", L"1", 0, 0),     CVellKey(40, 0, 40, 30, L"2", L"2", 0, 0),
    CVellKey(80, 0, 40, 30, L"3", L"3", 0, 0),    CVellKey(120, 0, 40, 30, L"4", L"4", 0, 0),
    CVellKey(160, 0, 40, 30, L"5", L"5", 0, 0),   CVellKey(200, 0, 40, 30, L"a", L"A", 0, 0),
    CVellKey(0, 30, 40, 30, L"#", L"#", 0, 0),    CVellKey(40, 30, 40, 30, L"TAB", KEYACT_TAB, 0, 0, 0),
    CVellKey(80, 30, 40, 30, L"←", KEYACT_LEFT, 0, 0, 0),
    CVellKey(120, 30, 40, 30, L"→", KEYACT_RIGHT, 0, 0, 0),
    CVellKey(160, 30, 40, 30, L"↑", KEYACT_UP, 0, 0, 0),
    CVellKey(200, 30, 40, 30, L"↓", KEYACT_DOWN, 0, 0, 0),
    CVellKey(0, 60, 40, 30, L"OK", KEYACT_OK, 0, 0, 0),
    CVellKey(40, 60, 80, 30, L"SMREK", int(IDC_NAZOV), 0, 0, 0),
    CVellKey(0)};
CVellKeyboard kbNum(0, 133, 240, 187, keysNum, 0, 0, nullptr);
enum { K1, K2, K3, K4, K5, KA, KHASH, KTAB, KLEFT, KRIGHT, KUP, KDOWN, KOK, KSMREK };

// A second keyboard for the text edits.
// A keyboard for the text edits: one letter key, then the numeric keyboard's keys.
CVellKey keysText[] = {CVellKey(160, 60, 40, 30, L"b", L"B", 0, 0), CVellKey(0)};
CVellKeyboard kbText(0, 133, 240, 187, keysText, 0, 0, &kbNum);

class KusScreen : public CVellDBDialog {
public:
    CVellDBEdit m_Druh{&KusFields[F_DRUH], 0x20001, &kbText, IDC_L_DRUH, 0, nullptr};
    CVellDBEdit m_Dlzka{&KusFields[F_DLZKA], 0x0001, IDC_L_DLZKA, 0, nullptr};
    CVellDBFastInputEdit m_Priemer{&KusFields[F_PRIEMER], &m_Dlzka, 0x0001, 0, 0, &m_Druh};
    CVellDBEdit m_Nazov{&KusFields[F_NAZOV], 0x0001, &kbText, 0, 0, &m_Dlzka};
    CVellDBEdit m_Cislo{&KusFields[F_CISLO], 0x0001, IDC_L_CISLO, 0, nullptr};
    CVellDBEdit m_Pozn{&KusFields[F_POZN], 0x0002, &kbText, IDC_L_POZN, 0, nullptr};

    std::vector<std::wstring> log; // hooks in the order they ran
    CVellDBEdit* m_pReject = nullptr;
    std::vector<int> saves;

    explicit KusScreen(CVellDBDataset* ds) : CVellDBDialog(IDD_KUSY)
    {
        m_pDataset = ds;
        m_pStartEdit = &m_Cislo;
        m_pDefKeyboard = &kbNum;
        m_wPage = 0x0001;
    }
    BOOL OnInitDialog() override
    {
        CVellDBDialog::OnInitDialog();
        m_Cislo.SubclassDlgItem(IDC_CISLO, this);
        m_Nazov.SubclassDlgItem(IDC_NAZOV, this);
        m_Dlzka.SubclassDlgItem(IDC_DLZKA, this);
        m_Priemer.SubclassDlgItem(IDC_PRIEMER, this);
        m_Druh.SubclassDlgItem(IDC_DRUH, this);
        m_Pozn.SubclassDlgItem(IDC_POZN, this);
        return TRUE;
    }
    void Calc(CString f) override { log.push_back(L"Calc " + f.str()); }
    void FieldEntered(CString f) override { log.push_back(L"Enter " + f.str()); }
    void Scan() override { log.push_back(L"Scan"); }
    CVellDBEdit* Test() override
    {
        log.push_back(L"Test");
        return m_pReject;
    }
    void OnOK() override { saves.push_back(SaveDS()); }
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        switch (LOWORD(w)) {
        case VK_UP:
            if (PrevDS())
                Read();
            return TRUE;
        case VK_DOWN:
            if (NextDS()) {
                if (Eof())
                    PrevDS(); // the end is no record to show
                else
                    Read();
            }
            return TRUE;
        default:
            return CVellDBDialog::OnCommand(w, l);
        }
    }
};

std::vector<std::pair<CString, CString>> g_warnings;
void RecordWarning(const CString& a, const CString& b) { g_warnings.emplace_back(a, b); }

void SendMouse(HWND h, QEvent::Type type, int x, int y)
{
    auto* w = static_cast<QWidget*>(platform::WidgetOf(h));
    const QPointF local(x, y);
    const bool down = type == QEvent::MouseButtonPress;
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    platform::PumpMessages();
}

class SqlFile {
public:
    explicit SqlFile(const std::string& path) { sqlite3_open_v2(path.c_str(), &m_h, SQLITE_OPEN_READWRITE, nullptr); }
    ~SqlFile() { sqlite3_close_v2(m_h); }
    std::vector<std::string> Rows(const std::string& sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return {"error: " + std::string(sqlite3_errmsg(m_h))};
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                row += (i ? "|" : "") + std::string(t ? t : "NULL");
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }
    bool Exec(const std::string& sql) { return sqlite3_exec(m_h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* m_h = nullptr;
};

using Rows = std::vector<std::string>;
using Log = std::vector<std::wstring>;

class DBScreen : public testing::Test {
protected:
    TestDevice dev;
    KusDataset ds;
    KusScreen* screen = nullptr;

    void SetUp() override
    {
        std::filesystem::create_directories(dev.path("WDL_CE"));
        g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
        g_warnings.clear();
        SetDBWarningHandler(RecordWarning);
        platform::SetSleepScale(0);
        platform::ClearSoundLog();
        kbNum.m_bShift = FALSE;
        ds.ClearFields();
        ds.Reset(L"");
        screen = new KusScreen(&ds);
        ASSERT_TRUE(screen->Create());
        screen->ShowWindow(SW_SHOW);
        screen->m_bActive = TRUE;
        screen->ShowPage();
        screen->FillEdit();
        screen->SetDatBuf();
        platform::PumpMessages();
        screen->log.clear();
    }
    void TearDown() override
    {
        screen->DestroyWindow();
        platform::PumpMessages();
        delete screen;
        SetDBWarningHandler(nullptr);
        platform::SetSleepScale(1);
        g_DBPath = L"";
    }
    std::string File() const { return dev.path("WDL_CE/WDL_CE.cdb"); }

    void TapKey(int i)
    {
        CPoint p = CVellKeybDlg::KeyRect(kbNum, kbNum.m_pKeys[i]).CenterPoint();
        SendMouse(screen->m_hWnd, QEvent::MouseButtonPress, p.x, p.y);
        SendMouse(screen->m_hWnd, QEvent::MouseButtonRelease, p.x, p.y);
    }
    void TapKeys(const std::vector<int>& keys)
    {
        for (int k : keys)
            TapKey(k);
    }
    void DeviceKey(UINT vk)
    {
        keybd_event(BYTE(vk), 0, 0, 0);
        keybd_event(BYTE(vk), 0, KEYEVENTF_KEYUP, 0);
        platform::PumpMessages();
    }
    void Focus(CWnd& w)
    {
        w.SetFocus();
        platform::PumpMessages();
    }
    static CString Text(CWnd& w)
    {
        CString s;
        w.GetWindowText(s);
        return s;
    }
    static std::pair<int, int> Sel(CEdit& e)
    {
        int s = 0, t = 0;
        e.GetSel(s, t);
        return {s, t};
    }
    void AddRow(long cislo, const wchar_t* nazov, long dlzka)
    {
        ds.ClearFields();
        ds.Field(L"Cislo")->SetLValue(cislo);
        ds.Field(L"Nazov")->SetBstrValue(nazov);
        ds.Field(L"Dlzka")->SetLValue(dlzka);
        ASSERT_TRUE(ds.SaveDS());
        ds.MoveNextDS();
    }
};

TEST_F(DBScreen, LeavingAnEditStoresItsTextAndCallsCalcOnlyWhenTheValueChanged)
{
    KusFields[F_DLZKA].SetLValue(1250);
    KusFields[F_NAZOV].SetBstrValue(L"Buk");
    screen->FillEdit();
    EXPECT_EQ(Text(screen->m_Dlzka), CString(L" 12.50"));

    // Unchanged number: the display is formatted again, no Calc.
    Focus(screen->m_Dlzka);
    screen->m_Dlzka.SetWindowTextW(L"12.5");
    screen->log.clear();
    Focus(screen->m_Cislo);
    EXPECT_EQ(KusFields[F_DLZKA].GetLValue(), 1250);
    EXPECT_EQ(Text(screen->m_Dlzka), CString(L" 12.50"));
    EXPECT_EQ(screen->log, (Log{L"Enter Cislo"}));

    // Typed on the keyboard: whole text selected on entry, "1", "3" give 13.00.
    Focus(screen->m_Dlzka);
    EXPECT_EQ(Sel(screen->m_Dlzka), std::make_pair(0, 6));
    TapKeys({K1, K3});
    EXPECT_EQ(Text(screen->m_Dlzka), CString(L"13.00"));
    screen->log.clear();
    TapKey(KTAB); // no next edit: the start edit
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Cislo);
    EXPECT_EQ(KusFields[F_DLZKA].GetLValue(), 1300);
    EXPECT_EQ(KusFields[F_DLZKA].m_vPrevValue.lVal, 1250);
    EXPECT_EQ(screen->log, (Log{L"Calc Dlzka", L"Enter Cislo"}));

    // Text column: unchanged gives no Calc; always notifying gives one each time.
    for (BOOL always : {FALSE, TRUE}) {
        screen->m_Nazov.m_bAlwaysNotify = always;
        Focus(screen->m_Nazov);
        screen->log.clear();
        Focus(screen->m_Cislo);
        EXPECT_EQ(screen->log, always ? (Log{L"Calc Nazov", L"Enter Cislo"}) : (Log{L"Enter Cislo"}));
    }
    screen->m_Nazov.m_bAlwaysNotify = FALSE;
    EXPECT_EQ(KusFields[F_NAZOV].GetBstrValue(), CString(L"Buk"));

    // A text edit selects its text backwards on entry and takes its own keyboard.
    Focus(screen->m_Nazov);
    EXPECT_EQ(screen->GetKeyboard(), &kbText);
    EXPECT_EQ(Sel(screen->m_Nazov), std::make_pair(0, 3));
    Focus(screen->m_Cislo);
    EXPECT_EQ(screen->GetKeyboard(), &kbNum);
}

TEST_F(DBScreen, PageMasksShowLeaveOrHideEditsAndTheirLabels)
{
    CWnd* lCislo = screen->GetDlgItem(IDC_L_CISLO);
    CWnd* lDruh = screen->GetDlgItem(IDC_L_DRUH);
    CWnd* lPozn = screen->GetDlgItem(IDC_L_POZN);
    // Page 1: the page-2 edit and its label are hidden.
    EXPECT_TRUE(screen->m_Cislo.IsWindowVisible());
    EXPECT_TRUE(screen->m_Druh.IsWindowVisible());
    EXPECT_TRUE(lDruh->IsWindowVisible());
    EXPECT_FALSE(screen->m_Pozn.IsWindowVisible());
    EXPECT_FALSE(lPozn->IsWindowVisible());

    // Page 2: 0x20001 keeps its state (shown here), the page-1 edits go.
    ASSERT_EQ(CWnd::GetFocus(), &screen->m_Cislo);
    screen->m_wPage = 0x0002;
    screen->ShowPage();
    // The hidden edit had the focus: it stays on the screen, on page 2.
    EXPECT_EQ(CWnd::GetFocus(), screen);
    EXPECT_EQ(screen->m_wPage, 0x0002);
    EXPECT_FALSE(screen->m_Cislo.IsWindowVisible());
    EXPECT_FALSE(lCislo->IsWindowVisible());
    EXPECT_TRUE(screen->m_Pozn.IsWindowVisible());
    EXPECT_TRUE(lPozn->IsWindowVisible());
    EXPECT_TRUE(screen->m_Druh.IsWindowVisible());
    EXPECT_TRUE(lDruh->IsWindowVisible());
    // ... and hidden stays hidden on page 2.
    screen->m_Druh.ShowWindow(SW_HIDE);
    screen->ShowPage();
    EXPECT_FALSE(screen->m_Druh.IsWindowVisible());
    // Page 3: hidden.
    screen->m_wPage = 0x0004;
    screen->m_Druh.ShowWindow(SW_SHOW);
    screen->ShowPage();
    EXPECT_FALSE(screen->m_Druh.IsWindowVisible());
    EXPECT_FALSE(lDruh->IsWindowVisible());

    // Focus switches the page: a single-page edit to its page, a multi-page edit
    // to the page on which it was last shown.
    screen->m_wPage = 0x0001;
    screen->ShowPage();
    Focus(screen->m_Pozn);
    EXPECT_EQ(screen->m_wPage, 0x0002);
    EXPECT_TRUE(screen->m_Pozn.IsWindowVisible());
    EXPECT_FALSE(screen->m_Cislo.IsWindowVisible());
    EXPECT_EQ(screen->log.back(), L"Enter Pozn");
    screen->m_Druh.m_dwPageMask = 0x0006;
    screen->m_wPage = 0x0004;
    screen->ShowPage(); // shown on page 4 now
    screen->m_wPage = 0x0001;
    screen->ShowPage();
    Focus(screen->m_Druh);
    EXPECT_EQ(screen->m_wPage, 0x0004);
    EXPECT_TRUE(screen->m_Druh.IsWindowVisible());
}

// Setting up the page shown already puts back whatever other code changed since: each
// change, made after the page was set up (twice), is undone by the next set-up.
TEST_F(DBScreen, ThePageSetUpAgainPutsBackWhatChangedSince)
{
    CWnd* lCislo = screen->GetDlgItem(IDC_L_CISLO);
    CWnd* lDlzka = screen->GetDlgItem(IDC_L_DLZKA);
    CWnd* lPozn = screen->GetDlgItem(IDC_L_POZN);
    struct Case {
        const char* change;
        std::function<void()> make, undo;
        std::function<bool()> putBack;
    };
    const std::vector<Case> cases = {
        {"a page-1 edit hidden", [&] { screen->m_Cislo.ShowWindow(SW_HIDE); }, [] {},
         [&] { return screen->m_Cislo.IsWindowVisible() && lCislo->IsWindowVisible(); }},
        {"its label hidden", [&] { lCislo->ShowWindow(SW_HIDE); }, [] {}, [&] { return lCislo->IsWindowVisible(); }},
        {"a page-2 edit shown", [&] { screen->m_Pozn.ShowWindow(SW_SHOW); }, [] {},
         [&] { return !screen->m_Pozn.IsWindowVisible(); }},
        {"an edit's mask moved to page 2", [&] { screen->m_Dlzka.m_dwPageMask = 0x0002; },
         [&] { screen->m_Dlzka.m_dwPageMask = 0x0001; },
         [&] { return !screen->m_Dlzka.IsWindowVisible() && !lDlzka->IsWindowVisible(); }},
        {"the page-2 edit given a page-1 label", [&] { screen->m_Pozn.m_nLabelID2 = IDC_L_CISLO; },
         [&] { screen->m_Pozn.m_nLabelID2 = 0; }, [&] { return !lCislo->IsWindowVisible(); }},
        {"the page an edit was last shown on", [&] { screen->m_Cislo.m_wLastPage = 0; }, [] {},
         [&] { return screen->m_Cislo.m_wLastPage == 0x0001; }},
    };
    for (const Case& c : cases) {
        screen->m_wPage = 0x0001;
        screen->ShowPage();
        screen->ShowPage();
        c.make();
        screen->ShowPage();
        EXPECT_TRUE(c.putBack()) << c.change;
        c.undo();
        screen->m_wPage = 0x0002; // a full set-up of page 1 again for the next case
        screen->ShowPage();
    }
    screen->m_wPage = 0x0001;
    screen->ShowPage();
    EXPECT_TRUE(screen->m_Dlzka.IsWindowVisible());
    EXPECT_TRUE(lCislo->IsWindowVisible());
    EXPECT_FALSE(lPozn->IsWindowVisible());
}

TEST_F(DBScreen, ArrowKeysMoveBetweenFieldsAndRecords)
{
    AddRow(1, L"Buk", 100);
    AddRow(2, L"Dub", 200);
    AddRow(3, L"Jedľa", 300);
    ds.Reset(L"");
    ASSERT_TRUE(screen->Read());
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Cislo);
    EXPECT_EQ(Text(screen->m_Nazov), CString(L"Buk"));

    // Down and up are the screen's commands; here they move through the records.
    DeviceKey(VK_DOWN);
    DeviceKey(VK_DOWN);
    EXPECT_EQ(Text(screen->m_Nazov), CString(L"Jedľa"));
    EXPECT_EQ(Text(screen->m_Dlzka), CString(L"  3.00"));
    DeviceKey(VK_DOWN); // at the last record: the end is not shown
    EXPECT_EQ(Text(screen->m_Nazov), CString(L"Jedľa"));
    DeviceKey(VK_UP);
    EXPECT_EQ(Text(screen->m_Nazov), CString(L"Dub"));

    // Right with the whole text selected goes on to the next field; Left at 0 back.
    Focus(screen->m_Cislo);
    TapKey(KRIGHT);
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Nazov);
    screen->m_Nazov.SetSel(1, 1);
    TapKey(KRIGHT); // inside the text: the character after the caret is selected
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Nazov);
    EXPECT_EQ(Sel(screen->m_Nazov), std::make_pair(2, 3));
    TapKey(KLEFT); // the character before the selection
    EXPECT_EQ(Sel(screen->m_Nazov), std::make_pair(1, 2));
    screen->m_Nazov.SetSel(0, 0);
    TapKey(KLEFT);
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Cislo);
    screen->m_Cislo.SetSel(0, 0);
    TapKey(KLEFT); // nothing before the first field
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Cislo);

    // The scanner's line feed key asks the screen to scan.
    screen->log.clear();
    DeviceKey(10);
    EXPECT_EQ(screen->log, Log{L"Scan"});

    // Hidden and read-only fields are passed over; from the last one the focus comes
    // back to the same edit, which saves on the way.
    screen->m_Dlzka.SetReadOnly(TRUE);
    Focus(screen->m_Nazov);
    TapKey(KRIGHT);
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Priemer);
    Focus(screen->m_Druh);
    screen->m_Druh.SetWindowTextW(L"SM");
    screen->m_Druh.SetSel(2, 2);
    screen->log.clear();
    TapKey(KRIGHT); // Pozn is hidden on page 1
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Druh);
    EXPECT_EQ(screen->log, (Log{L"Calc Druh", L"Enter Druh"}));

    // The record moved to is what a save overwrites.
    TapKey(KOK);
    EXPECT_EQ(screen->saves, std::vector<int>{TRUE});
    SqlFile db(File());
    EXPECT_EQ(db.Rows("SELECT Cislo, Nazov, Druh FROM WDL_Kusy ORDER BY Cislo"),
              (Rows{"1|Buk|", "2|Dub|SM", "3|Jedľa|"}));
}

TEST_F(DBScreen, FastInputEditSplitsTypedEntriesWithItsPartner)
{
    struct Case {
        std::vector<int> keys;
        long partner;        // Dlzka afterwards
        const wchar_t* text; // the fast edit's text
        CWnd* focus;
        bool beep;
    };
    const Case cases[] = {
        {{K1, K2, K3, K4}, 1200, L"34", &screen->m_Druh, false}, // moved on; 34 stored and shown
        {{K1, KHASH, K2, K3}, 120, L"3", &screen->m_Priemer, false},
        {{K1, K2, K3, KHASH}, 0, L"0", &screen->m_Priemer, true},
        {{K1, K2, KHASH, K5}, 1250, L"0", &screen->m_Priemer, false},
    };
    for (const Case& c : cases) {
        Focus(screen->m_Cislo);
        KusFields[F_DLZKA].SetLValue(0);
        KusFields[F_PRIEMER].SetLValue(0);
        screen->FillEdit();
        platform::ClearSoundLog();
        Focus(screen->m_Priemer);
        TapKeys(c.keys);
        SCOPED_TRACE(testing::Message() << "entry " << c.keys.size() << " keys, partner " << c.partner);
        EXPECT_EQ(KusFields[F_DLZKA].GetLValue(), c.partner);
        EXPECT_EQ(Text(screen->m_Priemer), CString(c.text));
        EXPECT_EQ(CWnd::GetFocus(), c.focus);
        bool beeped = false;
        for (const auto& s : platform::SoundLog())
            beeped |= s.kind == platform::SoundEvent::Beep && s.flags == 10;
        EXPECT_EQ(beeped, c.beep);
    }
}

TEST_F(DBScreen, FastInputEditSplitsWhenLeft)
{
    // 234 leaves 2 to the partner; 150 is kept whole.
    struct Case { std::vector<int> keys; long partner, value; };
    for (const Case& c : {Case{{K2, K3, K4}, 200, 34}, Case{{K1, K5}, 0, 15}}) {
        Focus(screen->m_Cislo);
        KusFields[F_DLZKA].SetLValue(0);
        KusFields[F_PRIEMER].SetLValue(0);
        screen->FillEdit();
        Focus(screen->m_Priemer);
        TapKeys(c.keys);
        screen->log.clear();
        TapKey(KTAB);
        EXPECT_EQ(KusFields[F_DLZKA].GetLValue(), c.partner);
        EXPECT_EQ(KusFields[F_PRIEMER].GetLValue(), c.value);
        EXPECT_EQ(CWnd::GetFocus(), &screen->m_Druh);
        EXPECT_EQ(screen->log.front(), c.partner ? L"Calc Dlzka" : L"Calc Priemer");
    }
    // 5.2 is completed to 5.20, which goes to the partner; the edit shows 0 and stays.
    Focus(screen->m_Cislo);
    KusFields[F_DLZKA].SetLValue(0);
    screen->FillEdit();
    Focus(screen->m_Priemer);
    TapKeys({K5, KHASH, K2});
    EXPECT_EQ(Text(screen->m_Priemer), CString(L"5.2"));
    TapKey(KRIGHT);
    EXPECT_EQ(KusFields[F_DLZKA].GetLValue(), 520);
    EXPECT_EQ(Text(screen->m_Priemer), CString(L"0"));
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Priemer);

    // 12. is completed to 12.00 and the edit stays; left again, the complete text is
    // stored and the focus moves on instead of being held for ever.
    Focus(screen->m_Cislo);
    KusFields[F_DLZKA].SetLValue(0);
    KusFields[F_PRIEMER].SetLValue(0);
    screen->FillEdit();
    Focus(screen->m_Priemer);
    TapKeys({K1, K2, KHASH});
    EXPECT_EQ(Text(screen->m_Priemer), CString(L"12."));
    TapKey(KRIGHT);
    EXPECT_EQ(Text(screen->m_Priemer), CString(L"12.00"));
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Priemer);
    TapKey(KRIGHT);
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Druh);
    EXPECT_EQ(KusFields[F_PRIEMER].GetLValue(), 12);
    EXPECT_EQ(KusFields[F_DLZKA].GetLValue(), 0);
}

TEST_F(DBScreen, SaveRunsTheFocusedEditsCalcThenTestAndWritesOnlyAnAcceptedRecord)
{
    Focus(screen->m_Cislo);
    TapKeys({K4, K2});
    screen->log.clear();
    screen->m_pReject = &screen->m_Nazov;
    TapKey(KOK);
    EXPECT_EQ(screen->saves, std::vector<int>{FALSE});
    EXPECT_EQ(screen->log, (Log{L"Calc Cislo", L"Test", L"Enter Nazov"}));
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Nazov);
    EXPECT_EQ(SqlFile(File()).Rows("SELECT Cislo FROM WDL_Kusy"), Rows{});

    screen->m_pReject = nullptr;
    TapKey(KOK);
    EXPECT_EQ(screen->saves, (std::vector<int>{FALSE, TRUE}));
    EXPECT_EQ(SqlFile(File()).Rows("SELECT Cislo, Nazov FROM WDL_Kusy"), Rows{"42|"});
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(DBScreen, FailedWriteKeepsValuesAndFocusAndWarns)
{
    {
        SqlFile db(File());
        ASSERT_TRUE(db.Exec("CREATE TRIGGER ro BEFORE INSERT ON WDL_Kusy BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
    }
    Focus(screen->m_Dlzka);
    TapKeys({K3, K1});
    TapKey(KOK);
    EXPECT_EQ(screen->saves, std::vector<int>{FALSE});
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(g_warnings[0].first, CString(L"Záznam sa nepodarilo"));
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Dlzka);
    EXPECT_EQ(KusFields[F_DLZKA].GetLValue(), 3100);
    EXPECT_EQ(Text(screen->m_Dlzka), CString(L" 31.00"));

    // Writable again: the same record is written once.
    {
        SqlFile db(File());
        ASSERT_TRUE(db.Exec("DROP TRIGGER ro"));
    }
    TapKey(KOK);
    EXPECT_EQ(screen->saves, (std::vector<int>{FALSE, TRUE}));
    EXPECT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(SqlFile(File()).Rows("SELECT Dlzka FROM WDL_Kusy"), Rows{"3100"});

    // A dropped table fails an update of the current record as well.
    {
        SqlFile db(File());
        ASSERT_TRUE(db.Exec("DROP TABLE WDL_Kusy"));
    }
    Focus(screen->m_Cislo);
    TapKey(KOK);
    EXPECT_EQ(screen->saves.back(), FALSE);
    EXPECT_EQ(g_warnings.size(), 2u);
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Cislo);
}

TEST_F(DBScreen, KeyboardTextKeyMovesTheFocusOnAndSavesTheTargetEdit)
{
    // The key sets Nazov's text between 0x1401 (the edit moves the focus to its next
    // edit) and 0x1402 (the edit stores the text and calls Calc).
    Focus(screen->m_Cislo);
    TapKeys({K1, K2});
    screen->log.clear();
    TapKey(KSMREK);
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Dlzka);
    EXPECT_EQ(KusFields[F_NAZOV].GetBstrValue(), CString(L"SMREK"));
    EXPECT_EQ(KusFields[F_CISLO].GetLValue(), 12);
    EXPECT_EQ(screen->log, (Log{L"Calc Cislo", L"Enter Dlzka", L"Calc Nazov"}));

    // The same text again changes nothing.
    screen->log.clear();
    TapKey(KSMREK);
    EXPECT_EQ(screen->log, (Log{L"Enter Dlzka"}));
}

TEST_F(DBScreen, TypingFillsFieldsAndTapsSelectOnlyOnEntry)
{
    // "#" types the decimal point in a number field.
    Focus(screen->m_Dlzka);
    TapKeys({K2, KHASH, K5});
    EXPECT_EQ(Text(screen->m_Dlzka), CString(L"2.50"));
    // A text field moves on when its last place is typed (no next edit: the start edit).
    Focus(screen->m_Druh);
    TapKeys({KA, KA});
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Cislo);
    EXPECT_EQ(KusFields[F_DRUH].GetBstrValue(), CString(L"aa"));
    EXPECT_EQ(KusFields[F_DLZKA].GetLValue(), 250);

    // A tap on another field selects its text; a tap on the focused field places the caret.
    KusFields[F_NAZOV].SetBstrValue(L"Smrek");
    screen->FillEdit();
    SendMouse(screen->m_Nazov.m_hWnd, QEvent::MouseButtonPress, 30, 9);
    SendMouse(screen->m_Nazov.m_hWnd, QEvent::MouseButtonRelease, 30, 9);
    EXPECT_EQ(CWnd::GetFocus(), &screen->m_Nazov);
    EXPECT_EQ(Sel(screen->m_Nazov), std::make_pair(0, 5));
    SendMouse(screen->m_Nazov.m_hWnd, QEvent::MouseButtonPress, 2, 9);
    SendMouse(screen->m_Nazov.m_hWnd, QEvent::MouseButtonRelease, 2, 9);
    auto sel = Sel(screen->m_Nazov);
    EXPECT_EQ(sel.first, sel.second);
}

TEST_F(DBScreen, ClearFieldsThenFillEditShowsBlanks)
{
    AddRow(7, L"Buk", 450);
    ds.Reset(L"");
    ASSERT_TRUE(screen->Read());
    screen->ClearFields();
    EXPECT_EQ(Text(screen->m_Nazov), CString(L"Buk")); // until FillEdit
    screen->FillEdit();
    EXPECT_EQ(Text(screen->m_Nazov), CString(L""));
    EXPECT_EQ(Text(screen->m_Dlzka), CString(L"      "));
    EXPECT_EQ(Text(screen->m_Cislo), CString(L"    "));
    // At the end Read changes nothing.
    ds.MoveNextDS();
    KusFields[F_NAZOV].SetBstrValue(L"x");
    EXPECT_FALSE(screen->Read());
    EXPECT_EQ(KusFields[F_NAZOV].GetBstrValue(), CString(L"x"));
}

} // namespace
