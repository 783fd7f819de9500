// The modem transfer on "COM1", one end of a socat pseudo-terminal pair; a peer thread on
// the other end plays the modem and the receiving station.
#include "ExchangeTest.h"
#include "FifoGuard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "ModemTransfer.h"
#include "PlatformSleep.h"
#include "AppProfile.h"
#include "PtyPair.h"
#include "Settings.h"

namespace {

constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, SYN = 0x16;

struct Script {
    bool answerOk = true;
    std::string dialAnswer = "CONNECT 9600\r\n";
    bool enquire = true;
    int unacknowledged = -1; // frame left without ACK (0 = first of the transfer)
};

// The modem and the station. Bytes that come in are answered at once; while the peer
// has nothing to answer it counts idle rounds (and sends noise when the script's
// station stays silent, so that the program's reads end early).
class ModemPeer {
public:
    ModemPeer(const PtyPair& pty, Script script) : m_fd(pty.peerFd()), m_script(script), m_thread([this] { Run(); }) {}
    ~ModemPeer()
    {
        m_stop = true;
        m_thread.join();
    }

    // Waits until the peer has read and answered everything sent so far.
    void WaitIdle()
    {
        std::unique_lock lock(m_mutex);
        const uint64_t target = m_idle + 2;
        m_cv.wait_for(lock, std::chrono::seconds(30), [&] { return m_idle >= target; });
    }

    std::string received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    std::vector<std::string> frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    std::string dial() const
    {
        std::lock_guard lock(m_mutex);
        return m_dial;
    }
    // Waits (a while) for the EOT that ends the transfer; it may still be on its way
    // through socat when the program is done.
    bool eot()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_eot; });
        return m_eot;
    }
    bool eotNow() const
    {
        std::lock_guard lock(m_mutex);
        return m_eot;
    }
    bool checksumsRight() const
    {
        std::lock_guard lock(m_mutex);
        return m_checksumsRight;
    }

private:
    enum State { Reset, Dial, Frames };

    void Send(const std::string& bytes) { (void)!::write(m_fd, bytes.data(), bytes.size()); }

    void Run()
    {
        std::string buf;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            char chunk[4096];
            ssize_t n = ::poll(&p, 1, 20) > 0 ? ::read(m_fd, chunk, sizeof chunk) : 0;
            std::lock_guard lock(m_mutex);
            if (n > 0) {
                buf.append(chunk, size_t(n));
                m_received.append(chunk, size_t(n));
                Answer(buf);
                continue;
            }
            if (m_noise)
                Send(".");
            ++m_idle;
            m_cv.notify_all();
        }
    }

    void Answer(std::string& buf)
    {
        for (;;) {
            if (m_state == Reset) {
                size_t at = buf.find(std::string("ATX3\r\0", 6));
                if (at == std::string::npos)
                    return;
                buf.erase(0, at + 6);
                if (m_script.answerOk)
                    Send("OK\r\n");
                m_state = Dial;
            } else if (m_state == Dial) {
                size_t at = buf.find("ATD"), end = buf.find('\r', at);
                if (at == std::string::npos || end == std::string::npos)
                    return;
                m_dial = buf.substr(at, end + 1 - at);
                buf.erase(0, end + 1);
                Send(m_script.dialAnswer);
                const bool connected = m_script.dialAnswer.find("CONNECT") != std::string::npos;
                if (connected && m_script.enquire)
                    Send(std::string(1, ENQ));
                else
                    m_noise = true;
                m_state = Frames;
            } else {
                if (!buf.empty() && buf[0] == EOT) {
                    m_eot = true;
                    m_cv.notify_all();
                    buf.erase(0, 1);
                    continue;
                }
                size_t end = buf.find(std::string("\r\n\x7f\0", 4));
                if (end == std::string::npos)
                    return;
                std::string frame = buf.substr(0, end + 4);
                buf.erase(0, end + 4);
                // The checksum over SOH .. ETX, as two upper-case hex digits.
                size_t soh = frame.find(SOH), etx = frame.rfind(ETX);
                unsigned sum = 0;
                for (size_t i = soh; i <= etx && soh != std::string::npos; ++i)
                    sum += static_cast<unsigned char>(frame[i]);
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", sum & 0xFF);
                const bool right = etx != std::string::npos && frame.substr(etx + 1, 2) == hex;
                m_checksumsRight = m_checksumsRight && right;
                const bool acknowledge = right && int(m_frames.size()) != m_script.unacknowledged;
                m_frames.push_back(frame);
                m_noise = !acknowledge;
                if (acknowledge)
                    Send(std::string(1, ACK));
            }
        }
    }

    int m_fd;
    Script m_script;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<bool> m_stop{false};
    State m_state = Reset;
    bool m_noise = false;
    uint64_t m_idle = 0;
    std::string m_received, m_dial;
    std::vector<std::string> m_frames;
    bool m_eot = false;
    bool m_checksumsRight = true;
    std::thread m_thread;
};

// The frame of a line as the station expects it.
std::string Frame(const std::string& line, unsigned long counter)
{
    std::string body = std::string(1, SOH) + line.substr(0, 2) + char('0' + counter % 10) + STX + line.substr(2) + ETX;
    unsigned sum = 0;
    for (unsigned char c : body)
        sum += c;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum & 0xFF);
    return std::string{SYN, SYN} + body + hex + std::string("\r\n\x7f\0", 4);
}

std::vector<std::string> Lines(const std::string& file)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t end = file.find("\r\n", pos);
        lines.push_back(file.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

class Modem : public ExchangeApp {
protected:
    void SetUp() override
    {
        ExchangeApp::SetUp();
        ASSERT_TRUE(pty.ok()) << "socat could not make a pseudo-terminal pair";
        pty.UsePort(1);
        Start();
        AddList(1, "PRVY", " ", 1, 12);
        AddList(2, "DRUHY", "V", 1, 10);
        AddList(3, "NIE", " ", 0, 2);
        // "˙" is the byte 0xFF of the DAT file, which once ended a line early.
        Exec("UPDATE WDL_Hlavicka SET Riadok1 = 'Lesy˙Sever' WHERE ID_File = 1");
        ASSERT_TRUE(settings::SetModemNumber(L"0905 123 456"));
    }
    void TearDown() override
    {
        platform::SetSleepHook(nullptr);
        ExchangeApp::TearDown();
    }
    // Runs the transfer against a peer with this script; the pauses are recorded and
    // each waits until the peer has answered.
    void Transfer(ModemPeer& peer)
    {
        pauses.clear();
        boxTexts.clear();
        platform::SetSleepHook([&](DWORD ms) {
            pauses.push_back(ms);
            peer.WaitIdle();
        });
        EXPECT_EQ(theApp.ModemTransfer(), 1);
        platform::SetSleepHook(nullptr);
        EXPECT_EQ(SerialPortHandle, INVALID_HANDLE_VALUE);
    }
    std::string Marks() { return Prenos(1) + Prenos(2) + Prenos(3); }

    PtyPair pty;
    std::vector<DWORD> pauses;
};

TEST_F(Modem, EveryLineGoesAsOneAcknowledgedFrameAndTheListsBecomeTransferred)
{
    for (int dialing : {0, 1}) {
        SCOPED_TRACE(dialing ? "pulse" : "tone");
        ASSERT_TRUE(settings::SetModemDialing(dialing));
        Exec("UPDATE WDL_Hlavicka SET Prenos = 1 WHERE ID_File IN (1, 2)");
        ModemPeer peer(pty, Script{});
        Transfer(peer);
        EXPECT_EQ(boxTexts, (Strings{L"Prenos bol úspešne", L"ukončený."}));
        EXPECT_EQ(peer.dial(), dialing ? "ATDP0905 123 456\r" : "ATDT0905 123 456\r");
        EXPECT_EQ(peer.received().substr(0, 6), std::string("ATX3\r\0", 6));

        std::vector<std::string> expected;
        unsigned long counter = 1;
        for (auto& [name, bytes] : DatFiles(""))
            for (const std::string& line : Lines(bytes))
                expected.push_back(Frame(line, counter++));
        ASSERT_GE(expected.size(), 24u);
        ASSERT_TRUE(peer.frames() == expected) << peer.frames().size() << " frames";
        EXPECT_EQ(peer.frames()[10][5], '1'); // the eleventh line carries the digit 1 again
        EXPECT_NE(DatFiles("")["PRVY.DAT"].find("Lesy\xFFSever"), std::string::npos);
        EXPECT_TRUE(peer.checksumsRight());
        EXPECT_TRUE(peer.eot());
        EXPECT_EQ(Marks(), "220");
        // The pauses: 1 s after the reset, 100 ms before the connection's first read (the
        // enquiry came with CONNECT), 100 ms before each acknowledgement's.
        std::vector<DWORD> want = {1000, 100};
        want.insert(want.end(), expected.size(), 100);
        EXPECT_EQ(pauses, want);
    }
}

TEST_F(Modem, NothingMarkedSendsOnlyTheEnd)
{
    Exec("UPDATE WDL_Hlavicka SET Prenos = 0");
    ModemPeer peer(pty, Script{});
    Transfer(peer);
    EXPECT_EQ(boxTexts, (Strings{L"Prenos bol úspešne", L"ukončený."}));
    EXPECT_TRUE(peer.frames().empty());
    EXPECT_TRUE(peer.eot());
    EXPECT_EQ(Marks(), "000");
}

// A FIFO of a DAT name in the root is never opened: the export leaves it alone and says
// so, and the transfer sends the lists' files only.
TEST_F(Modem, AFifoOfADatNameInTheRootIsLeftAlone)
{
    Exec("UPDATE WDL_Hlavicka SET Prenos = 0 WHERE ID_File = 2");
    FifoGuard fifo(dev.path("OLD.DAT"));
    ModemPeer peer(pty, Script{});
    Transfer(peer);
    EXPECT_EQ(boxTexts, (Strings{L"Súbor OLD.DAT", L"sa nedá vymazať!", L"Prenos bol úspešne", L"ukončený."}));
    auto files = DatFiles("");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(peer.frames().size(), Lines(files.begin()->second).size());
    EXPECT_TRUE(peer.eot());
    EXPECT_EQ(Marks(), "200");
    EXPECT_TRUE(std::filesystem::is_fifo(dev.path("OLD.DAT")));
    EXPECT_FALSE(fifo.Fired());
}

TEST_F(Modem, AnUnacknowledgedFrameSkipsTheRestOfItsFileAndThatListStaysMarked)
{
    ModemPeer peer(pty, Script{true, "CONNECT 9600\r\n", true, 3});
    Transfer(peer);
    EXPECT_EQ(boxTexts, (Strings{L"Chyba!", L"Prenos nebol úspešne", L"ukončený."}));
    auto files = DatFiles("");
    ASSERT_EQ(files.size(), 2u);
    // DRUHY.DAT comes first: its fourth line is not acknowledged, PRVY.DAT goes whole,
    // its line digits following the three lines acknowledged before.
    std::vector<std::string> expected;
    std::vector<std::string> first = Lines(files["DRUHY.DAT"]), second = Lines(files["PRVY.DAT"]);
    for (unsigned long i = 0; i < 4; ++i)
        expected.push_back(Frame(first[i], i + 1));
    for (unsigned long i = 0; i < second.size(); ++i)
        expected.push_back(Frame(second[i], i + 4));
    EXPECT_TRUE(peer.frames() == expected);
    EXPECT_TRUE(peer.eot());
    EXPECT_EQ(Marks(), "210"); // only PRVY (list 1) went whole
}

TEST_F(Modem, NoConnectionEndsWithAMessageAndMarksNothing)
{
    struct Case {
        const char* what;
        Script script;
    };
    for (const Case& c : {Case{"no OK", Script{false}}, Case{"NO CARRIER", Script{true, "NO CARRIER\r\n"}},
                          Case{"no enquiry", Script{true, "CONNECT 9600\r\n", false}}}) {
        SCOPED_TRACE(c.what);
        ModemPeer peer(pty, c.script);
        Transfer(peer);
        EXPECT_EQ(boxTexts, (Strings{L"Chyba!", L"Spojenie zlyhalo!"}));
        EXPECT_TRUE(peer.frames().empty());
        peer.WaitIdle();
        EXPECT_FALSE(peer.eotNow());
        EXPECT_EQ(Marks(), "110");
        EXPECT_EQ(DatFiles("").size(), 2u); // the files stay for the next try
    }
}

TEST_F(Modem, ANumberThatCannotBeDialledOrABusyPortSendsNothing)
{
    struct Case {
        const char* what;
        const wchar_t* number; // nullptr: no setting
        Strings boxes;
    };
    const Strings refused = {L"Chyba!", L"Neplatné telefónne číslo", L"modemu!"};
    for (const Case& c : {Case{"CR in the number", L"0905\rATH", refused}, Case{"letters", L"0905ABC", refused},
                          Case{"no setting", nullptr, refused}}) {
        SCOPED_TRACE(c.what);
        if (c.number)
            ASSERT_TRUE(settings::SetModemNumber(c.number));
        else
            platform::Profile::WriteProfileString(settings::kModem, settings::kModemNumber, nullptr);
        ModemPeer peer(pty, Script{});
        Transfer(peer);
        EXPECT_EQ(boxTexts, c.boxes);
        EXPECT_TRUE(peer.received().empty());
        EXPECT_TRUE(DatFiles("").empty());
        EXPECT_EQ(Marks(), "110");
    }

    // The port is held by someone else.
    ASSERT_TRUE(settings::SetModemNumber(L"0905123456"));
    HANDLE other = CreateFileW(L"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    ModemPeer peer(pty, Script{});
    Transfer(peer);
    CloseHandle(other);
    EXPECT_EQ(boxTexts, (Strings{L"Unable to open COM1:!"}));
    EXPECT_TRUE(peer.received().empty());
    EXPECT_TRUE(DatFiles("").empty());
    EXPECT_EQ(Marks(), "110");
}

} // namespace
