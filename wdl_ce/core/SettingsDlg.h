#pragma once
// The device settings screen (template 146): a date and a time picker that follow the
// device clock every second and set it when the user changes them, and three sliders:
// the sound volume (six steps), contrast and backlight (shown and read only).
#include "VellKeybDlg.h"

class CSettingsDlg : public CVellKeybDlg {
    DECLARE_DYNAMIC(CSettingsDlg)
public:
    enum { IDD = 146 };
    static constexpr int IDC_DATE = 1102;
    static constexpr int IDC_TIME = 1103;
    static constexpr int IDC_VOLUME = 1104;
    static constexpr int IDC_CONTRAST = 1105;
    static constexpr int IDC_BACKLIGHT = 1106;
    static constexpr UINT_PTR kClockTimer = 1;

    // Wave-out volume (both channels) of the volume slider's positions 1 to 6.
    static constexpr int kVolumeSteps = 6;
    static constexpr DWORD kVolumes[kVolumeSteps] = {0x00000000, 0x33333333, 0x66666666,
                                                     0x99999999, 0xCCCCCCCC, 0xFFFFFFFF};
    // The position of a volume (1 when it is none of the steps) and the volume of a
    // position (0 for a position outside 1..6).
    static int VolumePosition(DWORD volume);
    static DWORD VolumeOf(int position);

    CSettingsDlg();
    ~CSettingsDlg() override;

    CSliderCtrl m_Volume;
    CSliderCtrl m_Contrast;
    CSliderCtrl m_Backlight;
    CDateTimeCtrl m_Time;
    CDateTimeCtrl m_Date;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void InitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    // Both pickers from the clock, except one that has the focus.
    void ShowClock();
    void OnSlider(HWND slider);
};
