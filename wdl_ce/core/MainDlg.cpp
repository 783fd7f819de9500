// The main screen.
#include "MainDlg.h"

#include "DeviceClock.h"
#include "Keyboards.h"
#include "ListSelectDlg.h"
#include "PowerStatus.h"
#include "WdlApp.h"

IMPLEMENT_DYNAMIC(CMainDlg, CVellKeybDlg)

namespace {

const platform::DialogTemplateRegistration kTemplate({CMainDlg::IDD, L"WDL_CE", 0, 0, 0, 240, 320,
    {
        CTEXT(L"", CMainDlg::IDC_TITLE, 0, 27, 240, 40),
        HIDDENBUTTON(CMainDlg::IDC_NEW_LIST),
        HIDDENBUTTON(CMainDlg::IDC_SELECT_LIST),
        HIDDENBUTTON(CMainDlg::IDC_FUNCTION_MENU),
        LTEXT(L"", CMainDlg::IDC_FOOTER, 0, 277, 240, 20, SS_RIGHT),
        CONTROL(L"", CMainDlg::IDC_BATTERY, L"", 0, 165, 1, 75, 20),
        LTEXT(L"Bat.", CMainDlg::IDC_BAT_LABEL, 130, 1, 35, 20),
        LTEXT(L"", CMainDlg::IDC_TIME, 0, 1, 50, 20),
        LTEXT(L"", CMainDlg::IDC_DATE, 50, 1, 80, 20),
    }});

constexpr int kNewListScreen = 1;

} // namespace

CMainDlg::CMainDlg() : CVellKeybDlg(IDD), m_battery(FALSE) {}

CMainDlg::~CMainDlg() = default;

void CMainDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellKeybDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BATTERY, m_battery);
}

BOOL CMainDlg::OnInitDialog()
{
    CVellKeybDlg::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 100;
    struct Place {
        int id, x, y, cx, cy;
    };
    // Places each control and gives it the small bold font, except for two: the title gets a
    // larger font below, and the battery bar takes its font through m_lfFont.
    for (const Place& p : {Place{IDC_TIME, 0, 1, 50, 20}, Place{IDC_DATE, 50, 1, 80, 20},
                           Place{IDC_BAT_LABEL, 130, 1, 35, 20}, Place{IDC_BATTERY, 165, 1, 75, 20},
                           Place{IDC_TITLE, 0, 27, 240, 40}, Place{IDC_FOOTER, 0, 277, 240, 20}}) {
        if (CWnd* ctl = GetDlgItem(p.id))
            ctl->MoveWindow(p.x, p.y, p.cx, p.cy, TRUE);
        if (p.id != IDC_TITLE && p.id != IDC_BATTERY)
            SetFont(UINT(p.id), lf);
    }
    // The copy must be taken before lfHeight is raised to 120 for the title, so that the bar keeps
    // the height of 100 used by the other status controls.
    m_battery.m_lfFont = lf;
    lf.lfHeight = 120;
    SetFont(IDC_TITLE, lf);
    SetDlgItemText(IDC_TITLE, L"Lesomer V4.16");
    SetDlgItemText(IDC_FOOTER, L"Evidencia dreva ");
    SetKeyboard(&keybMainMenu);
    m_battery.m_fPercent = 0.0f;
    return TRUE;
}

// Refreshes once straight away, so that the clock is right from the start and not only after the
// first 1000 ms tick. Setting the timer again under the same ID replaces a running one, so
// repeated calls do not add up.
void CMainDlg::InitDialog()
{
    CVellKeybDlg::InitDialog();
    m_battery.m_fPercent = 0.0f;
    RefreshStatus();
    SetTimer(kClockTimer, kClockPeriodMs, nullptr);
}

// Reads battery and clock and writes them to the status line. The bar is redrawn only if its
// window exists. Hours, minutes, days and months are padded to two digits, so five past nine shows
// as "09:05".
void CMainDlg::RefreshStatus()
{
    SYSTEM_POWER_STATUS_EX status;
    GetSystemPowerStatusEx(&status, TRUE);
    // 255 (the device cannot tell) stays out of 0..100: the bar shows it as unknown.
    m_battery.m_fPercent = float(status.BatteryLifePercent);
    if (m_battery.m_hWnd)
        m_battery.Invalidate();

    SYSTEMTIME t;
    GetLocalTime(&t);
    SetDlgItemText(IDC_TIME, CString::Formatted(L"%02d:%02d", int(t.wHour), int(t.wMinute)));
    SetDlgItemText(IDC_DATE, CString::Formatted(L"%02d.%02d.%04d", int(t.wDay), int(t.wMonth), int(t.wYear)));
}

// A tick that finds the screen hidden stops the clock and does nothing more. InitDialog starts it
// again.
void CMainDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kClockTimer && !IsWindowVisible()) {
        KillTimer(kClockTimer); // left without a switch of ours: the clock stops too
        return;
    }
    RefreshStatus();
    CVellKeybDlg::OnTimer(nIDEvent);
}

// Leaves this screen for another and stops the clock. The null test must come before KillTimer:
// with no target the screen stays up, and its clock has to go on running.
void CMainDlg::SwitchTo(CVellBaseDlg* pDlg)
{
    if (!pDlg)
        return; // that screen is not part of this build
    KillTimer(kClockTimer);
    theApp.SwitchToDialog(pDlg, FALSE);
}

void CMainDlg::OnCancel()
{
    // The question comes before the timer is stopped, so any answer but yes leaves the screen as
    // it was, with the clock running.
    if (theApp.AskYesNo(L"Ukončiť program?", nullptr, nullptr) != IDYES)
        return;
    KillTimer(kClockTimer);
    theApp.SwitchToDialog(nullptr, FALSE);
}

BOOL CMainDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (wParam == IDOK && lParam == 0)
        return TRUE; // Enter does nothing here
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_NEW_LIST:
            if (CVellBaseDlg* newList = theApp.Screen(kNewListScreen)) {
                // The current list is dropped only when the new-list screen exists. If it does
                // not, the key has no effect and CurrentFileId keeps its value.
                CurrentFileId = -1;
                SwitchTo(newList);
            }
            return TRUE;
        case IDC_SELECT_LIST:
            // No null check is needed on these two targets, since SwitchTo ignores a null dialog.
            SwitchTo(theApp.m_pListSelectDlg);
            return TRUE;
        case IDC_FUNCTION_MENU:
            SwitchTo(theApp.Screen(CWdlApp::kFunctionMenuScreen));
            return TRUE;
        default:
            break;
        }
    }
    return CVellKeybDlg::OnCommand(wParam, lParam);
}
