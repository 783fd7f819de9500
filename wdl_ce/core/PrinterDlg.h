#pragma once
// The printer settings screen (template 137): the own printer engine with its type and
// port, or the printing component with its model and port, and the line-print mode of
// the Zebra label printers. "Test" prints a test page with the choice on the screen;
// Enter stores the choice in the profile section "Printer", the back key restores it.
#include "Settings.h"
#include "VellKeybDlg.h"

class CPrinterDlg : public CVellKeybDlg {
    DECLARE_DYNAMIC(CPrinterDlg)
public:
    enum { IDD = 137 };
    static constexpr int IDC_TYPE = 1059;
    static constexpr int IDC_PORT = 1060;
    static constexpr int IDC_TYPE_LABEL = 1061;
    static constexpr int IDC_PORT_LABEL = 1062;
    static constexpr int IDC_TEST = 1146;
    static constexpr int IDC_PRINTERCE = 1147;
    static constexpr int IDC_ZEBRA = 1148;

    // The own engine's ports, stored as index + 1.
    static constexpr int kOwnPortCount = 8;
    static const wchar_t* const OwnPortNames[kOwnPortCount];

    CPrinterDlg();
    ~CPrinterDlg() override;

    CButton m_Zebra;
    CComboBox m_Type;
    CComboBox m_Port;
    CButton m_PrinterCE;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void InitDialog() override;

    // Fills both lists for the engine chosen and selects the settings in memory; a
    // setting outside its list shows the list's first entry.
    void FillLists();
    // The test page, with the selections of the lists (not stored).
    void OnTest();

private:
    // The two selections into the settings in memory (never below entry 0).
    void TakeSelections();
    void Save();
    static settings::PrinterSettings Current();

    // The settings in memory when the screen was shown.
    settings::PrinterSettings m_shown;
};
