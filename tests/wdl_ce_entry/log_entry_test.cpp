// The log screen driven by taps: receipts, edit, delete, search, validation.
#include "EntryTestSupport.h"

#include "Keyboards.h"
#include "LogVolume.h"
#include "Sounds.h"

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
