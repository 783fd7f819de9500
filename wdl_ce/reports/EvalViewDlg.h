#pragma once
// The on-screen overview of the current list: the grouped sums of one kind of pieces
// at a time, in four list views that the tab keys "Výrezy", "Rovn.", "Tyče" and
// "Rezivo" switch. A kind's list is filled once and kept until the evaluation menu is
// entered again from the list menu (it clears the filled flags).
#include "AutoListCtrl.h"
#include "SummaryBreak.h"
#include "VellKeybDlg.h"

class CEvalViewDlg : public CVellKeybDlg {
    DECLARE_DYNAMIC(CEvalViewDlg)
public:
    enum { IDD = 136 };
    static constexpr int IDC_TITLE = 1009;
    static constexpr int IDC_TAB_VYREZY = 1017;
    static constexpr int IDC_TAB_ROVNACKA = 1051;
    static constexpr int IDC_TAB_TYCE = 1053;
    static constexpr int IDC_TAB_REZIVO = 1120;
    static constexpr int IDC_LIST_VYREZY = 1048;
    static constexpr int IDC_LIST_ROVNACKA = 1054;
    static constexpr int IDC_LIST_TYCE = 1055;
    static constexpr int IDC_LIST_REZIVO = 1056;

    CEvalViewDlg();
    ~CEvalViewDlg() override;

    BOOL m_bFilledVyrezy = FALSE;
    BOOL m_bFilledRovnacka = FALSE;
    BOOL m_bFilledTyce = FALSE;
    BOOL m_bFilledRezivo = FALSE;
    // 0 receipt, 1 to 3 the issue types (Vyber = 1).
    int m_nListMode = 0;
    CAutoListCtrl m_listTyce;
    CAutoListCtrl m_listRovnacka;
    CAutoListCtrl m_listVyrezy;
    CAutoListCtrl m_listRezivo;

    void ClearFilled();

    void OnTabVyrezy();
    void OnTabRovnacka();
    void OnTabTyce();
    void OnTabRezivo();

    void FillVyrezy();
    void FillRovnacka();
    void FillTyce();
    void FillRezivo();

    // One list row each: the piece count as the item's text, then the other cells; an
    // empty species text with empty keys is the total row.
    void AddRowVyrezy(unsigned long pieces, const CString& drevina, const CString& sortiment, const CString& cisSort,
                      const CString& akost, const CString& hrSt, long kubatura);
    void AddRowRovnacka(unsigned long pieces, const CString& drevina, const CString& sortiment,
                        const CString& cisSort, const CString& akost, long pm, long kubatura);
    void AddRowTyce(unsigned long pieces, const CString& drevina, const CString& sortiment, const CString& cisSort,
                    const CString& akost, long kubatura);
    void AddRowRezivo(unsigned long pieces, const CString& drevina, const CString& akost, long kubatura);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void InitDialog() override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

private:
    void ShowKind(PieceKind kind);
    void Fill(PieceKind kind);
    CAutoListCtrl& ListOf(PieceKind kind);
    BOOL& FilledOf(PieceKind kind);
};
