// The masked edit.
#include "MaskEdit.h"

// An edit that overwrites in place, so that a masked text keeps its length and its fixed
// characters. OnKeyDown moves a one-character selection between the editable positions and turns
// deletion into typing the blank character, which SendChar sends back through OnChar. Without a
// mask the key and character handlers leave the work to CEdit.
IMPLEMENT_DYNAMIC(CMaskEdit, CEdit)

namespace {
// Upper and lower case, digits, punctuation, blanks and letters: every character from
// the blank on, and TAB.
bool Printable(UINT ch) { return ch == L'\t' || (ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0)); }
} // namespace

void CMaskEdit::SetMask(CString mask)
{
    m_strMask = mask;
    m_bUseMask = !m_strMask.IsEmpty();
}

bool CMaskEdit::IsEditable(int pos) const
{
    // A position is editable where the literal holds the blank character: with blank _ and literal
    // __/__ these are 0, 1, 3 and 4.
    return !m_strBlanks.IsEmpty() && pos >= 0 && pos < m_strLiteral.GetLength() &&
           m_strLiteral[pos] == m_strBlanks[0];
}

BOOL CMaskEdit::CheckChar(UINT nChar)
{
    if (!m_bUseMask || !Printable(nChar))
        return TRUE;
    int start, end;
    GetSel(start, end);
    return start < m_strMask.GetLength();
}

void CMaskEdit::SendChar(UINT nChar)
{
    // SendMessage returns only after OnChar has run, so the flag covers exactly this character and
    // lets it pass CheckChar.
    m_bSending = TRUE;
    SendMessage(WM_CHAR, nChar, 1);
    m_bSending = FALSE;
}

void CMaskEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!m_bSending && !CheckChar(nChar))
        return;
    if (m_bUseMask && nChar != L'\t') {
        // Backspace also arrives here as a character; it is dropped because OnKeyDown has already
        // handled it.
        if (!Printable(nChar))
            return;
        int start, end;
        GetSel(start, end);
        SetSel(start, start + 1); // overwrite the character under the caret
    }
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CMaskEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!m_bUseMask) {
        CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    int start, end;
    GetSel(start, end);
    int length = m_strLiteral.GetLength();
    switch (nChar) {
    case VK_HOME:
        SetSel(0, 1);
        break;
    case VK_LEFT: {
        int pos = -1;
        // In __/__ from 3 the search skips the slash and stops at 1. With nothing editable to the
        // left it looks forward from the caret, so from 0 it stays at 0.
        for (int i = std::min(start, length) - 1; i >= 0; --i)
            if (IsEditable(i)) {
                pos = i;
                break;
            }
        if (pos < 0)
            for (int i = start; i < length; ++i)
                if (IsEditable(i)) {
                    pos = i;
                    break;
                }
        if (pos < 0)
            pos = 0;
        SetSel(pos, pos + 1);
        break;
    }
    case VK_RIGHT: {
        if (start + 1 >= length) {
            SetSel(start + 1, start + 1);
            break;
        }
        int pos = -1;
        for (int i = start + 1; i < length; ++i)
            if (IsEditable(i)) {
                pos = i;
                break;
            }
        if (pos >= 0)
            SetSel(pos, pos + 1);
        else
            SetSel(-1, 0);
        break;
    }
    case VK_DELETE: {
        for (int i = start; i < end; ++i)
            if (IsEditable(i)) {
                // Each typed blank moves the caret, so it is set anew for every position.
                // IsEditable is true only if m_strBlanks has a first character.
                SetSel(i, i);
                SendChar(m_strBlanks[0]);
            }
        SetSel(start, end);
        break;
    }
    case VK_BACK:
        // The move is finished before the deletion reads the selection, so the position to the
        // left is the one blanked.
        SendMessage(WM_KEYDOWN, VK_LEFT, 0);
        OnKeyDown(VK_DELETE, nRepCnt, nFlags);
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT:
        break;
    default:
        CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
        break;
    }
}

void CMaskEdit::OnLButtonDown(UINT nFlags, CPoint point)
{
    CEdit::OnLButtonDown(nFlags, point);
    // Comes after the base class has placed the caret at the click. With a mask the next character
    // still replaces only position 0, since OnChar narrows the selection.
    SetSel(0, -1);
}

void CMaskEdit::OnSetFocus(CWnd* pOldWnd)
{
    CEdit::OnSetFocus(pOldWnd);
    SetSel(0, 1);
}

UINT CMaskEdit::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; }
