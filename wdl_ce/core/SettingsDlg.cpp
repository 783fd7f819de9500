// The device settings screen.
#include "SettingsDlg.h"

#include "DeviceClock.h"
#include "Keyboards.h"
#include "Sounds.h"

IMPLEMENT_DYNAMIC(CSettingsDlg, CVellKeybDlg)

namespace {

// The date label stands apart from the four of kLabels, but OnInitDialog gives all five the same
// font.
constexpr int IDC_DATE_LABEL = 1008;
constexpr int kLabels[] = {1108, 1109, 1110, 1111}; // time, volume, contrast, backlight
constexpr DWORD kSlider = TBS_HORZ | WS_TABSTOP;
constexpr DWORD kPicker = WS_TABSTOP;

// A namespace-scope object, so the template is registered during static initialization, before a
// dialog can be built from IDD. The places table in OnInitDialog repeats these rectangles and is
// applied last: a control moved here must be moved there too.
const platform::DialogTemplateRegistration g_template({CSettingsDlg::IDD, L"Nastavenia", 0, 0, 0, 240, 320,
    {
        LTEXT(L"Dátum:", IDC_DATE_LABEL, 1, 83, 80, 20),
        CONTROL(L"", CSettingsDlg::IDC_DATE, L"SysDateTimePick32", kPicker | DTS_SHORTDATEFORMAT, 80, 80, 120, 25),
        LTEXT(L"Čas:", 1108, 1, 113, 80, 20),
        CONTROL(L"", CSettingsDlg::IDC_TIME, L"SysDateTimePick32", kPicker | DTS_TIMEFORMAT, 80, 110, 120, 25),
        LTEXT(L"Zvuk:", 1109, 1, 173, 110, 20),
        CONTROL(L"", CSettingsDlg::IDC_VOLUME, L"msctls_trackbar32", kSlider, 110, 170, 130, 25),
        LTEXT(L"Kontrast:", 1110, 1, 203, 110, 20),
        CONTROL(L"", CSettingsDlg::IDC_CONTRAST, L"msctls_trackbar32", kSlider, 110, 200, 130, 25),
        LTEXT(L"Osvetlenie:", 1111, 1, 233, 110, 20),
        CONTROL(L"", CSettingsDlg::IDC_BACKLIGHT, L"msctls_trackbar32", kSlider, 110, 230, 130, 25),
    }});

} // namespace

// Only an exact match counts: 0x33333333 is entry 1 and gives position 2, while 0x40000000 lies
// between two steps and gives 1.
int CSettingsDlg::VolumePosition(DWORD volume)
{
    for (int i = 0; i < kVolumeSteps; ++i)
        if (kVolumes[i] == volume)
            return i + 1;
    return 1;
}

// The inverse of VolumePosition for the six steps: position 3 reads kVolumes[2], 0x66666666, which
// is 0x6666 for each channel.
DWORD CSettingsDlg::VolumeOf(int position)
{
    return position >= 1 && position <= kVolumeSteps ? kVolumes[position - 1] : 0x00000000;
}

CSettingsDlg::CSettingsDlg() : CVellKeybDlg(IDD) {}

CSettingsDlg::~CSettingsDlg() = default;

void CSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    // Ties the members to their controls; the SetFormat, SetRange and SetPos calls and the handle
    // comparisons below need these bindings.
    CVellKeybDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VOLUME, m_Volume);
    DDX_Control(pDX, IDC_CONTRAST, m_Contrast);
    DDX_Control(pDX, IDC_BACKLIGHT, m_Backlight);
    DDX_Control(pDX, IDC_TIME, m_Time);
    DDX_Control(pDX, IDC_DATE, m_Date);
}

BOOL CSettingsDlg::OnInitDialog()
{
    CVellKeybDlg::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfHeight = 120;
    lf.lfWeight = FW_BOLD;
    for (int id : {IDC_DATE_LABEL, kLabels[0], kLabels[1], kLabels[2], kLabels[3], IDC_DATE, IDC_TIME})
        SetFont(id, lf);
    const struct {
        int id, x, y, cx, cy;
    } places[] = {
        {IDC_DATE_LABEL, 1, 83, 80, 20}, {IDC_DATE, 80, 80, 120, 25},      {1108, 1, 113, 80, 20},
        {IDC_TIME, 80, 110, 120, 25},    {1109, 1, 173, 110, 20},          {1110, 1, 203, 110, 20},
        {1111, 1, 233, 110, 20},         {IDC_VOLUME, 110, 170, 130, 25},   {IDC_CONTRAST, 110, 200, 130, 25},
        {IDC_BACKLIGHT, 110, 230, 130, 25},
    };
    // An id without a control is skipped.
    for (const auto& p : places)
        if (CWnd* w = GetDlgItem(p.id))
            w->MoveWindow(p.x, p.y, p.cx, p.cy, TRUE);
    // Fixed patterns replace the locale's formats asked for by the DTS_ styles: day first, and a
    // 24-hour clock.
    m_Date.SetFormat(L"dd.MM.yyyy");
    m_Time.SetFormat(L"HH:mm:ss");
    SetKeyboard(&keybBar);
    return TRUE;
}

void CSettingsDlg::InitDialog()
{
    CVellKeybDlg::InitDialog();
    m_Backlight.SetPos(2);
    // The range comes before the position, since a trackbar holds its position within its range.
    m_Volume.SetRange(1, kVolumeSteps);
    // Position 1 stays when the volume cannot be read. Setting a position from code sends no
    // WM_HSCROLL, so opening the screen leaves the device volume as it is, even one that matches
    // no step.
    m_Volume.SetPos(1);
    DWORD volume = 0;
    if (waveOutGetVolume(nullptr, &volume) == MMSYSERR_NOERROR)
        m_Volume.SetPos(VolumePosition(volume));
    m_Contrast.SetRange(470, 530);
    m_Contrast.SetTicFreq(5);
    m_Contrast.SetLineSize(5);
    m_Contrast.SetPageSize(5);
    // Fills the pickers at once; the first timer tick comes only a second later.
    ShowClock();
    SetTimer(kClockTimer, 1000, nullptr);
}

void CSettingsDlg::ShowClock()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // A picker that the user is editing is left alone.
    const HWND focus = ::GetFocus();
    // Each picker is checked by itself: while the date is being edited, the time runs on. Without
    // the check, a tick would overwrite a half-entered value.
    if (focus != m_Date.m_hWnd)
        m_Date.SetTime(&now);
    if (focus != m_Time.m_hWnd)
        m_Time.SetTime(&now);
}

void CSettingsDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kClockTimer) {
        ShowClock();
        return;
    }
    CVellKeybDlg::OnTimer(nIDEvent);
}

BOOL CSettingsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == DTN_DATETIMECHANGE && (hdr->idFrom == IDC_DATE || hdr->idFrom == IDC_TIME)) {
        // The device clock (never the Linux clock) takes the picker's date and time.
        CDateTimeCtrl& picker = hdr->idFrom == IDC_DATE ? m_Date : m_Time;
        SYSTEMTIME st;
        // A picker that returns no valid time leaves the clock unchanged.
        if (picker.GetTime(&st) == GDT_VALID)
            SetLocalTime(&st);
        if (pResult)
            *pResult = 0;
        // The change is handled here and does not reach the base class.
        return TRUE;
    }
    return CVellKeybDlg::OnNotify(wParam, lParam, pResult);
}

void CSettingsDlg::OnSlider(HWND slider)
{
    // Contrast and backlight change nothing on this device: only the volume is set.
    if (slider == m_Volume.m_hWnd)
        waveOutSetVolume(nullptr, VolumeOf(m_Volume.GetPos()));
}

LRESULT CSettingsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A horizontal trackbar reports to its parent by WM_HSCROLL with its own handle in lParam.
    // OnSlider asks the control for its position, because wParam carries one only for thumb
    // movements. The base class still gets the message afterwards.
    if (message == WM_HSCROLL)
        OnSlider(reinterpret_cast<HWND>(lParam));
    return CVellKeybDlg::WindowProc(message, wParam, lParam);
}
