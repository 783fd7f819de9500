#pragma once
// The main screen: program title, clock, date and battery bar (refreshed every second
// while shown), and the keys "Nový zoznam", "Zoznam vybrať" and "Funkčné menu". Its
// back key ends the program after a question.
#include "VellKeybDlg.h"
#include "VellProgress.h"

class CMainDlg : public CVellKeybDlg {
    DECLARE_DYNAMIC(CMainDlg)
public:
    enum { IDD = 102 };
    static constexpr int IDC_TITLE = 1000;
    static constexpr int IDC_NEW_LIST = 1001;
    static constexpr int IDC_SELECT_LIST = 1002;
    static constexpr int IDC_FUNCTION_MENU = 1003;
    static constexpr int IDC_FOOTER = 1004;
    static constexpr int IDC_BATTERY = 1005;
    static constexpr int IDC_BAT_LABEL = 1006;
    static constexpr int IDC_TIME = 1007;
    static constexpr int IDC_DATE = 1008;
    static constexpr UINT_PTR kClockTimer = 1;
    static constexpr UINT kClockPeriodMs = 1000;

    CMainDlg();
    ~CMainDlg() override;

    CVellProgress m_battery;

    // Battery level, time ("%02d:%02d") and date ("%02d.%02d.%04d").
    void RefreshStatus();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void InitDialog() override;
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    void SwitchTo(CVellBaseDlg* pDlg);
};
