// What reaches the X display while the program works without coming back to its message
// loop: the status window of a transfer or export, and not the box answered before it.
// Each case holds the program inside its work through a peer that stays silent (an FTP
// server, a modem) or a long export, and reads the X server's pixels meanwhile.
#include "X11Session.h"
#include "ScreenKeys.h"

#include "Keyboards.h"
#include "PtyPair.h"
#include "Registry.h"
#include "AppProfile.h"
#include "Settings.h"
#include "TestDevice.h"
#include "VellKeybDlg.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The OK key of the common key bar (the last of its six keys).
Point BarOk(const CVellKeyboard& kb) { return KeyCentre(kb, kb.m_pKeys[kb.KeyCount() - 1]); }

bool AnyBlack(const QImage& s, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Black(s, x, y))
                return true;
    return false;
}

// The program's boxes lie at 10, 85 (220 x 115) with a black frame, white inside; their
// first line of text at 5, 5 (210 x 20) in the box. Below it the warning and question boxes
// have their other lines and buttons; the status window has nothing.
const QRect kLine1(15, 90, 210, 20);
const QRect kBelowLine1(15, 112, 210, 83);
bool Box(const QImage& s) { return Black(s, 11, 150) && White(s, 20, 150); }
bool StatusBox(const QImage& s) { return Box(s) && AnyBlack(s, kLine1) && !AnyBlack(s, kBelowLine1); }
bool BoxWithButtons(const QImage& s) { return Box(s) && AnyBlack(s, kLine1) && AnyBlack(s, kBelowLine1); }
bool MainScreen(const QImage& s) { return White(s, 2, 15) && Black(s, 30, 240) && White(s, 11, 150); }
// The question's left button ("Áno", "Preniesť"; 15, 70, 90 x 40 in the box) and the
// warning's OK (70, 70, 80 x 40).
constexpr Point kYes{10 + 15 + 45, 85 + 70 + 20};
constexpr Point kBoxOk{10 + 70 + 40, 85 + 70 + 20};

// A TCP listener on loopback that never takes its connections: a client's connect succeeds
// and then waits for a first word that never comes.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(m_fd, 4) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { Drop(); }
    int port() const { return m_port; }
    // Waits until a connection has come in.
    bool WaitForConnection(int seconds) const
    {
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, seconds * 1000) == 1;
    }
    // Ends every connection, so that the client's wait ends at once.
    void Drop()
    {
        if (m_fd < 0)
            return;
        pollfd p{m_fd, POLLIN, 0};
        while (poll(&p, 1, 0) == 1) {
            const int c = accept(m_fd, nullptr, nullptr);
            if (c < 0)
                break;
            close(c);
        }
        close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

bool Exec(const std::string& db, const std::string& sql)
{
    sqlite3* h = nullptr;
    bool ok = sqlite3_open(db.c_str(), &h) == SQLITE_OK && sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok;
}

std::string One(const std::string& db, const std::string& sql)
{
    std::string out;
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        if (const unsigned char* t = sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(t);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// The relay `Slave` with a command line; it ends when the program has done the request.
class Relay {
public:
    explicit Relay(const std::string& command)
    {
        std::vector<std::string> args{std::string(WDL_BIN_DIR) + "/Slave", command};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~Relay()
    {
        if (Running()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Running()
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            m_pid = -1;
        return m_pid > 0;
    }
    // Waits (up to a generous deadline) for its end.
    bool Ends()
    {
        for (const auto until = Clock::now() + std::chrono::seconds(120); Running() && Clock::now() < until;)
            usleep(50 * 1000);
        return !Running();
    }

private:
    pid_t m_pid = -1;
};

class X11Display : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = x.Start(dev.root());
        if (why.find("not installed") != std::string::npos)
            GTEST_SKIP() << why;
        ASSERT_EQ(why, "");
        ASSERT_TRUE(x.WaitFor("display_start", MainScreen));
        // The program's settings, written as the program keeps them.
        platform::Profile::SetRegistryKey(L"VELLA");
        platform::Profile::SetAppName(L"WDL_CE");
    }
    std::string Db() const { return dev.path("WDL_CE/WDL_CE.cdb"); }
    void TapAt(Point p) { x.Tap(p.first, p.second); }
    void OpenFunctionMenu()
    {
        TapAt(Key(keybMainMenu, L"Funkčné menu"));
        ASSERT_TRUE(x.WaitFor("display_function_menu", [](const QImage& s) {
            return Black(s, 2, 15) && KeyDrawn(s, keybFunctionMenu, L"Tlačiareň") && !Box(s);
        }));
    }
    // Lists marked for transfer, each with its logs; the program is started again to know them.
    void SeedMarkedLists(int lists, int logsEach)
    {
        const std::string sql =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(lists) +
            ") INSERT INTO WDL_Hlavicka (ID_File, Datum, Prenos, Riadok28, Typ) SELECT i, '05.03.2024', 1, 'L' || i, ' ' "
            "FROM n; "
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(lists * logsEach - 1) +
            ") INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Druh, HrSt, Dlzka, "
            "Priemer, Kubatura, Odkor, Cast, Zrazka, Pocet, Znak, Poznamka, Cena, SortMerg, Vyber) SELECT i, i / " +
            std::to_string(logsEach) + " + 1, i % " + std::to_string(logsEach) +
            " + 1, 'SM', 'V1', 12, '3A', 'K', '2a', 400, 30, 26, 'K1', 1, 0, 1, '', '', 0, 'V1 12', 0 FROM n;";
        ASSERT_TRUE(Exec(Db(), sql));
        ASSERT_EQ(x.Restart(), "");
        ASSERT_TRUE(x.WaitFor("display_seeded", MainScreen));
    }

    // Taps at p while the status window shows: seen on the X server before the tap and
    // after it, so that the tap was made on the status window. False when it was not so.
    bool TapOnStatus(const std::string& name, Point p, const std::function<bool()>& going)
    {
        if (!x.WatchFor(name, StatusBox, going, 120))
            return false;
        TapAt(p);
        return StatusBox(x.Grab());
    }
    // The box that comes after the work is on the X server, and still there a second later.
    bool BoxStays(const std::string& name, const std::function<bool(const QImage&)>& box)
    {
        if (!x.WatchFor(name, box, [] { return true; }, 60))
            return false;
        usleep(1000 * 1000);
        return box(x.Grab());
    }

    TestDevice dev;
    X11Session x;
};

TEST_F(X11Display, TheFtpUploadShowsItsStatusAndNotTheAnsweredQuestionWhileTheServerSaysNothing)
{
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    ASSERT_TRUE(settings::SetFtpServer(L"127.0.0.1"));
    ASSERT_TRUE(platform::RegWriteDword(HKEY_LOCAL_MACHINE, platform::kLayerKey, L"FtpPort", DWORD(server.port())));
    OpenFunctionMenu();
    TapAt(Key(keybFunctionMenu, L"Internet"));
    QImage asked;
    ASSERT_TRUE(x.WaitFor("ftp_question", [&](const QImage& s) {
        asked = s.copy(kLine1);
        return BoxWithButtons(s);
    }));
    TapAt(kYes);
    // Once the connection is in, the program waits in its connect (up to its 30 s deadline)
    // and runs nothing else: the display must show what it left there, the status window
    // with its own text, the question and its buttons gone.
    ASSERT_TRUE(server.WaitForConnection(90));
    const auto connected = Clock::now();
    EXPECT_TRUE(x.WatchFor("ftp_connecting", [&](const QImage& s) { return StatusBox(s) && s.copy(kLine1) != asked; },
                           [&] { return Clock::now() - connected < std::chrono::seconds(20); }, 20));
    // The server goes: the upload fails and says so in its warning box.
    server.Drop();
    EXPECT_TRUE(x.WaitFor("ftp_failed", BoxWithButtons));
    TapAt(kBoxOk);
}

TEST_F(X11Display, TheStatusWindowShowsWhileTheRelaysExportOfManyListsRuns)
{
    SeedMarkedLists(400, 1000);
    Relay export4("I");
    EXPECT_TRUE(x.WatchFor("export_status", StatusBox, [&] { return export4.Running(); }, 120));
    ASSERT_TRUE(export4.Ends());
    EXPECT_EQ(One(Db(), "SELECT COUNT(*) FROM WDL_Hlavicka WHERE Prenos = 2"), "400");
    EXPECT_TRUE(x.WaitFor("export_done", MainScreen));
}

TEST_F(X11Display, TheModemTransferShowsEachStepWhileTheModemKeepsItWaiting)
{
    // One marked list: its lines go as frames, each acknowledged by the peer.
    SeedMarkedLists(1, 1);
    PtyPair modem;
    ASSERT_TRUE(modem.ok());
    modem.UsePort(1);
    ASSERT_TRUE(settings::SetModemNumber(L"0905"));
    OpenFunctionMenu();
    TapAt(Key(keybFunctionMenu, L"Modem"));
    ASSERT_TRUE(x.WaitFor("modem_screen", [](const QImage& s) { return Black(s, 200, 10) && KeyDrawn(s, keybZiff, L"7"); }));
    // The reset's answer waits in the line already; the program dials and then waits for
    // the connection (30 reads of up to a second each) while the peer says nothing: the
    // dial command shows.
    modem.Write("OK\r\n");
    TapAt(BarOk(keybZiff));
    ASSERT_NE(modem.Read(6, 60000).find("ATX3"), std::string::npos);
    const std::string dial = modem.Read(9, 60000);
    ASSERT_EQ(dial, "ATDT0905\r");
    const auto dialled = Clock::now();
    const auto waiting = [&dialled] { return Clock::now() - dialled < std::chrono::seconds(20); };
    QImage dialling;
    ASSERT_TRUE(x.WatchFor("modem_dialling", [&](const QImage& s) {
        dialling = s.copy(kLine1);
        return StatusBox(s);
    }, waiting, 20));

    // Connected and asked: the frames come one by one. The second frame is left without an
    // answer, and the line counter of the first shows meanwhile.
    modem.Write("CONNECT 9600\r\n\x05");
    std::string got;
    int frames = 0;
    bool sawCounter = false;
    for (const auto until = Clock::now() + std::chrono::seconds(90); Clock::now() < until;) {
        got += modem.Read(1, 1000);
        const size_t end = got.find(std::string("\x7f\0", 2));
        if (end != std::string::npos) {
            got.erase(0, end + 2);
            if (++frames == 2) {
                const auto sent = Clock::now();
                sawCounter = x.WatchFor("modem_line", [&](const QImage& s) { return StatusBox(s) && s.copy(kLine1) != dialling; },
                                        [&sent] { return Clock::now() - sent < std::chrono::seconds(8); }, 8);
            }
            modem.Write("\x06");
        } else if (got == "\x04") {
            break;
        }
    }
    EXPECT_TRUE(sawCounter);
    EXPECT_EQ(got, "\x04");
    EXPECT_TRUE(x.WaitFor("modem_done", BoxWithButtons));
    TapAt(kBoxOk);
}

} // namespace

namespace {

// A tap goes to what the display showed when it was made: one made on a status window is
// dropped, and not taken by the box or screen that lies there once the work is done.

TEST_F(X11Display, ATapOnTheStatusWindowOfTheCardCopyLeavesItsFailureBoxOpen)
{
    // No card: the export runs under "Pripravujem prenos..." and the copy then fails.
    SeedMarkedLists(300, 1000); // the export runs for a second or two
    OpenFunctionMenu();
    TapAt(Key(keybFunctionMenu, L"Backup"));
    ASSERT_TRUE(x.WaitFor("taps_backup_page", [](const QImage& s) {
        return Black(s, 2, 15) && KeyDrawn(s, keybBackupMenu, L"Prenos na kartu") && !Box(s);
    }));
    TapAt(Key(keybBackupMenu, L"Prenos na kartu"));
    ASSERT_TRUE(TapOnStatus("taps_card_status", kBoxOk, [] { return true; }));
    // "Chyba pri ukladaní dát" / "na pamäťovú kartu!" stays until it is answered.
    EXPECT_TRUE(BoxStays("taps_card_failed", BoxWithButtons));
    // Answered, it leaves the backup page, on which the tap made earlier does nothing either.
    TapAt(kBoxOk);
    EXPECT_TRUE(BoxStays("taps_card_answered", [](const QImage& s) {
        return Black(s, 2, 15) && KeyDrawn(s, keybBackupMenu, L"Prenos na kartu") && !Box(s);
    }));
}

// Keys typed after the tap that starts the work, while the status window shows, belong to no
// screen: Enter made then does not answer the box that comes after the work.
TEST_F(X11Display, AnEnterOnTheStatusWindowOfTheCardCopyLeavesItsFailureBoxOpen)
{
    SeedMarkedLists(300, 1000);
    OpenFunctionMenu();
    TapAt(Key(keybFunctionMenu, L"Backup"));
    ASSERT_TRUE(x.WaitFor("keys_backup_page", [](const QImage& s) {
        return Black(s, 2, 15) && KeyDrawn(s, keybBackupMenu, L"Prenos na kartu") && !Box(s);
    }));
    TapAt(Key(keybBackupMenu, L"Prenos na kartu"));
    ASSERT_TRUE(x.WatchFor("keys_card_status", StatusBox, [] { return true; }, 120));
    x.Key("Return");
    ASSERT_TRUE(StatusBox(x.Grab()));
    EXPECT_TRUE(BoxStays("keys_card_failed", BoxWithButtons));
    // Made on the box, Enter answers it.
    x.Key("Return");
    EXPECT_TRUE(x.WaitFor("keys_card_answered", [](const QImage& s) {
        return Black(s, 2, 15) && KeyDrawn(s, keybBackupMenu, L"Prenos na kartu") && !Box(s);
    }));
}

TEST_F(X11Display, ATapOnTheRelaysStatusWindowOverTheQuestionDoesNotAnswerIt)
{
    SeedMarkedLists(2000, 200);
    // "Ukončiť program?" is open when the relay's export puts its status window over it.
    TapAt(KeyCentre(keybMainMenu, keybMainMenu.m_pKeys[keybMainMenu.KeyCount() - kBarKeys])); // the back key
    ASSERT_TRUE(x.WaitFor("taps_quit_question", BoxWithButtons));
    Relay exporting("I");
    ASSERT_TRUE(TapOnStatus("taps_relay_status", kYes, [&] { return exporting.Running(); }));
    ASSERT_TRUE(exporting.Ends());
    // The question is back on the program's window (the program runs on); "Nie" answers it.
    ASSERT_TRUE(BoxStays("taps_question_again", BoxWithButtons));
    const Point no{10 + 115 + 45, 85 + 70 + 20};
    TapAt(no);
    EXPECT_TRUE(x.WaitFor("taps_question_answered", MainScreen));
}

TEST_F(X11Display, TapsOnTheStartsStatusWindowDoNotActOnTheMainScreen)
{
    // The start is held under "Inicializácia..." by another program holding the database
    // (standing in for the many lists that keep a slow device there). A tap on the status window where the main
    // screen's "Zoznam vybrať" comes must not open the list selection.
    const Point choose = Key(keybMainMenu, L"Zoznam vybrať");
    ASSERT_TRUE(QRect(10, 85, 220, 115).contains(choose.first, choose.second));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(x.Restart(), "");
    const bool tapped = TapOnStatus("taps_start_status", choose, [] { return true; });
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(tapped);
    EXPECT_TRUE(BoxStays("taps_main_screen", MainScreen));
}

// A press made at the start while the display is still black, after the main screen was
// shown but before the X server has its image, does not act on the main screen.
TEST_F(X11Display, APressOnTheBlackDisplayBeforeTheMainScreenArrivesDoesNotActOnIt)
{
    const Point choose = Key(keybMainMenu, L"Zoznam vybrať");
    // The program's window black all over where the key comes (the display's own root is a
    // weave of black and white).
    const auto black = [&choose](const QImage& s) {
        for (int y = choose.second - 3; y <= choose.second + 3; ++y)
            for (int x = choose.first - 3; x <= choose.first + 3; ++x)
                if (!Black(s, x, y))
                    return false;
        return Black(s, 2, 15);
    };
    // From the program's start until its main screen is on the display: taps where
    // "Zoznam vybrať" comes, each on a black display, seen so just before and after it. A tap
    // after which the display shows more than black or the status window may have come after
    // the main screen's image: the start is made again then.
    int onBlack = 0;
    bool unclear = true;
    for (int start = 0; start < 10 && (unclear || onBlack == 0); ++start) {
        onBlack = 0;
        unclear = false;
        bool started = false; // the new program's window is on the display, black or with its status
        ASSERT_EQ(x.RestartWhile([&] {
            const QImage before = x.GrabDisplay();
            started = started || black(before) || StatusBox(before);
            if (!started)
                return true;
            if (MainScreen(before))
                return false;
            x.QuickTap(choose.first, choose.second);
            const QImage after = x.GrabDisplay();
            if (black(before) && black(after))
                ++onBlack;
            else
                unclear = !black(after) && !StatusBox(after);
            return !unclear;
        }), "");
    }
    ASSERT_FALSE(unclear);
    ASSERT_GT(onBlack, 0);
    EXPECT_TRUE(BoxStays("start_black_main_screen", MainScreen));
}

// A tap made the moment the X server has a box's pixels answers the box.
TEST_F(X11Display, ATapTheMomentTheQuestionIsOnTheDisplayAnswersIt)
{
    const Point no{10 + 115 + 45, 85 + 70 + 20};
    for (int round = 0; round < 3; ++round) {
        TapAt(KeyCentre(keybMainMenu, keybMainMenu.m_pKeys[keybMainMenu.KeyCount() - kBarKeys])); // the back key
        ASSERT_TRUE(x.WatchFor("taps_at_once_question", BoxWithButtons, [] { return true; }, 60));
        x.QuickTap(no.first, no.second);
        ASSERT_TRUE(x.WaitFor("taps_at_once_answered", MainScreen)) << "round " << round;
    }
}

// What is made while nothing comes or goes still arrives: two digits tapped 30 ms apart
// on a keyboard both type.
TEST_F(X11Display, TwoQuickTapsOnAKeyboardBothType)
{
    OpenFunctionMenu();
    TapAt(Key(keybFunctionMenu, L"Modem"));
    ASSERT_TRUE(x.WaitFor("taps_modem", [](const QImage& s) { return Black(s, 200, 10) && KeyDrawn(s, keybZiff, L"7"); }));
    x.TapAll({Key(keybZiff, L"0"), Key(keybZiff, L"9")}, 30);
    usleep(500 * 1000);
    TapAt(BarOk(keybZiff));
    const std::string number = "SELECT CAST(v.data AS TEXT) FROM reg_values v JOIN reg_keys k ON k.id = v.key "
                               "WHERE k.name = 'Modem' AND v.name = 'Cislo'";
    std::string stored;
    for (int i = 0; i < 600 && stored != "09"; ++i, usleep(100 * 1000))
        stored = One(dev.path("registry.db"), number);
    EXPECT_EQ(stored, "09");
}

} // namespace

namespace {

// The X server's clock as the layer sees it running 100 000 times as fast (a test setting of
// the layer: every server time it reads or gets with an input counts so from the first one
// on), so that a day passes in less than a second.
class X11FastClock : public X11Display {
protected:
    void SetUp() override
    {
        x.SetProgramEnv({"WDL_TEST_SERVER_CLOCK_SPEED=100000"});
        X11Display::SetUp();
    }
};

// A screen that has been on the display for longer than half the turn of the X server's
// 32-bit clock (24.9 days) still takes a tap.
TEST_F(X11FastClock, AScreenOnTheDisplayForThirtyDaysTakesATap)
{
    // 2 592 s of the main screen's time each real 25.92 ms: 30 days in 25.92 s, and the tap
    // comes within the second half of the turn (before 49.7 days) unless the machine stalls
    // the test for 17 s.
    usleep(26 * 1000 * 1000);
    OpenFunctionMenu();
}

} // namespace
