// Database edits: the bound edit and the fast input edit.
#include "VellDBEdit.h"

#include "Format.h"
#include "VellDBDialog.h"
#include "VellDBField.h"

#include <cmath>
#include <cstring>

// Moves a column's value between the dataset and an edit on a database screen, with focus changes
// as the main trigger. Losing the focus leads to a save, the save writes into the field object and
// then asks the screen to recalculate, and gaining the focus turns the screen to the right page
// and keyboard. Navigation helpers therefore often focus the screen first, just to force that
// save. The fast input edit keeps the binding and the navigation, but splits its text with a
// partner edit while it is being typed and stores the remainder by its own rules.
IMPLEMENT_DYNAMIC(CVellDBEdit, CEditFormat)

namespace {

// The key is only queued as keyboard input, so its effect on the edit comes after the current
// handler has returned.
void Key(BYTE vk, bool up) { keybd_event(vk, 0, KEYEVENTF_SILENT | (up ? KEYEVENTF_KEYUP : 0), 0); }

// "%lu" of the leading digits (none: 0).
unsigned long LeadingNumber(const CString& text)
{
    // The 64-bit total cannot overflow, because it is held at 4294967295 after each digit.
    // "99999999999" therefore gives 4294967295.
    unsigned long long n = 0;
    for (wchar_t c : text.str()) {
        // A sign or a blank also ends the number: "-5" and " 5" both give 0, so callers remove
        // blanks first.
        if (c < L'0' || c > L'9')
            break;
        n = n * 10 + unsigned(c - L'0');
        if (n > 0xFFFFFFFFull)
            n = 0xFFFFFFFFull;
    }
    return (unsigned long)n;
}

CString Number(unsigned long n) { return CString::FromUtf8(std::to_string(n)); }

// Clearing the lowest set bit leaves nothing when there was only one: 0x0004 & 0x0003 is 0, while
// 0x0006 & 0x0005 is 0x0004. Zero counts as no page at all.
bool IsSingleBit(WORD w) { return w != 0 && (w & (w - 1)) == 0; }

bool QualifiesForFocus(CWnd* w)
{
    if (!w->IsWindowVisible() || !w->IsWindowEnabled() || (w->GetStyle() & ES_READONLY))
        return false;
    // The class name must match exactly, so a derived class with runtime information of its own
    // has to be added to the list. CVellDBFastInputEdit declares none, reports "CVellDBEdit" and
    // qualifies that way.
    const char* name = w->GetRuntimeClass()->m_lpszClassName;
    for (const char* ok : {"CComboBox", "CEdit", "CEditFormat", "CVellDBEdit"})
        if (std::strcmp(name, ok) == 0)
            return true;
    return false;
}

} // namespace

// ---- CVellDBEdit ---------------------------------------------------------------------------

CVellDBEdit::CVellDBEdit(CVellDBField* pField, DWORD dwPageMask, CVellKeyboard* pKeyboard, int nLabelID1,
                         int nLabelID2, CVellDBEdit* pNextEdit)
    : m_dwPageMask(dwPageMask),
      m_nLabelID1(nLabelID1),
      m_nLabelID2(nLabelID2),
      m_pField(pField),
      m_pEditKeyboard(pKeyboard),
      m_pNextEdit(pNextEdit)
{
    // The format comes from the column, so m_pField must be set already. If two edits are bound to
    // one column, the one constructed last is the one the column points to.
    SetMask();
    if (m_pField)
        m_pField->m_pEdit = this;
}

CVellDBEdit::CVellDBEdit(CVellDBField* pField, DWORD dwPageMask, int nLabelID1, int nLabelID2,
                         CVellDBEdit* pNextEdit)
    : CVellDBEdit(pField, dwPageMask, nullptr, nLabelID1, nLabelID2, pNextEdit)
{
}

CVellDBEdit::~CVellDBEdit()
{
    // Only this edit's own link is cleared; another edit bound to the column later keeps its link.
    // The column is read here, so it must outlive the edit.
    if (m_pField && m_pField->m_pEdit == this)
        m_pField->m_pEdit = nullptr;
}

CVellDBDialog* CVellDBEdit::Screen() const { return dynamic_cast<CVellDBDialog*>(GetParent()); }

void CVellDBEdit::SetMask()
{
    if (!m_pField)
        return;
    if (m_pField->m_nType == CVellDBField::FT_BSTR)
        SetFieldFormat(short(m_pField->m_nLen), -1);
    else
        SetFieldFormat(short(m_pField->m_nLen), short(m_pField->m_nDecimals));
}

void CVellDBEdit::SetText()
{
    if (!m_pField || !m_hWnd)
        return;
    // Numbers are shown by the column's blanking rule, so 0 may appear as blanks. Text is shown as
    // stored, without padding to the column length.
    CString text = m_pField->m_nType == CVellDBField::FT_LONG ? m_pField->GetFormatedValue()
                                                                : m_pField->GetBstrValue();
    // The flag is down only while the text is being set, and it ends as TRUE whatever it was
    // before.
    m_bDelKey = FALSE;
    CWnd::SetWindowText(text);
    m_bDelKey = TRUE;
}

long CVellDBEdit::SetValue(long lValue)
{
    // The old value has to be copied before the column is overwritten. Neither overload calls
    // Calc, which is left to Save, and both need a bound column.
    m_pField->m_vPrevValue = m_pField->m_vValue;
    m_pField->SetLValue(lValue);
    SetText();
    return lValue;
}

void CVellDBEdit::SetValue(CString strValue)
{
    m_pField->m_vPrevValue = m_pField->m_vValue;
    m_pField->SetBstrValue(strValue);
    SetText();
}

long CVellDBEdit::GetValue() const { return m_pField->GetLValue(); }

int CVellDBEdit::IsEmpty() const { return m_pField->IsEmpty(); }

void CVellDBEdit::Save()
{
    if (!m_pField || !m_hWnd)
        return;
    CString text;
    GetWindowText(text);
    if (m_pField->m_nType == CVellDBField::FT_LONG) {
        // Numbers are compared in the column's scaled form: with 2 decimals "12.5" becomes 1250,
        // so "12.5" and "12.50" count as the same value.
        long value = m_pField->ValueFromText(text);
        if (value == m_pField->GetLValue()) {
            // The value is the same but the typed text may look different, so it is shown again in
            // the column's format.
            SetText();
            if (!m_bAlwaysNotify)
                return;
        } else {
            SetValue(value);
        }
    } else {
        if (text == m_pField->GetBstrValue()) {
            if (!m_bAlwaysNotify)
                return;
        } else {
            SetValue(text);
        }
    }
    // Calc runs after the column holds the new value and gets the column's name. Unchanged input
    // gets this far only with m_bAlwaysNotify.
    if (CVellDBDialog* screen = Screen())
        screen->Calc(m_pField->m_strName);
}

void CVellDBEdit::ShowField(WORD wPage)
{
    int cmd;
    // With mask 0x00020001 the edit is shown on page 1, left as it is on page 2 and hidden on page
    // 4. The low word is tested first and wins if a page is in both.
    if (wPage & LOWORD(m_dwPageMask)) {
        // OnSetFocus returns to this page when an edit that lives on several pages gets the focus
        // while none of them is showing.
        m_wLastPage = wPage;
        cmd = SW_SHOW;
    } else if (wPage & HIWORD(m_dwPageMask)) {
        return;
    } else {
        cmd = SW_HIDE;
    }
    ShowWindow(cmd);
    CWnd* parent = GetParent();
    for (int id : {m_nLabelID1, m_nLabelID2})
        if (id != 0 && parent)
            if (CWnd* label = parent->GetDlgItem(id))
                label->ShowWindow(cmd);
}

void CVellDBEdit::FocusScreen()
{
    if (CVellDBDialog* screen = Screen())
        screen->FocusScreen();
    else if (CWnd* parent = GetParent())
        parent->SetFocus();
}

void CVellDBEdit::AfterInput()
{
    CVellDBDialog* screen = Screen();
    // Visibility is not required here: an edit on another page may be chosen, since its OnSetFocus
    // switches the screen to its page.
    auto usable = [](CVellDBEdit* e) { return e && e->m_hWnd && e->IsWindowEnabled(); };
    if (usable(m_pNextEdit)) {
        // Focusing the screen first makes this edit lose the focus even when the next edit is this
        // same one; otherwise Windows would report no change and nothing would be saved.
        FocusScreen();
        m_pNextEdit->SetFocus();
    } else if (screen && usable(screen->m_pStartEdit)) {
        FocusScreen();
        screen->m_pStartEdit->SetFocus();
    } else {
        SetFocusNext();
    }
}

void CVellDBEdit::SetFocusNext()
{
    // Walks the sibling windows in their z-order, which in a dialog is the tab order, and does not
    // wrap round at the end.
    for (CWnd* w = GetWindow(GW_HWNDNEXT); w; w = w->GetWindow(GW_HWNDNEXT))
        if (QualifiesForFocus(w)) {
            w->SetFocus();
            return;
        }
    // None: focus the screen and this edit again, so that it saves.
    FocusScreen();
    SetFocus();
}

void CVellDBEdit::SetFocusPrev()
{
    // When no earlier control qualifies, the focus simply stays here and nothing is saved, unlike
    // SetFocusNext.
    for (CWnd* w = GetWindow(GW_HWNDPREV); w; w = w->GetWindow(GW_HWNDPREV))
        if (QualifiesForFocus(w)) {
            w->SetFocus();
            return;
        }
}

LRESULT CVellDBEdit::WindowProc(UINT msg, WPARAM w, LPARAM l)
{
    // The BEGIN message moves the focus on, and the END message stores the text while the focus
    // stays. Neither reaches the base class.
    if (msg == WM_KEYB_TEXT_BEGIN) {
        AfterInput();
        return 0;
    }
    if (msg == WM_KEYB_TEXT_END) {
        Save();
        return 0;
    }
    return CEditFormat::WindowProc(msg, w, l);
}

// Without these flags a dialog would use the arrows and TAB for its own navigation, and the
// handling in OnKeyDown and OnChar would not see them.
UINT CVellDBEdit::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; }

void CVellDBEdit::SelectAll()
{
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET, 0, 0);
}

void CVellDBEdit::SelectBackwards()
{
    // A start of -1 drops the selection. The queued Shift+Home then selects again from the caret,
    // once this handler is done.
    SendMessage(EM_SETSEL, WPARAM(-1), 0);
    SendMessage(EM_SCROLLCARET, 0, 0);
    Key(BYTE(VK_SHIFT), false);
    Key(BYTE(VK_HOME), false);
    Key(BYTE(VK_SHIFT), true);
}

void CVellDBEdit::TypeDecimalPoint()
{
    // The '#' may have been typed with Shift held down. Shift is released first so that the period
    // key gives a point and not its shifted character.
    Key(BYTE(VK_SHIFT), true);
    Key(BYTE(VK_OEM_PERIOD), false);
    Key(BYTE(VK_OEM_PERIOD), true);
}

void CVellDBEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CWnd* owner = GetOwner();
    switch (nChar) {
    case 10:
        if (CVellDBDialog* screen = Screen())
            screen->Scan();
        return;
    case VK_RETURN:
        if (owner)
            owner->SendMessage(WM_COMMAND, IDOK, 0);
        return;
    case VK_UP:
    case VK_DOWN:
        // The key code itself serves as the command id, so the owner has to treat commands 38 (up)
        // and 40 (down) as row or field movement of its own.
        if (owner)
            owner->SendMessage(WM_COMMAND, nChar, 0);
        return;
    case VK_LEFT: {
        // The arrows move a selection of one character, so that the next key typed replaces it.
        // With characters 2 to 3 selected, Left selects 1 to 2; at the start of the text it leaves
        // the edit.
        int start = 0, end = 0;
        GetSel(start, end);
        if (start == 0) {
            SetFocusPrev();
            return;
        }
        SendMessage(EM_SETSEL, WPARAM(start - 1), start);
        SendMessage(EM_SCROLLCARET, 0, 0);
        return;
    }
    case VK_RIGHT: {
        CString text;
        GetWindowText(text);
        const int len = text.GetLength();
        int start = 0, end = 0;
        GetSel(start, end);
        // Leaves when the whole text is selected, when the caret stands at the end, or when the
        // text is empty. In "123" with the last character selected (2 to 3), the first Right only
        // puts the caret at the end and the second one leaves.
        if ((start == 0 || start == len) && end == len) {
            SetFocusNext();
            return;
        }
        // A bare caret at the start selects the first character; adding 1 as below would skip it.
        if (start == 0 && end == 0)
            SendMessage(EM_SETSEL, 0, 1);
        else
            SendMessage(EM_SETSEL, WPARAM(start + 1), start + 2);
        SendMessage(EM_SCROLLCARET, 0, 0);
        return;
    }
    default:
        CEditFormat::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void CVellDBEdit::OnKillFocus(CWnd* pNewWnd)
{
    // The base class handles the focus loss first, so Save reads the text as the base class leaves
    // it.
    CEditFormat::OnKillFocus(pNewWnd);
    Save();
}

void CVellDBEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_TAB) {
        AfterInput();
        return;
    }
    if (nChar == L'#' && m_pField && m_pField->m_nType == CVellDBField::FT_LONG) {
        TypeDecimalPoint();
        return;
    }
    int start = 0, end = 0;
    GetSel(start, end);
    // Taken before the base class handles the character, because that moves the caret. In a column
    // of 5 characters, a key typed at position 4 fills the field and the focus moves on.
    const bool last = m_pField && start == int(m_pField->m_nLen) - 1;
    CEditFormat::OnChar(nChar, nRepCnt, nFlags);
    // Handling the character may have destroyed the window, so the handle is tested again.
    if (last && m_hWnd)
        AfterInput();
}

void CVellDBEdit::OnSetFocus(CWnd* pOldWnd)
{
    CEditFormat::OnSetFocus(pOldWnd);
    CVellDBDialog* screen = Screen();
    if (screen && screen->m_bActive) {
        SelectAll();
        if (m_pField && m_pField->m_nType == CVellDBField::FT_BSTR && !(GetStyle() & ES_READONLY))
            SelectBackwards();
    }
    m_bJustFocused = TRUE;
    if (!screen)
        return;
    // If the current page is not among the edit's pages, a sole page is taken, then the page it
    // was last shown on, then its lowest page. For pages 0x000C that is 0x000C & 0xFFF4, which is
    // 0x0004.
    WORD page = LOWORD(m_dwPageMask);
    if (!(page & screen->m_wPage)) {
        if (IsSingleBit(page)) {
            screen->m_wPage = page;
            m_wLastPage = page;
        } else if (m_wLastPage != 0) {
            screen->m_wPage = m_wLastPage;
        } else {
            // Never shown yet: its first page, so that the screen does not go blank.
            screen->m_wPage = WORD(page & (~page + 1));
            m_wLastPage = screen->m_wPage;
        }
    }
    // The page and the keyboard are in place before FieldEntered, so the screen's reaction to the
    // field has the last word.
    screen->ShowPage();
    screen->SetKeyboard(m_pEditKeyboard ? m_pEditKeyboard : screen->m_pDefKeyboard);
    if (m_pField)
        screen->FieldEntered(m_pField->m_strName);
}

void CVellDBEdit::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Must be cleared before the base class runs. A click on an unfocused edit sets the focus in
    // there, and OnSetFocus raises the flag again, so button-up selects the text. A click on an
    // edit that already has the focus leaves the flag down and the caret where it was put.
    m_bJustFocused = FALSE;
    CEditFormat::OnLButtonDown(nFlags, point);
}

void CVellDBEdit::OnLButtonUp(UINT nFlags, CPoint point)
{
    CEditFormat::OnLButtonUp(nFlags, point);
    if (!m_bJustFocused)
        return;
    SelectAll();
    if (m_pField && m_pField->m_nType == CVellDBField::FT_BSTR)
        SelectBackwards();
}

// ---- CVellDBFastInputEdit ------------------------------------------------------------------

CVellDBFastInputEdit::CVellDBFastInputEdit(CVellDBField* pField, CVellDBEdit* pPartner, int nPageMask,
                                           int nLabelID1, int nLabelID2, CVellDBEdit* pNextEdit)
    : CVellDBEdit(pField, DWORD(nPageMask), nLabelID1, nLabelID2, pNextEdit), m_pPartner(pPartner)
{
    // The base constructor has already set the column's format, and this call replaces it.
    SetFieldFormat(5, 2);
}

CVellDBFastInputEdit::CVellDBFastInputEdit(CVellDBField* pField, CVellDBEdit* pPartner, int nPageMask,
                                           CVellKeyboard* pKeyboard, int nLabelID1, int nLabelID2,
                                           CVellDBEdit* pNextEdit)
    : CVellDBEdit(pField, DWORD(nPageMask), pKeyboard, nLabelID1, nLabelID2, pNextEdit), m_pPartner(pPartner)
{
}

CVellDBFastInputEdit::~CVellDBFastInputEdit() = default;

void CVellDBFastInputEdit::PartnerText(const CString& text)
{
    if (!m_pPartner || !m_pPartner->m_hWnd)
        return;
    // Setting the text is not enough, as the partner does not have the focus and would not save by
    // itself. Its Save also triggers Calc for the partner's column.
    m_pPartner->SetWindowTextW(text);
    m_pPartner->Save();
}

CString CVellDBFastInputEdit::GetDoubleFormated(const CString& strText)
{
    CString text = strText;
    text.Remove(L' ');
    // Each call decides the split anew, so a caller that needs the state must copy it before
    // anything formats again.
    m_nSplitState = 0;
    const int point = text.Find(L'.');
    const int len = text.GetLength();
    if (point < 0) {
        // "1234" gives the partner "12" and leaves "34"; "12345" leaves "345". The rest is read as
        // a number, so "1205" leaves "5". Empty text comes out as "0".
        if (len >= 4) {
            PartnerText(text.Left(2));
            text = text.Mid(2);
            m_nSplitState = 4;
        }
        return Number(LeadingNumber(text));
    }
    if (len == 4 && point == 3) { // three digits before the point: refused
        m_nSplitState = 3;
        MessageBeep(10);
        return CString();
    }
    if (len == 4 && point == 2) { // the whole entry is the partner's
        // This column is zeroed before the partner is stored, so that the Calc set off by the
        // partner does not add in this edit's old value.
        if (m_pField)
            m_pField->SetLValue(0);
        PartnerText(text);
        m_nSplitState = 2;
        return CString();
    }
    if (len == 4 && point == 1) { // "1.23": the partner gets "1.2", this edit "3"
        if (m_pField)
            m_pField->SetLValue(0);
        PartnerText(text.Left(3));
        m_nSplitState = 1;
        return text.Mid(3);
    }
    // Nothing is moved here; the state only makes UpdateFormat put the caret at the end.
    if (point == 0)
        m_nSplitState = 1;
    double value = platform::ParseDouble(text.str());
    if (!std::isfinite(value))
        value = 0;
    // As many decimals are kept as were typed. Right after the point there are none, and stripping
    // the zeros below leaves "12.", so that typing can go on.
    const int decimals = len - point - 1;
    if (decimals > 0)
        return CString::FromUtf8(platform::FormatFixed(value, decimals));
    CString out = CString::FromUtf8(platform::FormatFixed(value, 6));
    out.TrimRight(L'0');
    return out;
}

void CVellDBFastInputEdit::UpdateFormat(UINT nChar, int nPos)
{
    CString text;
    GetWindowText(text);
    const CString copy = text;
    CString out = GetDoubleFormated(text);
    const int state = m_nSplitState;
    const bool changed = out != copy;
    const int point = out.Find(L'.');
    // Cuts the integer part to the permitted digits and keeps the fraction: with 2 digits "123.4"
    // becomes "12.4".
    if (point > int(GetPrefixDecimal()))
        out = out.Left(GetPrefixDecimal()) + out.Mid(point);
    SetWindowTextW(out);
    m_nSplitState = state; // setting the text formats it again; the entry's split counts
    if (changed) {
        if (m_pPartner)
            m_pPartner->Save();
        if (CVellDBDialog* screen = Screen(); screen && m_pField)
            screen->Calc(m_pField->m_strName);
    }
    // The zero is selected so that the next digit replaces it.
    if (out == L"0") {
        Save();
        SelectAll();
        return;
    }
    // Backspace takes the caret one place back from where it was, but not below 0.
    if (nChar == 8) {
        int p = nPos <= 0 ? 0 : nPos - 1;
        SendMessage(EM_SETSEL, WPARAM(p), p);
        SendMessage(EM_SCROLLCARET, 0, 0);
        return;
    }
    switch (m_nSplitState) {
    case 1: {
        int end = GetWindowTextLength();
        SendMessage(EM_SETSEL, WPARAM(end), end);
        SendMessage(EM_SCROLLCARET, 0, 0);
        break;
    }
    case 2:
    case 3:
    case 4:
        Save();
        SelectAll();
        // Only a split of four digits completes this edit's part, so "1234" moves on at once. In
        // states 2 and 3 the focus stays for a new entry.
        if (m_nSplitState == 4)
            AfterInput();
        break;
    default:
        SendMessage(EM_SETSEL, WPARAM(nPos + 1), nPos + 1);
        SendMessage(EM_SCROLLCARET, 0, 0);
        break;
    }
}

void CVellDBFastInputEdit::OnKillFocus(CWnd* pNewWnd)
{
    // Calls CEditFormat directly and passes over CVellDBEdit's handler, whose Save would store the
    // text before it is completed and split here.
    CEditFormat::OnKillFocus(pNewWnd);
    CString text;
    GetWindowText(text);
    const int point = text.Find(L'.');
    if (point >= 1) {
        // An unfinished decimal entry: complete it (which splits it) and stay. A text
        // that is complete already ("12." shown as "12.00") is stored below, so that
        // the field can always be left.
        CString completed = text;
        // With 2 decimals "1.2" becomes "1.20", which splits into "1.2" for the partner and "0"
        // for this edit.
        while (completed.GetLength() - point - 1 < int(GetDecimal()))
            completed += L'0';
        if (completed != text) {
            SetWindowTextW(completed);
            SetFocus();
            SelectAll();
            return;
        }
    }
    if (!m_pField)
        return;
    // From 200 up, the first digit goes to the partner: "250" gives it "2" and stores 50 here,
    // while "150" is stored whole.
    if (platform::ParseDouble(text.str()) >= 200.0) {
        m_pField->SetLValue(0);
        text.Remove(L' ');
        PartnerText(text.Left(1));
        text = text.Mid(1);
    }
    text.Remove(L' ');
    // Takes the digits before the point without scaling by the decimals, so "12.00" is stored as
    // 12.
    const long value = long(LeadingNumber(text));
    if (value == m_pField->GetLValue()) {
        SetText();
    } else {
        m_pField->m_vPrevValue = m_pField->m_vValue;
        m_pField->SetLValue(value);
        SetText();
        if (CVellDBDialog* screen = Screen())
            screen->Calc(m_pField->m_strName);
    }
    SelectAll();
}

void CVellDBFastInputEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_TAB) {
        AfterInput();
        return;
    }
    if (nChar == L'#' && m_pField && m_pField->m_nType == CVellDBField::FT_LONG) {
        TypeDecimalPoint();
        return;
    }
    // Skips CVellDBEdit's move at the last position; here UpdateFormat decides after the split
    // when to go on.
    CEditFormat::OnChar(nChar, nRepCnt, nFlags);
}
