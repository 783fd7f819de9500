// The piece tables' indexes by list (ID_File, ID) and by piece number (Cislo): made on a
// new device file, on a file made before them (at start-up and when a card copy is
// restored), and used by every statement that works on one list or one piece number.
#include "ExchangeTest.h"

#include <sqlite3.h>

#include "EvalMenuDlg.h"
#include "EvalViewDlg.h"
#include "Keyboards.h"
#include "ListMenuDlg.h"
#include "MainDlg.h"
#include "PrintLayer.h"
#include "StatementPlans.h"
#include "VyrezyDlg.h"

namespace {

const char* const kPieceTables[] = {"WDL_Vyrezy", "WDL_Rovnacka", "WDL_Tyce", "WDL_Rezivo"};

class ListIndex : public ExchangeApp {
protected:
    // Taps the key of this action on the keyboard shown.
    void TapAction(int action)
    {
        const CVellKeyboard* kb = Active()->GetKeyboard();
        for (int i = 0; i < kb->KeyCount(); ++i)
            if (kb->m_pKeys[i].m_nAction == action)
                return TapKeyAt(i);
        FAIL() << "no key " << action;
    }
    void ToMainScreen()
    {
        theApp.SwitchToDialog(theApp.m_pMainDlg, FALSE);
        platform::PumpMessages();
    }
};

// What the piece tables' indexes must be: the sort key, the list with the key, the number.
Rows ExpectedPieceIndexes()
{
    Rows rows;
    for (const char* t : {"WDL_Rezivo", "WDL_Rovnacka", "WDL_Tyce", "WDL_Vyrezy"})
        for (const char* columns : {"Cislo", "ID", "ID_File, ID"})
            rows.push_back({t, columns});
    return rows;
}

} // namespace

TEST_F(ListIndex, ANewAndAnOlderDeviceFileGetTheIndexesAtStartUp)
{
    Start();
    EXPECT_EQ(PieceIndexes(), ExpectedPieceIndexes());

    // A file of an older program: only the sort key is indexed. Its rows stay.
    theApp.ExitInstance();
    started = false;
    for (const char* t : kPieceTables)
        Exec(std::string("DROP INDEX \"indexID_File_") + t + "\"; DROP INDEX \"indexCislo_" + t + "\"");
    AddList(1, "PRVY", " ", 0, 3);
    ASSERT_EQ(PieceIndexes().size(), 4u);
    Start();
    EXPECT_EQ(PieceIndexes(), ExpectedPieceIndexes());
    EXPECT_EQ(Pieces("WDL_Vyrezy"), (Rows{{"1", "0", "1001"}, {"1", "1", "1002"}, {"1", "2", "1003"}}));
}

TEST_F(ListIndex, EveryStatementOnOneListOrOnePieceNumberFindsItsRowsThroughAnIndex)
{
    StatementRecorder recorder; // before the program opens its database
    Start();
    AddList(1, "PRIJEM", " ", 1, 4, {2}); // marked for transfer
    AddList(2, "VZOR", " ", 9, 3);         // the model list
    AddList(3, "VYDAJ", "V", 0, 1);        // an issue list

    // Export, a new list copied from the model, its log screen, its overview and its print.
    theApp.HandleRequest(VELLMSG_EXPORT);
    ASSERT_EQ(Prenos(1), "2");
    theApp.FillListSelection();
    answers = {IDC_BOX_NO}; // "Kopírovať:" with every piece
    TapKey(L"Nový zoznam");
    Type(L"KOPIA");
    TapBar(5);
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
    ASSERT_EQ(Query("SELECT COUNT(*) FROM WDL_Vyrezy WHERE ID_File = 4"), (Rows{{"3"}}));
    TapKey(L"Výrezy");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pVyrezyDlg));
    Back();
    theApp.m_nPrinterType = PRINTER_EPSON_LX300;
    theApp.m_nPort = 7; // the print file
    theApp.m_bPrinterCE = FALSE;
    ZebraMode = 0;
    TapKey(L"Vyhodnotenie");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pEvalMenuDlg));
    TapKey(L"Prehľad na displeji");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pEvalViewDlg));
    TapAction(KEYACT_CLOSE); // the overview's bar is not its last keys
    platform::AdvanceTimerClock(150);
    platform::PumpMessages();
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pEvalMenuDlg));
    TapKey(L"Tlač");

    // The copy deleted on the list selection.
    ToMainScreen();
    theApp.FillListSelection();
    TapKey(L"Zoznam vybrať");
    TapRow(3);
    answers = {IDC_BOX_YES, IDC_BOX_YES};
    TapBar(4);
    ASSERT_EQ(Query("SELECT COUNT(*) FROM WDL_Hlavicka WHERE ID_File = 4"), (Rows{{"0"}}));

    // The stock built, a stock piece taken by number on the issue list, the dispatched deleted.
    ToMainScreen();
    Build();
    ASSERT_EQ(Query("SELECT COUNT(*) FROM WDL_Vyrezy WHERE ID_File = 0"), (Rows{{"6"}}));
    CurrentFileId = 3;
    theApp.SwitchToDialog(theApp.m_pVyrezyDlg, FALSE);
    platform::PumpMessages();
    for (const wchar_t* digit : {L"2", L"0", L"0", L"3"})
        TapKey(digit);
    TapAction(KEYACT_TAB);
    ASSERT_EQ(Query("SELECT COUNT(*) FROM WDL_Vyrezy WHERE ID_File = 3 AND Cislo = 2003"), (Rows{{"1"}}));
    ToMainScreen();
    DeleteDispatched();

    // Every statement of the program with a condition on a piece table: no scan of the
    // table; those on one list search the list index.
    int checked = 0;
    for (const std::string& sql : recorder.Statements()) {
        for (const char* table : kPieceTables) {
            if (sql.find(table) == std::string::npos || sql.find(" WHERE ") == std::string::npos)
                continue;
            ++checked;
            const std::vector<std::string> plan = QueryPlan(Db(), sql);
            std::string shown;
            for (const std::string& line : plan)
                shown += "\n  " + line;
            for (const std::string& line : plan)
                EXPECT_NE(line.rfind(std::string("SCAN ") + table, 0), 0u) << sql << shown;
            if (sql.find("ID_File = ") != std::string::npos || sql.find("ID_File IN (") != std::string::npos) {
                EXPECT_NE(shown.find(std::string("INDEX indexID_File_") + table + " (ID_File=?"), std::string::npos)
                    << sql << shown;
            }
        }
    }
    EXPECT_GT(checked, 20);
}
