#pragma once
// The species settings screen (template 152): the user picks a species from the list of
// keybDrevinaSetup and presses one of its slot keys; the species goes into that slot of
// QuickSpecies, which every quick-key keyboard shows. The slots live in memory only.
#include "VellDBDialog.h"
#include "VellDBEdit.h"

constexpr UINT IDD_SPECIES = 152;

class CSpeciesDlg : public CVellDBDialog {
    DECLARE_DYNAMIC(CSpeciesDlg)
public:
    CSpeciesDlg();
    ~CSpeciesDlg() override;

    // On the log table's Drevina column, whose value is its buffer: no row is read or saved.
    CVellDBEdit m_Drevina;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // WM_SET_QUICK_SPECIES + n (n = 0 to 10) stores the chosen species in slot n.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    // The chosen species into QuickSpecies slot n and key n drawn anew; a blank or empty
    // choice changes nothing.
    void SetQuickSpecies(int n);
};
