#pragma once
// Report list view whose columns size themselves (never narrower than a stored
// minimum), that sorts on a click on a column header by the column's sort type, and
// that keeps a copy of every cell's text per item (what the sort compares) plus one
// word of user data. The item's LPARAM is its cache: use GetItemData/SetItemData.
#include "afxwin.h"

#include <map>
#include <unordered_set>
#include <vector>

// Per-item cache: column number -> cell text, and the user data.
struct CAutoListItemData {
    std::map<WORD, CString> m_texts;
    DWORD m_dwUserData = 0;
    CString Text(int column) const;
};

class CAutoListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CAutoListCtrl)
public:
    // Sort types of a column.
    enum { SORT_TEXT = 0, SORT_NUMBER = 1, SORT_SIZE = 2, SORT_DATE = 3 };

    CAutoListCtrl() = default;
    ~CAutoListCtrl() override;

    // Index -1 appends; width -1 autosizes the new column. A new column's width becomes
    // its minimum and its sort type text.
    int InsertColumn(int nCol, LPCTSTR heading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    // As above; a width of -1 is replaced in the caller's structure by the autosized one.
    int InsertColumn(int nCol, LVCOLUMN* pColumn);
    BOOL DeleteColumn(int nCol);

    int InsertItem(LVITEM* pItem);
    int InsertItem(int nItem, LPCTSTR text);
    int InsertItem(int nItem, LPCTSTR text, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCTSTR text, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR text);
    // Header text; an empty text hides the column (minimum and width 0).
    BOOL SetColumnText(int nCol, LPCTSTR text);

    int GetHeaderWidth(int nCol) const;
    int GetColumnCount() const { return m_nColumnCount; }
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsSortAscending() const { return m_bSortAscending; }
    BOOL SetColumnType(int nCol, int nType);
    int GetColumnType(int nCol) const;

    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    // Replaces the whole extended style; FALSE without a window.
    BOOL SetExtendedStyle(DWORD dwStyle);

    // Indexes of the first n selected items, in index order; returns how many.
    int GetSelectedItems(int n, int* pItems) const;
    int GetCurSel() const;
    int SetCurSel(int nIndex);

    DWORD GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD dwData);
    // The cached text of a cell ("" without cache).
    CString GetCachedText(int nItem, int nCol) const;

    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();

    // Sorts on a column: another column sorts ascending, the same again toggles.
    void SortOnColumn(int nCol);
    static int CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    // One comparison of two cell texts by sort type (ascending direction).
    static int CompareTexts(const CString& a, const CString& b, int nType);
    // Values of the number and size types, in 64 bits.
    static long long NumberValue(const CString& s);
    static long long SizeValue(const CString& s);

    BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* pResult) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

    // Sizes now the columns whose cells changed since they were last sized. A change of
    // a cell (InsertItem, SetItemText) sizes its column as late as possible: before the
    // control handles any message other than reading rows and the cell changes of this
    // class, and at the latest on the next turn of the message loop, so a fill of many
    // rows sizes each column once and every width read still sees the sized columns.
    void SizeChangedColumns();

protected:
    void SetMinColumnWidth(int nCol, int nWidth);
    void AutosizeColumn(int nCol);
    CAutoListItemData* Cache(int nItem) const;
    CAutoListItemData* NewCache();
    void FreeCache(CAutoListItemData* p);
    void StoreMinimum(int nCol, int nWidth);
    // A column to its contents and header, never below its minimum.
    void SizeColumn(int nCol);
    void ColumnChanged(int nCol);
    // Sends a message of this class's own (one that leaves pending sizing alone).
    LRESULT SendOwn(UINT msg, WPARAM w, LPARAM l) const;

    CDWordArray m_aMinWidths;
    CDWordArray m_aColumnTypes;
    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;
    int m_nImageWidth = 0;
    int m_nColumnCount = 0;
    // The caches this control made: an LPARAM is taken as a cache only when listed here.
    std::unordered_set<CAutoListItemData*> m_caches;
    // Columns whose cells changed since they were last sized (index: column).
    std::vector<char> m_changedColumns;
    bool m_sizingPosted = false;
    mutable int m_ownMessages = 0;
};
