#pragma once
// The list selection: one row per list header (transfer mark, type and name, date) in
// table order, so that row n shows header row n. Opens a list (Enter, double tap),
// marks lists for transfer ("Prenos"), picks the model list ("Model"), deletes a list
// with its pieces (Delete) and starts a new list.
#include "AutoListCtrl.h"
#include "VellDBDataset.h"
#include "VellKeybDlg.h"

class CListSelectDlg : public CVellKeybDlg {
    DECLARE_DYNAMIC(CListSelectDlg)
public:
    enum { IDD = 131 };
    static constexpr int IDC_NEW_LIST = 1001;
    static constexpr int IDC_LISTS = 1011;
    static constexpr int IDC_MARK_TRANSFER = 1012;
    static constexpr int IDC_TITLE = 1014;
    static constexpr int IDC_MODEL = 1084;

    CListSelectDlg();
    ~CListSelectDlg() override;

    CAutoListCtrl m_list;

    // Rebuilds the view from the header table.
    void FillList();
    // Appends the header dataset's current row (the user data of a row is its ID_File).
    void AddListRow();
    void AddListRow(CVellDBDataset& headers);
    // The mark of a transfer state: "  ", "oz", "XX", "M " ("" for another value).
    static CString TransferMark(long prenos);

    void OnMarkTransfer();
    void OnModel();
    void OpenSelectedList();
    // Delete key: asks twice, then deletes the list shown at the selection mark when
    // the questions started, with all its pieces, in one transaction.
    void DeleteSelectedList();
    // The view row that shows a list, -1 when none.
    int FindListRow(long idFile) const;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void InitDialog() override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

private:
    // Walk to the selection: the header dataset on row `row` of the table (reopened in
    // table order); FALSE when the table has no such row.
    static BOOL WalkToRow(int row);
    void SelectRow(int row);
};
