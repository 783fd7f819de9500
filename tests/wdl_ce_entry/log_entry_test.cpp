// The log screen driven by taps: receipts, edit, delete, search, validation.
#include "EntryTestSupport.h"

#include "Keyboards.h"
#include "LogVolume.h"
#include "Sounds.h"

#include <functional>

namespace {

const char* kLogCols = "SELECT ID, ID_File, Cislo, Drevina, Sortiment, Dlzka, Priemer, Pocet, Kubatura, Zrazka, "
                       "HrSt, Odkor, SortMerg, Vyber FROM WDL_Vyrezy ";

// One log on the quick keys: species key, then length and diameter typed as one number
// into the diameter edit, then OK.
void EnterLog(EntryDriver& d, const wchar_t* species, const wchar_t* lengthAndDiameter)
{
    d.Tap(species);
    d.TapDigits(lengthAndDiameter);
    d.TapAction(KEYACT_OK);
}

} // namespace

TEST_F(EntryTest, ReceiptLogsAreComputedSavedAndListedInTheHistory)
{
    // A list name of the full 20 characters makes a title longer than 20.
    AddList(1, " ", "Prijem 2026 Les c.12");
    Open(1);
    EXPECT_EQ(scr->Title(), CString(L"Zoznam: Prijem 2026 Les c.12"));
    EXPECT_EQ(Item(IDC_ENTRY_TITLE), scr->Title());
    EXPECT_EQ(scr->m_nListType, ltPrijem);
    // The first log of a receipt list: number 1 and the defaults.
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"1"));
    EXPECT_EQ(Text(scr->m_Sortiment), CString(L"Vy"));
    EXPECT_EQ(Text(scr->m_Odkor), CString(L"KK"));
    EXPECT_EQ(Text(scr->m_Pocet).Trim(), CString(L"1"));
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Priemer);
    EXPECT_EQ(scr->GetKeyboard(), &keybVyrezyFkt);

    // Species from the quick keys, then the digit pad (bar key 2) for the measures.
    Tap(L"SM");
    EXPECT_EQ(Text(scr->m_Drevina), CString(L"SM"));
    TapAction(IDC_ENTRY_ZIFF);
    EXPECT_EQ(scr->GetKeyboard(), &keybDrAkZiff);
    EnterLog(*this, L"SM", L"430");
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    EXPECT_EQ(Query(Db(), std::string(kLogCols) + "ORDER BY ID"),
              (Rows{"1|1|1|SM|Vy|400|30|1|26|6519|3 |KK|Vy   |0"}));
    // The next record: number 2, species and length kept, diameter cleared.
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"2"));
    EXPECT_EQ(Text(scr->m_Drevina), CString(L"SM"));
    EXPECT_EQ(Text(scr->m_Dlzka).Trim(), CString(L"4.00"));
    EXPECT_EQ(Text(scr->m_Priemer).Trim(), CString(L""));
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Priemer);
    EXPECT_EQ(Item(IDC_HISTORY1), CString(L" 4.00  30 KK  0.26   1    "));
    Screenshot("vyrezy_prijem");

    // Three logs of 24 cm: the fixed correction times the count.
    TapDigits(L"424");
    TapEdit(scr->m_Pocet);
    TapDigits(L"3");
    TapAction(KEYACT_OK);
    // Beech 3 m, 53 cm: the group-5 correction.
    EnterLog(*this, L"BK", L"353");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Query(Db(), std::string(kLogCols) + "WHERE ID > 1 ORDER BY ID"),
              (Rows{"2|1|2|SM|Vy|400|24|3|51|" + std::to_string(BarkValue(TheLogTables(), 1, 24)) + "|2 |KK|Vy   |0",
                    "3|1|3|BK|Vy|300|53|1|63|" + std::to_string(BarkValue(TheLogTables(), 5, 53)) + "|5 |KK|Vy   |0"}));
    EXPECT_EQ(Item(IDC_HISTORY1), CString(L" 3.00  53 KK  0.63   1    "));
    EXPECT_EQ(Item(IDC_HISTORY2), CString(L" 4.00  24 KK  0.51   3    "));
    EXPECT_EQ(Item(IDC_HISTORY3), CString(L" 4.00  30 KK  0.26   1    "));

    // Leaving and coming back rebuilds the history and stands at the new record.
    Back();
    Open(1);
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"4"));
    EXPECT_EQ(Text(scr->m_Drevina), CString(L"BK"));
    EXPECT_EQ(Item(IDC_HISTORY1), CString(L" 3.00  53 KK  0.63   1    "));
    EXPECT_EQ(Item(IDC_HISTORY3), CString(L" 4.00  30 KK  0.26   1    "));
}

TEST_F(EntryTest, TestRefusesInOrderAndFocusesTheEditNamed)
{
    AddList(1, " ", "Prijem");
    Open(1);
    struct Step {
        std::function<void()> input;
        const wchar_t* warning;
        CWnd* focus;
    };
    const std::vector<Step> steps = {
        {[] {}, L"Chýba drevina!", &scr->m_Drevina},
        {[this] { TapEdit(scr->m_Priemer); Tap(L"JD"); }, L"Chýba priemer!", &scr->m_Priemer},
        {[this] { TapAction(IDC_ENTRY_ZIFF); TapDigits(L"45"); }, L"Chýba dĺžka!", &scr->m_Dlzka},
        // 29.5 m of fir has a 0,00 cell in its volume table.
        {[this] { TapDigits(L"29.5"); }, L"Chyba!", &scr->m_Priemer},
    };
    for (const Step& s : steps) {
        boxes.clear();
        s.input();
        TapAction(KEYACT_OK);
        ASSERT_EQ(boxes, std::vector<CString>{CString(s.warning)});
        EXPECT_EQ(CWnd::GetFocus(), s.focus) << CString(s.warning).ToUtf8();
        EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy"), Rows{"0"});
    }
    EXPECT_EQ(scr->m_Dlzka.m_pField->GetLValue(), 2950);

    // A length the table has: saved.
    boxes.clear();
    TapEdit(scr->m_Dlzka);
    TapDigits(L"4");
    TapAction(KEYACT_OK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Query(Db(), "SELECT Drevina, Dlzka, Priemer FROM WDL_Vyrezy"), Rows{"JD|400|45"});
}

TEST_F(EntryTest, NumberListsTestOnlyTheNumber)
{
    AddList(3, "C", "Cisla");
    Open(3);
    EXPECT_EQ(scr->m_nListType, ltVydajCisla);
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
    EXPECT_EQ(scr->GetKeyboard(), &keybDrAkZiff);
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chýba číslo!")});
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
    // A number alone is enough.
    TapDigits(L"77");
    TapAction(KEYACT_OK);
    EXPECT_EQ(Query(Db(), "SELECT ID, ID_File, Cislo, Drevina, Priemer FROM WDL_Vyrezy"), Rows{"1|3|77||0"});
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
    EXPECT_EQ(scr->m_Cislo.m_pField->GetLValue(), 0);
    // The device's Enter key saves once.
    TapDigits(L"78");
    DeviceKey(VK_RETURN);
    EXPECT_EQ(Query(Db(), "SELECT ID, Cislo FROM WDL_Vyrezy ORDER BY ID"), (Rows{"1|77", "2|78"}));
}

TEST_F(EntryTest, PagingEditsAndDeletesSavedLogs)
{
    AddList(1, " ", "Prijem");
    Open(1);
    TapAction(IDC_ENTRY_ZIFF);
    for (const wchar_t* m : {L"430", L"424", L"353"})
        EnterLog(*this, L"SM", m);
    ASSERT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy"), Rows{"3"});

    // Up twice: the second log, with the first in the history.
    DeviceKey(VK_UP);
    DeviceKey(VK_UP);
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"2"));
    EXPECT_EQ(Item(IDC_HISTORY1), CString(L" 4.00  30 KK  0.26   1    "));
    EXPECT_EQ(Item(IDC_HISTORY2), CString(L""));
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Priemer);
    // Up at the first log beeps and stays.
    DeviceKey(VK_UP);
    platform::ClearSoundLog();
    DeviceKey(VK_UP);
    EXPECT_EQ(platform::SoundLog().size(), 1u);
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"1"));
    DeviceKey(VK_DOWN);

    // Edit the second log: 3 pieces; Enter saves it and shows the third.
    TapEdit(scr->m_Pocet);
    TapDigits(L"3");
    TapAction(KEYACT_OK);
    EXPECT_EQ(Query(Db(), "SELECT ID, Pocet, Kubatura FROM WDL_Vyrezy ORDER BY ID"),
              (Rows{"1|1|26", "2|3|51", "3|1|" + Query(Db(), "SELECT Kubatura FROM WDL_Vyrezy WHERE ID = 3")[0]}));
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"3"));

    // First and last piece from the row functions.
    platform::ClickDlgButton(scr->m_hWnd, IDC_ENTRY_FIRST);
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"1"));
    EXPECT_EQ(Item(IDC_HISTORY1), CString(L""));
    platform::ClickDlgButton(scr->m_hWnd, IDC_ENTRY_LAST);
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"4"));
    EXPECT_EQ(Item(IDC_HISTORY2), CString(L" 4.00  24 KK  0.51   3    "));
    DeviceKey(VK_UP);

    // Delete the third through the row functions: the new record follows.
    TapAction(IDC_ENTRY_ZIFF); // back to the quick keys
    Tap(L"Fkt");
    EXPECT_EQ(scr->GetKeyboard(), &keybRiadok);
    Tap(L"Vymazať riadok");
    EXPECT_EQ(Query(Db(), "SELECT ID FROM WDL_Vyrezy ORDER BY ID"), (Rows{"1", "2"}));
    // The new record follows the deleted log's number.
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"4"));
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Priemer);
    // Deleting at the new record only beeps.
    platform::ClearSoundLog();
    scr->DeleteRow();
    EXPECT_EQ(platform::SoundLog().size(), 1u);
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy"), Rows{"2"});
}

TEST_F(EntryTest, ARefusedDeleteKeepsTheLogShownAndSaysSo)
{
    AddList(1, " ", "Prijem");
    AddLog(1, 1, 1, "SM", 400, 30, 26);
    AddLog(1, 2, 2, "SM", 400, 24, 17);
    ASSERT_TRUE(Exec(Db(), "CREATE TRIGGER refuse BEFORE DELETE ON WDL_Vyrezy BEGIN SELECT RAISE(ABORT, 'no'); END"));
    Open(1);
    auto deleteRow = [&] { // through the row functions of the quick keys
        if (scr->GetKeyboard() != &keybVyrezyFkt)
            TapAction(IDC_ENTRY_ZIFF);
        Tap(L"Fkt");
        Tap(L"Vymazať riadok");
    };
    DeviceKey(VK_UP);
    ASSERT_EQ(Text(scr->m_Cislo).Trim(), CString(L"2"));
    deleteRow();
    // Not deleted: said, and the log stays on the screen as it stays in the list.
    EXPECT_EQ(boxes, (std::vector<CString>{CString(L"Záznam sa nepodarilo"), CString(L"vymazať!")}));
    EXPECT_EQ(Query(Db(), "SELECT ID FROM WDL_Vyrezy ORDER BY ID"), (Rows{"1", "2"}));
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"2"));
    EXPECT_EQ(Text(scr->m_Priemer).Trim(), CString(L"24"));

    // Allowed again: the same key deletes it, and the new record follows it.
    ASSERT_TRUE(Exec(Db(), "DROP TRIGGER refuse"));
    boxes.clear();
    deleteRow();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Query(Db(), "SELECT ID FROM WDL_Vyrezy ORDER BY ID"), Rows{"1"});
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"3"));
}

TEST_F(EntryTest, SearchShowsThePieceOrReturnsToTheNewRecord)
{
    AddList(1, " ", "Prijem");
    Open(1);
    TapAction(IDC_ENTRY_ZIFF);
    for (const wchar_t* m : {L"430", L"424", L"353", L"440"})
        EnterLog(*this, L"SM", m);

    TapAction(IDC_ENTRY_ZIFF);
    Tap(L"Fkt");
    Tap(L"Vyhľadať riadok");
    EXPECT_TRUE(scr->m_bSearch);
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
    EXPECT_EQ(scr->GetKeyboard(), &keybZiff);
    EXPECT_FALSE(scr->m_Priemer.IsWindowVisible());
    TapDigits(L"3");
    TapAction(KEYACT_OK);
    EXPECT_FALSE(scr->m_bSearch);
    EXPECT_TRUE(scr->m_Priemer.IsWindowVisible());
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"3"));
    EXPECT_EQ(Text(scr->m_Priemer).Trim(), CString(L"53"));
    EXPECT_EQ(Item(IDC_HISTORY1), CString(L" 4.00  24 KK  0.17   1    "));
    EXPECT_EQ(Item(IDC_HISTORY2), CString(L" 4.00  30 KK  0.26   1    "));
    EXPECT_EQ(Item(IDC_HISTORY3), CString(L""));

    // A number no log has: a beep and back to the new record; nothing changed.
    scr->StartSearch();
    platform::ClearSoundLog();
    TapDigits(L"9");
    TapAction(KEYACT_OK);
    EXPECT_EQ(platform::SoundLog().size(), 1u);
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"5"));
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy"), Rows{"4"});
}

TEST_F(EntryTest, KindKeysSetTheClassAndTheArrowJumpsToTheCount)
{
    AddList(1, " ", "Prijem");
    Open(1);
    Tap(L"SM");
    // "HS" shows the kinds; "Netriedené" (n) sets the class "--".
    Tap(L"HS");
    EXPECT_EQ(scr->GetKeyboard(), &keybDruh);
    TapEntry(L"Netriedené");
    EXPECT_EQ(Text(scr->m_Druh), CString(L"n"));
    EXPECT_EQ(Text(scr->m_HrSt), CString(L"--"));
    // The right arrow in the diameter edit goes to the count, past the computed fields.
    TapEdit(scr->m_Priemer);
    DeviceKey(VK_RIGHT);
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Pocet);
    TapEdit(scr->m_Priemer);
    TapAction(IDC_ENTRY_ZIFF);
    TapDigits(L"430");
    TapAction(KEYACT_OK);
    // A diameter does not class an unsorted log; the next log keeps "--".
    EXPECT_EQ(Query(Db(), "SELECT Druh, HrSt, Kubatura FROM WDL_Vyrezy"), Rows{"n|--|26"});
    EXPECT_EQ(Text(scr->m_HrSt), CString(L"--"));

    // The back key with another keyboard shown only returns to the default keyboard.
    Tap(L"Ak");
    TapEdit(scr->m_Akost);
    EXPECT_EQ(scr->GetKeyboard(), &keybAkost);
    TapAction(IDC_ENTRY_ZIFF); // from the qualities to the letters
    EXPECT_EQ(scr->GetKeyboard(), &keybAlpha);
    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), scr);
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Priemer);
    EXPECT_EQ(scr->GetKeyboard(), scr->m_pDefKeyboard);
    Back();
    EXPECT_NE(theApp.GetActiveDlg(), scr);
}
