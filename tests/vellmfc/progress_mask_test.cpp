// The progress bar's fill and text, and the masked edit's keys.
#include "MaskEdit.h"
#include "VellProgress.h"

#include <gtest/gtest.h>

namespace {

// The fill is the truncated share of the length: 57 at 99.9 percent is 56.94 and gives 56.
// Percentages outside 0 to 100 give 0 instead of being clamped to the nearer end.
TEST(Progress, FillLength)
{
    struct Case {
        int length;
        float percent;
        int fill;
    } cases[] = {
        {100, 33.3f, 33}, {100, 0.0f, 0}, {100, 100.0f, 100}, {100, 50.0f, 50},
        {57, 99.9f, 56},  {320, 12.5f, 40},
        {100, 255.0f, 0}, // the battery's "unknown": an empty bar beside " ??%", never a full one
        {100, -5.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVellProgress::FillLength(c.length, c.percent), c.fill) << c.length << " " << c.percent;
}

TEST(Progress, Text)
{
    EXPECT_EQ(CVellProgress::PercentText(50.0f), CString(L" 50%"));
    EXPECT_EQ(CVellProgress::PercentText(100.0f), CString(L"100%"));
    // The number is cut, not rounded, and padded with blanks to three places, so the text keeps
    // its width from 0 to 100.
    EXPECT_EQ(CVellProgress::PercentText(0.9f), CString(L"  0%"));
    EXPECT_EQ(CVellProgress::PercentText(255.0f), CString(L" ??%"));
}

TEST(Progress, VerticalBarFillsFromTheBottom)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 120, nullptr, nullptr));
    CVellProgress bar(TRUE);
    ASSERT_TRUE(bar.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 20, 100), &parent, 1));
    bar.m_fPercent = 25.0f;
    bar.m_lfFont.lfHeight = 80;
    // The fields above are set directly, so the bar must be invalidated and the paint pumped
    // before pixels are read. 25 percent of 100 rows fills rows 75 to 99: row 77 is just inside,
    // row 30 well above.
    bar.Invalidate();
    platform::PumpMessages();
    CClientDC dc(&bar);
    EXPECT_EQ(dc.GetPixel(10, 95), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(10, 77), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(10, 30), RGB(255, 255, 255));
}

constexpr UINT IDD_MASK = 9201;
const platform::DialogTemplateRegistration kMaskDlg({IDD_MASK, L"Mask", 0, 0, 0, 240, 320,
                                                     {EDITTEXT(100, 10, 10, 120, 20), EDITTEXT(101, 10, 40, 120, 20)}});

class Mask : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create(IDD_MASK));
        ASSERT_TRUE(edit.SubclassDlgItem(100, &dlg));
        edit.SetWindowText(L"__.__.____");
        // The literal is what deleting restores: blanks at the editable positions, full stops at 2
        // and 5. SetBlanks names the character that marks a position as editable.
        edit.SetLiteral(L"__.__.____");
        edit.SetBlanks(L"_");
        edit.SetMask(L"##########");
        dlg.ShowWindow(SW_SHOW);
        // Focus goes to the other edit first, so the next call is a real focus change whichever
        // control had it after ShowWindow.
        dlg.GetDlgItem(101)->SetFocus();
        edit.SetFocus();
        platform::PumpMessages();
    }
    void TearDown() override
    {
        // The object gives up its handle while the control still exists; the control itself goes
        // with its dialog.
        edit.Detach();
        dlg.DestroyWindow();
    }
    // The key enters as system input and reaches whichever window has the focus, so the edit must
    // hold it.
    void Key(UINT vk)
    {
        keybd_event(BYTE(vk), 0, 0, 0);
        keybd_event(BYTE(vk), 0, KEYEVENTF_KEYUP, 0);
        platform::PumpMessages();
    }
    CString Text()
    {
        CString s;
        edit.GetWindowText(s);
        return s;
    }
    std::pair<int, int> Sel()
    {
        int s, e;
        edit.GetSel(s, e);
        return {s, e};
    }
    CDialog dlg;
    CMaskEdit edit;
};

TEST_F(Mask, FocusSelectsTheFirstPositionAClickSelectsAll)
{
    EXPECT_EQ(Sel(), std::make_pair(0, 1));
    edit.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 5));
    EXPECT_EQ(Sel(), std::make_pair(0, 10));
}

TEST_F(Mask, TypingOverwritesAndCaretKeysSkipFixedCharacters)
{
    Key('1');
    EXPECT_EQ(Text(), CString(L"1_.__.____"));
    // Typing leaves a bare caret behind the character, while the caret keys below select the
    // character they land on.
    EXPECT_EQ(Sel(), std::make_pair(1, 1));
    Key(VK_RIGHT);
    EXPECT_EQ(Sel(), std::make_pair(3, 4)); // behind the first full stop
    Key(VK_LEFT);
    EXPECT_EQ(Sel(), std::make_pair(1, 2));
    // On a fixed character typing overwrites it: only the caret keys skip.
    edit.SetSel(2, 2);
    Key('5');
    EXPECT_EQ(Text(), CString(L"1_5__.____"));
    // At position 10 a printable character is dropped.
    edit.SetSel(10, 10);
    Key('7');
    EXPECT_EQ(Text(), CString(L"1_5__.____"));
    // Up, down and insert do nothing.
    edit.SetSel(4, 5);
    Key(VK_UP);
    EXPECT_EQ(Sel(), std::make_pair(4, 5));
}

TEST_F(Mask, DeleteWritesPlaceholdersBackAndKeepsFixedCharacters)
{
    edit.SetWindowText(L"12.34.5678");
    edit.SetSel(0, 5);
    // Positions 0 to 4 hold "12.34"; the digits become blanks, position 2 stays a full stop and
    // the selection remains.
    Key(VK_DELETE);
    EXPECT_EQ(Text(), CString(L"__.__.5678"));
    EXPECT_EQ(Sel(), std::make_pair(0, 5));
    // Backspace: one editable position to the left, then delete it.
    edit.SetSel(7, 7);
    // From 7 the caret goes to 6, where the 5 stands, and only that becomes a blank; nothing moves
    // up.
    Key(VK_BACK);
    EXPECT_EQ(Text(), CString(L"__.__._678"));
}

TEST_F(Mask, WithoutAMaskItIsAPlainEdit)
{
    edit.SetMask(L"");
    edit.SetWindowText(L"ab");
    edit.SetSel(2, 2);
    // The typed c gives "abc", Left puts the caret before it and Delete removes it. With a mask,
    // Delete would leave a placeholder instead.
    Key('C');
    Key(VK_LEFT);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), CString(L"ab"));
    EXPECT_EQ(edit.SendMessage(WM_GETDLGCODE), LRESULT(0x83));
}

} // namespace
