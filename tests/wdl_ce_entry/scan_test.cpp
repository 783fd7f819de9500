// The scan key and the barcode wedge on the log screen.
#include "EntryTestSupport.h"

#include <filesystem>
#include <fstream>

#include "Keyboards.h"

namespace {

// Types a label and a TAB as the scan library delivers a decoded label.
int TypeLabel(const char* label)
{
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
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(dev.path("Windows"));
        fs::copy_file(WEDGE_STANDIN, dev.path("Windows/BarcodeDll.dll"));
        fs::permissions(dev.path("Windows/BarcodeDll.dll"), fs::perms(0755));
        EntryTest::SetUp();
    }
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
    CPieceEntryDlg::ScanTrigger = [&](int mode) {
        triggered = mode;
        EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
        return TypeLabel("501");
    };
    theApp.HandleRequest(VELLMSG_SCAN);
    platform::PumpMessages();
    CPieceEntryDlg::ScanTrigger = nullptr;
    EXPECT_EQ(triggered, 1);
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
    for (int i = 0; i < 2; ++i) {
        Open(1);
        Back();
        EXPECT_NE(theApp.GetActiveDlg(), scr);
    }
    EXPECT_EQ(WedgeLog(), "open COM2: 9600\nclose\nopen COM2: 9600\nclose\n");
}
