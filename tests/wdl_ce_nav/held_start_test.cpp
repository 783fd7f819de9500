// A start while another program held the database (an sqlite3 shell left in a
// transaction): what it could not read is read again once the database can be read.
#include "NavTest.h"

#include "ListSelectDlg.h"
#include "MainDlg.h"
#include "StoreHolder.h"

namespace {

using Strings = std::vector<CString>;

class HeldStart : public NavApp {};

TEST_F(HeldStart, TheListSelectionShowsTheListsOnceTheDatabaseCanBeRead)
{
    Start();
    for (int i = 1; i <= 2; ++i)
        Exec("INSERT INTO WDL_Hlavicka (ID_File, Riadok28, Typ, Prenos, Datum) VALUES (" + std::to_string(i) +
             ", 'LES" + std::to_string(i) + "', ' ', 0, '05.03.2024')");
    Stop();
    {
        // The latest time only bounds a test that fails; the holder is let go below.
        StoreHolder hold(Db(), 120000);
        ASSERT_TRUE(hold.Holding());
        StartAgain();
        EXPECT_EQ(boxTexts, Strings{L"Databáza sa nedá prečítať!"});
        boxTexts.clear();

        // Still held: the list selection does not open empty; the box says why.
        TapKey(L"Zoznam vybrať");
        EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pMainDlg));
        EXPECT_EQ(boxTexts, Strings{L"Databáza sa nedá prečítať!"});
        boxTexts.clear();
        EXPECT_FALSE(hold.LetGoByItself());
    }

    // Let go: the lists are there, without anything else refilling the view first.
    TapKey(L"Zoznam vybrať");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListSelectDlg));
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(RowText(0, 1), CString(L"LES1      "));
    EXPECT_EQ(RowText(1, 1), CString(L"LES2      "));
    EXPECT_TRUE(boxTexts.empty());
}

} // namespace
