// The self-sizing, sortable report list view.
#include "AutoListCtrl.h"

#include "Format.h"

#include <climits>
#include <cwctype>

// Keeps a second copy of each inserted row's texts beside the list view and sorts by that copy, so
// that comparing does not have to query the control. The copy hangs on the row's lParam and is
// owned by m_caches; the caller's own item data lives inside it. Cell changes only mark their
// columns, and one posted message sizes them together later. WindowProc does that sizing earlier
// when some other message might depend on the widths.
IMPLEMENT_DYNAMIC(CAutoListCtrl, CListCtrl)

CString CAutoListItemData::Text(int column) const
{
    // A column without a stored text reads as empty and is not added to the map.
    auto it = m_texts.find(WORD(column));
    return it == m_texts.end() ? CString() : it->second;
}

CAutoListCtrl::~CAutoListCtrl()
{
    // Frees the caches still registered, whether or not the window and its rows exist any more.
    for (CAutoListItemData* p : m_caches)
        delete p;
    m_caches.clear();
}

// ---- columns ------------------------------------------------------------------------

void CAutoListCtrl::StoreMinimum(int nCol, int nWidth)
{
    if (nCol < 0)
        return;
    // The array holds unsigned values, so a negative width is stored as 0.
    m_aMinWidths.SetAtGrow(nCol, DWORD(std::max(0, nWidth)));
}

int CAutoListCtrl::GetHeaderWidth(int nCol) const
{
    return nCol >= 0 && nCol < m_aMinWidths.GetSize() ? int(m_aMinWidths[nCol]) : 0;
}

void CAutoListCtrl::AutosizeColumn(int nCol)
{
    SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(nCol), LPARAM(LVSCW_AUTOSIZE_USEHEADER));
}

void CAutoListCtrl::SizeColumn(int nCol)
{
    AutosizeColumn(nCol);
    // The image width is taken off because SetMinColumnWidth adds it again. With 80 measured and
    // 16 for the image, 64 is compared with the stored minimum, and the column ends at 80 or more.
    int width = GetColumnWidth(nCol) - (nCol == 0 ? m_nImageWidth : 0);
    SetMinColumnWidth(nCol, std::max(width, GetHeaderWidth(nCol)));
}

namespace {
UINT SizingMessage()
{
    static const UINT msg = RegisterWindowMessage(L"CAutoListCtrl.SizeChangedColumns");
    return msg;
}
} // namespace

void CAutoListCtrl::ColumnChanged(int nCol)
{
    if (nCol < 0)
        return;
    if (size_t(nCol) >= m_changedColumns.size())
        m_changedColumns.resize(size_t(nCol) + 1, 0);
    m_changedColumns[size_t(nCol)] = 1;
    // One message serves all changes until it arrives. The flag takes the result of the post, so
    // after a failed post the next change tries again.
    if (!m_sizingPosted && m_hWnd)
        m_sizingPosted = ::PostMessage(m_hWnd, SizingMessage(), 0, 0);
}

void CAutoListCtrl::SizeChangedColumns()
{
    // Column by column from the left: the last column fills what the others leave.
    std::vector<char> changed;
    // The marks are taken away first. Sizing sends messages to this same window, and WindowProc
    // would otherwise start the sizing again from inside it.
    changed.swap(m_changedColumns);
    for (size_t c = 0; c < changed.size(); ++c)
        if (changed[c])
            SizeColumn(int(c));
}

LRESULT CAutoListCtrl::SendOwn(UINT msg, WPARAM w, LPARAM l) const
{
    // A counter and not a flag, so that nested calls work. SendMessage returns only when the
    // message has been handled, so the mark covers the whole pass through WindowProc.
    ++m_ownMessages;
    LRESULT r = m_hWnd ? ::SendMessage(m_hWnd, msg, w, l) : 0;
    --m_ownMessages;
    return r;
}

LRESULT CAutoListCtrl::WindowProc(UINT msg, WPARAM w, LPARAM l)
{
    if (msg == SizingMessage()) {
        // Cleared before the sizing, so that a change made during it can post a new message.
        m_sizingPosted = false;
        SizeChangedColumns();
        return 0;
    }
    if (msg == WM_DESTROY) {
        // Nothing shows the columns any more; a later window of this object posts afresh.
        m_changedColumns.clear();
        m_sizingPosted = false;
    }
    // Reading rows and their states, and this class's own cell changes, leave the sizing
    // pending; anything else may read or change what the widths come from.
    switch (msg) {
    case LVM_GETITEMCOUNT:
    case LVM_GETITEMW:
    case LVM_GETITEMTEXTW:
    case LVM_GETITEMSTATE:
    case LVM_SETITEMSTATE:
    case LVM_GETNEXTITEM:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETSELECTIONMARK:
    case LVM_SETSELECTIONMARK:
        break;
    default:
        // Runs before the message is passed on, so that a query for a column width, for example,
        // is answered with the final width.
        if (!m_ownMessages && !m_changedColumns.empty())
            SizeChangedColumns();
        break;
    }
    return CListCtrl::WindowProc(msg, w, l);
}

void CAutoListCtrl::SetMinColumnWidth(int nCol, int nWidth)
{
    int want = nWidth + (nCol == 0 ? m_nImageWidth : 0);
    // Only ever widens; a column already wider than the minimum is left alone.
    if (GetColumnWidth(nCol) < want)
        SetColumnWidth(nCol, want);
}

int CAutoListCtrl::InsertColumn(int nCol, LPCTSTR heading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    col.fmt = nFormat;
    col.cx = nWidth;
    col.pszText = const_cast<LPWSTR>(heading ? heading : L"");
    // With -1 the subitem field is left out of the mask and the list view assigns it.
    if (nSubItem != -1) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &col);
}

int CAutoListCtrl::InsertColumn(int nCol, LVCOLUMN* pColumn)
{
    if (!pColumn)
        return -1;
    if (nCol == -1)
        nCol = m_nColumnCount;
    // A width of -1 asks for measuring. The column is inserted with width 0, and the caller's
    // structure later gets the measured width.
    const bool autosize = (pColumn->mask & LVCF_WIDTH) && pColumn->cx == -1;
    LVCOLUMN col = *pColumn;
    if (autosize)
        col.cx = 0;
    int at = int(SendMessage(LVM_INSERTCOLUMNW, WPARAM(nCol), LPARAM(&col)));
    if (at < 0)
        return -1;
    int width = pColumn->cx;
    const bool appended = at >= m_nColumnCount;
    if (autosize || appended) {
        // The list view fills its last column to the edge; a column is sized to its own
        // header and contents, so it is measured while a spare column stands behind it.
        // A column given a width is shown at least as wide as its header, so that the
        // header reads whole while there are no rows; the width given stays its minimum.
        LVCOLUMN spare;
        spare.mask = LVCF_WIDTH;
        spare.cx = 0;
        // The spare column is deleted only if its insertion succeeded, since otherwise there is
        // nothing of ours at that index.
        const bool spared = appended && SendMessage(LVM_INSERTCOLUMNW, WPARAM(at + 1), LPARAM(&spare)) >= 0;
        AutosizeColumn(at);
        if (spared)
            SendMessage(LVM_DELETECOLUMN, WPARAM(at + 1), 0);
        const int measured = GetColumnWidth(at);
        if (autosize) {
            width = measured;
            pColumn->cx = width;
        } else {
            SetColumnWidth(at, std::max(width, measured));
        }
    }
    if (at < m_nColumnCount) {
        SetMinColumnWidth(at, width);
    } else {
        m_nColumnCount = at + 1;
        StoreMinimum(at, width);
        // A new column sorts as text until SetColumnType says otherwise.
        m_aColumnTypes.SetAtGrow(at, SORT_TEXT);
    }
    return at;
}

BOOL CAutoListCtrl::DeleteColumn(int nCol)
{
    if (!CListCtrl::DeleteColumn(nCol))
        return FALSE;
    if (m_nColumnCount != 0)
        --m_nColumnCount;
    return TRUE;
}

BOOL CAutoListCtrl::SetColumnText(int nCol, LPCTSTR text)
{
    LVCOLUMN col;
    col.mask = LVCF_TEXT;
    col.pszText = const_cast<LPWSTR>(text ? text : L"");
    if (!SendMessage(LVM_SETCOLUMNW, WPARAM(nCol), LPARAM(&col)))
        return FALSE;
    // A heading widens the column to its stored minimum if needed. An empty heading drops that
    // minimum and closes the column to width 0.
    if (text && *text) {
        AutosizeColumn(nCol);
        SetMinColumnWidth(nCol, GetHeaderWidth(nCol));
    } else {
        StoreMinimum(nCol, 0);
        SetColumnWidth(nCol, 0);
    }
    return TRUE;
}

BOOL CAutoListCtrl::SetColumnType(int nCol, int nType)
{
    // The range test relies on SORT_TEXT being the lowest type and SORT_DATE the highest; a new
    // type has to lie between them to be accepted.
    if (nCol < 0 || nCol >= m_nColumnCount || nType < SORT_TEXT || nType > SORT_DATE)
        return FALSE;
    m_aColumnTypes.SetAtGrow(nCol, DWORD(nType));
    return TRUE;
}

int CAutoListCtrl::GetColumnType(int nCol) const
{
    if (nCol < 0 || nCol >= m_nColumnCount)
        return -1;
    return nCol < m_aColumnTypes.GetSize() ? int(m_aColumnTypes[nCol]) : SORT_TEXT;
}

// ---- items --------------------------------------------------------------------------

CAutoListItemData* CAutoListCtrl::NewCache()
{
    auto* p = new CAutoListItemData;
    m_caches.insert(p);
    return p;
}

void CAutoListCtrl::FreeCache(CAutoListItemData* p)
{
    // Only pointers found in the set are deleted, so null, a foreign value or a second call does
    // nothing.
    if (p && m_caches.erase(p))
        delete p;
}

CAutoListItemData* CAutoListCtrl::Cache(int nItem) const
{
    LVITEM it;
    it.mask = LVIF_PARAM;
    it.iItem = nItem;
    if (!m_hWnd || !::SendMessage(m_hWnd, LVM_GETITEMW, 0, LPARAM(&it)))
        return nullptr;
    auto* p = reinterpret_cast<CAutoListItemData*>(it.lParam);
    // The lParam is only compared with the known pointers, not followed, so a row whose lParam is
    // not one of our caches gives null.
    return m_caches.count(p) ? p : nullptr;
}

int CAutoListCtrl::InsertItem(LVITEM* pItem)
{
    if (!pItem)
        return -1;
    // While no column has been sorted, -1 means append; the index is also written back into the
    // caller's structure.
    if (m_nSortColumn == -1 && pItem->iItem == -1)
        pItem->iItem = GetItemCount();
    LVITEM it = *pItem;
    // The lParam slot is reserved for the row's cache, so a value from the caller is taken out
    // here. Callers attach their own value with SetItemData.
    it.mask &= ~LVIF_PARAM;
    int at = int(SendOwn(LVM_INSERTITEMW, 0, LPARAM(&it)));
    if (at < 0)
        return -1;
    ColumnChanged(0);
    // Created only once the row exists, so a failed insertion leaves nothing to free. Until the
    // second message below has attached it, Cache finds nothing for this row.
    CAutoListItemData* data = NewCache();
    data->m_texts[0] = (pItem->mask & LVIF_TEXT) && pItem->pszText ? CString(pItem->pszText) : CString();
    for (int c = 1; c < m_nColumnCount; ++c)
        data->m_texts[WORD(c)] = CString();
    LVITEM param;
    param.mask = LVIF_PARAM;
    param.iItem = at;
    param.lParam = LPARAM(data);
    SendOwn(LVM_SETITEMW, 0, LPARAM(&param));
    return at;
}

int CAutoListCtrl::InsertItem(int nItem, LPCTSTR text)
{
    LVITEM it;
    it.mask = LVIF_TEXT;
    it.iItem = nItem;
    it.pszText = const_cast<LPWSTR>(text);
    return InsertItem(&it);
}

int CAutoListCtrl::InsertItem(int nItem, LPCTSTR text, int nImage)
{
    LVITEM it;
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = nItem;
    it.pszText = const_cast<LPWSTR>(text);
    it.iImage = nImage;
    return InsertItem(&it);
}

int CAutoListCtrl::InsertItem(UINT, int nItem, LPCTSTR text, UINT nState, UINT nStateMask, int nImage, LPARAM lParam)
{
    LVITEM it;
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    it.iItem = nItem;
    it.pszText = const_cast<LPWSTR>(text);
    it.state = nState;
    it.stateMask = nStateMask;
    it.iImage = nImage;
    it.lParam = lParam;
    return InsertItem(&it);
}

BOOL CAutoListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR text)
{
    LVITEM it;
    it.iSubItem = nSubItem;
    it.pszText = const_cast<LPWSTR>(text);
    // The control is changed first and the copy only on success, so that sorting works on the
    // texts that are shown.
    if (!SendOwn(LVM_SETITEMTEXTW, WPARAM(nItem), LPARAM(&it)))
        return FALSE;
    ColumnChanged(nSubItem);
    if (CAutoListItemData* data = Cache(nItem))
        data->m_texts[WORD(nSubItem)] = CString(text ? text : L"");
    return TRUE;
}

CString CAutoListCtrl::GetCachedText(int nItem, int nCol) const
{
    CAutoListItemData* data = Cache(nItem);
    return data ? data->Text(nCol) : CString();
}

DWORD CAutoListCtrl::GetItemData(int nItem) const
{
    CAutoListItemData* data = Cache(nItem);
    return data ? data->m_dwUserData : 0;
}

BOOL CAutoListCtrl::SetItemData(int nItem, DWORD dwData)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    CAutoListItemData* data = Cache(nItem);
    // A row that came in without a cache gets one now. It holds no texts, so the row sorts as
    // empty until its cells are set through SetItemText.
    if (!data) {
        data = NewCache();
        LVITEM param;
        param.mask = LVIF_PARAM;
        param.iItem = nItem;
        param.lParam = LPARAM(data);
        if (!SendOwn(LVM_SETITEMW, 0, LPARAM(&param))) {
            // The row did not take the pointer, so nothing else would lead to this cache again.
            FreeCache(data);
            return FALSE;
        }
    }
    data->m_dwUserData = dwData;
    return TRUE;
}

BOOL CAutoListCtrl::DeleteItem(int nItem)
{
    // Fetched before the deletion, because afterwards the index belongs to another row. It is
    // freed only when the row is really gone, so a failed deletion keeps its data.
    CAutoListItemData* data = Cache(nItem);
    if (!CListCtrl::DeleteItem(nItem))
        return FALSE;
    FreeCache(data);
    return TRUE;
}

BOOL CAutoListCtrl::DeleteAllItems()
{
    // For a moment the rows still carry pointers to freed caches. Cache tests them against
    // m_caches and gives null, so they are not followed.
    for (int i = GetItemCount() - 1; i >= 0; --i)
        FreeCache(Cache(i));
    return m_hWnd ? CListCtrl::DeleteAllItems() : TRUE;
}

// ---- selection ----------------------------------------------------------------------

int CAutoListCtrl::GetSelectedItems(int n, int* pItems) const
{
    int written = 0;
    // Stops after n rows, so pItems needs room for n entries; the result is the number written,
    // not the number selected.
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0 && written < n; i = GetNextItem(i, LVNI_SELECTED))
        pItems[written++] = i;
    return written;
}

int CAutoListCtrl::GetCurSel() const { return GetNextItem(-1, LVNI_SELECTED); }

int CAutoListCtrl::SetCurSel(int nIndex)
{
    int count = GetItemCount();
    // Index 3 in a list of 3 rows gives 4 > 3 and is refused, with the old selection left in
    // place.
    if (nIndex + 1 > count)
        return -1;
    if (count == 0)
        return 0;
    // Clears each selected row, so that a list with multiple selection ends up with just the one.
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetItemState(nIndex, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return 0;
}

// ---- styles -------------------------------------------------------------------------

CImageList* CAutoListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    if (pImageList) {
        IMAGEINFO info;
        // Column 0 needs the image's width on top of its text. An empty image list has no first
        // image, and the width keeps its earlier value.
        if (pImageList->GetImageInfo(0, &info))
            m_nImageWidth = info.rcImage.right - info.rcImage.left;
    }
    ModifyStyle(0, LVS_SHOWSELALWAYS);
    return CListCtrl::SetImageList(pImageList, nImageListType);
}

BOOL CAutoListCtrl::SetExtendedStyle(DWORD dwStyle)
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return FALSE;
    // A mask of 0 makes the list view replace the whole extended style, so styles missing from
    // dwStyle are switched off.
    SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(dwStyle));
    return TRUE;
}

// ---- sorting ------------------------------------------------------------------------

BOOL CAutoListCtrl::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(l);
    if (msg == WM_NOTIFY && nm && nm->code == LVN_COLUMNCLICK) {
        SortOnColumn(reinterpret_cast<NMLISTVIEW*>(l)->iSubItem);
        if (pResult)
            *pResult = 0;
        // The click ends here: TRUE reports it as handled, while the selection change below is
        // passed on.
        return TRUE;
    }
    // The user's selection (click, arrow keys) moves the selection mark with it; the
    // parent still gets the notification.
    if (msg == WM_NOTIFY && nm && nm->code == LVN_ITEMCHANGED) {
        auto* lv = reinterpret_cast<NMLISTVIEW*>(l);
        // The current state is asked as well, because the row may have lost its selection again by
        // the time the notification is handled.
        if (lv->iItem >= 0 && (lv->uNewState & LVIS_SELECTED) &&
            GetItemState(lv->iItem, LVIS_SELECTED) == LVIS_SELECTED)
            SetSelectionMark(lv->iItem);
    }
    return CListCtrl::OnChildNotify(msg, w, l, pResult);
}

void CAutoListCtrl::SortOnColumn(int nCol)
{
    if (nCol == -1)
        return;
    if (nCol != m_nSortColumn) {
        // A new column starts ascending, and the same column again reverses the order. Both
        // members must be set before the sort, as CompareItems reads them.
        m_nSortColumn = nCol;
        m_bSortAscending = TRUE;
    } else {
        m_bSortAscending = !m_bSortAscending;
    }
    // The list view hands the rows' lParams to the callback, so CompareItems receives cache
    // pointers and not row indexes.
    SendMessage(LVM_SORTITEMS, WPARAM(this), LPARAM(&CAutoListCtrl::CompareItems));
}

long long CAutoListCtrl::NumberValue(const CString& s) { return platform::ParseLong(s.c_str()); }

long long CAutoListCtrl::SizeValue(const CString& s)
{
    long long v = platform::ParseLong(s.c_str());
    // Only an upper-case K or M as the last character counts: "12K" is 12288 and "2M" is 2048000.
    if (!s.IsEmpty()) {
        wchar_t last = s[s.GetLength() - 1];
        if (last == L'K')
            v *= 1024;
        else if (last == L'M')
            v *= 1024000;
    }
    return v;
}

namespace {

int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int CompareCodes(const CString& a, const CString& b)
{
    const wchar_t* pa = a.c_str();
    const wchar_t* pb = b.c_str();
    for (;; ++pa, ++pb) {
        // Compares plain 16-bit codes without regard to language or case, so "Z" comes before "a".
        // The terminator is the lowest code, so "ab" comes before "abc".
        unsigned ca = static_cast<unsigned short>(*pa), cb = static_cast<unsigned short>(*pb);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}

// Date only, in the device's Slovak order (d.m.yyyy, a time after it ignored) or ISO
// (yyyy-mm-dd); a day number, LLONG_MIN when the text is no date.
long long DateValue(const CString& text)
{
    const wchar_t* p = text.c_str();
    while (std::iswspace(wint_t(*p)))
        ++p;
    long n[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    wchar_t sep = 0;
    for (int part = 0; part < 3; ++part) {
        // At most five digits are taken for each part, which keeps the number small. A sixth digit
        // in the first two parts is then no separator, and the text is refused.
        while (*p >= L'0' && *p <= L'9' && digits[part] < 5) {
            n[part] = n[part] * 10 + (*p - L'0');
            ++digits[part];
            ++p;
        }
        if (!digits[part])
            return LLONG_MIN;
        if (part < 2) {
            if (*p != L'.' && *p != L'-' && *p != L'/')
                return LLONG_MIN;
            // Both separators must be the same, so "1.2-2024" is no date. Blanks after a separator
            // are skipped, so "1. 2. 2024" is one.
            if (part == 0)
                sep = *p;
            else if (*p != sep)
                return LLONG_MIN;
            ++p;
            while (*p == L' ')
                ++p;
        }
    }
    long y, m, d;
    // Four digits in front mean year first. Otherwise the separator decides: "3/4/2024" is 4 March
    // and "3.4.2024" is 3 April.
    if (digits[0] == 4) {
        y = n[0], m = n[1], d = n[2];
    } else if (sep == L'/') {
        m = n[0], d = n[1], y = n[2];
    } else {
        d = n[0], m = n[1], y = n[2];
    }
    // Years of one or two digits get a century: 29 becomes 2029 and 30 becomes 1930.
    if (digits[0] != 4 && digits[2] <= 2)
        y += y < 30 ? 2000 : 1900;
    // The day is not checked against the month's length: 31.2.2024 passes and gets the same number
    // as 2.3.2024.
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return LLONG_MIN;
    // Days from civil (proleptic Gregorian).
    y -= m <= 2;
    // Years are counted from March, which puts the leap day last, in blocks of 400 years with
    // 146097 days each. 1.3.2000 falls in block 5 with nothing left over and gives 730485. The
    // number serves only for comparing.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (long long)era * 146097 + doe;
}

} // namespace

int CAutoListCtrl::CompareTexts(const CString& a, const CString& b, int nType)
{
    switch (nType) {
    case SORT_NUMBER:
        // Larger numbers first in the ascending direction; 64 bits cannot overflow.
        return Sign(NumberValue(b) - NumberValue(a));
    case SORT_SIZE:
        return Sign(SizeValue(b) - SizeValue(a));
    case SORT_DATE: {
        // A text that is no date has the lowest value and so comes before all dates when
        // ascending.
        long long da = DateValue(a), db = DateValue(b);
        return da < db ? -1 : da > db ? 1 : 0;
    }
    default:
        return CompareCodes(a, b);
    }
}

int CAutoListCtrl::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* list = reinterpret_cast<CAutoListCtrl*>(lParamSort);
    if (!list)
        return 0;
    auto* a = reinterpret_cast<CAutoListItemData*>(lParam1);
    auto* b = reinterpret_cast<CAutoListItemData*>(lParam2);
    // A row without a known cache is compared as if its texts were empty, and its pointer is not
    // followed.
    if (!list->m_caches.count(a))
        a = nullptr;
    if (!list->m_caches.count(b))
        b = nullptr;
    const int col = list->m_nSortColumn;
    const CString ta = a ? a->Text(col) : CString(), tb = b ? b->Text(col) : CString();
    int c = CompareTexts(ta, tb, list->GetColumnType(col));
    // Equal rows are ordered by the code order of column 0, whatever type that column has. The
    // direction applies to this second comparison too.
    if (c == 0 && col != 0)
        c = CompareCodes(a ? a->Text(0) : CString(), b ? b->Text(0) : CString());
    return list->m_bSortAscending ? c : -c;
}

void CAutoListCtrl::OnDestroy()
{
    // Must come before the base class's part, while the rows can still be read to find their
    // caches.
    DeleteAllItems();
    CListCtrl::OnDestroy();
}
