// The formatted numeric edit.
#include "EditFormat.h"

#include "Format.h"
#include "VellBaseDlg.h"

#include <QWidget>

#include <cmath>

// Keeps the text of an edit in a fixed numeric or plain form while the user types. OnChar decides
// from the caret, the selection and the position of the point whether a key is refused, moves the
// caret or is let in through Pass, which inserts it and then calls UpdateFormat to rewrite the
// text and place the caret. Changes that arrive by another way come in as EN_CHANGE and are put in
// form by OnChange. Both paths write through SetWindowTextW, and m_bDelKey is off during such
// writes so that they do not start OnChange again.
IMPLEMENT_DYNAMIC(CEditFormat, CEdit)

namespace {
constexpr UINT kEmCanUndo = 0x00C6;
constexpr UINT kEmUndo = 0x00C7;
constexpr UINT kEmEmptyUndoBuffer = 0x00CD;
constexpr UINT kWmDropFiles = 0x0233;
} // namespace

CEditFormat::CEditFormat() = default;

CEditFormat::CEditFormat(short nLength, short nDecimal)
{
    m_bAutoDecimalPoint = TRUE;
    SetFieldFormat(nLength, nDecimal);
}

CEditFormat::~CEditFormat() = default;

void CEditFormat::SetFieldFormat(short nLength, short nDecimal)
{
    // m_bNumeric has to be settled before SetLength, which computes the prefix only for a numeric
    // field.
    m_bDelKey = TRUE;
    WORD decimals = WORD(nDecimal);
    if (decimals & 0x8000) {
        m_bNumeric = FALSE;
        m_nDecimal = 0;
    } else {
        m_bNumeric = TRUE;
    }
    SetLength(WORD(nLength));
    SetDecimal(decimals);
}

void CEditFormat::RecalcPrefix()
{
    // The point takes one place of the length: length 8 with 2 decimals leaves 5 digits before the
    // point, as in 12345.67.
    if (m_nDecimal != 0)
        m_nPrefixDecimal = WORD(m_nLength - m_nDecimal - 1);
    else
        m_nPrefixDecimal = m_nLength;
}

void CEditFormat::SetLength(WORD nLength)
{
    m_nLength = nLength;
    if (m_bNumeric)
        RecalcPrefix();
}

void CEditFormat::SetDecimal(WORD nDecimal)
{
    m_nDecimal = nDecimal;
    RecalcPrefix();
}

int CEditFormat::GetCountDecimalPoint(const CString& str) const
{
    int k = str.Find(L'.');
    return k < 0 ? -1 : str.GetLength() - k - 1;
}

CString CEditFormat::GetDoubleFormated(const CString& strText)
{
    double value = platform::ParseDouble(strText.str());
    // Infinity and NaN have no fixed decimal form, so they become zero.
    if (!std::isfinite(value))
        value = 0;
    return CString::FromUtf8(platform::FormatFixed(value, m_nDecimal));
}

CString CEditFormat::CutIntegerPart(const CString& str) const
{
    // With a prefix of 5, 123456.78 has its point at 6 and becomes 12345.78: the digit next to the
    // point goes. Without a point Find gives -1 and the text stays as it is.
    int k = str.Find(L'.');
    if (k > int(m_nPrefixDecimal))
        return str.Left(m_nPrefixDecimal) + str.Mid(k);
    return str;
}

void CEditFormat::SetWindowTextW(LPCTSTR lpszString)
{
    m_bDelKey = FALSE;
    if (m_bNumeric && m_nDecimal > 0)
        CWnd::SetWindowText(GetDoubleFormated(CString(lpszString ? lpszString : L"")));
    else
        CWnd::SetWindowText(lpszString);
    m_bDelKey = TRUE;
}

void CEditFormat::SetInitValue() { SetWindowTextW(L""); }

void CEditFormat::Select(int nStart, int nEnd)
{
    SendMessage(EM_SETSEL, WPARAM(nStart), LPARAM(nEnd));
    SendMessage(EM_SCROLLCARET, 0, 0);
}

void CEditFormat::Pass(UINT nChar, int nPos)
{
    // The insertion raises EN_CHANGE before the caret can be placed, so OnChange is held off and
    // UpdateFormat does the work afterwards, with nPos still the caret from before the key.
    m_bDelKey = FALSE;
    DefWindowProc(WM_CHAR, WPARAM(nChar), 1);
    m_bDelKey = TRUE;
    UpdateFormat(nChar, nPos);
}

void CEditFormat::OnChar(UINT nChar, UINT, UINT)
{
    CString text;
    GetWindowText(text);
    const int len = text.GetLength();
    int c = 0, e = 0;
    GetSel(c, e);
    if (e < c)
        c = e;
    const bool decimals = m_bNumeric && m_nDecimal > 0;
    const int point = text.Find(L'.');

    if (nChar == 8) { // backspace: the point stays, the caret moves over it
        if (decimals && point >= 0 && c == point + 1)
            Select(c - 1, c - 1);
        else
            Pass(nChar, c);
        return;
    }
    if (nChar == 9) {
        Pass(nChar, c);
        return;
    }
    if (nChar == 10) { // the barcode reader's terminator
        auto* screen = dynamic_cast<CVellBaseDlg*>(GetParent());
        if (screen)
            screen->JumpBarcode();
        return;
    }
    const bool digit = nChar >= L'0' && nChar <= L'9';
    // Without decimals the length is the only limit. A full field beeps at its end, elsewhere the
    // key overwrites, and an existing selection is simply replaced.
    if (!decimals) {
        if (m_bNumeric && !digit)
            return;
        if (!m_bNumeric && nChar < 0x20)
            return; // control characters (paste, cut) are not text
        if (len >= int(m_nLength)) {
            if (c == int(m_nLength)) {
                MessageBeep(0);
                return;
            }
            if (c == e)
                Select(c, c + 1); // the character replaces the next one
        }
        Pass(nChar, c);
        return;
    }

    // Numeric field with decimals.
    if (nChar == L'.' && point >= 0) {
        // The point is already there, so typing it only jumps to the first decimal and selects it
        // for overwriting.
        Select(point + 1, point + 2);
        return;
    }
    if (!digit && nChar != L'.')
        return;
    if (c == len && len > 0 && GetCountDecimalPoint(text) == int(m_nDecimal)) {
        MessageBeep(0);
        return;
    }
    const int D = m_nDecimal, P = m_nPrefixDecimal, L = m_nLength;
    // True when the point lies D places left of the caret: in 12.34 with D = 2 and the caret at 4,
    // text[2] is the point. The TAB follows only if all decimals were present before the key and
    // the text was shorter than L.
    if (c > D && c - D < len && text[c - D] == L'.') { // before the last decimal place
        Pass(nChar, c);
        const bool oneShort = len - D >= 0 && len - D < len && text[len - D] == L'.';
        if (!oneShort && len < L)
            keybd_event(BYTE(VK_TAB), 0, KEYEVENTF_SILENT, 0);
        return;
    }
    if (point >= 0 && point == P) { // the integer part is full
        if (c == P) {
            // The caret is right before the point, so the digit goes into the decimals instead. A
            // selection of the point alone refuses the key, and a longer one is shortened to start
            // after the point, which therefore survives.
            c = P + 1;
            if (c > e) {
                Select(P + 1, P + 2);
                Pass(nChar, c);
                // Holds for a field with one decimal, where the digit just typed was the last one.
                if (P + 1 == L - 1)
                    keybd_event(BYTE(VK_TAB), 0, KEYEVENTF_SILENT, 0);
            } else if (e == P + 1) {
                return;
            } else {
                Select(P + 1, e);
                Pass(nChar, c);
            }
            return;
        }
        // No room for another integer digit: without a selection the next character is
        // overwritten, so the point does not move.
        if (c == e)
            Select(c, c + 1);
        Pass(nChar, c);
        return;
    }
    Pass(nChar, c);
}

void CEditFormat::UpdateFormat(UINT nChar, int nPos)
{
    if (!m_bNumeric)
        return;
    CString text;
    GetWindowText(text);
    if (m_nDecimal > 0) {
        // Formatting comes first because the cut looks for the point, which the formatted text
        // has.
        text = CutIntegerPart(GetDoubleFormated(text));
        SetWindowTextW(text);
    }
    const int len = text.GetLength();
    const int point = text.Find(L'.');
    if (nChar == 8) {
        int p = nPos <= 0 ? 0 : nPos - 1;
        Select(p, p);
    } else if ((point >= 0 && point == len - 1) || (point < 0 && len == 0)) {
        Select(len + 1, len + 1);
    } else if (m_nDecimal > 0 && point >= 0 && nPos > point) {
        // Among the decimals the next one is selected so that the following key overwrites it: a
        // digit typed at 3 in 12.34 leaves 4 to 5 selected.
        Select(nPos + 1, nPos + 2);
    } else {
        Select(nPos + 1, nPos + 1);
    }
}

void CEditFormat::OnChange()
{
    if (!m_bNumeric || m_nDecimal == 0 || !m_bDelKey)
        return;
    CString text;
    GetWindowText(text);
    CString formatted = GetDoubleFormated(text);
    if (formatted == text)
        return;
    formatted = CutIntegerPart(formatted);
    // The selection is read before the text is replaced and put back afterwards, because setting
    // the text moves the caret.
    int s = 0, e = 0;
    GetSel(s, e);
    SetWindowTextW(formatted);
    SendMessage(EM_SETSEL, WPARAM(s), LPARAM(e));
    SendMessage(EM_SCROLLCARET, 0, 0);
}

BOOL CEditFormat::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* pResult)
{
    if (msg == WM_COMMAND && HIWORD(w) == EN_CHANGE) {
        OnChange();
        return TRUE; // reflected: the parent does not see it
    }
    return CEdit::OnChildNotify(msg, w, l, pResult);
}

// TAB is not asked for, so it stays with the dialog and moves the focus.
UINT CEditFormat::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

LRESULT CEditFormat::WindowProc(UINT msg, WPARAM w, LPARAM l)
{
    // The widget can be looked up only once the window exists, so this is tried on each message
    // until it has succeeded once.
    if (!m_bDropsOff && m_hWnd) {
        // Nothing may be dropped into the field from outside its rules.
        if (auto* widget = static_cast<QWidget*>(platform::WidgetOf(m_hWnd))) {
            widget->setAcceptDrops(false);
            m_bDropsOff = true;
        }
    }
    switch (msg) {
    case WM_PASTE:
    case WM_UNDO:
    case kEmUndo:
    case kEmCanUndo:
    case kWmDropFiles:
        return 0;
    case kEmEmptyUndoBuffer:
        return 0;
    default:
        return CEdit::WindowProc(msg, w, l);
    }
}
