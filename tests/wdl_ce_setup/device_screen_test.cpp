// The device settings screen: the volume slider's six steps, the pickers following the
// device clock except while the user edits one, and a changed picker setting the device
// clock (its offset), never the Linux clock.
#include "SetupTest.h"

#include "DeviceClock.h"
#include "Keyboards.h"
#include "SettingsDlg.h"
#include "Sounds.h"

#include <chrono>

namespace {

DWORD Volume()
{
    DWORD v = 0;
    waveOutGetVolume(nullptr, &v);
    return v;
}

SYSTEMTIME Time(int day, int month, int year, int hour, int minute, int second)
{
    SYSTEMTIME t;
    t.wDay = WORD(day);
    t.wMonth = WORD(month);
    t.wYear = WORD(year);
    t.wHour = WORD(hour);
    t.wMinute = WORD(minute);
    t.wSecond = WORD(second);
    return t;
}

// "dd.MM.yyyy HH:mm:ss" of a time.
std::string Show(const SYSTEMTIME& t)
{
    return CString::Formatted(L"%02u.%02u.%04u %02u:%02u:%02u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                              t.wSecond)
        .ToUtf8();
}

} // namespace

class DeviceScreen : public SetupApp {
protected:
    CSettingsDlg& Scr() { return *theApp.m_pSettingsDlg; }
    std::string Picker(CDateTimeCtrl& picker)
    {
        SYSTEMTIME t;
        picker.GetTime(&t);
        return Show(t);
    }
    std::string Clock()
    {
        SYSTEMTIME t;
        GetLocalTime(&t);
        return Show(t);
    }
    void Leave()
    {
        theApp.SwitchToDialog(theApp.MainScreen(), FALSE);
        platform::PumpMessages();
    }
};

TEST_F(DeviceScreen, TheVolumeSliderShowsTheDeviceVolumeInSixSteps)
{
    const struct {
        DWORD volume;
        int position;
    } cases[] = {{0x99999999, 4}, {0x00000000, 1}, {0xFFFFFFFF, 6}, {0x33333333, 2}, {0x12345678, 1},
                 {0x99990000, 1}};
    for (const auto& c : cases) {
        waveOutSetVolume(nullptr, c.volume);
        Open(kDeviceScreen);
        EXPECT_EQ(Scr().m_Volume.GetPos(), c.position) << std::hex << c.volume;
        Leave();
    }
}

TEST_F(DeviceScreen, MovingTheVolumeSliderSetsTheDeviceVolume)
{
    Open(kMenuScreen);
    TapKey(L"Nastavenia");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
    EXPECT_EQ(Scr().GetKeyboard(), &keybBar);
    EXPECT_EQ(Scr().m_Volume.GetPos(), 6); // the device's default volume
    EXPECT_EQ(Scr().m_Contrast.GetRangeMin(), 470);
    EXPECT_EQ(Scr().m_Contrast.GetRangeMax(), 530);
    EXPECT_EQ(Scr().m_Backlight.GetPos(), 2);
    Shot("device_settings");
    Scr().m_Volume.SetFocus();
    const DWORD steps[] = {0xCCCCCCCC, 0x99999999, 0x66666666, 0x33333333, 0x00000000};
    for (DWORD v : steps) {
        DeviceKey(VK_LEFT);
        EXPECT_EQ(Volume(), v) << std::hex << v;
    }
    DeviceKey(VK_RIGHT);
    EXPECT_EQ(Volume(), 0x33333333u);
    // Contrast and backlight move and change nothing else.
    Scr().m_Contrast.SetFocus();
    DeviceKey(VK_RIGHT);
    EXPECT_EQ(Scr().m_Contrast.GetPos(), 475);
    EXPECT_EQ(Volume(), 0x33333333u);
    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));
}

TEST_F(DeviceScreen, TheTimerLeavesThePickerBeingEditedAlone)
{
    Open(kDeviceScreen);
    EXPECT_EQ(Picker(Scr().m_Date).substr(0, 10), "03.02.2024");
    EXPECT_EQ(Picker(Scr().m_Time).substr(11), "09:05:30");

    // The user is in the time picker; the clock moves on.
    Scr().m_Time.SetFocus();
    SYSTEMTIME later = Time(5, 3, 2024, 10, 0, 0);
    ASSERT_TRUE(SetLocalTime(&later));
    platform::AdvanceTimerClock(1000);
    platform::PumpMessages();
    EXPECT_EQ(Picker(Scr().m_Date).substr(0, 10), "05.03.2024");
    EXPECT_EQ(Picker(Scr().m_Time).substr(11), "09:05:30");
    EXPECT_EQ(Clock(), "05.03.2024 10:00:00"); // the timer only shows the clock

    // Left, the time picker follows again; the timer keeps running while hidden.
    Scr().m_Date.SetFocus();
    platform::AdvanceTimerClock(1000);
    platform::PumpMessages();
    EXPECT_EQ(Picker(Scr().m_Time).substr(11), "10:00:00");
    Leave();
    later = Time(6, 3, 2024, 11, 0, 0);
    ASSERT_TRUE(SetLocalTime(&later));
    platform::AdvanceTimerClock(1000);
    platform::PumpMessages();
    EXPECT_EQ(Picker(Scr().m_Time).substr(11), "11:00:00");
}

TEST_F(DeviceScreen, ChangingThePickersSetsTheDeviceClockNotTheLinuxClock)
{
    Open(kDeviceScreen);
    const int64_t offset = platform::ClockOffsetMs();
    const auto linuxBefore = std::chrono::system_clock::now();

    // The next day, at the time of day that the date picker holds.
    Scr().m_Date.SetFocus();
    DeviceKey(VK_UP);
    EXPECT_EQ(Clock(), "04.02.2024 09:05:30");
    EXPECT_EQ(platform::ClockOffsetMs() - offset, 24 * 3600 * 1000);

    // A moment later, an hour more on the time picker.
    platform::AdvanceTimerClock(1000);
    platform::PumpMessages();
    Scr().m_Time.SetFocus();
    DeviceKey(VK_UP);
    EXPECT_EQ(Clock(), "04.02.2024 10:05:30");

    const auto linuxAfter = std::chrono::system_clock::now();
    EXPECT_LT(std::chrono::abs(linuxAfter - linuxBefore), std::chrono::minutes(10));
}
