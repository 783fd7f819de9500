// The list header screen driven by taps: transport costs and their total, paging of the
// header lines, saves that fail, a list without header row, the free texts.
#include "EntryTestSupport.h"

#include "AppProfile.h"
#include "HeaderDlg.h"
#include "Keyboards.h"
#include "Sounds.h"

namespace {

// Counts the beeps since the sound log was last cleared, so a test clears it just before the key
// it checks.
int Beeps()
{
    int n = 0;
    for (const auto& e : platform::SoundLog())
        if (e.kind == platform::SoundEvent::Beep)
            ++n;
    return n;
}

// Drives the header screen through hd, which OpenHeader must set before E or Type is used. The
// mode picks what is shown: 1 the header lines, 2 the free texts, 3 the transport costs.
class HeaderTest : public EntryTest {
protected:
    // The mode is set before the screen opens, because the visible edits and the first focus
    // depend on it. A failed ASSERT here leaves this helper, not the calling test.
    void OpenHeader(int mode, long id)
    {
        hd = theApp.m_pHeaderDlg;
        ASSERT_NE(hd, nullptr);
        hd->m_nMode = mode;
        OpenScreen(hd, id);
    }
    CVellDBEdit& E(const wchar_t* column) { return *hd->Edit(column); }
    // Taps the edit and types the digits, then TAB (its value is stored).
    void Type(const wchar_t* column, const wchar_t* digits)
    {
        if (CWnd::GetFocus() != &E(column)) // focused already: its text is selected
            TapEdit(E(column));
        if (hd->GetKeyboard() != &keybZiff)
            TapAction(IDC_KEYB_ZIFF);
        TapDigits(digits);
        TapAction(KEYACT_TAB);
    }
    // Returns the chosen columns joined by '|'. With no row or several it returns a text such as
    // "rows: 0", so a failed comparison shows the count.
    std::string Header(const std::string& cols, long id = 1)
    {
        const Rows r = Query(Db(), "SELECT " + cols + " FROM WDL_Hlavicka WHERE ID_File = " + std::to_string(id));
        return r.size() == 1 ? r[0] : "rows: " + std::to_string(r.size());
    }
    CHeaderDlg* hd = nullptr;
};

} // namespace

TEST_F(HeaderTest, TransportCostsShownBesideTheirRatesAndTheTotal)
{
    // Haulage is volume times distance times rate: 25.00 m3 * 30 * 1.5 = 1125.00, stored as
    // 112500. The label rounds while the stored total is cut: 0.01 * 7 * 6.28 = 0.4396 gives 0.44
    // but 43. Nakladanie and Vykladanie go by volume alone, and Pristavne is a fixed sum, so it
    // counts even at volume 0. A typed 0 leaves its label empty, whereas 0.33 on 0.01 m3 shows
    // 0.00.
    struct Case {
        const char* m3;                               // stored, 0.01 m3
        std::vector<std::pair<const wchar_t*, const wchar_t*>> typed;
        const wchar_t* costs[4];                      // 1141, 1142, 1144, 1145
        const char* dopravne;                         // stored total, 0.01 Sk
    } cases[] = {
        {"2500", {{L"Vzdialenost", L"30"}, {L"Odvoz", L"1.5"}}, {L"  1125.00", L"", L"", L""}, "112500"},
        {"1", {{L"Vzdialenost", L"7"}, {L"Odvoz", L"6.28"}}, {L"     0.44", L"", L"", L""}, "43"},
        {"1", {{L"Nakladanie", L"0"}}, {L"", L"", L"", L""}, "0"},
        {"1", {{L"Nakladanie", L"0.33"}}, {L"", L"     0.00", L"", L""}, "0"},
        {"0", {{L"Pristavne", L"150"}}, {L"", L"", L"", L"   150.00"}, "15000"},
        {"1000", {{L"Nakladanie", L"2.5"}, {L"Vykladanie", L"3"}, {L"Pristavne", L"50"}},
         {L"", L"    25.00", L"    30.00", L"    50.00"}, "10500"},
        // The largest rates on the largest volume: the total saturates, never negative.
        {"9999999", {{L"Vzdialenost", L"999"}, {L"Odvoz", L"99.99"}}, {L"9988999168.00", L"", L"", L""}, "2147483647"},
    };
    long id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m3) + " -> " + c.dopravne);
        ++id;
        AddList(id, " ", "Doprava");
        // The rates start at 0, so the total comes from what this case types and nothing else.
        ASSERT_TRUE(Exec(Db(), std::string("UPDATE WDL_Hlavicka SET M3 = ") + c.m3 + ", Vzdialenost = 0, Odvoz = 0, "
                               "Nakladanie = 0, Vykladanie = 0, Pristavne = 0, Dopravne = 0 WHERE ID_File = " +
                               std::to_string(id)));
        OpenHeader(3, id);
        EXPECT_EQ(CWnd::GetFocus(), &E(L"Vzdialenost"));
        EXPECT_EQ(hd->GetKeyboard(), &keybZiff);
        EXPECT_FALSE(hd->GetDlgItem(1009)->IsWindowVisible());
        for (int d : {IDC_COST_ODVOZ, IDC_COST_NAKLADANIE, IDC_COST_VYKLADANIE, IDC_COST_PRISTAVNE}) {
            EXPECT_TRUE(hd->GetDlgItem(d)->IsWindowVisible());
            hd->SetDlgItemText(d, L""); // no earlier evaluation
        }
        for (const auto& [column, digits] : c.typed)
            Type(column, digits);
        const int ids[] = {IDC_COST_ODVOZ, IDC_COST_NAKLADANIE, IDC_COST_VYKLADANIE, IDC_COST_PRISTAVNE};
        // The last case's label is a multiple of 1024, the step of a 32-bit float near 10^10;
        // exact arithmetic would give 9989000001.10.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Item(ids[i]), CString(c.costs[i])) << ids[i];
        if (id == 1)
            Screenshot("header_transport");
        TapAction(KEYACT_OK);
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
        EXPECT_EQ(Header("Dopravne", id), c.dopravne);
        // Saved: back to the evaluation menu.
        EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(7));
    }
    // Distance is stored whole and the rate in hundredths, 1.5 as 150. Row 1 is read after the
    // later lists were saved, so it also shows that their saves did not touch it.
    EXPECT_EQ(Header("M3, Vzdialenost, Odvoz", 1), "2500|30|150");
}

TEST_F(HeaderTest, PagesOfHeaderLinesWithTheirCaptionsAndSaves)
{
    // Captions come from the profile, so they are written before the screen opens.
    platform::Profile::WriteProfileString(L"Hlavicka", L"Riadok1", L"Odberateľ:");
    platform::Profile::WriteProfileString(L"Hlavicka", L"Riadok32", L"Posledný:");
    AddList(1, " ", "Les pri potoku1"); // 15 characters
    OpenHeader(1, 1);
    EXPECT_EQ(Item(1009), CString(L"Zoznam: Les pri potoku1"));
    EXPECT_EQ(Item(1019), CString(L"Odberateľ:"));
    EXPECT_EQ(Item(1021), CString(L""));
    EXPECT_EQ(Item(1008), CString(L"Dátum:"));
    EXPECT_EQ(CWnd::GetFocus(), &E(L"Riadok1"));
    EXPECT_EQ(hd->GetKeyboard(), &keybAlpha);
    EXPECT_FALSE(hd->GetDlgItem(IDC_COST_ODVOZ)->IsWindowVisible());
    EXPECT_TRUE(E(L"Datum").IsWindowVisible());
    EXPECT_FALSE(E(L"Riadok5").IsWindowVisible());

    // Up on page 1 beeps and stays.
    platform::ClearSoundLog();
    DeviceKey(VK_UP);
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(hd->m_nHeaderPage, 1);
    EXPECT_EQ(CWnd::GetFocus(), &E(L"Riadok1"));

    // Enter saves the row and goes on to the next page.
    TapAction(IDC_KEYB_ZIFF);
    TapDigits(L"123");
    TapAction(KEYACT_OK);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    // Riadok28 holds the list name; a save must leave it whole, though it was not typed here.
    EXPECT_EQ(Header("Riadok1, Riadok28"), "123|Les pri potoku1");
    EXPECT_EQ(hd->m_nHeaderPage, 2);
    EXPECT_EQ(CWnd::GetFocus(), &E(L"Riadok5"));
    EXPECT_FALSE(E(L"Riadok1").IsWindowVisible());

    // Down to page 7, where down beeps; the caption of the last page's first line.
    for (int page = 3; page <= 7; ++page)
        DeviceKey(VK_DOWN);
    EXPECT_EQ(hd->m_nHeaderPage, 7);
    // The lines do not run on by four to the end: page 2 starts at Riadok5, but page 7 at
    // Riadok32, not Riadok25.
    EXPECT_EQ(CWnd::GetFocus(), &E(L"Riadok32"));
    EXPECT_EQ(Item(1103), CString(L"Posledný:"));
    platform::ClearSoundLog();
    DeviceKey(VK_DOWN);
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(hd->m_nHeaderPage, 7);
    Screenshot("header_page7");
    // Enter on page 7 saves and returns to the list menu.
    TapAction(KEYACT_OK);
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(2));
    // The saves updated the existing row; none of them added another.
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Hlavicka"), Rows{"1"});
    EXPECT_EQ(Header("Riadok28"), "Les pri potoku1");
}

TEST_F(HeaderTest, AFailedSaveKeepsThePage)
{
    AddList(1, " ", "Zoznam");
    // The trigger stops updates but not reads, so the screen opens as usual and it is the Enter
    // that fails.
    ASSERT_TRUE(Exec(Db(), "CREATE TRIGGER refuse BEFORE UPDATE ON WDL_Hlavicka BEGIN SELECT RAISE(ABORT, 'no'); END"));
    OpenHeader(1, 1);
    TapAction(IDC_KEYB_ZIFF);
    TapDigits(L"7");
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes, (std::vector<CString>{CString(L"Záznam sa nepodarilo"), CString(L"uložiť!")}));
    EXPECT_EQ(hd->m_nHeaderPage, 1);
    EXPECT_EQ(CWnd::GetFocus(), &E(L"Riadok1"));
    EXPECT_EQ(Text(E(L"Riadok1")).Trim(), CString(L"7"));
    EXPECT_EQ(Header("Riadok1"), "NULL");
    // Writable again: the same Enter saves and moves on.
    ASSERT_TRUE(Exec(Db(), "DROP TRIGGER refuse"));
    boxes.clear();
    TapAction(KEYACT_OK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Header("Riadok1"), "7");
    EXPECT_EQ(hd->m_nHeaderPage, 2);
}

TEST_F(HeaderTest, AListWithoutHeaderRowShowsEmptyEditsAndSavesNothing)
{
    AddList(1, " ", "Prvy");
    // A known text in the row of list 1 would show a save that went to the wrong list.
    ASSERT_TRUE(Exec(Db(), "UPDATE WDL_Hlavicka SET Riadok1 = 'iny zoznam'"));
    OpenHeader(1, 7);
    EXPECT_EQ(Text(E(L"Riadok1")).Trim(), CString(L""));
    EXPECT_EQ(Item(1009).Trim(), CString(L"Zoznam:"));
    TapAction(IDC_KEYB_ZIFF);
    TapDigits(L"5");
    platform::ClearSoundLog();
    TapAction(KEYACT_OK);
    // With no row to update, Enter beeps and stays on page 1; no row for list 7 is created either.
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(hd->m_nHeaderPage, 1);
    EXPECT_EQ(Query(Db(), "SELECT ID_File, Riadok1 FROM WDL_Hlavicka"), Rows{"1|iny zoznam"});
}

TEST_F(HeaderTest, FreeTextsAreSavedByEnterAndNotByTheBackKey)
{
    AddList(1, " ", "Texty");
    OpenHeader(2, 1);
    EXPECT_EQ(CWnd::GetFocus(), &E(L"Text1"));
    EXPECT_TRUE(hd->GetDlgItem(1009)->IsWindowVisible());
    EXPECT_FALSE(E(L"Riadok1").IsWindowVisible());
    TapAction(IDC_KEYB_ZIFF);
    TapDigits(L"42");
    TapAction(KEYACT_OK);
    EXPECT_EQ(Header("Text1"), "42");
    // Enter here closes the screen at once, to the evaluation menu and not to the list menu that
    // ends mode 1.
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(7));

    OpenHeader(2, 1);
    TapAction(IDC_KEYB_ZIFF);
    TapDigits(L"99");
    // Up and down do nothing here.
    DeviceKey(VK_DOWN);
    EXPECT_EQ(CWnd::GetFocus(), &E(L"Text1"));
    // Back leaves without saving: the typed 99 is dropped and the row keeps 42.
    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(7));
    EXPECT_EQ(Header("Text1"), "42");
}
