#pragma once
// The list header screen (template 132) on theHlavicka: the date and the header lines
// page by page (mode 1, from the list menu), the four free texts (mode 2) and the
// transport costs (mode 3), both from the evaluation menu. Calc computes the shown
// costs and the total Dopravne (TransportCosts.h); the evaluation code calls it too.
#include <memory>
#include <vector>

#include "VellDBDialog.h"
#include "VellDBEdit.h"

constexpr UINT IDD_HEADER = 132;

// The cost displays beside the transport rates.
constexpr int IDC_COST_ODVOZ = 1141;
constexpr int IDC_COST_NAKLADANIE = 1142;
constexpr int IDC_COST_VYKLADANIE = 1144;
constexpr int IDC_COST_PRISTAVNE = 1145;

class CHeaderDlg : public CVellDBDialog {
    DECLARE_DYNAMIC(CHeaderDlg)
public:
    CHeaderDlg();
    ~CHeaderDlg() override;

    // The page of mode 1, 1 to 7.
    int m_nHeaderPage = 1;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void InitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override { OnEnter(); }
    void OnCancel() override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    // The cost of the named transport column and, for the five cost columns, the total
    // Dopravne, from the column values of theHlavicka.
    void Calc(CString strField) override;
    // Focuses the first edit of m_nHeaderPage, which shows that page.
    void FocusPage();
    // The bound edit of a column (null when the screen has none).
    CVellDBEdit* Edit(const wchar_t* column) const;
    // FALSE while the current list has no header row: nothing is saved then.
    BOOL HeaderFound() const { return m_bHeaderFound; }

private:
    void OnEnter();
    void OnPage(int delta);
    // Saves the header row when there is one.
    BOOL SaveHeader();
    void RefocusEdit(CWnd* pWnd);
    // Back to the list menu (mode 1) or the evaluation menu (modes 2, 3).
    void Leave();

    std::vector<std::unique_ptr<CVellDBEdit>> m_edits;
    BOOL m_bHeaderFound = FALSE;
};
