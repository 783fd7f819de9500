// Dialogs and controls driven as a user drives them: synthesised keys, taps.
#include "Probe.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Drives a dialog, built from a registered template, with synthesised keys and Qt events, and
// checks the focus, texts, selections and commands that result. Each test gets a freshly created,
// still hidden dialog from the fixture, and shows it only if it needs to. Keys go into a queue, so
// nothing has happened until the messages are pumped, while setting a text or a selection can be
// checked at once. FilterEdit counts its own change notes, and TestDlg logs the commands that
// arrive at the dialog.
constexpr UINT IDD_TEST = 9001;
constexpr UINT IDC_E1 = 1001, IDC_E2 = 1002, IDC_BTN = 1003, IDC_HIDDEN = 1004, IDC_CHECK = 1005, IDC_LABEL = 1006;

// The order of the entries is the tab order the tests rely on: IDC_E1 takes the first focus and
// Tab goes from it to IDC_E2.
const platform::DialogTemplateRegistration kTestDialog({IDD_TEST, L"Test", 0, 0, 0, 240, 320,
    {
        EDITTEXT(IDC_E1, 10, 10, 100, 20),
        EDITTEXT(IDC_E2, 10, 40, 100, 20),
        PUSHBUTTON(L"Ulož", IDC_BTN, 10, 70, 80, 30),
        HIDDENBUTTON(IDC_HIDDEN),
        CONTROL(L"Voľba", IDC_CHECK, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 110, 100, 20),
        LTEXT(L"A && B", IDC_LABEL, 10, 140, 200, 20),
    }});

// Swallows the letter x, records commands.
class FilterEdit : public CEdit {
public:
    void OnChar(UINT ch, UINT rep, UINT flags) override
    {
        // Returning without the base call drops the character, so the text stays as it is and no
        // EN_CHANGE follows. Only the small letter is dropped; a capital X passes.
        if (ch == 'x')
            return;
        CEdit::OnChar(ch, rep, flags);
    }
    int changes = 0;
    BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM, LRESULT*) override
    {
        if (msg == WM_COMMAND && HIWORD(w) == EN_CHANGE)
            ++changes;
        // FALSE means not handled, so the note still goes on to the dialog's own command handling.
        return FALSE;
    }
};

class TestDlg : public CDialog {
public:
    TestDlg() : CDialog(IDD_TEST) {}
    FilterEdit m_e1;
    CEdit m_e2;
    std::vector<std::pair<int, int>> commands; // (id, code)
    int oks = 0, cancels = 0, inits = 0;
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, IDC_E1, m_e1);
        DDX_Control(dx, IDC_E2, m_e2);
    }
    BOOL OnInitDialog() override
    {
        ++inits;
        return CDialog::OnInitDialog();
    }
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        // Logged before the base class sees it, so commands nobody handles are listed too.
        commands.emplace_back(LOWORD(w), HIWORD(w));
        return CDialog::OnCommand(w, l);
    }
    // Neither this nor OnCancel calls the base class, which would end the dialog; the test can
    // send Enter and Escape in one go and count both.
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
};

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier test may have left in the queue, so that it cannot reach the new
        // dialog.
        platform::PumpMessages();
        ASSERT_TRUE(dlg.Create(IDD_TEST));
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        platform::PumpMessages();
    }
    // Takes letters and digits only, as their virtual key codes equal the ASCII codes of the
    // capitals and digits: 'b' gives 0x42, '1' gives 0x31. Other characters would press some
    // unrelated key; '.' is 0x2E, which is VK_DELETE.
    static void Type(const char* keys)
    {
        for (const char* p = keys; *p; ++p) {
            BYTE vk = BYTE(toupper(*p));
            bool upper = isupper(*p);
            // A capital is typed inside a Shift press: "C" becomes Shift down, C down, C up, Shift
            // up.
            if (upper)
                keybd_event(VK_SHIFT, 0, 0, 0);
            keybd_event(vk, 0, 0, 0);
            keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
            if (upper)
                keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        }
        platform::PumpMessages();
    }
    static CString Text(CWnd& w)
    {
        CString s;
        w.GetWindowText(s);
        return s;
    }
    TestDlg dlg;
};

TEST_F(Controls, CreateRunsInitDialogOnceAndFocusesTheFirstTabStop)
{
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.m_e1);
    EXPECT_FALSE(dlg.IsWindowVisible());
    // FilterEdit declares no runtime class of its own, so the bound control reports that of its
    // base.
    EXPECT_STREQ(dlg.GetDlgItem(IDC_E1)->GetRuntimeClass()->m_lpszClassName, "CEdit");
    // A control without a bound class is a plain window to the framework.
    EXPECT_STREQ(dlg.GetDlgItem(IDC_HIDDEN)->GetRuntimeClass()->m_lpszClassName, "CWnd");
    EXPECT_FALSE(dlg.GetDlgItem(IDC_HIDDEN)->IsWindowVisible());
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
}

TEST_F(Controls, KeysTypeIntoTheFocusedEditThroughItsHandlers)
{
    dlg.ShowWindow(SW_SHOW);
    dlg.m_e1.SetFocus();
    Type("AbxC1");
    EXPECT_EQ(Text(dlg.m_e1), CString(L"AbC1")); // x swallowed by the edit's own OnChar
    // A, b, C and 1 each change the text; the swallowed x does not count.
    EXPECT_EQ(dlg.m_e1.changes, 4);
    // Backspace and caret keys.
    keybd_event(VK_LEFT, 0, 0, 0);
    // The caret stood after the 1; one step left puts it between C and 1, so Backspace removes the
    // C and leaves it at 2.
    keybd_event(VK_BACK, 0, 0, 0);
    platform::PumpMessages();
    EXPECT_EQ(Text(dlg.m_e1), CString(L"Ab1"));
    int s, e;
    dlg.m_e1.GetSel(s, e);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 2);
}

TEST_F(Controls, TypingWorksInAHiddenWindow)
{
    dlg.m_e2.SetFocus();
    Type("12");
    EXPECT_EQ(Text(dlg.m_e2), CString(L"12"));
}

TEST_F(Controls, SelectionMessagesAndOverwrite)
{
    dlg.m_e1.SetWindowText(L"0.00");
    dlg.m_e1.SetFocus();
    dlg.m_e1.SetSel(0, -1);
    // The low word holds the start and the high word the end; -1 as the end means the whole text,
    // here 4 characters.
    EXPECT_EQ(dlg.m_e1.GetSel(), DWORD(MAKELONG(0, 4)));
    Type("5");
    EXPECT_EQ(Text(dlg.m_e1), CString(L"5"));
    dlg.m_e1.SetWindowText(L"abc");
    dlg.m_e1.SetSel(1, 2);
    dlg.m_e1.ReplaceSel(L"XY");
    EXPECT_EQ(Text(dlg.m_e1), CString(L"aXYc"));
    dlg.m_e1.SetSel(-1, 0); // removes the selection, the caret stays
    DWORD s = 0, e = 0;
    dlg.m_e1.SendMessage(EM_GETSEL, WPARAM(&s), LPARAM(&e));
    EXPECT_EQ(s, e);
    // The text already has 4 characters, so the z typed at its end finds no room.
    dlg.m_e1.LimitText(4);
    dlg.m_e1.SetSel(4, 4);
    Type("z");
    EXPECT_EQ(Text(dlg.m_e1), CString(L"aXYc"));
}

TEST_F(Controls, SettingTextSendsChangeButSettingACheckClicksNothing)
{
    dlg.m_e1.changes = 0;
    dlg.m_e1.SetWindowText(L"12");
    EXPECT_EQ(dlg.m_e1.changes, 1);
    dlg.commands.clear();
    dlg.CheckDlgButton(IDC_CHECK, BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_CHECK), UINT(BST_CHECKED));
    // Other controls may send commands here; only one from the check box would be wrong.
    for (auto& c : dlg.commands)
        EXPECT_NE(c.first, int(IDC_CHECK));
}

TEST_F(Controls, SettingTheTextItShowsStillSendsChangeAndPutsTheCaretAtTheStart)
{
    dlg.m_e1.SetWindowText(L"abc");
    struct Case {
        int selStart, selEnd;
    };
    // A selection up to the end, a caret at the end and a caret already at the start: an equal
    // text must not be skipped as no change in any of them.
    for (Case c : {Case{1, 3}, Case{3, 3}, Case{0, 0}}) {
        dlg.m_e1.SetSel(c.selStart, c.selEnd);
        dlg.m_e1.changes = 0;
        dlg.m_e1.SetWindowText(L"abc");
        EXPECT_EQ(dlg.m_e1.changes, 1) << c.selStart << ".." << c.selEnd;
        EXPECT_EQ(dlg.m_e1.GetSel(), DWORD(MAKELONG(0, 0))) << c.selStart << ".." << c.selEnd;
        EXPECT_EQ(Text(dlg.m_e1), CString(L"abc"));
    }
}

// A stored text with bytes of no valid UTF-8 (each a U+DC80..U+DCFF) comes back from an edit
// as it was given, also once the edit has shown it and been typed in: saved from its screen,
// it keeps its bytes.
TEST_F(Controls, AnEditGivesBackTheStoredTextItWasGiven)
{
    dlg.ShowWindow(SW_SHOW);
    // The literal is split after \xe9 because B is a hex digit and would otherwise become part of
    // the escape.
    const std::string stored = "A\xe9" "B\xff \xc4\x8d\xf0\x9f\x98\x80\x80";
    dlg.m_e1.SetWindowText(CString::FromUtf8(stored));
    platform::PumpMessages();
    EXPECT_EQ(Text(dlg.m_e1).ToUtf8(), stored);
    dlg.m_e1.SetFocus();
    Type("X");
    // Setting the text left the caret at the start, so the X lands in front of the stored bytes.
    EXPECT_EQ(Text(dlg.m_e1).ToUtf8(), "X" + stored);
}

TEST_F(Controls, TabMovesFocusEnterAndEscapeReachOkAndCancel)
{
    dlg.ShowWindow(SW_SHOW);
    dlg.m_e1.SetFocus();
    dlg.m_e2.SetWindowText(L"xyz");
    keybd_event(VK_TAB, 0, 0, 0);
    platform::PumpMessages();
    EXPECT_EQ(CWnd::GetFocus(), &dlg.m_e2);
    EXPECT_EQ(dlg.m_e2.GetSel(), DWORD(MAKELONG(0, 3))); // tabbing into an edit selects it
    keybd_event(VK_RETURN, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, 0, 0);
    platform::PumpMessages();
    EXPECT_EQ(dlg.oks, 1);
    EXPECT_EQ(dlg.cancels, 1);
    // The whole text was selected, so a character from Enter or Escape would have replaced it.
    EXPECT_EQ(Text(dlg.m_e2), CString(L"xyz")); // no character reached the edit
}

TEST_F(Controls, TapOnAButtonClicksItHiddenButtonsClickById)
{
    dlg.ShowWindow(SW_SHOW);
    platform::PumpMessages();
    // Showing the dialog moves the focus, and the commands from that must not mix with those of
    // the tap.
    dlg.commands.clear();
    auto* w = static_cast<QWidget*>(platform::WidgetOf(dlg.GetDlgItem(IDC_BTN)->m_hWnd));
    ASSERT_NE(w, nullptr);
    QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Qt gives the buttons still held after the event, hence none on the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
    platform::PumpMessages();
    // The order counts: the edit loses the focus before the click is reported.
    std::vector<std::pair<int, int>> clicked = {{IDC_E1, int(EN_KILLFOCUS)}, {IDC_BTN, int(BN_CLICKED)}};
    EXPECT_EQ(dlg.commands, clicked);
    // A tap takes the focus to the button, as on the device.
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_BTN));
    dlg.commands.clear();
    platform::ClickDlgButton(dlg.m_hWnd, IDC_HIDDEN);
    clicked = {{IDC_HIDDEN, int(BN_CLICKED)}};
    // Checked without pumping: the click by id has to deliver its command before it returns.
    EXPECT_EQ(dlg.commands, clicked);
}

TEST_F(Controls, ShowingAScreenRestoresItsFocusAndHidingMovesActivation)
{
    TestDlg other;
    ASSERT_TRUE(other.Create(IDD_TEST));
    dlg.ShowWindow(SW_SHOW);
    dlg.m_e2.SetFocus();
    other.ShowWindow(SW_SHOW); // activation moves with its own first control
    EXPECT_EQ(CWnd::GetFocus(), &other.m_e1);
    // Both are hidden before the first is shown again, so the focus on m_e2 can only come from
    // what that dialog remembered.
    dlg.ShowWindow(SW_HIDE);
    other.ShowWindow(SW_HIDE);
    dlg.ShowWindow(SW_SHOW);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.m_e2);
    other.DestroyWindow();
}

TEST_F(Controls, UserKeysFromQtReachTheLayerFocus)
{
    dlg.ShowWindow(SW_SHOW);
    dlg.m_e2.SetFocus();
    auto* w = static_cast<QWidget*>(platform::WidgetOf(dlg.m_e1.m_hWnd));
    // The event's text, not its key code, decides the character: Key_A alone could not give the
    // accented letter.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "á");
    QCoreApplication::sendEvent(w, &press); // delivered to Qt's widget, goes to the layer's focus
    platform::PumpMessages();
    EXPECT_EQ(Text(dlg.m_e2), CString(L"á"));
    EXPECT_EQ(Text(dlg.m_e1), CString(L""));
}

} // namespace
