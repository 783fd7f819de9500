#pragma once
// The menu of the list being worked on (CurrentFileId): "Zoznam: <name>" and the keys
// to its header, the four piece-entry screens and the evaluation menu.
#include "VellKeybDlg.h"

class CListMenuDlg : public CVellKeybDlg {
    DECLARE_DYNAMIC(CListMenuDlg)
public:
    enum { IDD = 130 };
    static constexpr int IDC_TITLE = 1009;
    static constexpr int IDC_HEADER = 1016;
    static constexpr int IDC_VYREZY = 1017;
    static constexpr int IDC_EVALUATION = 1046;
    static constexpr int IDC_ROVNACKA = 1051;
    static constexpr int IDC_TYCE = 1053;
    static constexpr int IDC_REZIVO = 1120;

    CListMenuDlg();
    ~CListMenuDlg() override;

    // "Zoznam: " and the name of the list CurrentFileId (10 wide); the header dataset
    // is left on that list's row.
    void SetTitle();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void InitDialog() override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
};
