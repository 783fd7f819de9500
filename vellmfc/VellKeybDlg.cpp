// The keyboard screen engine.
#include "VellKeybDlg.h"

#include "PlatformSleep.h"

#include <QImage>

#include <cstring>
#include <cwchar>

// Draws the keyboards and turns stylus input into actions, with the held key recorded in the
// keyboard objects themselves. A press marks the key and invalidates it; the release invalidates
// it again, performs it if the stylus is still on it, clears the mark and paints at once.
// PerformKey picks the action, and plain characters go on to TypeKey, which lets SonderZeichen try
// first. The shift lock and the screen waiting to close are shared by all screens of this class.
IMPLEMENT_DYNAMIC(CVellKeybDlg, CVellBaseDlg)

namespace {
// Library-wide: the shift lock and the screen whose close key was released last.
BOOL g_bShiftLock = FALSE;
// Set when a close key is performed and reset by OnTimer, which closes the screen named here.
CVellKeybDlg* g_pCloseDlg = nullptr;

constexpr int kMaxKeyText = 49;    // characters of a key's drawn text
constexpr int kMaxTableValue = 99; // characters of a table value written into a control
constexpr BYTE kVkLMenu = 0xA4;

void Key(BYTE vk, bool up)
{
    keybd_event(vk, 0, KEYEVENTF_SILENT | (up ? KEYEVENTF_KEYUP : 0), 0);
}
void Stroke(BYTE vk)
{
    Key(vk, false);
    Key(vk, true);
}
void ShiftStroke(BYTE vk)
{
    // Shift stays down around the whole stroke so that the receiver translates the key as shifted;
    // without the release, later keys would come out shifted too.
    Key(BYTE(VK_SHIFT), false);
    Stroke(vk);
    Key(BYTE(VK_SHIFT), true);
}
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Key bitmaps are the application's: the drawing layer finds them through the
// keyboard records' loader (VellSetBitmapLoader), which falls back to the resources.
void UseKeyBitmapLoader()
{
    // The static initialiser runs once per process, so constructing further screens doesn't set
    // the loader again.
    static const bool once = [] {
        platform::SetBitmapLoader([](UINT id) { return VellLoadBitmap(int(id)); });
        return true;
    }();
    (void)once;
}

bool ValidKey(const CVellKeyboard* kb, int nKey)
{
    // The end marker isn't a key: a table of three keys has the valid indexes 0 to 2, and -1
    // (nothing held) fails as well.
    return kb && kb->m_pKeys && nKey >= 0 && nKey < kb->KeyCount();
}
} // namespace

CVellKeybDlg::CVellKeybDlg(UINT nIDD, CWnd* pParent) : CVellBaseDlg(nIDD, pParent)
{
    UseKeyBitmapLoader();
}

BOOL CVellKeybDlg::IsShiftLock() { return g_bShiftLock; }
void CVellKeybDlg::SetShiftLock(BOOL bLock) { g_bShiftLock = bLock; }

CRect CVellKeybDlg::KeyRect(const CVellKeyboard& kb, const CVellKey& key)
{
    // Key positions are relative to their keyboard. A keyboard at (10, 200) with a 40 by 25 key at
    // (5, 30) gives the rectangle (15, 230, 55, 255).
    int left = kb.m_nX + key.m_nX;
    int top = kb.m_nY + key.m_nY;
    return CRect(left, top, left + key.m_nWidth, top + key.m_nHeight);
}

void CVellKeybDlg::DoDataExchange(CDataExchange* pDX) { CVellBaseDlg::DoDataExchange(pDX); }

BOOL CVellKeybDlg::OnInitDialog()
{
    CVellBaseDlg::OnInitDialog();
    return TRUE;
}

LRESULT CVellKeybDlg::WindowProc(UINT msg, WPARAM w, LPARAM l)
{
    // PerformKey posts this message with the key's m_pParam as the keyboard pointer. As it is
    // posted, the switch happens after OnLButtonUp has finished with the old keyboard.
    if (msg == WM_KEYB_SET_KEYBOARD) {
        SetKeyboard(reinterpret_cast<CVellKeyboard*>(l));
        return 0;
    }
    if (msg == WM_KEYB_SHIFT_LOCK) {
        g_bShiftLock = TRUE;
        return 0;
    }
    return CVellBaseDlg::WindowProc(msg, w, l);
}

void CVellKeybDlg::SetKeyboard(CVellKeyboard* pKeyboard)
{
    // The held mark is dropped even if the same keyboard is set again, which is why this comes
    // before the comparison. Only the head of the chain is reset.
    if (m_pKeyboard) {
        m_pKeyboard->m_bPressed = FALSE;
        m_pKeyboard->m_nPressed = -1;
    }
    if (pKeyboard == m_pKeyboard)
        return;
    m_pKeyboard = pKeyboard;
    // OnLButtonDown ignores presses until OnPaint clears this, so the stylus can't hit a key of
    // the new chain that isn't drawn yet.
    m_bRepaintPending = TRUE;
    if (m_pKeyboard) {
        m_pKeyboard->m_bPressed = FALSE;
        m_pKeyboard->m_nPressed = -1;
    }
    if (m_hWnd)
        InvalidateRect(nullptr, TRUE);
}

void CVellKeybDlg::FastPaint(BOOL bShift)
{
    if (!m_hWnd)
        return;
    for (CVellKeyboard* kb = m_pKeyboard; kb; kb = kb->m_pNext) {
        if (!kb->m_pKeys)
            continue;
        for (int i = 0; !kb->m_pKeys[i].m_bEnd; ++i) {
            const CVellKey& key = kb->m_pKeys[i];
            // A key lacking either label is skipped, and so is one whose two labels are equal, as
            // shift doesn't change its look.
            if (bShift) {
                if (!key.m_pszLabel || !key.m_pszShiftLabel ||
                    std::wcscmp(key.m_pszLabel, key.m_pszShiftLabel) == 0)
                    continue;
            } else if (key.m_nTableIndex == -1) {
                continue;
            }
            CRect rc = KeyRect(*kb, key);
            // Two pixels on each side stay out of the update region, so the frame isn't redrawn:
            // (15, 230, 55, 255) becomes (17, 232, 53, 253).
            rc.DeflateRect(2, 2);
            InvalidateRect(rc, FALSE);
        }
    }
}

// ---- painting ------------------------------------------------------------------------------

void CVellKeybDlg::OnPaint()
{
    if (m_bFullScreen) {
        CRect wr;
        GetWindowRect(&wr);
        if (wr.bottom != 320) { // the shell took the display back
            ShowWindow(SW_HIDE);
            SetForegroundWindow();
            ShowFullScreen();
            UpdateWindow();
            ShowWindow(SW_SHOW);
            MoveWindow(0, 0, 240, 320, TRUE);
        }
    }
    CPaintDC dc(this);
    m_bRepaintPending = TRUE;

    CBrush white(RGB(255, 255, 255));
    CBrush black(RGB(0, 0, 0));
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CFont fonts[4]; // default, small, large, thin
    // Heights are in tenths of a point, so 120 is 12 points. The order is tied to the font choice
    // in the key loop below: slot 1 for size 10, slot 2 for 20, slot 3 for 9 and slot 0 for the
    // rest. A new size needs a change in both places and in VellKeyFontOf.
    const int sizes[4][2] = {{120, FW_BOLD}, {100, FW_BOLD}, {200, FW_BOLD}, {90, FW_NORMAL}};
    for (int f = 0; f < 4; ++f) {
        LOGFONT lf;
        GetDefaultFont(&lf);
        lf.lfHeight = sizes[f][0];
        lf.lfWeight = sizes[f][1];
        fonts[f].CreatePointFontIndirect(&lf);
    }
    // The previous objects are kept and selected back at the end. The pen, brushes and fonts are
    // declared after dc and so destroyed before it, and a GDI object must not be deleted while it
    // is selected.
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&white);
    CFont* oldFont = dc.SelectObject(&fonts[0]);
    dc.SetBkMode(TRANSPARENT);

    const RECT& area = dc.m_ps.rcPaint;
    for (CVellKeyboard* kb = m_pKeyboard; kb; kb = kb->m_pNext) {
        if (!kb->m_pKeys)
            continue;
        // An index past the last key would be used to read the table below, so such a keyboard is
        // left out of this paint.
        if (kb->m_nPressed > 0 && !ValidKey(kb, kb->m_nPressed))
            continue;
        // A press or release repaints only the held key. An area beyond that key (a box
        // over the screen went away while a key was held) is painted whole, with the held
        // key alone in its swapped look, so that no key is left erased.
        bool heldOnly = false;
        if (kb->m_nPressed >= 0) {
            const CRect held = KeyRect(*kb, kb->m_pKeys[kb->m_nPressed]);
            // rcPaint is the bounding box of the update region. For a held key at (15, 230, 55,
            // 255), the area (17, 232, 53, 253) lies inside and draws that key alone, while (14,
            // 229, 56, 256) reaches past it and starts from key 0.
            heldOnly = area.left >= held.left && area.top >= held.top && area.right <= held.right &&
                       area.bottom <= held.bottom;
        }
        int i = heldOnly ? kb->m_nPressed : 0;
        for (; !kb->m_pKeys[i].m_bEnd; ++i) {
            const CVellKey& key = kb->m_pKeys[i];
            const bool held = kb->m_bPressed && i == kb->m_nPressed;
            // Holding a key swaps its own look: a normal key turns white on black, and a
            // KEYF_INVERT key, which is white on black at rest, turns black on white.
            const bool inverse = held != ((key.m_nFlags & KEYF_INVERT) != 0);
            dc.SetTextColor(inverse ? RGB(255, 255, 255) : RGB(0, 0, 0));
            dc.SelectObject(inverse ? &black : &white);
            const VellKeyFont kf = VellKeyFontOf(key.m_nFlags);
            dc.SelectObject(&fonts[kf.nPointSize == 10 ? 1 : kf.nPointSize == 20 ? 2 : kf.nPointSize == 9 ? 3 : 0]);

            const CRect rc = KeyRect(*kb, key);
            if (!(key.m_nFlags & KEYF_NOFRAME))
                dc.Rectangle(rc);

            // If the bitmap can't be loaded, the key is drawn without its picture and goes on to
            // its text.
            if (key.m_nBitmapID) {
                CBitmap bmp;
                if (bmp.LoadBitmap(UINT(key.m_nBitmapID))) {
                    BITMAP bm;
                    bmp.GetBitmap(&bm);
                    // Centred across the key: a 24 pixel wide picture on a 40 pixel key starts 8
                    // pixels in. A picture that isn't centred vertically sits at the top, 3 pixels
                    // lower if the key has a frame.
                    int x = rc.left + (key.m_nWidth - bm.bmWidth) / 2;
                    int y = rc.top;
                    if (key.m_nFlags & KEYF_BMPCENTER)
                        y += (key.m_nHeight - bm.bmHeight) / 2;
                    else if (!(key.m_nFlags & KEYF_NOFRAME))
                        y += 3;
                    CDC mem;
                    mem.CreateCompatibleDC(&dc);
                    CBitmap* oldBmp = mem.SelectObject(&bmp);
                    if (!inverse) {
                        dc.BitBlt(x, y, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
                    } else {
                        // SRCINVERT combines picture and background by exclusive or, and over
                        // white that yields the negative of the picture. Over the black of an
                        // inverse key it would appear unchanged, so a white patch, one pixel
                        // larger all round, is laid down first.
                        CBrush* b = dc.SelectObject(&white);
                        dc.Rectangle(x - 1, y - 1, x + bm.bmWidth + 1, y + bm.bmHeight + 1);
                        dc.BitBlt(x, y, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCINVERT);
                        dc.SelectObject(b);
                    }
                    // The bitmap has to leave the memory DC before bmp is destroyed at the end of
                    // this block.
                    mem.SelectObject(oldBmp);
                    mem.DeleteDC();
                }
            }

            CRect rcText = rc;
            rcText.DeflateRect(1, 1);
            UINT format = (key.m_nFlags & KEYF_WRAP) ? DT_WORDBREAK : key.m_nBitmapID ? DT_BOTTOM : DT_VCENTER;
            if (!(key.m_nFlags & KEYF_LEFT))
                format |= DT_CENTER;

            // Shift and page keys come first and show a symbol unless they have a picture. Next
            // come table keys on a keyboard with pages, which show the table text in place of
            // their label. What remains shows the label for the current shift state; a null text
            // draws nothing.
            LPCTSTR text = nullptr;
            if (key.IsShift())
                text = key.m_nBitmapID ? nullptr : L"^";
            else if (key.IsPageUp())
                text = key.m_nBitmapID ? nullptr : L"«";
            else if (key.IsPageDown())
                text = key.m_nBitmapID ? nullptr : L"»";
            else if (kb->m_nPages >= 1 && key.m_nTableIndex >= 0)
                text = kb->m_ppszTexts ? kb->TableText(key) : nullptr;
            else
                text = kb->m_bShift ? key.m_pszShiftLabel : key.m_pszLabel;
            if (text) {
                CString s(text);
                // Cut first, then trimmed, so blanks left at the end by the cut go too, and a
                // label made up of spaces draws nothing.
                if (s.GetLength() > kMaxKeyText)
                    s = s.Left(kMaxKeyText);
                s.TrimRight(L' ');
                if (!s.IsEmpty())
                    dc.DrawText(s, rcText, format);
            }

            if (heldOnly)
                break;
        }
        if (kb->m_nPressed >= 0 && !kb->m_bPressed)
            kb->m_nPressed = -1; // the released key has its normal look again
    }

    dc.SelectObject(oldFont);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    m_bRepaintPending = FALSE;
}

// ---- stylus --------------------------------------------------------------------------------

void CVellKeybDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bRepaintPending)
        return;
    platform::Sleep(100);
    for (CVellKeyboard* kb = m_pKeyboard; kb; kb = kb->m_pNext) {
        // A keyboard that still has a held key takes no second press; the search goes on with the
        // next one in the chain.
        if (kb->m_bPressed || kb->m_nPressed != -1)
            continue;
        if (kb->m_pKeys && kb->Contains(point.x, point.y)) {
            // With the capture the button release reaches this window even if the stylus has slid
            // off it. It is taken for a press between the keys too, and OnLButtonUp gives it back.
            SetCapture();
            for (int i = 0; !kb->m_pKeys[i].m_bEnd; ++i) {
                // Keys are tested in keyboard coordinates: the point (20, 240) on a keyboard at
                // (10, 200) is tested as (10, 40). Where keys overlap, the first in the table
                // wins.
                if (kb->m_pKeys[i].Contains(point.x - kb->m_nX, point.y - kb->m_nY)) {
                    kb->m_bPressed = TRUE;
                    kb->m_nPressed = i;
                    CRect rc = KeyRect(*kb, kb->m_pKeys[i]);
                    rc.InflateRect(1, 1); // the frame's outer half
                    InvalidateRect(rc, TRUE);
                    return;
                }
            }
        }
        kb->m_bPressed = FALSE;
    }
    CVellBaseDlg::OnLButtonDown(nFlags, point);
}

void CVellKeybDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Done ahead of the early return below, which would otherwise leave the mouse captured while a
    // repaint is pending.
    ReleaseCapture();
    if (m_bRepaintPending)
        return;
    CVellKeyboard* kb = m_pKeyboard;
    for (; kb; kb = kb->m_pNext) {
        // Stops at the first keyboard with a real held key; those passed on the way get their held
        // state reset. If none has one, the release goes to the base class.
        if (kb->m_bPressed && ValidKey(kb, kb->m_nPressed))
            break;
        kb->m_bPressed = FALSE;
        kb->m_nPressed = -1;
    }
    if (!kb) {
        UpdateWindow();
        CVellBaseDlg::OnLButtonUp(nFlags, point);
        return;
    }
    const int nKey = kb->m_nPressed;
    const CVellKey& key = kb->m_pKeys[nKey];
    CRect rc = KeyRect(*kb, key);
    rc.InflateRect(1, 1);
    InvalidateRect(rc, TRUE);
    if (key.Contains(point.x - kb->m_nX, point.y - kb->m_nY))
        PerformKey(kb, nKey);
    // Released: the key is drawn in its normal look before anything queued happens.
    kb->m_bPressed = FALSE;
    kb->m_nPressed = -1;
    UpdateWindow();
}

void CVellKeybDlg::SetControlText(int nID, LPCTSTR text)
{
    CWnd* ctl = GetDlgItem(nID);
    if (!ctl)
        return; // a layout error: nothing to set
    // The messages are handled before SendMessage returns, and a handler may destroy the control.
    // The handle is therefore kept instead of the CWnd pointer and tested again before each
    // further step.
    HWND h = ctl->m_hWnd;
    ::SendMessage(h, WM_KEYB_TEXT_BEGIN, 0, 0);
    if (::IsWindow(h))
        ::SetWindowText(h, text ? text : L"");
    if (::IsWindow(h))
        ::SendMessage(h, WM_KEYB_TEXT_END, 0, 0);
}

void CVellKeybDlg::PerformKey(CVellKeyboard* kb, int nKey)
{
    const CVellKey& key = kb->m_pKeys[nKey];
    // The first matching test decides, so a labelled key with a message posts it whatever its
    // action code is. The message is handled after this call has returned, so m_pParam must still
    // be valid then.
    if (key.m_pszLabel && key.m_nMessage) {
        PostMessage(key.m_nMessage, 0, reinterpret_cast<LPARAM>(key.m_pParam));
        return;
    }
    if (key.IsShift()) {
        kb->m_bShift = !kb->m_bShift;
        FastPaint(TRUE);
        return;
    }
    if (key.IsPageUp()) {
        // Pages count from 1 to m_nPages. On the first or last page the key does nothing; there is
        // no wrapping round.
        if (kb->m_nPage > 1) {
            --kb->m_nPage;
            FastPaint(FALSE);
        }
        return;
    }
    if (key.IsPageDown()) {
        if (kb->m_nPage < kb->m_nPages) {
            ++kb->m_nPage;
            FastPaint(FALSE);
        }
        return;
    }
    if (kb->m_nPage >= 1 && key.m_nTableIndex >= 0) {
        const int entry = kb->TableEntry(key.m_nTableIndex);
        CString value;
        // A number table takes precedence over a text table. A null entry in the text table leaves
        // value empty, which clears the target control.
        if (kb->m_plValues)
            value.Format(L"%ld", long(kb->m_plValues[entry]));
        else if (kb->m_ppszValues && kb->m_ppszValues[entry])
            value = kb->m_ppszValues[entry];
        else if (!kb->m_ppszValues)
            return; // a plain keyboard with a page count but no value table
        if (value.GetLength() > kMaxTableValue)
            value = value.Left(kMaxTableValue);
        SetControlText(kb->m_nTargetID, value);
        return;
    }
    switch (key.m_nAction) {
    case KEYACT_TYPE:
        // A key with a focus control only moves the focus and types nothing, even if the control
        // doesn't exist.
        if (key.m_nFocusID != 0) {
            if (CWnd* ctl = GetDlgItem(key.m_nFocusID))
                ctl->SetFocus();
            return;
        }
        TypeKey(kb, key);
        return;
    case KEYACT_CLOSE:
        // Closing is put off to the timer because OnLButtonUp still resets the held key and
        // repaints this window after the action returns.
        g_pCloseDlg = this;
        SetTimer(kCloseTimer, 100);
        return;
    case KEYACT_TAB: Key(BYTE(VK_TAB), false); return;
    case KEYACT_BACK: Key(BYTE(VK_BACK), false); return;
    case KEYACT_DELETE: Key(BYTE(VK_DELETE), false); return;
    case KEYACT_UP: Key(BYTE(VK_UP), false); return;
    case KEYACT_DOWN: Key(BYTE(VK_DOWN), false); return;
    case KEYACT_LEFT: Key(BYTE(VK_LEFT), false); return;
    case KEYACT_RIGHT: Key(BYTE(VK_RIGHT), false); return;
    case KEYACT_OK: PostMessage(WM_COMMAND, IDOK, 0); return;
    default: {
        // Any other action code is taken as a control ID. GetDlgItem gives a plain CWnd for a
        // control with no MFC object attached, and such a control is clicked by a posted
        // BN_CLICKED. One with a class of its own receives the key's label as its text.
        CWnd* ctl = GetDlgItem(key.m_nAction);
        if (!ctl)
            return; // a layout error: no such control
        if (std::strcmp(ctl->GetRuntimeClass()->m_lpszClassName, "CWnd") == 0)
            PostMessage(WM_COMMAND, MAKEWPARAM(key.m_nAction, BN_CLICKED),
                        reinterpret_cast<LPARAM>(ctl->m_hWnd));
        else
            SetControlText(key.m_nAction, key.m_pszLabel);
        return;
    }
    }
}

void CVellKeybDlg::TypeKey(CVellKeyboard* kb, const CVellKey& key)
{
    LPCTSTR shown = kb->m_bShift ? key.m_pszShiftLabel : key.m_pszLabel;
    if (!shown || !*shown)
        return; // nothing to type
    // Special characters must be tried first because their codes mean other things as virtual
    // keys: a full stop is 0x2E, the code of the Delete key. The index is a pointer difference, so
    // key has to be an element of kb's own table.
    if (SonderZeichen(kb, int(&key - kb->m_pKeys)))
        return;
    // Letters type the virtual key of their upper-case (shifted) label.
    LPCTSTR vkLabel = key.m_pszShiftLabel && *key.m_pszShiftLabel ? key.m_pszShiftLabel : key.m_pszLabel;
    if (kb->m_bShift) {
        // The code of a digit is also its virtual key. It is sent without Shift, which would turn
        // it into a symbol, and the keyboard stays shifted.
        if (IsDigit(shown[0])) {
            Stroke(BYTE(shown[0]));
            return;
        }
        ShiftStroke(BYTE(shown[0] & 0xFF));
        // Without the lock, shift holds for one letter; the labels are then repainted in their
        // normal form.
        if (!g_bShiftLock) {
            kb->m_bShift = FALSE;
            FastPaint(TRUE);
        }
        return;
    }
    // A lower-case letter can't be sent by its own code: a is 0x61, which is the numeric pad 1.
    // Its shifted label A gives 0x41, the virtual key of that letter, and without Shift it types
    // a.
    if (IsDigit(shown[0]))
        Stroke(BYTE(shown[0]));
    else
        Stroke(BYTE(vkLabel[0] & 0xFF));
}

BOOL CVellKeybDlg::SonderZeichen(CVellKeyboard* kb, int nKey)
{
    if (!ValidKey(kb, nKey))
        return FALSE;
    const CVellKey& key = kb->m_pKeys[nKey];
    LPCTSTR s = kb->m_bShift ? key.m_pszShiftLabel : key.m_pszLabel;
    if (!s || !*s)
        return FALSE;
    const wchar_t ch = s[0];
    static const wchar_t kShiftDigits[] = L"!@#$%^&*()";
    // The position in the string gives the digit key: % is at index 4 and becomes Shift+5, while )
    // at index 9 becomes Shift+0. This follows the US layout, as does the table below.
    if (const wchar_t* p = std::wcschr(kShiftDigits, ch); p && ch) {
        int n = int(p - kShiftDigits); // ! is Shift+1 ... ) is Shift+0
        ShiftStroke(BYTE(n == 9 ? '0' : '1' + n));
        return TRUE;
    }
    struct Oem { wchar_t ch; BYTE vk; bool shift; };
    static const Oem kOem[] = {
        {L'"', 0xDE, true},  {L'\'', 0xDE, false}, {L'+', 0xBB, true},  {L'=', 0xBB, false},
        {L',', 0xBC, false}, {L'-', 0xBD, false},  {L'_', 0xBD, true},  {L'.', 0xBE, false},
        {L'/', 0xBF, false}, {L'?', 0xBF, true},   {L';', 0xBA, false}, {L':', 0xBA, true},
        {L'[', 0xDB, false}, {L'{', 0xDB, true},   {L'\\', 0xDC, false}, {L'|', 0xDC, true},
        {L']', 0xDD, false}, {L'}', 0xDD, true},
    };
    // One virtual key serves two characters, told apart by Shift: 0xBA is the semicolon alone and
    // the colon with Shift. Neither table changes m_bShift.
    for (const Oem& o : kOem) {
        if (o.ch == ch) {
            if (o.shift)
                ShiftStroke(o.vk);
            else
                Stroke(o.vk);
            return TRUE;
        }
    }
    switch (ch) {
    case L'§': // Alt + numeric pad 0167
        // 0x60 to 0x69 are the numeric pad digits. Alt has to stay down over all four, since the
        // character is produced when it is released.
        Key(kVkLMenu, false);
        Stroke(0x60);
        Stroke(0x61);
        Stroke(0x66);
        Stroke(0x67);
        Key(kVkLMenu, true);
        return TRUE;
    // These letters are delivered as finished characters to the focused window, without any key
    // events. The capitals and ß below also end a shift that isn't locked, as a letter does in
    // TypeKey.
    case L'ä':
    case L'ö':
    case L'ü':
        ::SendMessage(::GetFocus(), WM_CHAR, WPARAM(ch), 0);
        return TRUE;
    case L'Ä':
    case L'Ö':
    case L'Ü':
    case L'ß':
        ::SendMessage(::GetFocus(), WM_CHAR, WPARAM(ch), 0);
        if (!g_bShiftLock) {
            kb->m_bShift = FALSE;
            FastPaint(TRUE);
        }
        return TRUE;
    case L'€':
        return TRUE;
    default:
        return FALSE;
    }
}

void CVellKeybDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kCloseTimer) {
        CVellBaseDlg::OnTimer(nIDEvent);
        return;
    }
    // A window timer repeats until it is killed, so it is stopped before anything else. The shared
    // pointer is cleared before OnCancel, which may switch screens, and the window is tested
    // because it may have gone during the delay.
    KillTimer(kCloseTimer);
    CVellKeybDlg* dlg = g_pCloseDlg;
    g_pCloseDlg = nullptr;
    if (dlg && dlg->m_hWnd && ::IsWindow(dlg->m_hWnd))
        dlg->OnCancel();
}
