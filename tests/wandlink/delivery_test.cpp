// Labels typed as key strokes into the focused window, and put on the clipboard.
#include "Clipboard.h"
#include "LabelDelivery.h"
#include "afxwin.h"

#include <gtest/gtest.h>

using namespace wandlink;

namespace {

// Records what a focused window receives: characters, and the keys TAB and Enter.
class KeySink : public CWnd {
public:
    // Tab and Enter are recorded twice, as key presses in keys and as characters in chars, because
    // the key message is followed by a WM_CHAR. Messages are passed on after being recorded.
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg == WM_CHAR)
            chars += wchar_t(w);
        if (msg == WM_KEYDOWN && (w == VK_TAB || w == VK_RETURN))
            keys.push_back(UINT(w));
        return CWnd::WindowProc(msg, w, l);
    }
    std::wstring chars;
    std::vector<UINT> keys;
};

class Delivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sink.CreateEx(0, L"", L"sink", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr));
        // Key strokes go to the window with the focus. Pumping here gets the messages of creation
        // and focus out of the way before typing starts.
        sink.SetFocus();
        platform::PumpMessages();
    }
    void TearDown() override
    {
        sink.DestroyWindow();
        platform::PumpMessages();
    }
    // The characters reach the sink as messages, so the queue must be pumped before chars is read.
    // Only chars is cleared; keys collects over the whole test.
    std::wstring Typed(const std::string& bytes)
    {
        sink.chars.clear();
        TypeKeys(bytes);
        platform::PumpMessages();
        return sink.chars;
    }
    KeySink sink;
};

} // namespace

TEST_F(Delivery, EveryPrintableCharacterArrivesAsItself)
{
    std::string all;
    for (int c = 0x20; c < 0x7F; ++c)
        all += char(c);
    EXPECT_EQ(Typed(all), std::wstring(all.begin(), all.end()));
    EXPECT_EQ(Typed("12-34.5(A)"), L"12-34.5(A)");
    // Zero means neither held down nor toggled. A Shift left down would change whatever is typed
    // next.
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0); // Shift let go again
}

TEST_F(Delivery, TabAndEnterAreTheirKeysOtherControlBytesAreNotTyped)
{
    // The zero byte is added as a separate string because it would end the literal. Escape,
    // backspace, line feed, 0x7F, 0x01 and the zero byte leave no character behind.
    EXPECT_EQ(Typed(std::string("1\t2\r3\x1b\x08\n\x7f\x01") + std::string(1, '\0') + "4"), L"1\t2\r34");
    EXPECT_EQ(sink.keys, (std::vector<UINT>{VK_TAB, VK_RETURN}));
}

TEST_F(Delivery, UpperBytesAreCodePageCharacters)
{
    // Windows-1250: 0x8A Š, 0xE9 é, 0xE8 č, 0xFF ˙.
    EXPECT_EQ(Typed("\x8a\xe9\xe8-\xff"), L"Šéč-\u02D9");
}

TEST_F(Delivery, CapsLockDoesNotTurnTheLettersRound)
{
    keybd_event(VK_CAPITAL, 0, 0, 0);
    keybd_event(VK_CAPITAL, 0, KEYEVENTF_KEYUP, 0);
    platform::PumpMessages();
    EXPECT_EQ(Typed("Ab1"), L"Ab1");
    // A second press switches Caps Lock off again, so that the state does not carry over into
    // later tests.
    keybd_event(VK_CAPITAL, 0, 0, 0);
    keybd_event(VK_CAPITAL, 0, KEYEVENTF_KEYUP, 0);
    platform::PumpMessages();
}

TEST(Clipboard, TextPutThereIsReadBackInBothFormats)
{
    // Both formats are read from this one call: the č is a wide character in CF_UNICODETEXT and
    // the single byte 0xE8 in CF_TEXT.
    ASSERT_TRUE(PutOnClipboard(L"PRE1234č\t"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(h))), L"PRE1234č\t");
    GlobalUnlock(h);
    HANDLE a = GetClipboardData(CF_TEXT);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(a))), "PRE1234\xe8\t");
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(CloseClipboard());
}

TEST(Clipboard, CallsNeedTheClipboardOpenAndOneOpenerAtATime)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4 * sizeof(wchar_t));
    ASSERT_NE(block, nullptr);
    wcscpy(static_cast<wchar_t*>(GlobalLock(block)), L"abc");
    GlobalUnlock(block);
    // A refused block still belongs to the caller, which is why it can be offered again below.
    // Once accepted, it is the clipboard's.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr); // not open
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());

    CWnd one, two;
    ASSERT_TRUE(one.CreateEx(0, L"", L"one", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ASSERT_TRUE(two.CreateEx(0, L"", L"two", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ASSERT_TRUE(OpenClipboard(one.m_hWnd));
    EXPECT_FALSE(OpenClipboard(two.m_hWnd));
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    // The bad handle must not push out the data already there: abc is still read back after the
    // reopening.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, reinterpret_cast<HANDLE>(0x1234)), nullptr); // no block
    EXPECT_TRUE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(two.m_hWnd));
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(h))), L"abc");
    // GlobalFree returns the handle when it fails and null when it succeeds, so equality means the
    // block was not freed.
    EXPECT_EQ(GlobalFree(h), h); // the clipboard's own block
    EXPECT_TRUE(CloseClipboard());
    one.DestroyWindow();
    two.DestroyWindow();
}
