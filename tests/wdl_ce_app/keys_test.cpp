// The application keys and device settings across starts, normal ends and a crash.
#include "AppTestSupport.h"
#include "StartRun.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>

#include "WindowClassIpc.h"

namespace {

// Checks what the program does to the registry around a run: application keys point at the relay
// while it runs and get their commands and flags back at its end, and three device settings take
// one value during the run and another after it. Each test prepares the registry, starts the
// program in this process or as a separate one on the same device folder, and reads the values
// after each step. This table holds the commands expected when all six keys exist, with key n at
// index n - 1.
const wchar_t* const kRelay[6] = {L"\\WDL_CE\\Slave.exe",   L"\\WDL_CE\\Slave.exe",   L"\\WDL_CE\\Slave.exe U",
                                  L"\\WDL_CE\\Slave.exe D", L"\\WDL_CE\\Slave.exe S", L"\\WDL_CE\\Slave.exe"};

CString Original(int n) { return CString::Formatted(L"\\Windows\\key%d.exe", n); }

// ExpectRelay and ExpectOriginals both rely on the values of MakeSixKeys, which must run before
// the start so that the program finds them.
class Keys : public AppFixture {
protected:
    void MakeSixKeys()
    {
        platform::RegistryBatch batch; // one durable commit
        // Flags run from 11 to 16: they differ from key to key, and none is the 0 that ExpectRelay
        // looks for.
        for (int n = 1; n <= 6; ++n)
            MakeShellKey(n, Original(n), DWORD(10 + n));
    }
    void ExpectRelay(const char* when)
    {
        for (int n = 1; n <= 6; ++n) {
            SCOPED_TRACE(std::string(when) + " 40C" + std::to_string(n));
            EXPECT_EQ(ShellKeyValue(n, L""), CString(kRelay[n - 1]));
            EXPECT_EQ(ShellKeyValue(n, L"WndCls"), CString());
            EXPECT_EQ(ShellKeyFlags(n), 0u);
            // The replaced command is kept in the registry itself, so it outlives a killed
            // process.
            EXPECT_EQ(ShellKeyValue(n, L"Old"), Original(n));
        }
    }
    void ExpectOriginals(const char* when)
    {
        for (int n = 1; n <= 6; ++n) {
            SCOPED_TRACE(std::string(when) + " 40C" + std::to_string(n));
            EXPECT_EQ(ShellKeyValue(n, L""), Original(n));
            EXPECT_EQ(ShellKeyFlags(n), DWORD(10 + n));
        }
    }
    // WDL_CE as its own process on this device folder, up to its kill.
    void StartProcess(QProcess& p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WDL_DEVICE_ROOT", QString::fromStdString(dev.root()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("WDL_SLEEP_SCALE", "0");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels); // its output goes with the test's
        p.start(WDL_BIN_DIR "/WDL_CE", QStringList());
        // A failure here returns only from this helper; the caller then fails while waiting for
        // the window class.
        ASSERT_TRUE(p.waitForStarted(10000));
    }
};

TEST_F(Keys, KeysPointAtTheRelayWhileRunningAndComeBackAfterANormalEnd)
{
    MakeSixKeys();
    ASSERT_TRUE(Start());
    ExpectRelay("running");
    Stop();
    ExpectOriginals("after the end");
}

TEST_F(Keys, CrashLeavesTheRelayAndTheNextRunRestoresCommandsAndFlags)
{
    const TestTime time;
    MakeSixKeys();
    // A normal end of the real program.
    const StartRun run = RunTheStart(dev.root(), {"a start that ends by itself", {}, false, time.LeftMs()});
    ASSERT_TRUE(run.EndedWell()) << run;
    ExpectOriginals("after a normal end of the program");
    {
        QProcess p;
        StartProcess(p);
        // The window class shows that the other process has come up; a kill before that could find
        // the keys not yet set.
        ASSERT_TRUE(PumpUntil([] { return platform::FindWindowClass(L"WCE_clsWDL_CE").has_value(); }, time.LeftMs()))
            << "the second start did not come up";
        p.kill(); // SIGKILL: no shut-down
        // The process must be gone before its registry is read and the next start is made.
        ASSERT_TRUE(p.waitForFinished(10000));
    }
    ExpectRelay("after kill -9");

    // The next start keeps "Old" (the keys already run the relay); its end restores
    // both the commands and the flags.
    ASSERT_TRUE(Start());
    // If the restart took the relay command for the original, "Old" would now name the relay and
    // this check would fail.
    ExpectRelay("restarted");
    Stop();
    ExpectOriginals("after the restarted program's end");
}

TEST_F(Keys, WithoutKey40C6FiveKeysAreSetAndRestoredFromResetCmd)
{
    // These keys carry the command to restore in ResetCmd, and all start with flags 5.
    for (int n = 1; n <= 5; ++n) {
        MakeShellKey(n, Original(n), 5);
        platform::RegWriteString(HKEY_LOCAL_MACHINE, CString(kShellKeys) + CString::Formatted(L"\\40C%d", n),
                                 L"ResetCmd", CString::Formatted(L"\\Windows\\reset%d.exe", n));
    }
    // Only 40C3 gets ResetFlags, as it is the one key whose flags the start changes: 5 before, 0
    // while running, 9 after the end.
    platform::RegWriteDword(HKEY_LOCAL_MACHINE, CString(kShellKeys) + L"\\40C3", L"ResetFlags", 9);

    ASSERT_TRUE(Start());
    // With five keys the S command sits on 40C3; with six it is on 40C5, and 40C3 and 40C4 have U
    // and D.
    const wchar_t* relay[5] = {L"\\WDL_CE\\Slave.exe", L"\\WDL_CE\\Slave.exe", L"\\WDL_CE\\Slave.exe S",
                               L"\\WDL_CE\\Slave.exe", L"\\WDL_CE\\Slave.exe"};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(ShellKeyValue(n, L""), CString(relay[n - 1])) << n;
        EXPECT_EQ(ShellKeyValue(n, L"Old"), CString()) << n;
        EXPECT_EQ(ShellKeyFlags(n), n == 3 ? 0u : 5u) << n;
    }
    // The start must not create the missing key.
    EXPECT_FALSE(platform::RegKeyExists(HKEY_LOCAL_MACHINE, CString(kShellKeys) + L"\\40C6"));
    Stop();
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(ShellKeyValue(n, L""), CString::Formatted(L"\\Windows\\reset%d.exe", n)) << n;
        EXPECT_EQ(ShellKeyFlags(n), n == 3 ? 9u : 5u) << n;
    }
}

TEST_F(Keys, DeviceSettingsChangeOnlyOnTheDeviceFamily)
{
    struct Setting {
        HKEY root;
        const wchar_t* key;
        const wchar_t* name;
        DWORD running, after;
    };
    // None of the expected values is 77, the value written before each start, so an untouched
    // setting can be told from a changed one. The end writes the value in after; it does not bring
    // back the 77.
    const Setting settings[] = {
        {HKEY_CURRENT_USER, L"Security\\Software\\Getac\\CamFunc", L"CameraEnabled", 0, 1},
        {HKEY_LOCAL_MACHINE, L"Security\\Policies\\Policies", L"0000101a", 1, 0},
        {HKEY_CURRENT_USER, L"ControlPanel\\Sip", L"SuggWords", 0, 4},
    };
    auto read = [](const Setting& s) {
        DWORD v = 77;
        platform::RegReadDword(s.root, s.key, s.name, v);
        return v;
    };
    for (bool builtInStorage : {true, false}) {
        SCOPED_TRACE(builtInStorage ? "with \\Built-in Storage" : "device family");
        for (const Setting& s : settings)
            platform::RegWriteDword(s.root, s.key, s.name, 77);
        // Both rounds have externapi.dll, so the Built-in Storage folder is the only difference
        // between them. The device folder is shared by the rounds, which is why the second one
        // removes it.
        std::filesystem::create_directories(dev.path("Windows"));
        std::ofstream(dev.path("Windows/externapi.dll")) << "x";
        if (builtInStorage)
            std::filesystem::create_directories(dev.path("Built-in Storage"));
        else
            std::filesystem::remove_all(dev.path("Built-in Storage"));

        ASSERT_TRUE(Start());
        for (const Setting& s : settings)
            EXPECT_EQ(read(s), builtInStorage ? 77u : s.running) << CString(s.name).ToUtf8();
        Stop();
        for (const Setting& s : settings)
            EXPECT_EQ(read(s), builtInStorage ? 77u : s.after) << CString(s.name).ToUtf8();
    }
}

} // namespace
