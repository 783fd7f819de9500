// Typing through the program's own letter and special-character keyboards.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "KeybTest.h"
#include "Keyboards.h"
#include "PlatformSleep.h"
#include "TestDevice.h"
#include "VellKeybDlg.h"

#include <cwchar>

namespace {

constexpr UINT IDD_APPKEYB = 0x7A03;
constexpr int IDC_TYPED = 100;

const platform::DialogTemplateRegistration g_template({IDD_APPKEYB, L"", 0, 0, 0, 240, 320,
    {EDITTEXT(IDC_TYPED, 10, 40, 220, 22), HIDDENBUTTON(IDC_KEYB_ZIFF)}});

// Button clicks are recorded and go no further, and cancelling is empty, so no key can close the
// screen in the middle of a test.
class Screen : public CVellKeybDlg {
public:
    Screen() : CVellKeybDlg(IDD_APPKEYB) {}
    std::vector<WPARAM> commands;
    BOOL OnCommand(WPARAM w, LPARAM) override
    {
        if (HIWORD(w) == BN_CLICKED)
            commands.push_back(w);
        return TRUE;
    }
    void OnCancel() override {}
};

// Labels are compared by content, and keys without a label are passed over. A missing label fails
// the test but still returns index 0, so the caller goes on with a usable key.
int KeyIndex(const CVellKeyboard& kb, const wchar_t* label)
{
    for (int i = 0; i < kb.KeyCount(); ++i)
        if (kb.m_pKeys[i].m_pszLabel && std::wcscmp(kb.m_pKeys[i].m_pszLabel, label) == 0)
            return i;
    ADD_FAILURE() << "no key " << CString(label).ToUtf8();
    return 0;
}

class AppKeyboards : public ::testing::Test {
protected:
    Screen screen;
    void SetUp() override
    {
        // The bitmaps must be registered before the keyboard is first painted. TearDown takes the
        // loader away again.
        RegisterKeyBitmaps();
        platform::SetSleepScale(0);
        // The keyboards are globals and the shift lock is static, so both would carry over from
        // the test before.
        keybAlpha.m_bShift = FALSE;
        CVellKeybDlg::SetShiftLock(FALSE);
        ASSERT_TRUE(screen.Create());
        screen.SetKeyboard(&keybAlpha);
        screen.ShowWindow(SW_SHOW);
        screen.GetDlgItem(IDC_TYPED)->SetFocus();
        // A new keyboard ignores presses until it has been repainted, so the paint is pumped
        // before the first tap.
        platform::PumpMessages();
    }
    void TearDown() override
    {
        screen.DestroyWindow();
        platform::PumpMessages();
        VellSetBitmapLoader(nullptr);
    }
    // The tap goes to a pixel position, not to the key itself, so kb must be the keyboard now on
    // the screen.
    void TapKey(const CVellKeyboard& kb, int i)
    {
        CPoint p = CVellKeybDlg::KeyRect(kb, kb.m_pKeys[i]).CenterPoint();
        Tap(screen, p.x, p.y);
    }
    QImage Shot() { return static_cast<QWidget*>(platform::WidgetOf(screen.m_hWnd))->grab().toImage(); }
    CString Typed()
    {
        CString s;
        screen.GetDlgItemText(IDC_TYPED, s);
        return s;
    }
};

TEST_F(AppKeyboards, TypingThroughLettersAndSpecialCharacters)
{
    // Shift lasts for one letter: h comes out as H, and the a after it stays small.
    TapKey(keybAlpha, KeyIndex(keybAlpha, KEYLABEL_SHIFT));
    TapKey(keybAlpha, KeyIndex(keybAlpha, L"h"));
    TapKey(keybAlpha, KeyIndex(keybAlpha, L"a"));
    // The special-character key (bitmap) switches the keyboard through its message.
    TapKey(keybAlpha, 28);
    ASSERT_EQ(screen.GetKeyboard(), &keybSonder);
    for (const wchar_t* label : {L"&&", L"\"", L"\\", L"?", L"_", L":", L"{", L"'"})
        TapKey(keybSonder, KeyIndex(keybSonder, label));
    EXPECT_EQ(Typed(), CString(L"Ha&\"\\?_:{'"));

    // Bar: back space, then the "Ziff" button of the screen.
    const int bar = keybSonder.KeyCount() - kBarKeys;
    TapKey(keybSonder, bar + 3);
    EXPECT_EQ(Typed(), CString(L"Ha&\"\\?_:{"));
    TapKey(keybSonder, bar + 1);
    // BN_CLICKED is 0, so the recorded value is the bare control ID.
    EXPECT_EQ(screen.commands, std::vector<WPARAM>{WPARAM(IDC_KEYB_ZIFF)});
}

TEST_F(AppKeyboards, DoubledAmpersandDrawsOneAmpersand)
{
    screen.SetKeyboard(&keybSonder);
    platform::PumpMessages();
    const QImage sonder = Shot();

    // The same key labelled with one ampersand, drawn without prefix processing, looks the same.
    static CVellKey single[] = {keysSonder[KeyIndex(keybSonder, L"&&")], CVellKey(0)};
    static const wchar_t amp[] = L"&";
    // Both labels are replaced, so the shift state cannot bring the doubled ampersand back.
    single[0].m_pszLabel = single[0].m_pszShiftLabel = amp;
    // With the origin and size of the entry keyboards, the copied key falls on the same pixels,
    // and one rectangle serves both images.
    CVellKeyboard reference(kEntryKeybRect.x, kEntryKeybRect.y, kEntryKeybRect.w, kEntryKeybRect.h,
                            single, 0, 0, nullptr);
    const CRect rc = CVellKeybDlg::KeyRect(keybSonder, single[0]);
    const QRect key(rc.left, rc.top, rc.Width(), rc.Height());
    // An "&" alone is a prefix that draws nothing: the key is then empty.
    screen.SetKeyboard(&reference);
    platform::PumpMessages();
    const QImage lone = Shot();
    EXPECT_NE(sonder.copy(key), lone.copy(key)) << "the doubled ampersand draws a visible character";
    int ink = 0;
    // Three pixels are left out on each side so that the edge of the key does not count as ink.
    // The limits below then tell a single character from an empty key and from a doubled one.
    for (int y = key.top() + 3; y < key.bottom() - 3; ++y)
        for (int x = key.left() + 3; x < key.right() - 3; ++x)
            ink += sonder.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 20);
    EXPECT_LT(ink, 400) << "one character, not two";
    // The reference keyboard is local to this test, so the screen must let go of it before the
    // function returns and TearDown destroys the window.
    screen.SetKeyboard(&keybSonder);
    platform::PumpMessages();
}

TEST_F(AppKeyboards, ScreenshotsOfTheTypingKeyboards)
{
    const QString dir = QString::fromStdString(ArtifactDir()) + QStringLiteral("/vellmfc_keyb");
    ASSERT_TRUE(QDir().mkpath(dir));
    screen.SetDlgItemText(IDC_TYPED, L"Smrek 12.57");
    platform::PumpMessages();
    QImage alpha = Shot();
    ASSERT_EQ(alpha.size(), QSize(240, 320));
    EXPECT_TRUE(alpha.save(dir + QStringLiteral("/keybAlpha.png")));
    // A held key is drawn inverse: the screenshot shows "a" pressed.
    CPoint p = CVellKeybDlg::KeyRect(keybAlpha, keysAlpha[0]).CenterPoint();
    // The press is sent without its release, so the key is still held when the picture is taken.
    SendMouse(screen.m_hWnd, QEvent::MouseButtonPress, p.x, p.y);
    EXPECT_TRUE(Shot().save(dir + QStringLiteral("/keybAlpha_pressed.png")));
    // The release lands on the held key and so types its letter; the later pictures show it in the
    // edit.
    SendMouse(screen.m_hWnd, QEvent::MouseButtonRelease, p.x, p.y);
    // Shift is still on when the test ends; the next SetUp clears it.
    TapKey(keybAlpha, KeyIndex(keybAlpha, KEYLABEL_SHIFT));
    EXPECT_TRUE(Shot().save(dir + QStringLiteral("/keybAlpha_shift.png")));
    screen.SetKeyboard(&keybSonder);
    platform::PumpMessages();
    EXPECT_TRUE(Shot().save(dir + QStringLiteral("/keybSonder.png")));
    screen.SetKeyboard(&keybZiff);
    platform::PumpMessages();
    EXPECT_TRUE(Shot().save(dir + QStringLiteral("/keybZiff.png")));
}

} // namespace
