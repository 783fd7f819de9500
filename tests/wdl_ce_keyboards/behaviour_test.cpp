// The program's keyboards performed by the keyboard screen, tapped as a user does:
// pick lists write their codes, page keys stop at the ends, quick keys write or focus
// their fields or click the screen's buttons, the typing keyboards switch in a ring.
#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <vector>

#include "KeybTest.h"
#include "CodeTables.h"
#include "Keyboards.h"
#include "PlatformSleep.h"
#include "VellKeybDlg.h"

namespace {

constexpr UINT IDD_KEYBOARDS = 0x7A11;
constexpr int IDC_SCRATCH = 100;
constexpr int kEdits[] = {IDC_SCRATCH, 1012, 1023, 1024, 1027, 1033, 1037, 1041, 1075, 1123, 1128};
constexpr int kButtons[] = {IDC_KEYB_ZIFF, 1076, 1085, 1087, 1089, 1099, 1100};

DlgTemplate MakeTemplate()
{
    DlgTemplate t{IDD_KEYBOARDS, L"", 0, 0, 0, 240, 320, {}};
    int i = 0;
    for (int id : kEdits) {
        t.items.push_back(EDITTEXT(id, (i % 4) * 60, (i / 4) * 24, 58, 22,
                                   ES_AUTOHSCROLL | (id == 1037 ? WS_DISABLED : 0)));
        ++i;
    }
    for (int id : kButtons)
        t.items.push_back(HIDDENBUTTON(id));
    return t;
}
const platform::DialogTemplateRegistration g_template(MakeTemplate());

class Screen : public CVellKeybDlg {
public:
    Screen() : CVellKeybDlg(IDD_KEYBOARDS) {}
    std::vector<int> clicked;
    // The edits are bound to edit objects, as the screens' fields are; the buttons stay plain.
    CEdit edits[std::size(kEdits)];
    BOOL OnInitDialog() override
    {
        CVellKeybDlg::OnInitDialog();
        for (size_t i = 0; i < std::size(kEdits); ++i)
            edits[i].SubclassDlgItem(kEdits[i], this);
        return TRUE;
    }
    BOOL OnCommand(WPARAM w, LPARAM) override
    {
        if (HIWORD(w) == BN_CLICKED)
            clicked.push_back(LOWORD(w));
        return TRUE;
    }
    void OnCancel() override {}
};

class KeyboardsOnScreen : public ::testing::Test {
protected:
    Screen screen;
    void SetUp() override
    {
        platform::SetSleepScale(0);
        ResetCodeTables();
        keybAlpha.m_bShift = FALSE;
        keybDrevina.m_nPage = 1;
        keybDrevinaSetup.m_nPage = 1;
        ASSERT_TRUE(screen.Create());
        screen.ShowWindow(SW_SHOW);
        Focus(IDC_SCRATCH);
    }
    void TearDown() override
    {
        screen.DestroyWindow();
        platform::PumpMessages();
        keybDrevina.m_nPage = 1;
        keybDrevinaSetup.m_nPage = 1;
        keybAlpha.m_bShift = FALSE;
        CVellKeybDlg::SetShiftLock(FALSE);
        ResetCodeTables();
    }
    void Show(CVellKeyboard& kb)
    {
        screen.SetKeyboard(&kb);
        platform::PumpMessages();
    }
    void Focus(int id)
    {
        screen.GetDlgItem(id)->SetFocus();
        platform::PumpMessages();
    }
    void TapKey(int i)
    {
        const CVellKeyboard& kb = *screen.GetKeyboard();
        const CPoint p = CVellKeybDlg::KeyRect(kb, kb.m_pKeys[i]).CenterPoint();
        Tap(screen, p.x, p.y);
    }
    CString Text(int id)
    {
        CString s;
        screen.GetDlgItemText(id, s);
        return s;
    }
    void ClearAll()
    {
        for (int id : kEdits)
            screen.SetDlgItemText(id, L"");
        screen.clicked.clear();
    }
    int FocusId()
    {
        CWnd* w = CWnd::GetFocus();
        return w ? w->GetDlgCtrlID() : 0;
    }
};

TEST_F(KeyboardsOnScreen, PickListsWriteTheirValuesAndStopAtTheFirstAndLastPage)
{
    struct Pick {
        CVellKeyboard* kb;
        int pageDowns; // taps of the page-down key first (a key labelled "page_down")
        int key, target;
        const wchar_t* written;
        int pageAfter;
    };
    const Pick picks[] = {
        {&keybDrevina, 0, 0, 1023, L"SM", 1},
        {&keybDrevina, 1, 0, 1023, L"JN", 2},
        {&keybDrevina, 3, 17, 1023, L"TK", 2},   // page-down on the last page: still 2
        {&keybDrevina, 1, 19, 1023, L"  ", 2},   // a blank code is written as it is
        {&keybDrevinaSetup, 5, 21, 1023, L"BC", 3}, // table key 11 on page 3: entry 35
        {&keybSortiment, 0, 11, 1024, L"  ", 1},
        {&keybSortiment, 0, 2, 1024, L"BD", 1},
        {&keybDruh, 0, 2, 1075, L" ", 1},
        {&keybDruh, 0, 0, 1075, L"e", 1},
        {&keybTyp, 0, 0, 1012, L" ", 1},
        {&keybTyp, 0, 3, 1012, L"C", 1},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(testing::Message() << CString(p.written).ToUtf8() << " key " << p.key);
        ClearAll();
        p.kb->m_nPage = 1;
        Show(*p.kb);
        int down = -1, up = -1;
        for (int i = 0; i < p.kb->KeyCount(); ++i) {
            if (p.kb->m_pKeys[i].IsPageDown())
                down = i;
            if (p.kb->m_pKeys[i].IsPageUp())
                up = i;
        }
        for (int n = 0; n < p.pageDowns; ++n)
            TapKey(down);
        EXPECT_EQ(p.kb->m_nPage, p.pageAfter);
        TapKey(p.key);
        EXPECT_EQ(Text(p.target), CString(p.written));
        EXPECT_EQ(Text(IDC_SCRATCH), CString()) << "only the target is written";
        if (up >= 0) {
            for (int n = 0; n < 4; ++n)
                TapKey(up);
            EXPECT_EQ(p.kb->m_nPage, 1) << "page-up on the first page stays there";
        }
    }
    // The page lives in the keyboard: left on page 2, shown again on page 2.
    Show(keybDrevina);
    TapKey(21);
    Show(keybZiff);
    Show(keybDrevina);
    EXPECT_EQ(keybDrevina.m_nPage, 2);
}

TEST_F(KeyboardsOnScreen, QualityKeysWriteTheirLabelAndTheBlankKeyTypesNothing)
{
    Show(keybAkost);
    ClearAll();
    screen.SetDlgItemText(IDC_SCRATCH, L"x");
    TapKey(24);
    EXPECT_EQ(Text(IDC_SCRATCH), CString(L"x"));
    EXPECT_EQ(Text(1033), CString());
    TapKey(19); // a slot without a profile code: three blanks
    EXPECT_EQ(Text(1033), CString(L"   "));
    SetQualityCode(7, L"Q7");
    TapKey(7);
    EXPECT_EQ(Text(1033), CString(L"Q7"));
    ResetCodeTables();
}

TEST_F(KeyboardsOnScreen, QuickKeysWriteFocusOrClick)
{
    struct Case {
        CVellKeyboard* kb;
        int key;
        int written; // control written (0: none)
        const wchar_t* text;
        int focused;  // control focused (0: focus stays)
        int clicked;  // button clicked (0: none)
    };
    const Case cases[] = {
        {&keybVyrezyFkt, 0, 0, nullptr, 1023, 0},
        {&keybVyrezyFkt, 3, 1023, L"BK", 0, 0},
        {&keybVyrezyFkt, 12, 1024, L"BD", 0, 0},
        {&keybVyrezyFkt, 9, 0, nullptr, 1024, 0},
        {&keybVyrezyFkt, 14, 0, nullptr, 1033, 0},
        {&keybVyrezyFkt, 18, 1033, L"3B ", 0, 0},
        {&keybVyrezyFkt, 19, 1037, L"KO", 0, 0}, // the disabled bark field
        {&keybVyrezyFkt, 20, 1037, L"KK", 0, 0},
        {&keybVyrezyFkt, 21, 0, nullptr, 0, 1076},
        {&keybVyrezyFkt, 22, 0, nullptr, 1123, 0},
        {&keybVyrezyFkt, 23, 0, nullptr, 0, 1085},
        {&keybRovnackaFkt, 13, 1024, L"Zv", 0, 0},
        {&keybRovnackaFkt, 17, 1033, L"H  ", 0, 0},
        {&keybRovnackaFkt, 19, 1037, L"RO", 0, 0},
        {&keybRovnackaFkt, 21, 0, nullptr, 1027, 0},
        {&keybTyceFkt, 13, 1024, L"  ", 0, 0},
        {&keybTyceFkt, 21, 1033, L"6  ", 0, 0},
        {&keybRezivoFkt, 9, 0, nullptr, 1041, 0},
        {&keybRezivoFkt, 10, 1024, L"Re", 0, 0},
        {&keybRezivoFkt, 11, 0, nullptr, 0, 0}, // blank: types nothing
        {&keybRezivoFkt, 20, 1033, L"   ", 0, 0},
        {&keybRezivoFkt, 21, 0, nullptr, 1128, 0},
        {&keybDrAkZiff, 0, 0, nullptr, 1023, 0},
        {&keybDrAkZiff, 1, 0, nullptr, 1033, 0},
        {&keybDrAkZiff, 5, 1023, L"DB", 0, 0},
        {&keybDrAkZiff, 8, 1033, L"3A ", 0, 0},
        {&keybRiadok, 0, 0, nullptr, 0, 1087},
        {&keybRiadok, 1, 0, nullptr, 0, 1089},
        {&keybRiadok, 2, 0, nullptr, 0, 1099},
        {&keybRiadok, 3, 0, nullptr, 0, 1100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " of "
                                        << (c.kb == &keybVyrezyFkt     ? "VyrezyFkt"
                                            : c.kb == &keybRovnackaFkt ? "RovnackaFkt"
                                            : c.kb == &keybTyceFkt     ? "TyceFkt"
                                            : c.kb == &keybRezivoFkt   ? "RezivoFkt"
                                            : c.kb == &keybDrAkZiff    ? "DrAkZiff"
                                                                       : "Riadok"));
        Show(*c.kb);
        ClearAll();
        Focus(IDC_SCRATCH);
        TapKey(c.key);
        for (int id : kEdits)
            EXPECT_EQ(Text(id), CString(id == c.written ? c.text : L"")) << "control " << id;
        EXPECT_EQ(FocusId(), c.focused ? c.focused : IDC_SCRATCH);
        EXPECT_EQ(screen.clicked, c.clicked ? std::vector<int>{c.clicked} : std::vector<int>{});
    }
    // keybDrAkZiff's pad types digits and the point into the focused field.
    Show(keybDrAkZiff);
    ClearAll();
    Focus(IDC_SCRATCH);
    for (int k : {10, 14, 18, 20, 19, 13})
        TapKey(k);
    EXPECT_EQ(Text(IDC_SCRATCH), CString(L"753.08"));
}

TEST_F(KeyboardsOnScreen, TypingKeyboardsSwitchInARingAndTheBarAloneTypesNothing)
{
    // From each of the three, the other two are one key away.
    struct Hop { CVellKeyboard* from; int key; CVellKeyboard* to; };
    const Hop hops[] = {
        {&keybAlpha, 27, &keybZiff}, {&keybAlpha, 28, &keybSonder},
        {&keybSonder, 28, &keybZiff}, {&keybSonder, 29, &keybAlpha},
        {&keybZiff, 11, &keybSonder}, {&keybZiff, 12, &keybAlpha},
    };
    for (const Hop& h : hops) {
        Show(*h.from);
        ClearAll();
        TapKey(h.key);
        EXPECT_EQ(screen.GetKeyboard(), h.to) << h.key;
        EXPECT_EQ(Text(IDC_SCRATCH), CString()) << "a layout-switch key types nothing";
    }

    // Shifted letters stay shifted under the shift lock until shift is pressed again.
    CVellKeybDlg::SetShiftLock(TRUE);
    Show(keybAlpha);
    ClearAll();
    Focus(IDC_SCRATCH);
    for (int k : {29, 18, 12, 29, 4, 17, 26, 10})
        TapKey(k);
    EXPECT_EQ(Text(IDC_SCRATCH), CString(L"SMer k"));
    CVellKeybDlg::SetShiftLock(FALSE);

    // keybBar: taps anywhere above the bar do nothing; only the bar's keys act.
    Show(keybBar);
    ClearAll();
    Focus(IDC_SCRATCH);
    for (int y = 80; y < keybBar.m_nY + kMenuBarRow - 2; y += 30) // below the edits
        for (int x = 5; x < 240; x += 40)
            Tap(screen, x, y);
    TapKey(1); // bar key 2 on a menu keyboard: no effect
    EXPECT_EQ(Text(IDC_SCRATCH), CString());
    EXPECT_TRUE(screen.clicked.empty());
    EXPECT_EQ(screen.GetKeyboard(), &keybBar);
}

} // namespace
