// Mutex, processes, device libraries, clock, power, sounds, sleeps, code page,
// secrets and the device id.
#include "CodePage.h"
#include "DeviceClock.h"
#include "DeviceFiles.h"
#include "DeviceId.h"
#include "DeviceLibrary.h"
#include "NamedMutex.h"
#include "PlatformSleep.h"
#include "PowerStatus.h"
#include "Processes.h"
#include "Registry.h"
#include "SecretStore.h"
#include "Sounds.h"
#include "StoreHolder.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A device path that starts without a SetProgram entry, unlike the configured programs below.
const CString kChild = L"\\WDL_CE\\wdl_test_child.exe"; // beside the test program

// A file that can't be opened gives an empty string, so a missing file and an empty one look the
// same to the caller.
std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Waits (up to 20 s) for a file that another process writes.
bool WaitForFile(const std::string& path)
{
    for (int i = 0; i < 2000; ++i) {
        // Existence only shows that the writer has created the file; its content may still be on
        // the way.
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Returns the process handle, which the caller must close, or null when the start failed; the last
// error then tells why.
HANDLE Start(const CString& image, const CString& cmd)
{
    PROCESS_INFORMATION pi;
    if (!CreateProcess(image, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
        return nullptr;
    return pi.hProcess;
}

// Runs the child to its end and returns its exit code, which is how the child reports back. A
// failed start gives 0xdead, a value none of the tests expects.
DWORD RunToEnd(const CString& cmd)
{
    HANDLE h = Start(kChild, cmd);
    EXPECT_NE(h, nullptr);
    if (!h)
        return 0xdead;
    // A time-out is only recorded, not fatal, so the handle is still closed below.
    EXPECT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    CloseHandle(h);
    return code;
}

} // namespace

TEST(NamedMutex, SecondCreateSeesTheFirstInThisProcess)
{
    TestDevice dev;
    HANDLE a = CreateMutex(nullptr, TRUE, L"WDL_CE");
    ASSERT_NE(a, nullptr);
    // Both the first and a later create return a handle; only the last error tells them apart. It
    // has to be read before another call changes it, and the first create must set it to
    // ERROR_SUCCESS.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    HANDLE b = CreateMutexW(nullptr, TRUE, L"WDL_CE");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Closing one handle must not free the name while another is open, which the next create
    // checks.
    EXPECT_TRUE(CloseHandle(b));
    HANDLE c = CreateMutex(nullptr, TRUE, L"WDL_CE"); // the first still holds it
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    CloseHandle(c);
    EXPECT_TRUE(CloseHandle(a));
    // The last handle is gone, so the name counts as new again.
    HANDLE d = CreateMutex(nullptr, TRUE, L"WDL_CE");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    CloseHandle(d);
    EXPECT_FALSE(CloseHandle(d));
}

// The lock file takes the place of a link at its name: nothing is made outside the device
// folder where the link points.
TEST(NamedMutex, ALinkAtTheLockFilesNameIsReplaced)
{
    TestDevice dev;
    // The link's target does not exist yet: opening the lock file through the link with a creating
    // open would make it, which the check below would see.
    const std::filesystem::path outside = dev.root() + "-lock"; // beside the device folder
    std::filesystem::create_directories(dev.path(".locks"));
    std::filesystem::create_symlink(outside, dev.path(".locks/WDL_CE.lock"));
    HANDLE a = CreateMutex(nullptr, TRUE, L"WDL_CE");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(std::filesystem::exists(outside));
    // symlink_status looks at the name itself; a plain status would follow a link and could pass
    // for the wrong reason.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dev.path(".locks/WDL_CE.lock"))));
    // The file put in the link's place must still work as the lock.
    HANDLE b = CreateMutex(nullptr, TRUE, L"WDL_CE");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    CloseHandle(b);
    CloseHandle(a);
    // Does nothing when the test passed; it clears the target away if the link was followed after
    // all.
    std::filesystem::remove(outside);
}

TEST(NamedMutex, HeldAcrossProcessesAndFreedByAKill)
{
    TestDevice dev;
    // This process holds it: another process sees it.
    HANDLE mine = CreateMutex(nullptr, TRUE, L"WDL_CE");
    ASSERT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    // The child's exit code is compared with the last error of a create, so the result crosses the
    // process border without a file.
    EXPECT_EQ(RunToEnd(L"mutex WDL_CE"), DWORD(ERROR_ALREADY_EXISTS));
    CloseHandle(mine);
    EXPECT_EQ(RunToEnd(L"mutex WDL_CE"), DWORD(ERROR_SUCCESS));

    // Another process holds it until it is killed (as kill -9).
    std::string ready = dev.path("ready.txt");
    // The path is quoted because it may hold spaces. The file also sets the order: this process
    // goes on only once the child has reported.
    HANDLE child = Start(kChild, CString::FromUtf8("holdmutex WDL_CE \"" + ready + "\""));
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(WaitForFile(ready));
    // 0 is ERROR_SUCCESS: the handles above are closed, so the child found the name free.
    EXPECT_EQ(ReadFile(ready), "0\n");
    HANDLE second = CreateMutex(nullptr, TRUE, L"WDL_CE");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Must be closed before the last create, or this process itself would keep the name in use and
    // the kill would prove nothing.
    CloseHandle(second);
    EXPECT_TRUE(TerminateProcess(child, 0));
    // Waits for the child's end, so the create below does not race with the release of its lock.
    EXPECT_EQ(WaitForSingleObject(child, 20000), WAIT_OBJECT_0);
    CloseHandle(child);
    HANDLE after = CreateMutex(nullptr, TRUE, L"WDL_CE");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    CloseHandle(after);
}

TEST(Processes, StartsTheProgramBesideUsWithItsArguments)
{
    TestDevice dev;
    std::string out = dev.path("args.txt");
    // The first argument tells the child where to write and is not in its output. The others come
    // back one to a line: the quoted pair stays one argument and the letters outside ASCII survive
    // the way there.
    EXPECT_EQ(RunToEnd(CString::FromUtf8("args \"" + out + "\" U \"two words\" Čň")), 0u);
    EXPECT_EQ(ReadFile(out), "U\ntwo words\nČň\n");
    EXPECT_EQ(RunToEnd(L"exit 7"), 7u);
    // Blanks outside quotes separate, and runs of them count once. After "b c" closes, the next
    // two quotes open and close with nothing between, so they add nothing and the argument stays b
    // c; a doubled quote does not give a literal one.
    EXPECT_EQ(platform::SplitCommandLine(L"  a  \"b c\"\"\" d "), (std::vector<std::string>{"a", "b c", "d"}));
}

TEST(Processes, MissingProgramIsAFailedStart)
{
    TestDevice dev;
    PROCESS_INFORMATION pi;
    pi.dwProcessId = 77;
    EXPECT_FALSE(CreateProcess(L"\\WDL_CE\\WdlBackground.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A failed start leaves a null process handle, which TerminateProcess then refuses.
    EXPECT_EQ(pi.hProcess, nullptr);
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 0));
    EXPECT_FALSE(CreateProcess(L"\\Windows\\repllog.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    // A configured program that is gone is a failed start too.
    ASSERT_TRUE(platform::SetProgram(L"\\WDL_CE\\keyb.exe", dev.path("nothing-here")));
    // SetProgram accepted the path without the program being there; the failure comes only at the
    // start.
    EXPECT_FALSE(CreateProcess(L"\\WDL_CE\\keyb.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
}

TEST(Processes, ConfiguredProgramRunsUntilTerminated)
{
    TestDevice dev;
    // From here the device path stands for the test child, so a program that is not beside the
    // tests can be started under its device name.
    ASSERT_TRUE(platform::SetProgram(L"\\WDL_CE\\WdlBackground.exe", WDL_BIN_DIR "/wdl_test_child"));
    // The lookup ignores case in both the folder and the file name.
    EXPECT_EQ(platform::ProgramFor(L"\\wdl_ce\\WDLBACKGROUND.EXE"), WDL_BIN_DIR "/wdl_test_child");
    HANDLE h = Start(L"\\WDL_CE\\WdlBackground.exe", L"sleep");
    ASSERT_NE(h, nullptr);
    // A wait of 20 ms runs out because the child is still sleeping; its exit code reads
    // STILL_ACTIVE until it ends.
    EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    EXPECT_TRUE(TerminateProcess(h, 0));
    // With a wait of 0 ms, the process must already count as ended when TerminateProcess returns.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    // The code is the one given to TerminateProcess, not a trace of how the process was stopped.
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(TerminateProcess(h, 0)); // ended already
    EXPECT_TRUE(CloseHandle(h));
}

TEST(Processes, RunAtEventRegistrationsAreKeptAndCleared)
{
    TestDevice dev;
    EXPECT_TRUE(CeRunAppAtEvent(L"\\WDL_CE\\Slave.exe", NOTIFICATION_EVENT_WAKEUP));
    EXPECT_TRUE(CeRunAppAtEvent(L"\\WDL_CE\\Slave.exe", NOTIFICATION_EVENT_NET_CONNECT));
    EXPECT_TRUE(CeRunAppAtEvent(L"\\WDL_CE\\Slave.exe", NOTIFICATION_EVENT_WAKEUP)); // no double entry
    EXPECT_TRUE(CeRunAppAtEvent(kChild, NOTIFICATION_EVENT_WAKEUP));
    // 11 is the wake-up event and 5 the network one. Programs come in the order they were
    // registered, and the repeated registration adds no second entry.
    EXPECT_EQ(platform::AppsRunAtEvent(11), (std::vector<CString>{L"\\WDL_CE\\Slave.exe", kChild}));
    EXPECT_EQ(platform::AppsRunAtEvent(5), std::vector<CString>{L"\\WDL_CE\\Slave.exe"});

    // NOTIFICATION_EVENT_NONE takes the program off both events at once, and finds it although the
    // case differs; the child's own entry stays.
    EXPECT_TRUE(CeRunAppAtEvent(L"\\wdl_ce\\slave.exe", NOTIFICATION_EVENT_NONE));
    EXPECT_EQ(platform::AppsRunAtEvent(11), std::vector<CString>{kChild});
    EXPECT_TRUE(platform::AppsRunAtEvent(5).empty());

    // The event starts what is registered, with the event's command line.
    EXPECT_EQ(platform::RunAppsAtEvent(11), 1);
    // RunAppsAtEvent returns a count, not handles, so the file the child writes is the only sign
    // that it ran.
    ASSERT_TRUE(WaitForFile(dev.path("event.txt")));
    // The file can be seen before its line is in it, so the child gets a moment to finish writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadFile(dev.path("event.txt")), "event 11\n");
}

TEST(DeviceLibrary, LoadsAStandInAndFailsLikeTheDevice)
{
    TestDevice dev;
    EXPECT_EQ(LoadLibrary(L"\\Windows\\BarcodeDll.dll"), nullptr); // no library: NULL, no crash
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    fs::create_directories(dev.path("Windows"));
    fs::copy_file(WDL_TEST_STANDIN_LIB, dev.path("Windows/BarcodeDll.dll"));
    // Group and others may read and run it but not write; a library that others could write is
    // refused at the end of this test.
    fs::permissions(dev.path("Windows/BarcodeDll.dll"), fs::perms(0755));
    // Both the folder and the file are spelled in another case than on disk.
    HMODULE m = LoadLibraryW(L"\\WINDOWS\\barcodedll.dll");
    ASSERT_NE(m, nullptr);
    using OpenFn = int (*)(const wchar_t*, int);
    // The library exports plain names, so the wide name has to be converted before the lookup; the
    // calls below pass one of each kind.
    auto open = reinterpret_cast<OpenFn>(GetProcAddressW(m, L"WMS_Open"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open(L"COM2:", 9600), 9601);
    EXPECT_NE(GetProcAddress(m, "WMS_Close"), nullptr);
    EXPECT_EQ(GetProcAddress(m, L"WMS_Scan"), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
    // The handle was given up by the first call, so a second free is reported as a failure.
    EXPECT_FALSE(FreeLibrary(m));

    // A bare name is looked for in \Windows.
    m = LoadLibrary(L"BarcodeDll.dll");
    ASSERT_NE(m, nullptr);
    FreeLibrary(m);

    // Not a library, or one that others may change: refused.
    std::ofstream(dev.path("Windows/externapi.dll")) << "MZ not an ELF";
    EXPECT_EQ(LoadLibrary(L"\\Windows\\externapi.dll"), nullptr);
    // Same file, same content: only the write permission for others changes, and that alone turns
    // the load into ERROR_ACCESS_DENIED.
    fs::permissions(dev.path("Windows/BarcodeDll.dll"), fs::perms(0777));
    EXPECT_EQ(LoadLibrary(L"\\Windows\\BarcodeDll.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

// Fixture with a base clock that stands still and a time zone of UTC, so the expected strings hold
// on any machine and local time equals system time. Both settings are process-wide, so TearDown
// must undo them for the tests that follow.
class DeviceClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = getenv("TZ");
        m_hadTz = tz != nullptr;
        // Copied, because the pointer from getenv may no longer hold the old value after setenv.
        if (tz)
            m_tz = tz;
        setenv("TZ", "UTC0", 1);
        // Makes the C library take up the changed TZ.
        tzset();
        // 2024-05-10 12:00:00.250 UTC, a Friday.
        platform::SetBaseClockForTest(platform::DeviceTimePoint(std::chrono::milliseconds(1715342400250LL)));
    }
    void TearDown() override
    {
        // Without a value the clock follows the real time again.
        platform::SetBaseClockForTest(std::nullopt);
        if (m_hadTz)
            setenv("TZ", m_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Takes the numbers unchecked so that tests can build times that do not exist. The day of the
    // week is not filled in; the one the tests see comes from the clock.
    static SYSTEMTIME Make(int y, int mo, int d, int h, int mi, int s)
    {
        SYSTEMTIME t;
        t.wYear = WORD(y), t.wMonth = WORD(mo), t.wDay = WORD(d), t.wHour = WORD(h), t.wMinute = WORD(mi), t.wSecond = WORD(s);
        return t;
    }
    // Numbers are not padded, so noon reads 12:0:0. dow counts from Sunday as 0, which makes
    // Friday dow5; milliseconds are left out.
    static std::string Str(const SYSTEMTIME& t)
    {
        return std::to_string(t.wYear) + "-" + std::to_string(t.wMonth) + "-" + std::to_string(t.wDay) + " " + std::to_string(t.wHour) + ":"
            + std::to_string(t.wMinute) + ":" + std::to_string(t.wSecond) + " dow" + std::to_string(t.wDayOfWeek);
    }
    TestDevice dev;
    bool m_hadTz = false;
    std::string m_tz;
};

TEST_F(DeviceClockTest, SettingTheTimeMovesTheOffsetAndLasts)
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_EQ(Str(t), "2024-5-10 12:0:0 dow5");
    EXPECT_EQ(t.wMilliseconds, 250);

    // Setting the time leaves the base clock alone and stores the difference from it. The weekday
    // was not given, so dow3, a Wednesday, is worked out from the date.
    SYSTEMTIME want = Make(2025, 12, 31, 23, 59, 30);
    ASSERT_TRUE(SetLocalTime(&want));
    GetLocalTime(&t);
    EXPECT_EQ(Str(t), "2025-12-31 23:59:30 dow3");
    // The device clock runs on with the Linux clock.
    platform::SetBaseClockForTest(platform::DeviceTimePoint(std::chrono::milliseconds(1715342400250LL + 45000)));
    // The base has moved on by 45 s: 23:59:30 becomes 0:0:15 of the next day, which carries over
    // into the new year.
    GetLocalTime(&t);
    EXPECT_EQ(Str(t), "2026-1-1 0:0:15 dow4");
    // The offset is in the registry: a new connection still sees it.
    platform::CloseRegistry();
    // The connection was dropped, so the offset has to come from what was stored. In UTC the
    // system time must read the same as the local time before it.
    GetSystemTime(&t);
    EXPECT_EQ(Str(t), "2026-1-1 0:0:15 dow4");
    EXPECT_NE(platform::ClockOffsetMs(), 0);

    // Times that do not exist change nothing.
    for (SYSTEMTIME bad : {Make(2025, 2, 29, 1, 0, 0), Make(2025, 13, 1, 0, 0, 0), Make(2025, 1, 1, 24, 0, 0), Make(2025, 1, 0, 0, 0, 0)})
        EXPECT_FALSE(SetLocalTime(&bad)) << Str(bad);
    // 29 February exists in 2024 but not in 2025, where it was refused above. The date also lies
    // before the base clock, so the offset has to work when it is negative.
    SYSTEMTIME leap = Make(2024, 2, 29, 8, 30, 0);
    EXPECT_TRUE(SetLocalTime(&leap));
    GetLocalTime(&t);
    EXPECT_EQ(Str(t), "2024-2-29 8:30:0 dow4");
}

TEST_F(DeviceClockTest, EachDeviceFolderStartsWithTheLinuxTime)
{
    SYSTEMTIME want = Make(2030, 1, 1, 0, 0, 0);
    ASSERT_TRUE(SetLocalTime(&want));
    // Making a second device switches to its own registry, which holds no offset, so the fixed
    // base time shows again although the fixture's device still exists.
    TestDevice other;
    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_EQ(Str(t), "2024-5-10 12:0:0 dow5");
}

TEST(PowerStatus, ReadsBatteryAndMainsFromTheSupplyFolder)
{
    TestDevice dev;
    std::string dir = dev.path("power");
    // Builds one supply as a folder with a file for each property, each value ending in a newline.
    // Calling it again for the same name overwrites the values, which is how the test changes the
    // state between reads.
    auto supply = [&](const std::string& name, std::map<std::string, std::string> files) {
        fs::create_directories(dir + "/" + name);
        for (const auto& [f, v] : files)
            std::ofstream(dir + "/" + name + "/" + f) << v << "\n";
    };
    platform::SetPowerSupplyFolder(dir);
    SYSTEM_POWER_STATUS_EX s;

    // No supplies at all: level unknown, on mains.
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
    // 255 stands for an unknown level; with no battery at all the device is taken to run on mains.
    EXPECT_EQ(s.BatteryLifePercent, 255);
    EXPECT_EQ(s.ACLineStatus, AC_LINE_ONLINE);
    EXPECT_EQ(s.BatteryFlag, BATTERY_FLAG_NO_BATTERY);

    // With no mains entry the line status follows the battery: discharging means offline. The flag
    // comes from the level: 57 counts as low here, 100 as high and 3 as critical.
    supply("BAT0", {{"type", "Battery"}, {"capacity", "57"}, {"status", "Discharging"}});
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
    EXPECT_EQ(s.BatteryLifePercent, 57);
    EXPECT_EQ(s.ACLineStatus, AC_LINE_OFFLINE);
    EXPECT_EQ(s.BatteryFlag, BATTERY_FLAG_LOW);

    // Charging is a bit added to the level's flag, so both show at once.
    supply("AC", {{"type", "Mains"}, {"online", "1"}});
    supply("BAT0", {{"type", "Battery"}, {"capacity", "100"}, {"status", "Charging"}});
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
    EXPECT_EQ(s.BatteryLifePercent, 100);
    EXPECT_EQ(s.ACLineStatus, AC_LINE_ONLINE);
    EXPECT_EQ(s.BatteryFlag, BATTERY_FLAG_HIGH | BATTERY_FLAG_CHARGING);

    supply("AC", {{"type", "Mains"}, {"online", "0"}});
    // The battery is full but not charging, so the critical level stands alone without the
    // charging bit.
    supply("BAT0", {{"type", "Battery"}, {"capacity", "3"}, {"status", "Full"}});
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
    EXPECT_EQ(s.ACLineStatus, AC_LINE_OFFLINE); // mains decides when it is there
    EXPECT_EQ(s.BatteryFlag, BATTERY_FLAG_CRITICAL);
    platform::SetPowerSupplyFolder("");
}

TEST(Sounds, EveryCallIsRecordedAndNeverFails)
{
    TestDevice dev;
    // The log belongs to the process, so sounds from earlier tests are cleared before counting.
    platform::ClearSoundLog();
    EXPECT_TRUE(PlaySoundW(L"\\Windows\\exclam.wav", nullptr, SND_ASYNC));        // no such file
    EXPECT_TRUE(PlaySound(L"\\Windows\\question.wav", nullptr, SND_FILENAME)); // synchronous
    platform::SystemBeep(0xFFFFFFFF);
    platform::SystemBeep(0);
    auto log = platform::SoundLog();
    // Fatal, because the lines below index into the log.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].kind, platform::SoundEvent::Play);
    EXPECT_EQ(log[0].sound, L"\\Windows\\exclam.wav");
    EXPECT_EQ(log[0].flags, DWORD(SND_ASYNC));
    EXPECT_EQ(log[1].flags, DWORD(SND_FILENAME));
    EXPECT_EQ(log[2].kind, platform::SoundEvent::Beep);
    // A beep keeps its type in flags, as a played sound keeps its options.
    EXPECT_EQ(log[2].flags, 0xFFFFFFFFu);
    EXPECT_EQ(log[3].flags, 0u);
    platform::ClearSoundLog();
    EXPECT_TRUE(platform::SoundLog().empty());
}

TEST(Sounds, WaveOutVolumeIsKeptInTheRegistry)
{
    TestDevice dev;
    DWORD v = 0;
    ASSERT_EQ(waveOutGetVolume(nullptr, &v), MMSYSERR_NOERROR);
    // Full volume is the default. The low word is the left channel and the high word the right, so
    // 0x99999999 below is 0x9999 on each side, 60 percent.
    EXPECT_EQ(v, 0xFFFFFFFFu);
    ASSERT_EQ(waveOutSetVolume(nullptr, 0x99999999u), MMSYSERR_NOERROR);
    // Drops the connection, so the next read must find the volume in the stored registry.
    platform::CloseRegistry();
    ASSERT_EQ(waveOutGetVolume(nullptr, &v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, 0x99999999u);
}

TEST(PlatformSleep, ScaleZeroSkipsTheWaitAndTheHookSeesEveryRequest)
{
    std::vector<DWORD> asked;
    platform::SetSleepHook([&](DWORD ms) { asked.push_back(ms); });
    // The scale holds for the whole process, so the old one is kept and put back at the end.
    double before = platform::SleepScale();
    platform::SetSleepScale(0.0);
    auto start = std::chrono::steady_clock::now();
    platform::Sleep(3600000); // would be an hour
    // The Win32 name has to go the same way as platform::Sleep, through both the hook and the
    // scale.
    Sleep(200);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // The hook gets the time asked for, before scaling: 3600000 stays 3600000 even though the wait
    // was cut to nothing.
    EXPECT_EQ(asked, (std::vector<DWORD>{3600000, 200}));
    // The hook refers to the local vector, so it must be taken off before that goes out of scope.
    platform::SetSleepHook(nullptr);
    platform::SetSleepScale(before);
}

TEST(CodePage, Windows1250IsTheDefaultAndHoldsSlovakLetters)
{
    TestDevice dev;
    EXPECT_EQ(platform::CodePage(), 1250u);
    // The literal is split after \x9d because the a that follows is a hex digit and would be read
    // as part of the escape.
    const std::string bytes = "\x8a\x9d" "astn\xfd \x9elt\xfd k\xf4\xf2 \xbe \xe8 \xe1 \xed \xe9 \xfa \xe4 \xe0 \xe5 \xf3 \xef \xbc \xc8 \x8e \x8d \xcf \xd2";
    const CString text = L"Šťastný žltý kôň ľ č á í é ú ä ŕ ĺ ó ď Ľ Č Ž Ť Ď Ň";
    EXPECT_EQ(platform::ToCodePage(text), bytes);
    EXPECT_EQ(platform::FromCodePage(bytes), text);
    // Every byte that stands for a character comes back as itself.
    for (int b = 0; b < 256; ++b) {
        // Built with a length of 1, so byte 0 is tested as a character too and not taken for the
        // end of a string.
        std::string one(1, char(b));
        CString c = platform::FromCodePage(one, 1250);
        // These five bytes have no character in code page 1250 and become a question mark, so they
        // can't come back as themselves.
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            EXPECT_EQ(c, L"?") << b;
        else
            EXPECT_EQ(platform::ToCodePage(c, 1250), one) << b;
    }
    // A character the code page lacks becomes one question mark; the text is not cut short and the
    // call does not fail.
    EXPECT_EQ(platform::ToCodePage(L"€ ö ß 中 ф", 1250), "\x80 \xf6 \xdf ? ?");
}

TEST(CodePage, OtherCodePagesBySetting)
{
    TestDevice dev;
    // A code page that is not supported is refused by the setter.
    EXPECT_FALSE(platform::SetCodePage(437));
    ASSERT_TRUE(platform::SetCodePage(CP_UTF8));
    EXPECT_EQ(platform::CodePage(), 65001u);
    EXPECT_EQ(platform::ToCodePage(L"kôň"), "k\xc3\xb4\xc5\x88");
    // 0xFF can't occur in UTF-8 and 0xC3 starts a sequence that the end cuts off: each gives one
    // question mark, and the text before them is kept.
    EXPECT_EQ(platform::FromCodePage("k\xc3\xb4\xc5\x88 \xff\xc3"), L"kôň ??");
    ASSERT_TRUE(platform::SetCodePage(28591));
    EXPECT_EQ(platform::ToCodePage(L"kôň"), "k\xf4?");
    // In Latin-1 each byte is the code point of the same number, so 0x80 stays a control
    // character; in 1252, tested next, the same byte is the euro sign.
    EXPECT_EQ(platform::FromCodePage("\xe9\x80"), L"é\x80");
    ASSERT_TRUE(platform::SetCodePage(1252));
    EXPECT_EQ(platform::ToCodePage(L"€Šœ ň"), "\x80\x8a\x9c ?");
    EXPECT_EQ(platform::FromCodePage("\x9f\x81"), L"Ÿ?");
    TestDevice other; // another device folder: the default again
    EXPECT_EQ(platform::CodePage(), 1250u);
}

// A read that found the registry held by another program is no answer to keep: the
// setting is read again once the registry can be read.
TEST(CodePage, ARegistryHeldByAnotherProgramIsReadAgain)
{
    TestDevice dev;
    // Differs from the default of 1250, so the checks below can tell a stored answer from a
    // fallback.
    ASSERT_TRUE(platform::SetCodePage(1252));
    {
        // The latest time only bounds a test that fails; the holder is let go below.
        StoreHolder hold(dev.path("registry.db"), 120000);
        ASSERT_TRUE(hold.Holding());
        EXPECT_EQ(platform::CodePage(), 1250u); // the default, after the registry's busy time
        // Shows that the holder still had the registry after the read, so 1250 really came from a
        // read that could not get in.
        EXPECT_FALSE(hold.LetGoByItself());
    }
    // The holder is gone at the end of the block. Had the fallback been cached, this would still
    // give 1250.
    EXPECT_EQ(platform::CodePage(), 1252u);
}

TEST(SecretStore, KeepsSecretsInAFileOnlyTheUserReads)
{
    TestDevice dev;
    EXPECT_FALSE(platform::SecretStore::Has(L"Internet/Heslo"));
    // Get gives the same empty string for a missing secret as for an empty one; Has tells them
    // apart.
    EXPECT_EQ(platform::SecretStore::Get(L"Internet/Heslo"), L"");
    // The line break, equals sign and quotes would break a simple name=value file if they were
    // written as they are.
    ASSERT_TRUE(platform::SecretStore::Set(L"Internet/Heslo", L"tajné heslo\n= \"x\""));
    ASSERT_TRUE(platform::SecretStore::Set(L"Other", L"2"));
    std::string file = dev.path(".secrets");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Looks for the ASCII start of the value, so the check doesn't depend on how the accented
    // letter is encoded: the secret is not in the file as plain text.
    EXPECT_EQ(ReadFile(file).find("tajn"), std::string::npos);
    EXPECT_EQ(platform::SecretStore::Get(L"Internet/Heslo"), L"tajné heslo\n= \"x\"");
    // Setting a name again replaces its value and leaves the other entry alone.
    ASSERT_TRUE(platform::SecretStore::Set(L"Internet/Heslo", L"nové"));
    EXPECT_EQ(platform::SecretStore::Get(L"Internet/Heslo"), L"nové");
    EXPECT_EQ(platform::SecretStore::Get(L"Other"), L"2");

    // A file that someone opened to others is closed again on the next read.
    chmod(file.c_str(), 0644);
    EXPECT_EQ(platform::SecretStore::Get(L"Other"), L"2");
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // Reading alone brings the mode back from 0644 to 0600, with no Set needed.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_TRUE(platform::SecretStore::Remove(L"Other"));
    EXPECT_FALSE(platform::SecretStore::Has(L"Other"));
    // The second removal finds nothing and says so.
    EXPECT_FALSE(platform::SecretStore::Remove(L"Other"));
    // No temporary files are left behind.
    int files = 0;
    // rfind from position 0 is a test for the start of the name, and each match adds 1. The
    // secrets file itself is the one expected, so a leftover that extends its name would make it
    // two.
    for (auto& e : fs::directory_iterator(dev.root()))
        files += e.path().filename().string().rfind(".secrets", 0) == 0;
    EXPECT_EQ(files, 1);
}

TEST(DeviceId, SettingFirstElseTheMachineId)
{
    TestDevice dev;
    // A fresh device has no DeviceId setting, so this takes the fallback.
    CString fallback = platform::DeviceSerialNumber();
    std::ifstream f("/etc/machine-id");
    std::string mid;
    // getline drops the line end. On a machine without this file mid stays empty, and the fallback
    // must then be empty too.
    std::getline(f, mid);
    EXPECT_EQ(fallback, CString::FromUtf8(mid));
    // The blanks around the number must be trimmed. The setting counts at once, so the earlier
    // fallback must not be kept as the answer.
    ASSERT_TRUE(platform::RegWriteString(HKEY_LOCAL_MACHINE, platform::kLayerKey, L"DeviceId", L"  4711 "));
    EXPECT_EQ(platform::DeviceSerialNumber(), L"4711");
}
