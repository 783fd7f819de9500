// Outside requests: the key relay Slave against the running application, and the
// shell's application keys F1..F6.
#include "AppTestSupport.h"

#include "Dlg.h"
#include "Ctrls.h"
#include "Schema.h"
#include "Settings.h"
#include "CodeTables.h"
#include "WindowClassIpc.h"

#include <QProcess>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <future>

namespace fs = std::filesystem;

namespace {

// Runs the key relay Slave as a separate process against the application living in the test's own
// thread, and checks which request each argument, raw socket frame or function key ends in. The
// fixture swaps two real screens for StubScreen objects and hangs counters on the scan and fill
// callbacks, so a served request shows up as a count, a recorded key or a moved window. Because
// the application answers on this same thread, whatever waits for an outside process or a socket
// reply must keep pumping messages meanwhile.
constexpr UINT IDD_STUB = 9301, IDC_STUB_EDIT = 1001;
const platform::DialogTemplateRegistration kStub({IDD_STUB, L"", 0, 0, 0, 240, 320,
    {
        EDITTEXT(IDC_STUB_EDIT, 10, 40, 100, 22),
    }});

// Notes each key in the owner's vector, then passes it on so the edit control still behaves
// normally. The pointer is used unchecked, so it must be set before the control can receive a key.
class KeyEdit : public CEdit {
public:
    std::vector<UINT>* keys = nullptr;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override
    {
        keys->push_back(ch);
        CEdit::OnKeyDown(ch, repeat, flags);
    }
};

// Stands in for an entry screen (Scan) or the list selection (show hook).
class StubScreen : public CVellBaseDlg {
public:
    StubScreen() : CVellBaseDlg(IDD_STUB) {}
    int shows = 0;
    std::vector<UINT> keys;
    KeyEdit edit;
    // Counts runs of the show hook, not window creation: the tests expect 0 after Create and 1
    // after the list request.
    void InitDialog() override { ++shows; }
    BOOL OnInitDialog() override
    {
        CVellBaseDlg::OnInitDialog();
        // Set before subclassing, since from then on key messages arrive in KeyEdit::OnKeyDown,
        // which writes through this pointer.
        edit.keys = &keys;
        edit.SubclassDlgItem(IDC_STUB_EDIT, this);
        return TRUE;
    }
};

class Requests : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        // The stand-ins take the places of the real screens; the application owns (and
        // at its end deletes) them.
        for (int i : {3, 5}) {
            // The real screen's window goes first, then the object, then the slot, so the
            // application keeps no pointer to a deleted screen.
            if (CVellBaseDlg* real = theApp.m_screens[i]) {
                real->DestroyWindow();
                delete real;
                theApp.m_screens[i] = nullptr;
            }
        }
        theApp.m_pListSelectDlg = nullptr;
        theApp.m_pVyrezyDlg = nullptr;
        // Fresh objects on each call: one test calls Stop and then SetUp again, and the
        // application has deleted the earlier pair by then. The counters are not reset here.
        entry = new StubScreen;
        lists = new StubScreen;
        ASSERT_TRUE(entry->Create());
        ASSERT_TRUE(lists->Create());
        theApp.m_screens[5] = entry;
        theApp.m_screenScan[5] = [this] {
            ++scans;
            // The relay still waits for this request.
            int status = 0;
            // With WNOHANG, waitpid gives 0 only while the child exists and has not ended, which
            // shows that the scan runs before Slave gets its answer. The test for a positive pid
            // matters when a scan comes from a function key: slavePid is then 0, and waitpid would
            // take 0 as "any child of this process group".
            slaveWaiting = slavePid > 0 && waitpid(slavePid, &status, WNOHANG) == 0;
        };
        theApp.m_screens[3] = lists;
        theApp.m_fillList = [this] { ++fills; };
    }

    // Runs Slave with a command line and waits (taking our messages) until it ends.
    int Slave(const QStringList& args)
    {
        QProcess p;
        p.start(WDL_BIN_DIR "/Slave", args);
        if (!p.waitForStarted(10000))
            return -1;
        slavePid = p.processId();
        // A plain wait would block the thread that has to answer Slave. Each round therefore gives
        // QProcess 1 ms to notice the exit and lets messages run in between, for at most 30 s.
        bool done = PumpUntil([&] { return p.state() == QProcess::NotRunning || p.waitForFinished(1); }, 30000);
        // Cleared so that a later scan does not ask about a process that has ended.
        slavePid = 0;
        // A timeout or a crash gives -1, as does a failed start, so a test expecting 0 fails on
        // each of them.
        return done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Writes one raw 32-byte request frame to the program's socket from another thread
    // (the program answers on this one) and returns the reply's status: 0 served,
    // 1 refused, -1 no reply.
    int RawRequest(uint32_t magic, uint32_t kind, uint32_t message, uint32_t reserved, uint64_t wParam,
                   int64_t lParam)
    {
        std::string path = dev.path("WCE_clsWDL_CE");
        // The path and the arguments are captured by value; the other thread touches no member of
        // the fixture.
        auto reply = std::async(std::launch::async, [=] {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // The closing zero must fit as well, so a path exactly as long as sun_path is already
            // too long.
            if (fd < 0 || path.size() >= sizeof addr.sun_path)
                return -1;
            std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
            // Shorter than the 90 s of pumping below: if no answer comes, recv gives up first and
            // the result is -1.
            timeval tv{60, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            // Fields are copied in native byte order to offsets 0, 4, 8, 12, 16 and 24; the last
            // one ends at 32.
            unsigned char frame[32];
            std::memcpy(frame, &magic, 4);
            std::memcpy(frame + 4, &kind, 4);
            std::memcpy(frame + 8, &message, 4);
            std::memcpy(frame + 12, &reserved, 4);
            std::memcpy(frame + 16, &wParam, 8);
            std::memcpy(frame + 24, &lParam, 8);
            unsigned char answer[16] = {};
            int status = -1;
            // MSG_WAITALL makes recv collect the full 16 bytes, so a connection closed early
            // counts as no reply. The status is the 32-bit value at offset 4.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
                && ::send(fd, frame, sizeof frame, MSG_NOSIGNAL) == ssize_t(sizeof frame)
                && ::recv(fd, answer, sizeof answer, MSG_WAITALL) == ssize_t(sizeof answer)) {
                uint32_t st;
                std::memcpy(&st, answer + 4, 4);
                status = int(st);
            }
            ::close(fd);
            return status;
        });
        // Calling get() at once would block the thread that has to serve the request.
        PumpUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 90000);
        return reply.get();
    }

    // Both belong to the application once they are in m_screens, so they must not be used after
    // Stop.
    StubScreen* entry = nullptr;
    StubScreen* lists = nullptr;
    int scans = 0, fills = 0;
    // Holds what the latest scan saw.
    bool slaveWaiting = false;
    // Nonzero only while Slave() is waiting for its process.
    qint64 slavePid = 0;
};

TEST_F(Requests, ScanRunsOnTheActiveEntryScreenWhileTheRelayWaits)
{
    EXPECT_EQ(Slave({"S"}), 0);
    EXPECT_EQ(scans, 0) << "the main screen takes no scan";

    theApp.SwitchToDialog(entry, FALSE);
    EXPECT_EQ(Slave({"S"}), 0);
    EXPECT_EQ(scans, 1);
    EXPECT_TRUE(slaveWaiting);
    // The small letter asks for the same scan as the capital one.
    EXPECT_EQ(Slave({"s"}), 0);
    EXPECT_EQ(scans, 2);
}

TEST_F(Requests, ActivateBringsTheActiveScreenBackToFullScreen)
{
    theApp.SwitchToDialog(entry, FALSE);
    for (const QStringList& args : {QStringList{}, QStringList{"Q"}, QStringList{"SS"}, QStringList{"AppRunAtEvent", "11"}}) {
        // Moved away before each request, so the full-screen rectangle below can only come from
        // that request. "SS" counts as an activation, not as a scan, which the final count
        // confirms.
        entry->MoveWindow(7, 8, 100, 100, TRUE);
        EXPECT_EQ(Slave(args), 0);
        CRect r;
        entry->GetWindowRect(&r);
        EXPECT_EQ(r, CRect(0, 0, 240, 320)) << args.join(' ').toStdString();
    }
    EXPECT_EQ(scans, 0);
}

TEST_F(Requests, CursorKeysReachTheFocusedControl)
{
    theApp.SwitchToDialog(entry, FALSE);
    entry->edit.SetFocus();
    EXPECT_EQ(Slave({"u"}), 0);
    EXPECT_EQ(Slave({"D"}), 0);
    // The keys may still be queued when Slave ends, hence the pumping before the comparison.
    ASSERT_TRUE(PumpUntil([&] { return entry->keys.size() >= 2; }, 5000));
    EXPECT_EQ(entry->keys, (std::vector<UINT>{VK_UP, VK_DOWN}));
}

TEST_F(Requests, SettingsListsExportAndImport)
{
    // 3: the settings file is taken over.
    std::ofstream(dev.path("WDL_CE/WDL.ini")) << "[Akosti]\nAkost1=Q1\n";
    EXPECT_EQ(Slave({"K"}), 0);
    EXPECT_FALSE(fs::exists(dev.path("WDL_CE/WDL.ini")));
    EXPECT_EQ(CString(QualityCodes[0]).TrimRight(), CString(L"Q1"));
    // The file names only Akost1, so the second code comes out as three blanks.
    EXPECT_EQ(CString(QualityCodes[1]), CString(L"   "));
    EXPECT_FALSE(platform::IsWaitCursor());

    // 6: the list selection's show hook runs, whichever screen is active.
    EXPECT_EQ(Slave({"x"}), 0);
    EXPECT_EQ(lists->shows, 1);
    // The hook ran on a screen that is not active, and it did not switch to it.
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.MainScreen());

    // 4: the marked list is written, marked transferred, the selection refilled.
    theHlavicka.Reset(CString());
    theHlavicka.ClearFields();
    theHlavicka.Field(L"ID_File")->SetLValue(1);
    theHlavicka.Field(L"Riadok28")->SetBstrValue(L"LES1");
    // 1 marks the list for transfer; the export below turns it into 2.
    theHlavicka.Field(L"Prenos")->SetLValue(1);
    theHlavicka.Field(L"Typ")->SetBstrValue(L" ");
    ASSERT_TRUE(theHlavicka.SaveDS());
    // Restarted here so that the counts below belong to the export (1) and the import (2) alone.
    fills = 0;
    EXPECT_EQ(Slave({"I"}), 0);
    EXPECT_TRUE(fs::exists(dev.path("LES1.DAT")));
    EXPECT_TRUE(fs::exists(dev.path("WDL_CE/Export/export.tmp")));
    EXPECT_EQ(Query(Db(), "SELECT Prenos FROM WDL_Hlavicka WHERE ID_File=1"),
              (std::vector<std::vector<std::string>>{{"2"}}));
    EXPECT_EQ(fills, 1);

    // 5: the file in the import folder becomes a new list.
    fs::copy_file(dev.path("LES1.DAT"), dev.path("WDL_CE/Import/LES1.DAT"));
    EXPECT_EQ(Slave({"E"}), 0);
    EXPECT_FALSE(fs::exists(dev.path("WDL_CE/Import/LES1.DAT")));
    // The exported list is still in the table, so the imported copy makes two.
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Hlavicka"), (std::vector<std::vector<std::string>>{{"2"}}));
    EXPECT_EQ(fills, 2);
}

TEST_F(Requests, UnknownCodesAndOtherMessagesChangeNothing)
{
    HWND hidden = theApp.m_pMainWnd->m_hWnd;
    // Codes around the served 3 to 6, sent straight to the hidden window, so the handler's own
    // result can be checked.
    for (LPARAM code : {0, 1, 2, 7, 50, 53}) {
        EXPECT_EQ(SendMessage(hidden, VellMessageId, 0, code), 0) << code;
    }
    EXPECT_EQ(scans + fills + lists->shows, 0);
    // Another message gets the default handling (a text message works as usual).
    EXPECT_TRUE(SetWindowTextW(hidden, L"WDL_CE"));
    wchar_t buf[16] = {};
    GetWindowTextW(hidden, buf, 15);
    EXPECT_EQ(CString(buf), CString(L"WDL_CE"));
}

TEST_F(Requests, FramesOtherThanTheRelaysAreRefusedAndTheProgramGoesOn)
{
    constexpr uint32_t kMagic = 0x4D4C4457, kSent = 1, kKey = 2;
    theApp.SwitchToDialog(entry, FALSE);
    entry->edit.SetFocus();
    HWND hidden = theApp.m_pMainWnd->m_hWnd;
    // If a refused message were handled after all, this value would be used as a pointer or
    // handle.
    const int64_t wild = int64_t(0x10); // an address that is nobody's
    // Each row departs from a frame that would be served, by its message, kind, reserved field,
    // magic, key or flags. One key is 0x100 + VK_UP = 0x126, whose low byte alone would pass for
    // the cursor key.
    struct Frame {
        const char* what;
        uint32_t magic, kind, message, reserved;
        uint64_t wParam;
        int64_t lParam;
    } frames[] = {
        {"WM_SETTEXT", kMagic, kSent, WM_SETTEXT, 0, 0, wild},
        {"WM_GETTEXT", kMagic, kSent, WM_GETTEXT, 0, 64, wild},
        {"WM_NOTIFY", kMagic, kSent, WM_NOTIFY, 0, 0, wild},
        {"WM_ERASEBKGND", kMagic, kSent, WM_ERASEBKGND, 0, uint64_t(wild), 0},
        {"WM_CLOSE", kMagic, kSent, WM_CLOSE, 0, 0, 0},
        {"kind 0", kMagic, 0, VellMessageId, 0, 0, VELLMSG_ACTIVATE},
        {"kind 3", kMagic, 3, VellMessageId, 0, 0, VELLMSG_ACTIVATE},
        {"kind ~0", kMagic, 0xFFFFFFFFu, VellMessageId, 0, 0, VELLMSG_ACTIVATE},
        {"reserved set", kMagic, kSent, VellMessageId, 1, 0, VELLMSG_ACTIVATE},
        {"wrong magic", kMagic ^ 1, kSent, VellMessageId, 0, 0, VELLMSG_ACTIVATE},
        {"key F4", kMagic, kKey, 0, 0, VK_F4, 0},
        {"key 0x1FF", kMagic, kKey, 0, 0, 0x100 + VK_UP, 0},
        {"key with a message", kMagic, kKey, WM_CLOSE, 0, VK_UP, 0},
        {"key with unknown flags", kMagic, kKey, 0, 0, VK_UP, 0x80},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        // 1 and not -1: a refused frame must still be answered, so the program neither drops it
        // nor hangs.
        EXPECT_EQ(RawRequest(f.magic, f.kind, f.message, f.reserved, f.wParam, f.lParam), 1);
        // A WM_CLOSE that got through would show here; the later rows would have no window to
        // test.
        ASSERT_TRUE(::IsWindow(hidden));
    }
    EXPECT_TRUE(entry->keys.empty());
    EXPECT_EQ(theApp.GetActiveDlg(), entry);

    // The relay's own requests are still served: bring the screen to the front, a key.
    entry->MoveWindow(7, 8, 100, 100, TRUE);
    // The same frame as in the "kind", "reserved" and "magic" rows but with nothing altered, so
    // those were refused for the altered field.
    EXPECT_EQ(RawRequest(kMagic, kSent, VellMessageId, 0, 0, VELLMSG_ACTIVATE), 0);
    CRect r;
    entry->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 240, 320));
    EXPECT_EQ(RawRequest(kMagic, kKey, 0, 0, VK_DOWN, 0), 0);
    EXPECT_TRUE(PumpUntil([&] { return !entry->keys.empty(); }));
}

TEST_F(Requests, FunctionKeysRunTheApplicationKeysCommands)
{
    // The relay's commands stand in the keys once the program runs.
    Stop();
    // Other commands are put in the keys while the program is stopped, so the check of key 5 below
    // shows that the start replaced them.
    for (int n = 1; n <= 6; ++n)
        MakeShellKey(n, CString::Formatted(L"\\Windows\\key%d.exe", n), 0);
    SetUp();
    ASSERT_EQ(ShellKeyValue(5, L""), CString(L"\\WDL_CE\\Slave.exe S"));
    theApp.SwitchToDialog(entry, FALSE);

    // The shell starts Slave itself here, so the scan arrives without Slave() and its pid.
    keybd_event(BYTE(VK_F5), 0, 0, 0);
    keybd_event(BYTE(VK_F5), 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(PumpUntil([&] { return scans == 1; }));

    entry->MoveWindow(7, 8, 100, 100, TRUE);
    keybd_event(BYTE(VK_F1), 0, 0, 0);
    keybd_event(BYTE(VK_F1), 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(PumpUntil([&] {
        CRect r;
        entry->GetWindowRect(&r);
        return r == CRect(0, 0, 240, 320);
    }));
    // F1 only activates; the count is still the one from F5.
    EXPECT_EQ(scans, 1);
}

TEST_F(Requests, RelayWithoutARunningProgramSendsNothing)
{
    Stop();
    // The relay ends with 0 even when nobody listens, so the exit code alone does not tell whether
    // a request was served.
    EXPECT_EQ(Slave({"S"}), 0);
    EXPECT_EQ(Slave({}), 0);
    EXPECT_EQ(scans, 0);
}

} // namespace
