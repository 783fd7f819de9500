// The firm-lines screen driven by taps: lines typed on the letters keyboard are stored
// padded to their columns' widths, the back key leaves without saving, and a line longer
// than its column that the user does not touch stays whole.
#include "SetupTest.h"

#include "FirmDlg.h"
#include "Keyboards.h"
#include "Settings.h"
#include "StoreHolder.h"

class FirmScreen : public SetupApp {
protected:
    CFirmDlg& Scr() { return *theApp.m_pFirmDlg; }
};

TEST_F(FirmScreen, TypedLinesAreStoredPaddedToTheirColumns)
{
    Open(kMenuScreen);
    TapKey(L"Hlavička");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
    EXPECT_EQ(Scr().GetKeyboard(), &keybAlpha);
    EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(&Scr().m_Firma1));
    EXPECT_EQ(Text(&Scr(), CFirmDlg::IDC_LABEL1), CString(L"Firma:"));
    Type(L"LESY SR AB"); // ten characters
    TapControl(CFirmDlg::IDC_FIRMA3);
    Type(L"PILA");
    Shot("firm_lines");
    Enter();
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));
    EXPECT_EQ(settings::GetFirmLine(1), CString(L"LESY SR AB") + CString(L' ', 30));
    EXPECT_EQ(settings::GetFirmLine(2), CString(L' ', 80));
    EXPECT_EQ(settings::GetFirmLine(3), CString(L"PILA") + CString(L' ', 76));
    EXPECT_EQ(settings::GetFirmLine(4), CString(L' ', 80));
    // The settings table is an edit buffer only: it is never created.
    EXPECT_TRUE(Query("SELECT name FROM sqlite_master WHERE name = 'WDL_Nastavenia'").empty());
}

TEST_F(FirmScreen, TheBackKeyLeavesWithoutSavingAndEveryShowReloads)
{
    settings::SetFirmLine(1, L"ABC");
    Open(kFirmScreen);
    EXPECT_EQ(Text(&Scr(), CFirmDlg::IDC_FIRMA1), CString(L"ABC"));
    TapControl(CFirmDlg::IDC_FIRMA2);
    Type(L"NOVA");
    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));
    EXPECT_EQ(settings::GetFirmLine(1), CString(L"ABC"));
    EXPECT_EQ(settings::GetFirmLine(2), CString());
    Open(kFirmScreen);
    EXPECT_EQ(Text(&Scr(), CFirmDlg::IDC_FIRMA2), CString());
}

TEST_F(FirmScreen, ALineLongerThanItsColumnStaysWholeUnlessTheUserEditsIt)
{
    const CString longLine = CString(L"Drevospracujúci podnik ") + CString(L'x', 90); // 113 characters
    settings::SetFirmLine(2, longLine);
    settings::SetFirmLine(3, longLine);
    Open(kFirmScreen);
    TapControl(CFirmDlg::IDC_FIRMA3);
    DeviceKey(VK_END);
    TapBar(3); // back space: the user changed this one
    Enter();
    EXPECT_EQ(settings::GetFirmLine(2), longLine);
    EXPECT_EQ(settings::GetFirmLine(3), longLine.Left(longLine.GetLength() - 1));
}

TEST_F(FirmScreen, SpecialCharactersAndDigitsKeyboards)
{
    Open(kFirmScreen);
    TapKeyAt(28); // the special characters keyboard
    EXPECT_EQ(Scr().GetKeyboard(), &keybSonder);
    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
    EXPECT_EQ(Scr().GetKeyboard(), &keybAlpha);

    TapBar(1); // digits
    EXPECT_EQ(Scr().GetKeyboard(), &keybZiff);
    TapKey(L"7");
    TapBar(1); // back to the focused edit's own keyboard
    EXPECT_EQ(Scr().GetKeyboard(), &keybAlpha);
    EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(&Scr().m_Firma1));
    EXPECT_EQ(Text(&Scr(), CFirmDlg::IDC_FIRMA1), CString(L"7"));
}

// Lines that could not be read when the screen was shown (another program held the
// registry) are not written over with the empty lines the screen showed.
TEST_F(FirmScreen, LinesThatCouldNotBeReadAreNotWrittenOver)
{
    settings::SetFirmLine(1, L"LESY SR");
    Open(kMenuScreen);
    {
        // The latest time only bounds a test that fails; the holder is let go below.
        StoreHolder hold(dev.path("registry.db"), 120000);
        ASSERT_TRUE(hold.Holding());
        TapKey(L"Hlavička");
        ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
        EXPECT_FALSE(hold.LetGoByItself());
    }
    Enter();
    EXPECT_EQ(boxTexts, std::vector<CString>{L"Nastavenia sa nedajú prečítať!"});
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));
    EXPECT_EQ(settings::GetFirmLine(1), CString(L"LESY SR"));

    // Shown again once the registry can be read: the line is there, and Enter stores.
    boxTexts.clear();
    TapKey(L"Hlavička");
    EXPECT_EQ(Text(&Scr(), CFirmDlg::IDC_FIRMA1), CString(L"LESY SR"));
    Enter();
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_EQ(settings::GetFirmLine(1), CString(L"LESY SR") + CString(L' ', 33));
}
