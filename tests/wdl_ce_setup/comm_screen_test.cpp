// The communication settings screen driven by taps: the modem mode stores the number
// and the dialling and runs the transfer against a modem on a pseudo-terminal; the
// internet mode stores the FTP settings and the lookup address, the password only in
// the secret store; values longer than their edits' columns survive an Enter.
#include "SetupTest.h"

#include "CommSettingsDlg.h"
#include "FunctionMenuDlg.h"
#include "Keyboards.h"
#include "PtyPair.h"
#include "SecretStore.h"
#include "Settings.h"
#include "Sounds.h"
#include "StoreHolder.h"

#include <QLineEdit>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// A modem and its receiving station on the far end of "COM1:": OK to the reset,
// CONNECT to the dial command, then enquiries until the transfer ends with EOT; every
// frame is acknowledged.
class ModemPeer {
public:
    ModemPeer()
    {
        m_pty.UsePort(1);
        m_thread = std::thread([this] { Run(); });
    }
    ~ModemPeer()
    {
        m_stop = true;
        m_thread.join();
    }
    bool ok() const { return m_pty.ok(); }
    std::string Received()
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

private:
    void Run()
    {
        bool reset = false, connected = false, ended = false;
        auto lastEnq = std::chrono::steady_clock::now();
        while (!m_stop) {
            const std::string got = m_pty.Read(4096, 50);
            std::string all;
            {
                std::lock_guard lock(m_mutex);
                m_bytes += got;
                all = m_bytes;
            }
            if (!reset && all.find("ATX3") != std::string::npos) {
                reset = true;
                m_pty.Write("OK\r\n");
            }
            const size_t dial = all.find("ATD");
            if (!connected && dial != std::string::npos && all.find('\r', dial) != std::string::npos) {
                connected = true;
                m_pty.Write("CONNECT 9600\r\n");
            }
            for (char c : got)
                if (c == 0x01)
                    m_pty.Write("\x06");
            ended = ended || all.find('\x04') != std::string::npos;
            if (connected && !ended && std::chrono::steady_clock::now() - lastEnq > std::chrono::milliseconds(200)) {
                m_pty.Write("\x05");
                lastEnq = std::chrono::steady_clock::now();
            }
        }
    }

    PtyPair m_pty;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_bytes;
    std::thread m_thread;
};

bool FileHolds(const std::string& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find(text) != std::string::npos;
}

} // namespace

class CommScreen : public SetupApp {
protected:
    CCommSettingsDlg& Scr() { return *theApp.m_pCommDlg; }
    void Digits(const wchar_t* digits)
    {
        for (const wchar_t* c = digits; *c; ++c) {
            const wchar_t s[2] = {*c, 0};
            TapKey(s);
        }
    }
    bool Beeped()
    {
        for (const platform::SoundEvent& e : platform::SoundLog())
            if (e.kind == platform::SoundEvent::Beep && e.flags == 0xFFFFFFFF)
                return true;
        return false;
    }
};

TEST_F(CommScreen, PulseDiallingIsStoredAndTheModemDialsWithIt)
{
    ModemPeer modem;
    ASSERT_TRUE(modem.ok());
    Open(kMenuScreen);
    TapKey(L"Modem");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
    EXPECT_EQ(Scr().m_nMode, 2);
    EXPECT_EQ(Text(&Scr(), CCommSettingsDlg::IDC_TITLE), CString(L"Modem"));
    EXPECT_EQ(Scr().GetKeyboard(), &keybZiff);
    EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(&Scr().m_Modem));
    EXPECT_EQ(Scr().IsDlgButtonChecked(CCommSettingsDlg::IDC_TONE), UINT(BST_CHECKED));
    EXPECT_FALSE(Scr().m_Server.IsWindowVisible());
    Digits(L"0905123456");
    TapControl(CCommSettingsDlg::IDC_PULSE);
    Shot("comm_modem");
    Enter();

    EXPECT_EQ(settings::GetModemDialing(), 1);
    EXPECT_EQ(settings::GetModemNumber(), CString(L"0905123456"));
    EXPECT_NE(modem.Received().find("ATDP0905123456\r"), std::string::npos) << modem.Received();
    EXPECT_EQ(boxTexts, (std::vector<CString>{L"Prenos bol úspešne", L"ukončený."}));
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));

    // The next show selects pulse dialling and shows the number.
    TapKey(L"Modem");
    EXPECT_EQ(Scr().IsDlgButtonChecked(CCommSettingsDlg::IDC_PULSE), UINT(BST_CHECKED));
    EXPECT_EQ(Text(&Scr(), CCommSettingsDlg::IDC_MODEM), CString(L"0905123456"));
}

// A number the modem would not dial beeps and keeps the screen; nothing is stored or sent.
TEST_F(CommScreen, AnEmptyOrUndialableNumberBeepsAndStays)
{
    for (const wchar_t* number : {L"", L"0905;ATH0", L"0905\rATZ"}) {
        SCOPED_TRACE(CString(number).ToUtf8());
        settings::SetModemNumber(number);
        platform::ClearSoundLog();
        Open(kCommScreen, 2);
        Enter();
        EXPECT_TRUE(Beeped());
        EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
        EXPECT_EQ(settings::GetModemNumber(), CString(number));
        EXPECT_EQ(settings::GetInt(settings::kModem, settings::kModemDialing, -99), -99);
        EXPECT_TRUE(boxTexts.empty());
        theApp.SwitchToDialog(theApp.MainScreen(), FALSE);
    }
}

TEST_F(CommScreen, TheInternetSettingsAreStoredAsTypedAndThePasswordOnlyInTheSecretStore)
{
    Open(kCommScreen, 3);
    EXPECT_EQ(Text(&Scr(), CCommSettingsDlg::IDC_TITLE), CString(L"Internet"));
    EXPECT_FALSE(Scr().GetDlgItem(CCommSettingsDlg::IDC_TONE)->IsWindowVisible());
    EXPECT_TRUE(Scr().m_IP.IsWindowVisible());
    EXPECT_FALSE(Scr().m_Modem.IsWindowVisible());
    EXPECT_EQ(Text(&Scr(), CCommSettingsDlg::IDC_SERVER), CString(settings::kDefaultFtpServer));
    EXPECT_EQ(Scr().GetKeyboard(), &keybAlpha);
    auto* password = static_cast<QLineEdit*>(platform::WidgetOf(Scr().m_Heslo.m_hWnd));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    TapControl(CCommSettingsDlg::IDC_PASSWORD);
    Type(L"TAJNEHESLO");
    TapControl(CCommSettingsDlg::IDC_LOOKUP);
    EXPECT_EQ(Scr().GetKeyboard(), &keybZiff);
    Digits(L"192.168.100.100");
    EXPECT_EQ(Text(&Scr(), CCommSettingsDlg::IDC_LOOKUP), CString(L"192.168.100.100"));
    Shot("comm_internet");
    Enter();

    EXPECT_EQ(settings::GetLookupServer(), CString(L"192.168.100.100"));
    EXPECT_EQ(settings::GetFtpPassword(), CString(L"TAJNEHESLO"));
    EXPECT_EQ(platform::SecretStore::Get(settings::kFtpPasswordSecret), CString(L"TAJNEHESLO"));
    EXPECT_EQ(settings::GetFtpServer(), CString(settings::kDefaultFtpServer));
    EXPECT_EQ(settings::GetFtpUser(), CString(settings::kDefaultFtpUser));
    EXPECT_EQ(settings::GetFtpFolder(), CString(settings::kDefaultFtpFolder));
    EXPECT_FALSE(FileHolds(dev.path("registry.db"), "TAJNEHESLO"));
    EXPECT_FALSE(FileHolds(Db(), "TAJNEHESLO"));
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));
}

TEST_F(CommScreen, ValuesLongerThanTheirEditsFromTheSettingsFileSurviveEnter)
{
    const std::string server = "ftp.a-very-long-host-name.lesy.example.com.sk"; // 45 characters
    {
        std::ofstream ini(dev.path("WDL_CE/WDL.ini"));
        ini << "[Internet]\nHeslo=ABCDEFGHIJ0123456789\nServer=" << server << "\nMeno=uzivatel-s-dlhym-menom\n";
    }
    theApp.HandleRequest(VELLMSG_LOAD_INI);
    SetCursor(nullptr);
    Open(kCommScreen, 3);
    TapControl(CCommSettingsDlg::IDC_FOLDER);
    Type(L"DATA"); // over the folder shown, which the tap selected
    Enter();
    EXPECT_EQ(settings::GetFtpPassword(), CString(L"ABCDEFGHIJ0123456789"));
    EXPECT_EQ(settings::GetFtpServer(), CString::FromUtf8(server));
    EXPECT_EQ(settings::GetFtpUser(), CString(L"uzivatel-s-dlhym-menom"));
    EXPECT_EQ(settings::GetFtpFolder(), CString(L"DATA"));
}

TEST_F(CommScreen, TheBackKeyLeavesWithoutSaving)
{
    Open(kCommScreen, 3);
    TapControl(CCommSettingsDlg::IDC_USER);
    Type(L"NIEKTO");
    Back();
    EXPECT_NE(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Scr()));
    EXPECT_EQ(settings::GetFtpUser(), CString(settings::kDefaultFtpUser));
}

// Settings that could not be read when the screen was shown (another program held the
// registry) are not written over with the empty edits the screen showed.
TEST_F(CommScreen, SettingsThatCouldNotBeReadAreNotWrittenOver)
{
    ASSERT_TRUE(settings::SetFtpServer(L"ftp.les.sk"));
    ASSERT_TRUE(settings::SetLookupServer(L"10.0.0.7"));
    {
        // The latest time only bounds a test that fails; the holder is let go below.
        StoreHolder hold(dev.path("registry.db"), 120000);
        ASSERT_TRUE(hold.Holding());
        Open(kCommScreen, 3);
        EXPECT_FALSE(hold.LetGoByItself());
    }
    Enter();
    EXPECT_EQ(boxTexts, std::vector<CString>{L"Nastavenia sa nedajú prečítať!"});
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(kMenuScreen));
    EXPECT_EQ(settings::GetFtpServer(), CString(L"ftp.les.sk"));
    EXPECT_EQ(settings::GetLookupServer(), CString(L"10.0.0.7"));
}
