// The formatted numeric edit: its input rules, typed as the queue delivers characters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "EditFormat.h"
#include "Sounds.h"
#include "VellBaseDlg.h"

#include <vector>

namespace {

constexpr UINT IDD_EDITS = 0x7A02;
constexpr int IDC_FIELD = 100;
constexpr int IDC_NEXT = 101;

const platform::DialogTemplateRegistration g_template({IDD_EDITS, L"", 0, 0, 0, 240, 320,
    {EDITTEXT(IDC_FIELD, 0, 0, 240, 20), EDITTEXT(IDC_NEXT, 0, 30, 240, 20)}});

// Stands in for a program screen: it puts the formatted edit over the plain control and counts the
// calls of the barcode hook.
class EditScreen : public CVellBaseDlg {
public:
    EditScreen() : CVellBaseDlg(IDD_EDITS) {}
    CEditFormat m_field;
    int barcodes = 0;
    BOOL OnInitDialog() override
    {
        CVellBaseDlg::OnInitDialog();
        // The control exists only once the dialog is created, and from here on its messages pass
        // through CEditFormat.
        m_field.SubclassDlgItem(IDC_FIELD, this);
        return TRUE;
    }
    void JumpBarcode() override { ++barcodes; }
};

class EditFormatTest : public ::testing::Test {
protected:
    EditScreen screen;
    std::vector<UINT> rawKeys;

    void SetUp() override
    {
        ASSERT_TRUE(screen.Create());
        screen.ShowWindow(SW_SHOW);
        screen.m_field.SetFocus();
        // Synthesised keys are recorded and swallowed, so the focus stays.
        platform::SetRawKeyHook([this](UINT vk, BOOL down) {
            // Only the key-down is kept, so one synthesised TAB is one entry.
            if (down)
                rawKeys.push_back(vk);
            return TRUE;
        });
        platform::PumpMessages();
        platform::ClearSoundLog();
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and must not outlive it.
        platform::SetRawKeyHook(nullptr);
        screen.DestroyWindow();
        platform::PumpMessages();
    }
    // Prepares one case. SetFieldFormat must come first, because text set on the window is
    // formatted at once. The logs are cleared last, so a sound or key caused by the preparation is
    // not counted against the typed character.
    void Set(const wchar_t* text, int s, int e)
    {
        ::SetWindowText(screen.m_field.m_hWnd, text);
        screen.m_field.SetSel(s, e);
        rawKeys.clear();
        platform::ClearSoundLog();
    }
    // The character goes straight to the field; pumping then lets a TAB it may have synthesised
    // reach the hook.
    void Type(wchar_t ch)
    {
        screen.m_field.SendMessage(WM_CHAR, WPARAM(ch), 1);
        platform::PumpMessages();
    }
    CString Text()
    {
        CString s;
        screen.m_field.GetWindowText(s);
        return s;
    }
    int Beeps() { return int(platform::SoundLog().size()); }
};

TEST_F(EditFormatTest, TypingKeepsTheNumberInItsFormat)
{
    // len counts the point: 6 with 2 decimals leaves three integer digits, as in 537.00. A dec of
    // 0 makes an integer field and short(0x8000) a text field. s and e are the selection before
    // the character, rs and re the one after it.
    struct Case {
        short len, dec;
        const wchar_t* text;
        int s, e;
        wchar_t ch;
        const wchar_t* result;
        int rs, re;
        bool tab, beep;
    };
    // A digit typed before the last decimal is inserted and the number then rounded: 12.50 becomes
    // 12.570 and so 12.57, while 12.59 with another 9 becomes 12.599 and so 12.60. Backspace
    // behind the point only steps over it, but behind an integer digit it removes the digit. In
    // the first case the whole text is selected, so the 5 replaces it and the decimals are filled
    // up again.
    const Case cases[] = {
        {6, 2, L"0.00", 0, 4, L'5', L"5.00", 1, 1, false, false},
        {6, 2, L"5.00", 1, 1, L'3', L"53.00", 2, 2, false, false},
        {6, 2, L"53.00", 2, 2, L'7', L"537.00", 3, 3, false, false},
        // Before the point of a full integer part: over the point, overwriting.
        {6, 2, L"537.00", 3, 3, L'1', L"537.10", 5, 6, false, false},
        // Full length already: no TAB after the last decimal.
        {6, 2, L"537.10", 5, 6, L'2', L"537.12", 6, 6, false, false},
        // Before the last decimal of a shorter text: complete, TAB.
        {6, 2, L"12.50", 4, 4, L'7', L"12.57", 5, 5, true, false},
        {6, 2, L"12.59", 4, 4, L'9', L"12.60", 5, 5, true, false},
        {6, 2, L"12.57", 5, 5, L'8', L"12.57", 5, 5, false, true},
        {6, 2, L"12.57", 1, 1, L'.', L"12.57", 3, 4, false, false},
        {6, 2, L"12.57", 3, 3, L'\b', L"12.57", 2, 2, false, false},
        {6, 2, L"537.00", 2, 2, L'\b', L"57.00", 1, 1, false, false},
        {6, 2, L"12.57", 0, 0, L'x', L"12.57", 0, 0, false, false},
        // One decimal: over the point of a full integer part, then TAB.
        {5, 1, L"123.0", 3, 3, L'4', L"123.4", 5, 5, true, false},
        // Text fields overwrite when full; at the end they beep.
        {3, short(0x8000), L"abc", 1, 1, L'x', L"axc", 2, 2, false, false},
        {3, short(0x8000), L"abc", 3, 3, L'x', L"abc", 3, 3, false, true},
        {3, short(0x8000), L"ab", 2, 2, L'x', L"abx", 3, 3, false, false},
        // Integer fields take digits only.
        {4, 0, L"12", 2, 2, L'a', L"12", 2, 2, false, false},
        {4, 0, L"12", 2, 2, L'.', L"12", 2, 2, false, false},
        {4, 0, L"12", 2, 2, L'3', L"123", 3, 3, false, false},
        {4, 0, L"1234", 4, 4, L'5', L"1234", 4, 4, false, true},
    };
    for (const Case& c : cases) {
        // One field serves all cases, so each sets its format before its text.
        screen.m_field.SetFieldFormat(c.len, c.dec);
        Set(c.text, c.s, c.e);
        Type(c.ch);
        int s = -1, e = -1;
        screen.m_field.GetSel(s, e);
        const std::string what = CString(c.text).ToUtf8() + " [" + std::to_string(c.s) + "," +
                                 std::to_string(c.e) + "] + " + std::to_string(int(c.ch));
        EXPECT_EQ(Text(), CString(c.result)) << what;
        EXPECT_EQ(s, c.rs) << what;
        EXPECT_EQ(e, c.re) << what;
        // This line asks for exactly one TAB where one is due. The next makes sure that no key at
        // all was synthesised in the other cases.
        EXPECT_EQ(!rawKeys.empty() && rawKeys == std::vector<UINT>{VK_TAB}, c.tab) << what;
        EXPECT_EQ(rawKeys.empty(), !c.tab) << what;
        EXPECT_EQ(Beeps() > 0, c.beep) << what;
    }
}

TEST_F(EditFormatTest, ValuesSetFromOutsideArriveFormatted)
{
    screen.m_field.SetFieldFormat(6, 2);
    screen.m_field.SetInitValue();
    EXPECT_EQ(Text(), CString(L"0.00"));
    // As the keyboard sets a control's text: through the window, not the class.
    ::SetWindowText(screen.m_field.m_hWnd, L"7");
    EXPECT_EQ(Text(), CString(L"7.00"));
    ::SetWindowText(screen.m_field.m_hWnd, L"1234.6");
    // Two decimals and the point take three of the six places, so 1234 keeps its first three
    // digits and the decimals stay .60.
    EXPECT_EQ(Text(), CString(L"123.60")) << "the integer part is cut from the right";
    ::SetWindowText(screen.m_field.m_hWnd, L"abc");
    // Text that is no number counts as zero.
    EXPECT_EQ(Text(), CString(L"0.00"));
    screen.m_field.SetWindowText(L"0.125");
    // 0.125 is exact in binary, so this is a true tie; rounding to even would give 0.12.
    EXPECT_EQ(Text(), CString(L"0.13")) << "exact ties away from zero";
}

TEST_F(EditFormatTest, FormattingHasNoLengthLimit)
{
    screen.m_field.SetFieldFormat(6, 2);
    const CString big = CString(L'9', 150);
    // 150 digits, the point and two decimals make 153 characters: the field length of 6 does not
    // cut the result here.
    EXPECT_EQ(screen.m_field.GetDoubleFormated(big).GetLength(), 153);
    // 1e400 is beyond the range of a double and comes out as zero.
    EXPECT_EQ(screen.m_field.GetDoubleFormated(L"1e400"), CString(L"0.00"));
}

TEST_F(EditFormatTest, LineFeedCallsTheScreensBarcodeHook)
{
    screen.m_field.SetFieldFormat(6, 2);
    Set(L"1.00", 0, 0);
    // The line feed calls the hook and is not entered as text.
    Type(L'\n');
    EXPECT_EQ(screen.barcodes, 1);
    EXPECT_EQ(Text(), CString(L"1.00"));
}

TEST_F(EditFormatTest, PasteAndUndoAreSwitchedOff)
{
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
    // Ten places leave room for the three clipboard characters, so a refused paste cannot be put
    // down to a full field.
    screen.m_field.SetFieldFormat(10, short(0x8000));
    Set(L"ab", 2, 2);
    // Paste can arrive as a window message or as the control character of the shortcut; both must
    // leave the text alone.
    screen.m_field.SendMessage(WM_PASTE, 0, 0);
    Type(0x16); // Ctrl+V
    EXPECT_EQ(Text(), CString(L"ab"));
    // An ordinary character is still accepted, and it gives the undo below something to take back.
    Type(L'c');
    screen.m_field.SendMessage(WM_UNDO, 0, 0);
    EXPECT_EQ(Text(), CString(L"abc"));
}

} // namespace
