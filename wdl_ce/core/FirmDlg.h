#pragma once
// The firm-lines screen (template 140): the four company lines "Firma1".."Firma4" of the
// report headers. The edits use the settings table's columns as buffers only (width,
// keyboard); the values come from the profile section "Firma" at every show and go back
// there, padded to the column widths, on Enter. No table row is read or written.
#include "ProfileEdit.h"
#include "VellDBDialog.h"
#include "VellDBEdit.h"
#include "Settings.h"

class CFirmDlg : public CVellDBDialog {
    DECLARE_DYNAMIC(CFirmDlg)
public:
    enum { IDD = 140 };
    static constexpr int IDC_FIRMA1 = 1078;
    static constexpr int IDC_FIRMA2 = 1079;
    static constexpr int IDC_FIRMA3 = 1080;
    static constexpr int IDC_FIRMA4 = 1085;
    static constexpr int IDC_LABEL1 = 1081; // "Firma:"; 1082 to 1084 are not visible

    CFirmDlg();
    ~CFirmDlg() override;

    CVellDBEdit m_Firma1;
    CVellDBEdit m_Firma2;
    CVellDBEdit m_Firma3;
    CVellDBEdit m_Firma4;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void InitDialog() override;

private:
    CVellDBEdit* Edit(int n); // n = 0..3
    void Save();

    ProfileEdit m_loaded[settings::kFirmLines];
    // The show could not read the lines (another program held the registry): Enter
    // writes nothing back.
    bool m_unread = false;
};
