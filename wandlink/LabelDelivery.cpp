/*
 * Hands text to other programs, either as simulated key strokes for the focused window or as
 * Unicode text on the clipboard. TypeKeys chooses a route for each byte: TAB and CR are single
 * keys, printable ASCII goes through the keyboard layout, and bytes from 128 up are entered as an
 * Alt number. The routes share the system's keyboard state, so every key pressed is released
 * before the next byte.
 */
#include "LabelDelivery.h"

#include "Clipboard.h"
#include "Wnd.h"
#include "winuser.h"

#include <cstring>

namespace wandlink {

namespace {

void Key(BYTE vk)
{
    keybd_event(vk, 0, KEYEVENTF_SILENT, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
}

void TypePrintable(wchar_t ch)
{
    const short scan = VkKeyScanW(ch);
    // The current layout has no key for the character, so it is left out.
    if (scan == -1)
        return;
    bool shift = (scan & 0x100) != 0;
    const BYTE vk = BYTE(scan & 0xFF);
    // Caps Lock turns the letters round; the character typed stays the one asked for.
    if (vk >= 'A' && vk <= 'Z' && (GetKeyState(VK_CAPITAL) & 1))
        shift = !shift;
    if (shift)
        keybd_event(VK_SHIFT, 0, KEYEVENTF_SILENT, 0);
    Key(vk);
    if (shift)
        keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
}

void TypeCodePageChar(unsigned code)
{
    constexpr BYTE kNumPad0 = 0x60;
    keybd_event(VK_MENU, 0, KEYEVENTF_SILENT, 0);
    Key(kNumPad0); // a leading 0: the number is in the code page of the text
    // Sends the three decimal digits, highest first: 228 gives 2, 2, 8, typed as Alt+0228.
    for (unsigned div : {100u, 10u, 1u})
        Key(BYTE(kNumPad0 + code / div % 10));
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
}

} // namespace

void TypeKeys(const std::string& bytes)
{
    for (unsigned char c : bytes) {
        if (c == '\t')
            Key(VK_TAB);
        else if (c == '\r')
            Key(VK_RETURN);
        else if (c >= 0x20 && c < 0x7F)
            TypePrintable(wchar_t(c));
        else if (c >= 0x80)
            TypeCodePageChar(c);
    }
}

bool PutOnClipboard(const std::wstring& text)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) {
        CloseClipboard();
        return false;
    }
    std::memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    const bool ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    // Once SetClipboardData succeeds the system owns the block, so it is freed only on failure.
    if (!ok)
        GlobalFree(block);
    CloseClipboard();
    return ok;
}

} // namespace wandlink
