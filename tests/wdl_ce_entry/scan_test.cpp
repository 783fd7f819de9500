// The scan key and the barcode wedge on the log screen.
#include "EntryTestSupport.h"

#include <filesystem>
#include <fstream>

#include "Keyboards.h"
#include "RezivoDlg.h"
#include "RovnackaDlg.h"
#include "TyceDlg.h"

namespace {

// Types a label and a TAB as the scan library delivers a decoded label.
int TypeLabel(const char* label)
{
    // Characters are sent as virtual-key codes, which match for the digits used here; lower-case
    // letters would arrive as other keys. The closing TAB leaves the number field and so starts
    // the search for the piece.
    for (const char* c = label; *c; ++c) {
        keybd_event(BYTE(*c), 0, 0, 0);
        keybd_event(BYTE(*c), 0, KEYEVENTF_KEYUP, 0);
    }
    keybd_event(VK_TAB, 0, 0, 0);
    keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
    return 1;
}

class WedgeTest : public EntryTest {
protected:
    // The library is copied before the base SetUp runs, so it is already in the device's Windows
    // folder when the application comes up.
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(dev.path("Windows"));
        fs::copy_file(WEDGE_STANDIN, dev.path("Windows/BarcodeDll.dll"));
        fs::permissions(dev.path("Windows/BarcodeDll.dll"), fs::perms(0755));
        EntryTest::SetUp();
    }
    // A missing log reads as an empty string, so a wedge that was never opened shows up as a
    // failed comparison.
    std::string WedgeLog()
    {
        std::ifstream f(dev.path("wedge.log"));
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

} // namespace

TEST_F(EntryTest, ScanRequestFocusesTheNumberAndTheLabelTakesTheStockPiece)
{
    AddList(2, "V", "Vydaj");
    AddLog(0, 4, 501, "SM", 400, 30, 26);
    Open(2);
    TapEdit(scr->m_Cislo);
    TapAction(IDC_ENTRY_ZIFF); // another keyboard; the scan still goes to the number
    int triggered = 0;
    // The trigger is static and captures locals by reference. It is cleared after the messages are
    // pumped, or a later scan would call into a dead frame.
    CPieceEntryDlg::ScanTrigger = [&](int mode) {
        triggered = mode;
        EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
        return TypeLabel("501");
    };
    theApp.HandleRequest(VELLMSG_SCAN);
    platform::PumpMessages();
    CPieceEntryDlg::ScanTrigger = nullptr;
    EXPECT_EQ(triggered, 1);
    // The single row shows that a log is moved, not copied: the stock row is gone and the piece is
    // renumbered from 4 to 0, the first ID in list 2.
    EXPECT_EQ(Query(Db(), "SELECT ID, ID_File, Cislo, Vyber FROM WDL_Vyrezy"), Rows{"0|2|501|1"});

    // Without the scan library the request only focuses the number.
    TapEdit(scr->m_Cislo);
    theApp.HandleRequest(VELLMSG_SCAN);
    platform::PumpMessages();
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
}

TEST_F(WedgeTest, EveryShowOpensTheWedgeAndEveryBackKeyClosesIt)
{
    AddList(1, " ", "Prijem");
    // The second round shows that closing releases the wedge well enough for the next show to open
    // it again.
    for (int i = 0; i < 2; ++i) {
        Open(1);
        Back();
        EXPECT_NE(theApp.GetActiveDlg(), scr);
    }
    EXPECT_EQ(WedgeLog(), "open COM2: 9600\nclose\nopen COM2: 9600\nclose\n");
}

TEST_F(EntryTest, ScanRequestOnTheOtherPieceScreensTakesTheStockPiece)
{
    AddList(2, "V", "Vydaj");
    struct Case {
        // The expected IDs differ on purpose. The first screen numbers its copy afresh, from 3 to
        // 0, while poles and boards keep the source's 3, as deleting a copy has to find its source
        // again.
        CPieceEntryDlg* screen;
        const char* table;
        const char* stockRow; // columns, then values, of a stock-list piece numbered 777
        const char* copy;     // ID, ID_File, Vyber of its copy in list 2
    } cases[] = {
        {theApp.m_pRovnackaDlg, "WDL_Rovnacka",
         "(ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Faktor, Pm, Kubatura, Odkor, \"Cast\", Dlzka, "
         "Sirka, Vyska, Pocet, Znak, Poznamka, Cena, SortMerg, Vyber) VALUES (3, 0, 777, 'SM', 'VR', 0, '5  ', 66, "
         "300, 198, 'RK', 0, 0, 0, 0, 1, ' ', '', 0, 'VR   ', 0)",
         "0|2|1"},
        {theApp.m_pTyceDlg, "WDL_Tyce",
         "(ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Faktor, Pocet, Kubatura, Odkor, \"Cast\", Znak, "
         "Poznamka, Cena, SortMerg, Vyber) VALUES (3, 0, 777, 'SM', 'Zd', 0, '2  ', 335, 10, 34, '  ', 0, ' ', '', "
         "0, 'Zd   ', 0)",
         "3|2|1"},
        {theApp.m_pRezivoDlg, "WDL_Rezivo",
         "(ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Faktor, Dlzka, Hrubka, Sirka, Kubatura, \"Cast\", "
         "Znak, Poznamka, Pocet, Cena, SortMerg, Vyber) VALUES (3, 0, 777, 'SM', 'Re', 0, 'I  ', 100, 40, 25, 100, "
         "10, 0, ' ', '', 1, 0, 'Re   ', 0)",
         "3|2|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_NE(c.screen, nullptr);
        ASSERT_TRUE(Exec(Db(), std::string("INSERT INTO ") + c.table + " " + c.stockRow));
        // List 2 serves all three screens because each keeps its pieces in a table of its own.
        OpenScreen(c.screen, 2);
        int triggered = 0;
        CPieceEntryDlg::ScanTrigger = [&](int mode) {
            triggered = mode;
            // Looked up by control id, since the base-class pointer has to work for every screen
            // in the table.
            EXPECT_EQ(CWnd::GetFocus(), c.screen->GetDlgItem(IDC_ENTRY_CISLO));
            return TypeLabel("777");
        };
        theApp.HandleRequest(VELLMSG_SCAN);
        platform::PumpMessages();
        CPieceEntryDlg::ScanTrigger = nullptr;
        EXPECT_EQ(triggered, 1);
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
        // Limited to list 2, so the result does not depend on whether the stock row stays behind.
        EXPECT_EQ(Query(Db(), std::string("SELECT ID, ID_File, Vyber FROM ") + c.table + " WHERE ID_File = 2"),
                  Rows{c.copy});
        Back();
    }
}
