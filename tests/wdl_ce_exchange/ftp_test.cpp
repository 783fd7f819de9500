// The FTP upload against a real FTP server on loopback (pyftpdlib).
#include "ExchangeTest.h"
#include "FifoGuard.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MainDlg.h"
#include "Registry.h"
#include "Settings.h"
#include "WinInet.h"

// Drives the program's FTP upload from the function menu against a server process on loopback,
// then checks the message boxes, the bytes on the server and each list's transfer mark. The
// fixture starts the program with FTP settings and three lists, the first two marked. A test
// starts a peer on the fixture's server folder, asserts that its port is above 0 and stores the
// port with UsePort, all before Upload. What arrived is compared with the DAT files the export
// leaves in the device root.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr char kUser[] = "vella";
constexpr char kPassword[] = "Tajne-Heslo-77";

// The server program, ended with the test.
class FtpPeer {
public:
    // Blocks until the server has printed its port, so a test can connect as soon as the object
    // exists. A failed pipe or spawn, or a server that prints nothing, leaves the port at 0, which
    // the tests assert against.
    FtpPeer(const std::string& root, const std::string& mode, const std::string& password = kPassword)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        const std::string script = std::string(WDL_TEST_SOURCE_DIR) + "/wdl_ce_exchange/ftp_server.py";
        std::vector<std::string> args = {python, script, root, kUser, password, mode};
        // These pointers lead into the strings of args, so args must stay unchanged until the
        // spawn call has returned.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // A failed spawn leaves the pid unspecified, so it is set back to -1 for the checks below
        // and in the destructor.
        if (posix_spawnp(&m_pid, python.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The first line is the port; the server may take a while to come up under load.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        // Reads byte by byte up to the newline. The 60 seconds start again with each byte. The
        // parent's write end is closed by now, so a server that dies early gives an end of file
        // and ends the loop instead of using up the wait.
        while (m_pid > 0 && line.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0) {
            char c;
            if (::read(out[0], &c, 1) != 1)
                break;
            line += c;
        }
        ::close(out[0]);
        m_port = std::atoi(line.c_str());
    }
    ~FtpPeer()
    {
        // The check matters: kill with -1 would signal every process this user may signal. The
        // wait afterwards reaps the child, so no server outlives its test.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    int port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

class Ftp : public ExchangeApp {
protected:
    void SetUp() override
    {
        ExchangeApp::SetUp();
        // The upload folder must exist even when nothing arrives, because Stored() iterates over
        // it and a missing directory would throw.
        fs::create_directories(serverRoot + "/vella-web/data");
        Start();
        ASSERT_TRUE(settings::SetFtpServer(L"127.0.0.1"));
        ASSERT_TRUE(settings::SetFtpUser(CString::FromUtf8(kUser)));
        ASSERT_TRUE(settings::SetFtpPassword(CString::FromUtf8(kPassword)));
        ASSERT_TRUE(settings::SetFtpFolder(L"vella-web/data"));
        // The fourth argument is the transfer mark and the fifth the number of pieces, so Marks()
        // reads "110" before an upload.
        AddList(1, "PRVY", " ", 1, 12);
        AddList(2, "DRUHY", "V", 1, 14);
        AddList(3, "NIE", " ", 0, 2);
    }
    void TearDown() override
    {
        // The deadlines are not part of the fixture, so a test that fails while the short ones are
        // set would otherwise hand them on to the next.
        platform::SetFtpDeadlines(platform::FtpDeadlines{});
        ExchangeApp::TearDown();
    }
    void UsePort(int port) { ASSERT_TRUE(platform::RegWriteDword(HKEY_LOCAL_MACHINE, platform::kLayerKey, L"FtpPort", DWORD(port))); }
    // The texts are cleared only after the way to the menu, so boxTexts holds just what the
    // Internet key showed. Back is pressed only if the menu is still active; a screen opened by
    // the key stays up for the test to check.
    void Upload()
    {
        ToFunctionMenu();
        boxTexts.clear();
        TapKey(L"Internet");
        if (theApp.GetActiveDlg() == static_cast<CVellBaseDlg*>(&Menu()))
            Back();
    }
    // One digit per list in the order 1, 2, 3: "110" means two lists still marked, "220" means
    // both transferred and the third untouched.
    std::string Marks() { return Prenos(1) + Prenos(2) + Prenos(3); }
    std::map<std::string, std::string> Stored() { return Files(serverRoot + "/vella-web/data"); }
    static std::map<std::string, std::string> Files(const std::string& folder)
    {
        std::map<std::string, std::string> files;
        // Subfolders are skipped, which lets the same helper compare the server's top folder
        // although vella-web lies in it.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file())
                files[e.path().filename().string()] = ReadBytes(e.path().string());
        return files;
    }

    std::string serverRoot = dev.path("server");
};

TEST_F(Ftp, EveryMarkedListArrivesWholeAndBecomesTransferred)
{
    FtpPeer peer(serverRoot, "normal");
    ASSERT_GT(peer.port(), 0);
    UsePort(peer.port());
    Upload();
    EXPECT_EQ(boxTexts, (Strings{L"Preniesť súbory?", L"Prenos bol úspešne", L"ukončený."}));
    auto sent = DatFiles("");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(Stored() == sent);
    EXPECT_EQ(Marks(), "220");
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pMainDlg));

    // An empty folder: the names begin with a slash and land in the server's top folder.
    ASSERT_TRUE(settings::SetFtpFolder(L""));
    // Only list 1 is marked again. List 2 keeps its 2 from the first upload, so the marks read
    // "220" once more though a single list was due.
    Exec("UPDATE WDL_Hlavicka SET Prenos = 1 WHERE ID_File = 1");
    Upload();
    EXPECT_EQ(boxTexts, (Strings{L"Preniesť súbory?", L"Prenos bol úspešne", L"ukončený."}));
    EXPECT_TRUE(Files(serverRoot) == DatFiles(""));
    EXPECT_EQ(Marks(), "220");

    // Nothing marked: nothing sent, success.
    Upload();
    EXPECT_EQ(boxTexts, (Strings{L"Preniesť súbory?", L"Prenos bol úspešne", L"ukončený."}));
    EXPECT_TRUE(DatFiles("").empty());
}

// A FIFO of a DAT name in the root is never opened (which would wait for ever): the
// export leaves it alone and says so, and the lists' files go up and are marked.
TEST_F(Ftp, AFifoOfADatNameInTheRootIsLeftAlone)
{
    FtpPeer peer(serverRoot, "normal");
    ASSERT_GT(peer.port(), 0);
    UsePort(peer.port());
    FifoGuard fifo(dev.path("OLD.DAT"));
    Upload();
    EXPECT_EQ(boxTexts, (Strings{L"Preniesť súbory?", L"Súbor OLD.DAT", L"sa nedá vymazať!", L"Prenos bol úspešne",
                                 L"ukončený."}));
    // The count covers the two lists' files; the FIFO is not among them, although its name ends in
    // DAT.
    EXPECT_EQ(DatFiles("").size(), 2u);
    EXPECT_TRUE(Stored() == DatFiles(""));
    EXPECT_EQ(Marks(), "220");
    EXPECT_TRUE(fs::is_fifo(dev.path("OLD.DAT")));
    EXPECT_FALSE(fifo.Fired());
}

TEST_F(Ftp, ConnectionFailuresShowTheErrorNumberAndMarkNothing)
{
    // This server expects another password than the one in the settings, so the login itself is
    // refused. The silent one gives the case that must run into a deadline.
    FtpPeer peer(serverRoot, "normal", "other password");
    FtpPeer silent(serverRoot, "silent");
    ASSERT_GT(peer.port(), 0);
    ASSERT_GT(silent.port(), 0);
    int freePort = 0;
    {
        // Binding to port 0 lets the system pick an unused port. Closing the socket again leaves a
        // number on which nobody listens.
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        freePort = ntohs(a.sin_port);
        ::close(s);
    }
    struct Case {
        const char* what;
        int port;
        const wchar_t* host;
        const wchar_t* error;
    };
    for (const Case& c : {Case{"wrong password", peer.port(), L"127.0.0.1", L"Error:12014"},
                          Case{"no listener", freePort, L"127.0.0.1", L"Error:12029"},
                          Case{"silent listener", silent.port(), L"127.0.0.1", L"Error:12002"},
                          Case{"control character in the host", peer.port(), L"127.0.0.1\r\nUSER x", L"Error:12007"}}) {
        SCOPED_TRACE(c.what);
        // Short deadlines where they are what the case waits for.
        const bool silentCase = c.port == silent.port();
        // Set anew for each case, so the short deadlines of the silent server cannot make another
        // case time out on a loaded machine.
        platform::SetFtpDeadlines(silentCase ? platform::FtpDeadlines{2000, 2000, 4000} : platform::FtpDeadlines{});
        UsePort(c.port);
        ASSERT_TRUE(settings::SetFtpServer(c.host));
        Upload();
        EXPECT_EQ(boxTexts, (Strings{L"Preniesť súbory?", L"Chyba!", c.error}));
        EXPECT_EQ(Marks(), "110");
        EXPECT_TRUE(Stored().empty());
    }
    // The password shows in no box and is stored in no registry value.
    for (const CString& text : boxTexts)
        EXPECT_EQ(text.Find(CString::FromUtf8(kPassword)), -1);
    // Searches the raw bytes of the registry file, so the plain password would be found in
    // whichever value it stood.
    EXPECT_EQ(ReadBytes(dev.path("registry.db")).find(kPassword), std::string::npos);
}

TEST_F(Ftp, AFileTheServerDoesNotTakeStopsTheUploadAndLeavesNoPartBehind)
{
    for (const char* mode : {"readonly", "cut"}) {
        SCOPED_TRACE(mode);
        // A store refused at once leaves the server's older copy alone.
        const bool readonly = std::string(mode) == "readonly";
        if (readonly)
            std::ofstream(serverRoot + "/vella-web/data/DRUHY.DAT") << "older copy";
        FtpPeer peer(serverRoot, mode);
        ASSERT_GT(peer.port(), 0);
        UsePort(peer.port());
        Upload();
        // DRUHY.DAT goes up first and its failure ends the whole upload: PRVY.DAT never reaches
        // the server, and both lists stay marked.
        EXPECT_EQ(boxTexts, (Strings{L"Preniesť súbory?", L"Chyba!", L"FtpPutFile", L"vella-web/data/DRUHY.DAT"}));
        if (readonly)
            EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"DRUHY.DAT", "older copy"}}));
        else
            EXPECT_TRUE(Stored().empty());
        EXPECT_EQ(Marks(), "110");
        // Clears the older copy so that the "cut" round starts with an empty folder. Removing a
        // file that is not there is no error.
        fs::remove(serverRoot + "/vella-web/data/DRUHY.DAT");
    }
}

TEST_F(Ftp, SettingsAnswerOpensTheInternetSettingsWithoutExporting)
{
    answers = {IDC_BOX_NO};
    Upload();
    EXPECT_EQ(boxTexts, (Strings{L"Preniesť súbory?"}));
    EXPECT_TRUE(DatFiles("").empty());
    // Without a screen 15 there is nothing to open, and only the missing export and the unchanged
    // marks are checked.
    if (CVellBaseDlg* comm = theApp.Screen(15)) {
        EXPECT_EQ(theApp.GetActiveDlg(), comm);
        EXPECT_EQ(comm->m_nMode, 3);
    }
    EXPECT_EQ(Marks(), "110");
}

} // namespace
