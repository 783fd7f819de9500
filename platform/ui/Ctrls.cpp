// Edit, static and button classes: each operation is the control's message.
#include "Ctrls.h"
#include "WndInternal.h"

// Wraps the standard edit, static, button and combo box windows and the list view, progress bar,
// slider and date picker common controls as thin classes over CWnd. Create passes a fixed window
// class name to CWnd::Create, and later calls turn their arguments into one message for that
// window, so the control itself holds the text, items, ranges and selection. Const queries send
// through the global ::SendMessage with m_hWnd, while changes go through the member SendMessage.
// The window must therefore exist before the other methods are useful. CImageList is the
// exception: it sends no messages and keeps its size and bitmap handles in its own members.
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(L"EDIT", nullptr, style, rect, parent, id);
}
// Widening start through intptr_t keeps its sign, because -1 has a meaning: a start of -1 removes
// the selection, and 0 with an end of -1 selects all the text. The unnamed third argument has no
// effect here.
void CEdit::SetSel(int start, int end, BOOL) { SendMessage(EM_SETSEL, WPARAM(intptr_t(start)), LPARAM(end)); }
void CEdit::SetSel(DWORD selection, BOOL noScroll)
{
    // Each half goes through short so that 0xFFFF turns back into -1. For example, 0xFFFF0000
    // gives start 0 and end -1, which selects everything. Positions above 32767 can't be expressed
    // in this packed form.
    SetSel(int(short(LOWORD(selection))), int(short(HIWORD(selection))), noScroll);
}
void CEdit::GetSel(int& start, int& end) const
{
    // The control writes full 32-bit positions through these two pointers, so this overload also
    // works for text too long for the packed result of the other GetSel.
    DWORD s = 0, e = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, WPARAM(&s), LPARAM(&e));
    start = int(s);
    end = int(e);
}
// Start comes back in the low word and end in the high word, so a selection of characters 2 to 5
// reads as 0x00050002. Positions beyond 65535 don't fit.
DWORD CEdit::GetSel() const { return DWORD(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }
// With no selection the text is inserted at the caret. canUndo decides whether the user can undo
// the replacement.
void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) { SendMessage(EM_REPLACESEL, canUndo, LPARAM(text)); }
// The limit restrains what the user enters; it neither trims existing text nor stops longer text
// being set by the program.
void CEdit::LimitText(int max) { SendMessage(EM_LIMITTEXT, WPARAM(max), 0); }
UINT CEdit::GetLimitText() const { return UINT(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return BOOL(SendMessage(EM_SETREADONLY, readOnly, 0)); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(L"STATIC", text, style, rect, parent, id);
}
HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    // The wParam of 0 is IMAGE_BITMAP, and the reply is the bitmap that was shown before, or null
    // if there was none. The caller has to keep track of that handle when swapping images.
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, 0, LPARAM(bitmap)));
}

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(L"BUTTON", text, style, rect, parent, id);
}
int CButton::GetCheck() const { return int(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check), 0); }
UINT CButton::GetState() const { return UINT(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
// Changes only the pressed look of the button; the check state stays as it was and no click is
// generated.
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight, 0); }
// The button's own style bits are taken from the low byte, which drops the general window styles
// above it. A style of 0x50010003 yields 0x03, an automatic check box.
UINT CButton::GetButtonStyle() const { return UINT(GetStyle() & 0xFF); }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }

// ---- common controls ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

BOOL CImageList::Create(int cx, int cy, UINT, int, int)
{
    // Only the image size is kept; the flags and counts are ignored, and images already added stay
    // in the list.
    m_size = CSize(cx, cy);
    return TRUE;
}
int CImageList::Add(CBitmap* bitmap, CBitmap*)
{
    if (!bitmap)
        return -1;
    // The stored value is the bitmap's handle, not the CBitmap pointer, and the mask argument is
    // ignored. The returned index is the position in m_images: 0 for the first image, 1 for the
    // second.
    m_images.push_back(bitmap->m_hObject);
    return int(m_images.size()) - 1;
}
BOOL CImageList::GetImageInfo(int index, IMAGEINFO* info) const
{
    if (!info || index < 0)
        return FALSE;
    // An index past the end still succeeds but reports a null bitmap, so callers must check
    // hbmImage as well as the result. With two 16x16 images, index 5 gives TRUE, a null handle and
    // the rectangle 0, 0, 16, 16.
    info->hbmImage = index < int(m_images.size()) ? m_images[size_t(index)] : nullptr;
    info->rcImage = RECT{0, 0, m_size.cx, m_size.cy};
    return TRUE;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(L"SysListView32", nullptr, style, rect, parent, id);
}
int CListCtrl::GetItemCount() const { return int(::SendMessage(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }
int CListCtrl::InsertColumn(int col, const LVCOLUMN* column)
{
    return int(SendMessage(LVM_INSERTCOLUMNW, WPARAM(col), LPARAM(column)));
}
int CListCtrl::InsertColumn(int col, LPCTSTR heading, int format, int width, int subItem)
{
    LVCOLUMN c;
    // The mask tells the control which fields to read. Text and format are always supplied, while
    // -1 for width or subItem leaves that bit out and lets the control use its default. A width of
    // 120 with subItem -1 therefore sends text, format and width only.
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.fmt = format;
    c.pszText = const_cast<LPWSTR>(heading);
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(col, &c);
}
BOOL CListCtrl::DeleteColumn(int col) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(col), 0)); }
BOOL CListCtrl::GetColumn(int col, LVCOLUMN* column) const
{
    return BOOL(::SendMessage(m_hWnd, LVM_GETCOLUMNW, WPARAM(col), LPARAM(column)));
}
BOOL CListCtrl::SetColumn(int col, const LVCOLUMN* column)
{
    return BOOL(SendMessage(LVM_SETCOLUMNW, WPARAM(col), LPARAM(column)));
}
int CListCtrl::GetColumnWidth(int col) const { return int(::SendMessage(m_hWnd, LVM_GETCOLUMNWIDTH, WPARAM(col), 0)); }
BOOL CListCtrl::SetColumnWidth(int col, int cx)
{
    // The width travels in the low 16 bits, so the special value -1, which asks for automatic
    // sizing, is sent as 0xFFFF.
    return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(col), MAKELPARAM(cx, 0)));
}
int CListCtrl::InsertItem(const LVITEM* item) { return int(SendMessage(LVM_INSERTITEMW, 0, LPARAM(item))); }
int CListCtrl::InsertItem(int index, LPCTSTR text)
{
    // The zeros for state, image and lParam are placeholders: the mask names only the text, so the
    // control doesn't read them.
    return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0);
}
int CListCtrl::InsertItem(int index, LPCTSTR text, int image)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0);
}
int CListCtrl::InsertItem(UINT mask, int index, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM lParam)
{
    LVITEM it;
    it.mask = mask;
    // The requested position travels inside the structure, not in wParam. The reply is the index
    // actually used, which can differ in a sorted list, or -1 on failure, so later calls should
    // use the returned value.
    it.iItem = index;
    it.pszText = const_cast<LPWSTR>(text);
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = lParam;
    return InsertItem(&it);
}
BOOL CListCtrl::DeleteItem(int index) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(index), 0)); }
BOOL CListCtrl::DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS, 0, 0)); }
BOOL CListCtrl::GetItem(LVITEM* item) const { return BOOL(::SendMessage(m_hWnd, LVM_GETITEMW, 0, LPARAM(item))); }
BOOL CListCtrl::SetItem(const LVITEM* item) { return BOOL(SendMessage(LVM_SETITEMW, 0, LPARAM(item))); }
CString CListCtrl::GetItemText(int item, int subItem) const
{
    wchar_t buf[1024];
    // The stack buffer bounds the result: text longer than 1023 characters is cut to leave room
    // for the terminator. The count returned sets the string's length.
    int n = GetItemText(item, subItem, buf, 1024);
    return CString(buf, n);
}
int CListCtrl::GetItemText(int item, int subItem, LPTSTR buf, int max) const
{
    LVITEM it;
    it.iSubItem = subItem;
    it.pszText = buf;
    it.cchTextMax = max;
    // Terminating the buffer first means the caller reads an empty string, not stale memory, if
    // the control writes nothing.
    if (buf && max > 0)
        buf[0] = 0;
    return int(::SendMessage(m_hWnd, LVM_GETITEMTEXTW, WPARAM(item), LPARAM(&it)));
}
BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    LVITEM it;
    it.iSubItem = subItem;
    it.pszText = const_cast<LPWSTR>(text);
    return BOOL(SendMessage(LVM_SETITEMTEXTW, WPARAM(item), LPARAM(&it)));
}
DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEM it;
    it.mask = LVIF_PARAM;
    it.iItem = item;
    // A result of 0 means either a failed lookup or a stored value of 0; callers that must tell
    // them apart need GetItem.
    return GetItem(&it) ? DWORD_PTR(it.lParam) : 0;
}
BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    LVITEM it;
    it.mask = LVIF_PARAM;
    it.iItem = item;
    it.lParam = LPARAM(data);
    return SetItem(&it);
}
UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    return UINT(::SendMessage(m_hWnd, LVM_GETITEMSTATE, WPARAM(item), LPARAM(mask)));
}
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    LVITEM it;
    it.state = state;
    // Only bits in the mask change. Passing LVIS_SELECTED as state with a mask of LVIS_SELECTED
    // and LVIS_FOCUSED selects the item and takes its focus away. An item of -1 applies the change
    // to all items, which is why the index is sign-extended below.
    it.stateMask = mask;
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(intptr_t(item)), LPARAM(&it)));
}
int CListCtrl::GetNextItem(int item, int flags) const
{
    // The search begins after the given item, so -1 starts at the top and feeding each result back
    // in walks the matches until -1 is returned.
    return int(::SendMessage(m_hWnd, LVM_GETNEXTITEM, WPARAM(intptr_t(item)), LPARAM(flags)));
}
UINT CListCtrl::GetSelectedCount() const { return UINT(::SendMessage(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0)); }
int CListCtrl::GetSelectionMark() const { return int(::SendMessage(m_hWnd, LVM_GETSELECTIONMARK, 0, 0)); }
int CListCtrl::SetSelectionMark(int index) { return int(SendMessage(LVM_SETSELECTIONMARK, 0, LPARAM(index))); }
BOOL CListCtrl::EnsureVisible(int item, BOOL partialOK)
{
    return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(item), partialOK));
}
int CListCtrl::GetTopIndex() const { return int(::SendMessage(m_hWnd, LVM_GETTOPINDEX, 0, 0)); }
int CListCtrl::GetCountPerPage() const { return int(::SendMessage(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0)); }
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data)
{
    // The callback compares the lParam values stored with the items, not their indexes, and gets
    // data as its third argument. Items need meaningful item data before sorting.
    return BOOL(SendMessage(LVM_SORTITEMS, WPARAM(data), LPARAM(compare)));
}
DWORD CListCtrl::GetExtendedStyle() const { return DWORD(::SendMessage(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)); }
// A wParam of 0 means no mask, so the whole extended style is replaced. To add one bit, combine it
// with GetExtendedStyle first.
DWORD CListCtrl::SetExtendedStyle(DWORD style) { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(style))); }
CImageList* CListCtrl::SetImageList(CImageList* list, int type)
{
    return reinterpret_cast<CImageList*>(SendMessage(LVM_SETIMAGELIST, WPARAM(type), LPARAM(list)));
}
CImageList* CListCtrl::GetImageList(int type) const
{
    return reinterpret_cast<CImageList*>(::SendMessage(m_hWnd, LVM_GETIMAGELIST, WPARAM(type), 0));
}
BOOL CListCtrl::SetBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETBKCOLOR, 0, LPARAM(c))); }
BOOL CListCtrl::SetTextColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTCOLOR, 0, LPARAM(c))); }
BOOL CListCtrl::SetTextBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTBKCOLOR, 0, LPARAM(c))); }

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(L"COMBOBOX", nullptr, style, rect, parent, id);
}
int CComboBox::AddString(LPCTSTR s) { return int(SendMessage(CB_ADDSTRING, 0, LPARAM(s))); }
// An index of -1 appends to the end. Unlike AddString, this doesn't place the text in order in a
// sorted combo box.
int CComboBox::InsertString(int index, LPCTSTR s) { return int(SendMessage(CB_INSERTSTRING, WPARAM(intptr_t(index)), LPARAM(s))); }
int CComboBox::DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index, 0)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT, 0, 0); }
int CComboBox::GetCount() const { return int(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0)); }
int CComboBox::GetCurSel() const { return int(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0)); }
// Passing -1 clears the selection, and the reply is then -1 too, so that result isn't a sign of
// failure.
int CComboBox::SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(intptr_t(index)), 0)); }
int CComboBox::GetLBText(int index, CString& s) const
{
    int n = GetLBTextLen(index);
    // An invalid index makes the length query return a negative value; the output is emptied and
    // that value is handed back, so no buffer is sized from it.
    if (n < 0) {
        s.Empty();
        return n;
    }
    // One extra character holds the terminator the control writes, and the resize drops it again.
    // A length of 5 allocates 6 characters and leaves 5.
    std::wstring buf(size_t(n) + 1, L'\0');
    GetLBText(index, buf.data());
    buf.resize(size_t(n));
    s = CString(buf);
    return n;
}
// No buffer size is passed, so buf must have room for GetLBTextLen(index) + 1 characters.
int CComboBox::GetLBText(int index, LPTSTR buf) const { return int(::SendMessage(m_hWnd, CB_GETLBTEXT, WPARAM(index), LPARAM(buf))); }
int CComboBox::GetLBTextLen(int index) const { return int(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, WPARAM(index), 0)); }
int CComboBox::FindString(int start, LPCTSTR s) const
{
    // Matches items that begin with s, ignoring case, starting after the given index and wrapping
    // round to the top; -1 searches from the first item. FindStringExact needs the whole text to
    // match.
    return int(::SendMessage(m_hWnd, CB_FINDSTRING, WPARAM(intptr_t(start)), LPARAM(s)));
}
int CComboBox::FindStringExact(int start, LPCTSTR s) const
{
    return int(::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, WPARAM(intptr_t(start)), LPARAM(s)));
}
// Searches by prefix like FindString, but also makes the match the current selection. With no
// match the selection is unchanged.
int CComboBox::SelectString(int start, LPCTSTR s) { return int(SendMessage(CB_SELECTSTRING, WPARAM(intptr_t(start)), LPARAM(s))); }
DWORD_PTR CComboBox::GetItemData(int index) const { return DWORD_PTR(::SendMessage(m_hWnd, CB_GETITEMDATA, WPARAM(index), 0)); }
int CComboBox::SetItemData(int index, DWORD_PTR data) { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, show, 0); }
BOOL CComboBox::LimitText(int max) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(max), 0)); }

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(L"msctls_progress32", nullptr, style, rect, parent, id);
}
// Both limits are packed into one 32-bit value, hence the short parameters; larger ranges need
// SetRange32.
void CProgressCtrl::SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
void CProgressCtrl::SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, WPARAM(lower), LPARAM(upper)); }
void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    // The wParam picks the limit: TRUE returns the lower one and FALSE the upper one.
    lower = int(::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, 0));
    upper = int(::SendMessage(m_hWnd, PBM_GETRANGE, FALSE, 0));
}
// Returns the previous position, not the new one, as do OffsetPos and StepIt.
int CProgressCtrl::SetPos(int pos) { return int(SendMessage(PBM_SETPOS, WPARAM(pos), 0)); }
int CProgressCtrl::GetPos() const { return int(::SendMessage(m_hWnd, PBM_GETPOS, 0, 0)); }
int CProgressCtrl::OffsetPos(int delta) { return int(SendMessage(PBM_DELTAPOS, WPARAM(delta), 0)); }
int CProgressCtrl::SetStep(int step) { return int(SendMessage(PBM_SETSTEP, WPARAM(step), 0)); }
int CProgressCtrl::StepIt() { return int(SendMessage(PBM_STEPIT, 0, 0)); }

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(L"msctls_trackbar32", nullptr, style, rect, parent, id);
}
int CSliderCtrl::GetPos() const { return int(::SendMessage(m_hWnd, TBM_GETPOS, 0, 0)); }
void CSliderCtrl::SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, LPARAM(pos)); }
// The two limits share one 32-bit value, so each must fit in 16 bits; 0 to 100 is sent as
// 0x00640000. SetRangeMin and SetRangeMax send a full value each.
void CSliderCtrl::SetRange(int min, int max, BOOL redraw) { SendMessage(TBM_SETRANGE, redraw, MAKELPARAM(min, max)); }
void CSliderCtrl::SetRangeMin(int min, BOOL redraw) { SendMessage(TBM_SETRANGEMIN, redraw, LPARAM(min)); }
void CSliderCtrl::SetRangeMax(int max, BOOL redraw) { SendMessage(TBM_SETRANGEMAX, redraw, LPARAM(max)); }
int CSliderCtrl::GetRangeMin() const { return int(::SendMessage(m_hWnd, TBM_GETRANGEMIN, 0, 0)); }
int CSliderCtrl::GetRangeMax() const { return int(::SendMessage(m_hWnd, TBM_GETRANGEMAX, 0, 0)); }
void CSliderCtrl::GetRange(int& min, int& max) const
{
    min = GetRangeMin();
    max = GetRangeMax();
}
// Takes effect only on a slider created with the TBS_AUTOTICKS style.
void CSliderCtrl::SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, WPARAM(freq), 0); }
int CSliderCtrl::SetPageSize(int size) { return int(SendMessage(TBM_SETPAGESIZE, 0, LPARAM(size))); }
int CSliderCtrl::SetLineSize(int size) { return int(SendMessage(TBM_SETLINESIZE, 0, LPARAM(size))); }

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(L"SysDateTimePick32", nullptr, style, rect, parent, id);
}
DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME time) const
{
    // The reply is a status code, not a boolean: GDT_VALID, which is 0, means time was filled in,
    // and GDT_NONE means the control's check box is cleared.
    return DWORD(::SendMessage(m_hWnd, DTM_GETSYSTEMTIME, 0, LPARAM(time)));
}
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time) { return BOOL(SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(time))); }
// A null format puts the control back to the default format for its style.
BOOL CDateTimeCtrl::SetFormat(LPCTSTR format) { return BOOL(SendMessage(DTM_SETFORMATW, 0, LPARAM(format))); }
