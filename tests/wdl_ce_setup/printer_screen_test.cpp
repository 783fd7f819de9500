// The printer settings screen driven by taps: the engine's boxes, the lists and the
// values they show, what Enter stores and the back key restores, and the test page on
// the print file, through the printing component and on a serial printer.
#include "SetupTest.h"

#include "Keyboards.h"
#include "PrinterDlg.h"
#include "PrinterPeer.h"
#include "CodeTables.h"
#include "Settings.h"
#include "StoreHolder.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <map>

namespace {

using settings::kPrinter;

int Stored(const wchar_t* key) { return settings::GetInt(kPrinter, key, -99); }

// A control as it is drawn: the grey of its most frequent colour (the ground its text stands
// on, white up to the style's shading) and its darkest grey (its text).
struct Look {
    int ground;
    int text;
};
Look Drawn(CWnd& control)
{
    platform::PumpMessages();
    const QImage img = static_cast<QWidget*>(platform::WidgetOf(control.m_hWnd))->grab().toImage();
    std::map<QRgb, int> counts;
    int darkest = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            ++counts[img.pixel(x, y) & 0xFFFFFF];
            darkest = std::min(darkest, qGray(img.pixel(x, y)));
        }
    const auto ground = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return {qGray(ground->first), darkest};
}

} // namespace

class PrinterScreen : public SetupApp {
protected:
    CPrinterDlg& Scr() { return *theApp.m_pPrinterDlg; }
    // Chooses an entry of a list as the user does: the list focused, then the arrow keys.
    void Choose(int id, int index)
    {
        CComboBox& list = id == CPrinterDlg::IDC_TYPE ? Scr().m_Type : Scr().m_Port;
        list.SetFocus();
        for (int guard = 0; list.GetCurSel() != index && guard < 64; ++guard)
            DeviceKey(list.GetCurSel() < index ? VK_DOWN : VK_UP);
        ASSERT_EQ(list.GetCurSel(), index);
    }
    CString Selected(CComboBox& list)
    {
        CString s;
        list.GetLBText(list.GetCurSel(), s);
        return s;
    }
};

TEST_F(PrinterScreen, ThePrinterCEBoxSwitchesTheListsAndTheBackKeyRestoresTheOwnEngine)
{
    Open(kMenuScreen);
    TapKey(L"Tlačiareň");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
    EXPECT_EQ(Scr().GetKeyboard(), &keybPrinterTest);
    EXPECT_EQ(Text(&Scr(), CPrinterDlg::IDC_TYPE_LABEL), CString(L"Tlačiareň:"));
    EXPECT_EQ(Scr().m_Type.GetCount(), kPrinterTypeCount);
    EXPECT_EQ(Scr().m_Port.GetCount(), CPrinterDlg::kOwnPortCount);
    EXPECT_EQ(Selected(Scr().m_Type), CString(L"EPSON LX-300")); // the engine's defaults
    EXPECT_EQ(Selected(Scr().m_Port), CString(L"COM1 - Docking Station"));
    Shot("printer_own_engine");

    TapControl(CPrinterDlg::IDC_PRINTERCE);
    EXPECT_TRUE(theApp.m_bPrinterCE); // at once, before any Enter
    EXPECT_EQ(Scr().m_Type.GetCount(), kPceModelCount); // the empty model included
    EXPECT_EQ(Scr().m_Port.GetCount(), kPcePortCount);
    EXPECT_EQ(Selected(Scr().m_Type), CString(L"Canon BubbleJet 300 dpi")); // the engine's defaults
    Shot("printer_component");

    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));
    EXPECT_FALSE(theApp.m_bPrinterCE);
    EXPECT_EQ(Stored(settings::kPrinterFieldSoftware), -99); // nothing written
    Open(kPrinterScreen);
    EXPECT_EQ(Scr().m_PrinterCE.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Scr().m_Type.GetCount(), kPrinterTypeCount);
}

TEST_F(PrinterScreen, ZebraModeGreysTheTypeListAndTheComponentBoxButNotThePorts)
{
    Open(kPrinterScreen);
    TapControl(CPrinterDlg::IDC_ZEBRA);
    EXPECT_EQ(ZebraMode, 1);
    EXPECT_FALSE(Scr().m_Type.IsWindowEnabled());
    EXPECT_FALSE(Scr().m_PrinterCE.IsWindowEnabled());
    EXPECT_TRUE(Scr().m_Port.IsWindowEnabled());
    Shot("printer_zebra");
    // Greyed as the screens grey their controls: black text on white.
    for (CWnd* off : {static_cast<CWnd*>(&Scr().m_Type), static_cast<CWnd*>(&Scr().m_PrinterCE)}) {
        const Look look = Drawn(*off);
        EXPECT_GT(look.ground, 240) << off->GetDlgCtrlID();
        EXPECT_LT(look.text, 64) << off->GetDlgCtrlID();
    }
    Choose(CPrinterDlg::IDC_PORT, 1);
    Enter();
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));
    EXPECT_EQ(Stored(settings::kPrinterCanon), 1);
    EXPECT_EQ(Stored(settings::kPrinterPort), 2);
    EXPECT_EQ(Stored(settings::kPrinterFieldSoftware), 0);

    Open(kPrinterScreen);
    TapControl(CPrinterDlg::IDC_ZEBRA);
    EXPECT_EQ(ZebraMode, 0);
    EXPECT_TRUE(Scr().m_Type.IsWindowEnabled());
    EXPECT_TRUE(Scr().m_PrinterCE.IsWindowEnabled());
}

// Stored values outside the lists show the first entry, and Enter stores that entry,
// never -1 (type 255, port 0).
TEST_F(PrinterScreen, ValuesOutsideTheListsShowTheFirstEntryAndEnterStoresValidOnes)
{
    const struct {
        int type, port;           // stored before the start
        int shownType, shownPort; // selections shown
        int storedType, storedPort;
    } cases[] = {
        {99, 0, 0, 0, 0, 1},
        {-1, 9, 0, 0, 0, 1},
        {5, 7, 5, 6, 5, 7},
        {2, 1, 2, 0, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        theApp.ExitInstance();
        platform::PumpMessages();
        platform::ResetQuit();
        settings::WriteInt(kPrinter, settings::kPrinterType, c.type);
        settings::WriteInt(kPrinter, settings::kPrinterPort, c.port);
        ASSERT_TRUE(theApp.InitInstance());
        Open(kPrinterScreen);
        EXPECT_EQ(Scr().m_Type.GetCurSel(), c.shownType);
        EXPECT_EQ(Scr().m_Port.GetCurSel(), c.shownPort);
        Enter();
        EXPECT_EQ(Stored(settings::kPrinterType), c.storedType);
        EXPECT_EQ(Stored(settings::kPrinterPort), c.storedPort);
        EXPECT_EQ(theApp.m_nPrinterType, c.storedType);
        EXPECT_EQ(theApp.m_nPort, c.storedPort);
    }
}

TEST_F(PrinterScreen, TheComponentsModelAndPortAreStoredWithoutTouchingTheOwnEngine)
{
    Open(kPrinterScreen);
    TapControl(CPrinterDlg::IDC_PRINTERCE);
    Choose(CPrinterDlg::IDC_TYPE, 20);
    Choose(CPrinterDlg::IDC_PORT, 3);
    Enter();
    EXPECT_EQ(Stored(settings::kPrinterFieldSoftware), 1);
    EXPECT_EQ(Stored(settings::kPrinterPceModel), 20);
    EXPECT_EQ(Stored(settings::kPrinterPcePort), 3);
    EXPECT_EQ(Stored(settings::kPrinterType), -99);
    EXPECT_EQ(Stored(settings::kPrinterCanon), 0);
    EXPECT_EQ(theApp.m_nPceModel, 20);
}

TEST_F(PrinterScreen, TheTestPageOnThePrintFile)
{
    Open(kPrinterScreen);
    Choose(CPrinterDlg::IDC_TYPE, PRINTER_RTF);
    Choose(CPrinterDlg::IDC_PORT, 6); // "Subor"
    TapKey(L"Test");
    EXPECT_TRUE(boxTexts.empty());
    const std::string rtf = DeviceFileText("Test.rtf");
    EXPECT_NE(rtf.find("{\\rtf"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("Test"), std::string::npos);
    EXPECT_NE(rtf.find("WDL_CE: Lesomer pre Windows CE"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("http"), std::string::npos);
    // Test does not store the choice.
    EXPECT_EQ(Stored(settings::kPrinterType), -99);
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
}

TEST_F(PrinterScreen, TheTestPageThroughTheComponentIsAPdf)
{
    Open(kPrinterScreen);
    TapControl(CPrinterDlg::IDC_PRINTERCE);
    TapKey(L"Test");
    EXPECT_TRUE(boxTexts.empty());
    const std::string text = PdfText("Test.pdf");
    EXPECT_NE(text.find("Test"), std::string::npos) << text;
    EXPECT_NE(text.find("WDL_CE: Lesomer pre Windows CE"), std::string::npos) << text;
    EXPECT_NE(text.find("výrobca"), std::string::npos) << text;
}

TEST_F(PrinterScreen, TheTestPageOnASerialPrinter)
{
    PrinterPeer printer(1);
    ASSERT_TRUE(printer.ok());
    Open(kPrinterScreen);
    Choose(CPrinterDlg::IDC_TYPE, PRINTER_NOCODES);
    Choose(CPrinterDlg::IDC_PORT, 0);
    TapKey(L"Test");
    EXPECT_TRUE(boxTexts.empty());
    const std::string bytes = printer.Received();
    const size_t test = bytes.find("Test"), title = bytes.find("WDL_CE: Lesomer pre Windows CE");
    ASSERT_NE(test, std::string::npos) << bytes;
    ASSERT_NE(title, std::string::npos) << bytes;
    EXPECT_LT(test, title);
}

TEST_F(PrinterScreen, APrinterThatDoesNotOpenIsReportedOnce)
{
    Open(kPrinterScreen);
    Choose(CPrinterDlg::IDC_PORT, 1); // COM2, which names no device here
    TapKey(L"Test");
    EXPECT_EQ(boxTexts, std::vector<CString>{L"Chyba!"});
    EXPECT_FALSE(platform::IsWaitCursor());
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
}

// A start while another program held the registry read none of the printer settings: the
// screen opens only once they are read, shows the stored choice, and Enter keeps it.
TEST_F(PrinterScreen, AfterAStartThatCouldNotReadTheRegistryTheStoredChoiceIsShownAndKept)
{
    using namespace settings;
    WriteInt(kPrinter, kPrinterType, 3);
    WriteInt(kPrinter, kPrinterPort, 4);
    WriteInt(kPrinter, kPrinterCanon, 1);
    WriteText(kAkosti, L"Akost1", L"XY");
    Stop();
    {
        // The latest time only bounds a test that fails; the holder is let go below.
        StoreHolder hold(dev.path("registry.db"), 120000);
        ASSERT_TRUE(hold.Holding());
        StartAgain();
        EXPECT_EQ(boxTexts, std::vector<CString>{L"Nastavenia sa nedajú prečítať!"});
        boxTexts.clear();

        // Still held: the screen stays closed; the box says why.
        Open(kMenuScreen);
        TapKey(L"Tlačiareň");
        EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));
        EXPECT_EQ(boxTexts, std::vector<CString>{L"Nastavenia sa nedajú prečítať!"});
        boxTexts.clear();
        EXPECT_FALSE(hold.LetGoByItself());
    }

    TapKey(L"Tlačiareň");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
    EXPECT_EQ(Selected(Scr().m_Type), CString(PrinterTypeNames[3]));
    EXPECT_EQ(Selected(Scr().m_Port), CString(L"COM4"));
    EXPECT_EQ(Scr().m_Zebra.GetCheck(), BST_CHECKED);
    EXPECT_EQ(CString(QualityCodes[0]), CString(L"XY"));
    Enter();
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));
    EXPECT_EQ(Stored(kPrinterType), 3);
    EXPECT_EQ(Stored(kPrinterPort), 4);
    EXPECT_EQ(Stored(kPrinterCanon), 1);
    EXPECT_TRUE(boxTexts.empty());
}
