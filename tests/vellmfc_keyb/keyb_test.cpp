// The keyboard screen engine, driven by taps at pixel positions.
#include <gtest/gtest.h>

#include <QImage>

#include "KeybTest.h"
#include "PlatformSleep.h"
#include "VellKeybDlg.h"

#include <vector>

namespace {

constexpr UINT IDD_TEST = 0x7A01;
constexpr int IDC_TYPED = 100;  // plain edit that has the focus
constexpr int IDC_PROBE = 101;  // edit whose class records the keyboard messages
constexpr int IDC_HIDDEN = 200; // hidden button clicked by a key
constexpr int IDC_MISSING = 777;

const platform::DialogTemplateRegistration g_template({IDD_TEST, L"", 0, 0, 0, 240, 320,
    {EDITTEXT(IDC_TYPED, 0, 0, 240, 20), EDITTEXT(IDC_PROBE, 0, 30, 240, 20), HIDDENBUTTON(IDC_HIDDEN)}});

extern CVellKeyboard kbList;
extern CVellKeyboard kbSonder;

// Keyboard A at (0, 100): two rows of six 40 x 30 keys; the list keyboard below it.
CVellKey keysA[] = {
    CVellKey(0, 0, 40, 30, L"a", L"A", 0, 0),
    CVellKey(40, 0, 40, 30, L"1", L"1", 0, 0),
    CVellKey(80, 0, 40, 30, KEYLABEL_SHIFT, KEYLABEL_SHIFT, 0, 0),
    CVellKey(120, 0, 40, 30, L"X", IDC_HIDDEN, 0, 0, 0),
    CVellKey(160, 0, 40, 30, L"12.5 ", IDC_PROBE, 0, 0, 0),
    CVellKey(200, 0, 40, 30, L"Späť", KEYACT_CLOSE, 0, 0, 0),
    CVellKey(0, 30, 40, 30, L"?", IDC_MISSING, 0, 0, 0),
    CVellKey(40, 30, 40, 30, L"OK", KEYACT_OK, 0, 0, 0),
    CVellKey(80, 30, 40, 30, L"F", KEYACT_TYPE, IDC_PROBE, 0, 0),
    CVellKey(120, 30, 40, 30, L"S", WM_KEYB_SET_KEYBOARD, 0, 0, &kbSonder),
    CVellKey(160, 30, 40, 30, L"BS", KEYACT_BACK, 0, KEYF_INVERT, 0),
    CVellKey(200, 30, 40, 30, L"b", L"B", KEYF_SMALL, 0),
    CVellKey(0)};

LPCTSTR listTexts[] = {L"t0", L"t1", L"t2", L"t3", L"t4", L"t5"};
const LONG listValues[] = {10, 20, 30, 1234, 50, 60};
CVellKey keysList[] = {
    CVellKey(0, 0, 80, 30, 0, 0),
    CVellKey(80, 0, 80, 30, 1, 0),
    CVellKey(160, 0, 40, 30, KEYLABEL_PAGE_UP, KEYACT_TYPE, 0, 0, 0),
    CVellKey(200, 0, 40, 30, KEYLABEL_PAGE_DOWN, KEYACT_TYPE, 0, 0, 0),
    CVellKey(0)};
CVellKeyboard kbList(0, 160, 240, 30, keysList, listTexts, listValues, IDC_PROBE, 2, 3, nullptr);
CVellKeyboard kbA(0, 100, 240, 60, keysA, 0, 0, &kbList);

// Special characters, 30 pixels wide each, in one row at (0, 100).
CVellKey keysSonder[] = {
    CVellKey(0, 0, 30, 30, L"!", L"!", 0, 0),    CVellKey(30, 0, 30, 30, L"\"", L"\"", 0, 0),
    CVellKey(60, 0, 30, 30, L"?", L"?", 0, 0),   CVellKey(90, 0, 30, 30, L"§", L"§", 0, 0),
    CVellKey(120, 0, 30, 30, L"ä", L"ä", 0, 0),  CVellKey(150, 0, 30, 30, L"Ä", L"Ä", 0, 0),
    CVellKey(180, 0, 30, 30, L"€", L"€", 0, 0),  CVellKey(210, 0, 30, 30, L"{", L"{", 0, 0),
    CVellKey(0, 30, 30, 30, L"&&", L"&&", 0, 0), CVellKey(30, 30, 30, 30, L"_", L"_", 0, 0),
    CVellKey(60, 30, 30, 30, L"|", L"|", 0, 0),  CVellKey(90, 30, 30, 30, L"ß", L"ß", 0, 0),
    CVellKey(0)};
CVellKeyboard kbSonder(0, 100, 240, 60, keysSonder, 0, 0, nullptr);

struct KeybMsg {
    UINT msg;
    CString text;
    bool operator==(const KeybMsg& o) const { return msg == o.msg && text == o.text; }
};
std::ostream& operator<<(std::ostream& os, const KeybMsg& m)
{
    return os << "{0x" << std::hex << m.msg << std::dec << " \"" << m.text.ToUtf8() << "\"}";
}

class ProbeEdit : public CEdit {
public:
    std::vector<KeybMsg> log;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg == WM_KEYB_TEXT_BEGIN || msg == WM_KEYB_TEXT_END || msg == WM_SETTEXT)
            log.push_back({msg, msg == WM_SETTEXT ? CString(reinterpret_cast<LPCWSTR>(l)) : CString()});
        return CEdit::WindowProc(msg, w, l);
    }
};

class TestScreen : public CVellKeybDlg {
public:
    TestScreen() : CVellKeybDlg(IDD_TEST) {}
    ProbeEdit m_probe;
    std::vector<std::pair<WPARAM, LPARAM>> clicks;
    int cancels = 0;
    BOOL OnInitDialog() override
    {
        CVellKeybDlg::OnInitDialog();
        m_probe.SubclassDlgItem(IDC_PROBE, this);
        return TRUE;
    }
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        if (HIWORD(w) == BN_CLICKED)
            clicks.emplace_back(w, l);
        return TRUE;
    }
    void OnCancel() override { ++cancels; }
};

// Centre of key i of a keyboard, in client coordinates.
CPoint Centre(const CVellKeyboard& kb, int i)
{
    return CVellKeybDlg::KeyRect(kb, kb.m_pKeys[i]).CenterPoint();
}

class KeybScreen : public ::testing::Test {
protected:
    TestScreen screen;
    std::vector<DWORD> sleeps;

    void SetUp() override
    {
        kbA.m_bShift = FALSE;
        kbList.m_nPage = 1;
        kbSonder.m_bShift = FALSE;
        CVellKeybDlg::SetShiftLock(FALSE);
        platform::SetSleepScale(0);
        platform::SetSleepHook([this](DWORD ms) { sleeps.push_back(ms); });
        platform::FreezeTimerClock(TRUE);
        ASSERT_TRUE(screen.Create());
        screen.SetKeyboard(&kbA);
        screen.ShowWindow(SW_SHOW);
        screen.GetDlgItem(IDC_TYPED)->SetFocus();
        platform::PumpMessages();
        ASSERT_FALSE(screen.m_bRepaintPending);
    }
    void TearDown() override
    {
        screen.DestroyWindow();
        platform::PumpMessages();
        platform::SetSleepHook(nullptr);
        platform::FreezeTimerClock(FALSE);
    }
    CString Typed()
    {
        CString s;
        screen.GetDlgItemText(IDC_TYPED, s);
        return s;
    }
    void TapKey(const CVellKeyboard& kb, int i)
    {
        CPoint p = Centre(kb, i);
        Tap(screen, p.x, p.y);
    }
};

TEST_F(KeybScreen, HitTestBoundsAreInclusiveAndTheReleaseMustLandOnThePressedKey)
{
    // Key "a" spans x 0..40, y 100..130; key "1" starts at x 40, so x 40 is on both.
    struct Case { int x, y, ux, uy; const wchar_t* typed; };
    const Case cases[] = {
        {20, 115, 20, 115, L"a"},
        {40, 130, 40, 130, L"a"},  // right and bottom edges act; the earlier key wins
        {0, 100, 0, 100, L"a"},    // top-left corner
        {20, 115, 41, 115, L""},   // lifted one pixel beyond the right edge
        {20, 115, 20, 131, L""},   // lifted one pixel below the bottom edge
        {20, 115, 40, 130, L"a"},  // lifted on the corner of the same key
        {41, 115, 41, 115, L"1"},
        {20, 99, 20, 99, L""},     // above the keyboard
    };
    for (const Case& c : cases) {
        screen.SetDlgItemText(IDC_TYPED, L"");
        sleeps.clear();
        Tap(screen, c.x, c.y, c.ux, c.uy);
        EXPECT_EQ(Typed(), CString(c.typed)) << c.x << "," << c.y << " -> " << c.ux << "," << c.uy;
        EXPECT_EQ(sleeps, std::vector<DWORD>{100}) << "one 100 ms pause per press";
        EXPECT_FALSE(kbA.m_bPressed);
        EXPECT_EQ(kbA.m_nPressed, -1);
    }
}

TEST_F(KeybScreen, ASecondPressWhileAKeyIsHeldIsIgnored)
{
    CPoint a = Centre(kbA, 0), b = Centre(kbA, 11);
    SendMouse(screen.m_hWnd, QEvent::MouseButtonPress, a.x, a.y);
    EXPECT_EQ(kbA.m_nPressed, 0);
    SendMouse(screen.m_hWnd, QEvent::MouseButtonPress, b.x, b.y);
    EXPECT_EQ(kbA.m_nPressed, 0);
    SendMouse(screen.m_hWnd, QEvent::MouseButtonRelease, a.x, a.y);
    EXPECT_EQ(Typed(), CString(L"a"));
}

TEST_F(KeybScreen, ShiftTurnsOffAfterOneLetterUnlessLocked)
{
    TapKey(kbA, 2); // shift
    EXPECT_TRUE(kbA.m_bShift);
    TapKey(kbA, 1); // a digit leaves shift on
    EXPECT_TRUE(kbA.m_bShift);
    TapKey(kbA, 0);
    EXPECT_FALSE(kbA.m_bShift);
    TapKey(kbA, 11);
    EXPECT_EQ(Typed(), CString(L"1Ab"));

    screen.SendMessage(WM_KEYB_SHIFT_LOCK, 0, 0);
    EXPECT_TRUE(CVellKeybDlg::IsShiftLock());
    TapKey(kbA, 2);
    TapKey(kbA, 0);
    TapKey(kbA, 11);
    EXPECT_TRUE(kbA.m_bShift);
    EXPECT_EQ(Typed(), CString(L"1AbAB"));
    TapKey(kbA, 2); // the shift key still turns shift off
    TapKey(kbA, 0);
    EXPECT_EQ(Typed(), CString(L"1AbABa"));
}

TEST_F(KeybScreen, TableKeyOnPageTwoSetsItsEntryBetweenTheKeyboardMessages)
{
    TapKey(kbList, 2); // page_up on the first page does nothing
    EXPECT_EQ(kbList.m_nPage, 1);
    TapKey(kbList, 3);
    EXPECT_EQ(kbList.m_nPage, 2);
    screen.m_probe.log.clear();
    TapKey(kbList, 1); // entry 1 + 2 x (2 - 1) = 3
    const std::vector<KeybMsg> expected = {
        {WM_KEYB_TEXT_BEGIN, L""}, {WM_SETTEXT, L"1234"}, {WM_KEYB_TEXT_END, L""}};
    EXPECT_EQ(screen.m_probe.log, expected);
    TapKey(kbList, 3);
    TapKey(kbList, 3); // page_down on the last page does nothing
    EXPECT_EQ(kbList.m_nPage, 3);
    // The page lives in the keyboard: another chain and back keeps it.
    screen.SetKeyboard(&kbSonder);
    platform::PumpMessages();
    screen.SetKeyboard(&kbA);
    platform::PumpMessages();
    EXPECT_EQ(kbList.m_nPage, 3);
    TapKey(kbList, 0);
    CString s;
    screen.m_probe.GetWindowText(s);
    EXPECT_EQ(s, CString(L"50"));
}

TEST_F(KeybScreen, CommandKeys)
{
    // A control with a class of its own gets the key's label as text.
    screen.m_probe.log.clear();
    TapKey(kbA, 4);
    const std::vector<KeybMsg> expected = {
        {WM_KEYB_TEXT_BEGIN, L""}, {WM_SETTEXT, L"12.5 "}, {WM_KEYB_TEXT_END, L""}};
    EXPECT_EQ(screen.m_probe.log, expected);

    // A plain window (the hidden button) is clicked.
    TapKey(kbA, 3);
    ASSERT_EQ(screen.clicks.size(), 1u);
    EXPECT_EQ(screen.clicks[0].first, MAKEWPARAM(IDC_HIDDEN, BN_CLICKED));
    EXPECT_EQ(screen.clicks[0].second, reinterpret_cast<LPARAM>(::GetDlgItem(screen.m_hWnd, IDC_HIDDEN)));

    // A key whose control does not exist does nothing.
    TapKey(kbA, 6);
    EXPECT_EQ(screen.clicks.size(), 1u);

    TapKey(kbA, 7); // OK posts IDOK
    ASSERT_EQ(screen.clicks.size(), 2u);
    EXPECT_EQ(screen.clicks[1].first, WPARAM(IDOK));

    TapKey(kbA, 0);
    TapKey(kbA, 10); // backspace key-down
    EXPECT_EQ(Typed(), CString(L""));

    TapKey(kbA, 8); // focus key
    EXPECT_EQ(CWnd::GetFocus(), &screen.m_probe);
    TapKey(kbA, 0);
    CString s;
    screen.m_probe.GetWindowText(s);
    EXPECT_EQ(s, CString(L"a12.5 "));

    TapKey(kbA, 9); // message key: another keyboard
    EXPECT_EQ(screen.GetKeyboard(), &kbSonder);
}

TEST_F(KeybScreen, CloseKeyRunsTheBackAction100msAfterTheRelease)
{
    TapKey(kbA, 5);
    EXPECT_EQ(screen.cancels, 0);
    platform::AdvanceTimerClock(99);
    platform::PumpMessages();
    EXPECT_EQ(screen.cancels, 0);
    platform::AdvanceTimerClock(1);
    platform::PumpMessages();
    EXPECT_EQ(screen.cancels, 1);
    platform::AdvanceTimerClock(500);
    platform::PumpMessages();
    EXPECT_EQ(screen.cancels, 1) << "the timer fires once";
}

TEST_F(KeybScreen, PressesWaitForTheRepaintOfANewKeyboard)
{
    screen.SetKeyboard(&kbA); // the same chain: no repaint
    EXPECT_FALSE(screen.m_bRepaintPending);
    screen.SetKeyboard(&kbSonder);
    EXPECT_TRUE(screen.m_bRepaintPending);
    // The press comes off the input queue before the paint, so it is ignored.
    CPoint p = Centre(kbSonder, 0);
    SendMouse(screen.m_hWnd, QEvent::MouseButtonPress, p.x, p.y);
    EXPECT_EQ(kbSonder.m_nPressed, -1);
    EXPECT_FALSE(screen.m_bRepaintPending);
    SendMouse(screen.m_hWnd, QEvent::MouseButtonRelease, p.x, p.y);
    EXPECT_EQ(Typed(), CString(L""));
    Tap(screen, p.x, p.y);
    EXPECT_EQ(Typed(), CString(L"!"));
}

TEST_F(KeybScreen, SpecialCharactersTypeThroughTheirKeySequences)
{
    screen.SetKeyboard(&kbSonder);
    platform::PumpMessages();
    for (int i = 0; i < kbSonder.KeyCount(); ++i)
        TapKey(kbSonder, i);
    EXPECT_EQ(Typed(), CString(L"!\"?§äÄ{&_|ß")) << "€ types nothing";
}

TEST_F(KeybScreen, ShiftedCapitalUmlautClearsShift)
{
    screen.SetKeyboard(&kbSonder);
    platform::PumpMessages();
    kbSonder.m_bShift = TRUE;
    TapKey(kbSonder, 4); // ä leaves shift as it is
    EXPECT_TRUE(kbSonder.m_bShift);
    TapKey(kbSonder, 5);
    EXPECT_FALSE(kbSonder.m_bShift);
    EXPECT_EQ(Typed(), CString(L"äÄ"));
}

TEST_F(KeybScreen, HeldKeyIsDrawnInverseAndReleasedKeyNormal)
{
    auto* w = static_cast<QWidget*>(platform::WidgetOf(screen.m_hWnd));
    const CRect a = CVellKeybDlg::KeyRect(kbA, keysA[0]);
    const CRect bs = CVellKeybDlg::KeyRect(kbA, keysA[10]); // KEYF_INVERT
    auto inside = [&](const CRect& r) { return w->grab().toImage().pixel(r.left + 4, r.top + 4); };
    EXPECT_EQ(inside(a), qRgb(255, 255, 255));
    EXPECT_EQ(inside(bs), qRgb(0, 0, 0));
    SendMouse(screen.m_hWnd, QEvent::MouseButtonPress, a.left + 10, a.top + 10);
    EXPECT_EQ(inside(a), qRgb(0, 0, 0));
    EXPECT_EQ(inside(bs), qRgb(0, 0, 0)) << "only the held key changes";
    SendMouse(screen.m_hWnd, QEvent::MouseButtonRelease, a.left + 10, a.top + 10);
    EXPECT_EQ(inside(a), qRgb(255, 255, 255));
    SendMouse(screen.m_hWnd, QEvent::MouseButtonPress, bs.left + 10, bs.top + 10);
    EXPECT_EQ(inside(bs), qRgb(255, 255, 255)) << "a held inverse key swaps its look";
    SendMouse(screen.m_hWnd, QEvent::MouseButtonRelease, bs.left + 10, bs.top + 10);
    EXPECT_EQ(inside(bs), qRgb(0, 0, 0));
}

TEST_F(KeybScreen, AreaUncoveredWhileAKeyIsHeldIsPaintedWhole)
{
    // A box over the screen goes away while a key is held (its release went to the box):
    // the uncovered keys come back, the held one still in its swapped look.
    auto* w = static_cast<QWidget*>(platform::WidgetOf(screen.m_hWnd));
    const CRect a = CVellKeybDlg::KeyRect(kbA, keysA[0]);
    const CRect bs = CVellKeybDlg::KeyRect(kbA, keysA[10]); // KEYF_INVERT
    auto inside = [&](const CRect& r) { return w->grab().toImage().pixel(r.left + 4, r.top + 4); };
    SendMouse(screen.m_hWnd, QEvent::MouseButtonPress, a.left + 10, a.top + 10);
    screen.InvalidateRect(nullptr, TRUE);
    platform::PumpMessages();
    EXPECT_EQ(inside(a), qRgb(0, 0, 0));
    EXPECT_EQ(inside(bs), qRgb(0, 0, 0));
    SendMouse(screen.m_hWnd, QEvent::MouseButtonRelease, a.left + 10, a.top + 10);
    EXPECT_EQ(inside(a), qRgb(255, 255, 255));
}

} // namespace
