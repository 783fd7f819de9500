// The library against a scan engine on the far end of a pseudo-terminal pair.
#include "Clipboard.h"
#include "FakeEngine.h"
#include "Registry.h"
#include "Sounds.h"
#include "TestDevice.h"
#include "Wandlink.h"
#include "afxwin.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr uint8_t kInit = 0xC6, kTimeout = 0x88, kStart = 0xE4, kStop = 0xE5, kAck = 0xD0;
// The label 1234 as a whole packet: length 9, opcode 0xF3, two zero bytes, code type 0x0B, four
// digits, checksum. The bytes before the checksum add up to 0x01D1, whose two's complement is FE
// 2F.
const Bytes kLabel1234 = {0x09, 0xF3, 0x00, 0x00, 0x0B, 0x31, 0x32, 0x33, 0x34, 0xFE, 0x2F};

// The focused window: what it receives as characters.
class KeySink : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg == WM_CHAR)
            chars += wchar_t(w);
        if (msg == WM_HH_DECODE_RESULT) {
            ++results;
            // Fetched while the message is being handled, which shows that the result is already
            // stored when the window hears of it.
            HH_Decode_GetResult(&resultSeen);
        }
        return CWnd::WindowProc(msg, w, l);
    }
    std::wstring chars;
    int results = 0;
    DECODE_RESULT resultSeen{};
};

std::vector<std::string> Sounds()
{
    std::vector<std::string> out;
    for (const platform::SoundEvent& e : platform::SoundLog())
        out.push_back(e.sound.ToUtf8());
    return out;
}

// The opcode is the second byte, after the length. FakeEngine records no packet shorter than six
// bytes, so the index is valid.
std::vector<uint8_t> Opcodes(const std::vector<Bytes>& packets)
{
    std::vector<uint8_t> out;
    for (const Bytes& p : packets)
        out.push_back(p[1]);
    return out;
}

class ScanEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.Ready()) << "socat pair";
        // The library finds its port through this registry value, so it has to be written before
        // Init.
        platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"COM3",
                                 CString::FromUtf8(engine.PortPath()));
        ASSERT_TRUE(sink.CreateEx(0, L"", L"sink", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr));
        sink.SetFocus();
        platform::PumpMessages();
    }
    void TearDown() override
    {
        // The port is closed while the engine still runs; the fixture's members are destroyed only
        // after TearDown.
        HH_Decode_DeInit();
        sink.DestroyWindow();
        platform::PumpMessages();
    }
    // Init with an acknowledging engine, sounds set, and the budget given.
    void Start(DWORD budget = 3000)
    {
        // Init and the time-out command both wait for an acknowledgement, so the two scripts must
        // be set before the calls.
        engine.On(kInit, {{0, EngineAck()}});
        engine.On(kTimeout, {{0, EngineAck()}});
        ASSERT_EQ(HH_Decode_Init(1), 1);
        ASSERT_EQ(HH_Decode_SetScanTimeout(budget), 1);
        HH_Decode_SetBeepSuccessFile(L"\\Windows\\ok.wav");
        HH_Decode_SetBeepFailFile(L"\\Windows\\fail.wav");
        Fresh();
    }
    // Waits for queued answers before clearing, so that none of them goes out during the next
    // case. The scripts, the library's settings and sink.results are kept.
    void Fresh()
    {
        ASSERT_TRUE(engine.WaitIdle());
        engine.ClearReceived();
        platform::ClearSoundLog();
        sink.chars.clear();
    }
    int Trigger()
    {
        const int result = HH_Decode_Trigger(1);
        // Typed characters arrive as messages, so sink.chars is complete only after this pump.
        platform::PumpMessages();
        if (result == 1) { // a label came: its acknowledgement is on its way to the engine
            // Trigger can return before the engine's thread has read the acknowledgement. Without
            // this wait, a check of the packets could miss it.
            EXPECT_TRUE(engine.WaitForLast(kAck));
        }
        return result;
    }

    TestDevice dev;
    FakeEngine engine;
    KeySink sink;
};

} // namespace

TEST_F(ScanEngine, InitWakesTheEngineAndSendsTheInitialisationPacket)
{
    engine.On(kInit, {{0, EngineAck()}});
    EXPECT_EQ(HH_Decode_Init(1), 1);
    // Received keeps the leading wake byte 0x00, which Packets leaves out. The next seven bytes
    // add up to 0x02C7, giving the checksum FD 39. No wait is needed, since the engine
    // acknowledges only after the whole packet has come.
    EXPECT_EQ(engine.Received(), (Bytes{0x00, 0x07, 0xC6, 0x04, 0x08, 0xFF, 0xEE, 0x01, 0xFD, 0x39}));
    // A second Init keeps the open port and sends the packet again.
    engine.ClearReceived();
    EXPECT_EQ(HH_Decode_Init(1), 1);
    EXPECT_EQ(Opcodes(engine.Packets()), (std::vector<uint8_t>{kInit}));

    // An empty script makes the engine stay silent.
    engine.On(kInit, {});
    EXPECT_EQ(HH_Decode_Init(1), 0); // no acknowledgement
    // The Init without an answer left the port open, so the first DeInit has something to close
    // and the second does not.
    EXPECT_EQ(HH_Decode_DeInit(), 1);
    EXPECT_EQ(HH_Decode_DeInit(), 0);

    platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"COM3", CString::FromUtf8(dev.path("gone")));
    EXPECT_EQ(HH_Decode_Init(1), 0); // no port
}

TEST_F(ScanEngine, TriggerTypesTheLabelAndTabAndAcknowledgesIt)
{
    // The cut falls after the code type, so the header arrives whole and the text and checksum
    // follow later.
    const Bytes head(kLabel1234.begin(), kLabel1234.begin() + 5), tail(kLabel1234.begin() + 5, kLabel1234.end());
    Bytes bad = kLabel1234;
    // Index 9 is the high checksum byte; the flipped bit turns 0xFE into 0xBE while the label
    // itself stays intact.
    bad[9] ^= 0x40;
    struct Case {
        const char* what;
        std::vector<FakeEngine::Step> answer; // to the start of a decode
        int result;
        std::wstring typed;
        std::vector<uint8_t> packets; // what the engine got
        std::vector<std::string> sounds;
    };
    // A single acknowledgement is expected even where a bad label came first, so a packet with a
    // wrong checksum must get none.
    const std::vector<uint8_t> startAck = {kStart, kAck};
    const std::vector<std::string> ok = {"\\Windows\\ok.wav"};
    // The three failures differ. A start that is refused or unanswered is followed by a stop
    // command and makes no sound; a started decode that brings no label plays the failure sound
    // and sends no stop.
    const Case cases[] = {
        {"label after the ack", {{0, EngineAck()}, {30, kLabel1234}}, 1, L"1234\t", startAck, ok},
        {"label split 150 ms apart", {{0, EngineAck()}, {30, head}, {180, tail}}, 1, L"1234\t", startAck, ok},
        {"label in one write with the ack", {{0, Join({EngineAck(), kLabel1234})}}, 1, L"1234\t", startAck, ok},
        {"ack after 300 ms", {{300, EngineAck()}, {320, kLabel1234}}, 1, L"1234\t", startAck, ok},
        {"bad checksum, then good", {{0, EngineAck()}, {20, bad}, {60, kLabel1234}}, 1, L"1234\t", startAck, ok},
        {"0xF3 inside another packet is no label",
         {{0, Join({EngineAck(), EnginePacket({0x06, 0xF6, 0x00, 0x00, 0xF3, 0x0B})})}, {60, kLabel1234}}, 1,
         L"1234\t", startAck, ok},
        {"characters typed verbatim", {{0, EngineAck()}, {20, DecodePacket(0x03, "12-34.5(A)")}}, 1,
         L"12-34.5(A)\t", startAck, ok},
        {"code-page bytes", {{0, EngineAck()}, {20, DecodePacket(0x03, "\x8a\xe9-1")}}, 1, L"Šé-1\t", startAck, ok},
        {"start not acknowledged", {}, 0, L"", {kStart, kStop}, {}},
        {"negative answer to the start", {{0, EnginePacket({0x05, 0xD1, 0x00, 0x00, 0x01})}}, 0, L"", {kStart, kStop}, {}},
        {"no label within the budget", {{0, EngineAck()}}, 0, L"", {kStart}, {"\\Windows\\fail.wav"}},
    };
    // One second is enough for the latest label, due 320 ms after the start, and keeps the case
    // without a label short.
    Start(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.On(kStart, c.answer);
        EXPECT_EQ(Trigger(), c.result);
        EXPECT_EQ(sink.chars, c.typed);
        EXPECT_EQ(Opcodes(engine.Packets()), c.packets);
        EXPECT_EQ(Sounds(), c.sounds);
        Fresh();
    }
}

TEST_F(ScanEngine, TheResultNamesTheSymbologyAndKeepsItForAnUnknownCode)
{
    Start();
    engine.On(kStart, {{0, EngineAck()}, {20, kLabel1234}});
    ASSERT_EQ(Trigger(), 1);
    DECODE_RESULT r{};
    ASSERT_EQ(HH_Decode_GetResult(&r), 1);
    EXPECT_STREQ(r.szData, L"1234");
    EXPECT_STREQ(r.szSymbology, L"EAN-13");
    EXPECT_EQ(r.chCodeId, L'A');
    EXPECT_EQ(r.dwSymbologyId, 4u);
    // The length counts the terminating zero: four digits plus one. rawData[4] below is that zero.
    EXPECT_EQ(r.dwLength, 5u);
    EXPECT_EQ(r.rawData[0], 0x31);
    EXPECT_EQ(r.rawData[4], 0);

    Fresh();
    // 0x7E is a code type the library does not know. The data and length are replaced, while name
    // and id stay those of the label before, so they do not describe this one.
    engine.On(kStart, {{0, EngineAck()}, {20, DecodePacket(0x7E, "9")}});
    ASSERT_EQ(Trigger(), 1);
    ASSERT_EQ(HH_Decode_GetResult(&r), 1);
    EXPECT_STREQ(r.szData, L"9");
    EXPECT_STREQ(r.szSymbology, L"EAN-13");
    EXPECT_EQ(r.dwSymbologyId, 4u);
    EXPECT_EQ(r.dwLength, 2u);
}

TEST_F(ScanEngine, ALabelLateForItsTriggerIsNotTypedByTheNext)
{
    Start(300);
    // The label is due at 600 ms, well after the 300 ms budget of the first trigger has run out.
    engine.On(kStart, {{0, EngineAck()}, {600, DecodePacket(0x0B, "1111")}});
    EXPECT_EQ(Trigger(), 0);
    ASSERT_TRUE(engine.WaitIdle());
    // WaitIdle shows only that the engine has written the label. This waits until its 11 bytes lie
    // unread in the port, so that the second trigger really meets old data and has to discard it.
    ASSERT_TRUE(engine.WaitQueuedAtPort(DecodePacket(0x0B, "1111").size())); // it waits at our end
    engine.On(kStart, {{0, EngineAck()}, {50, DecodePacket(0x0B, "2222")}});
    EXPECT_EQ(Trigger(), 1);
    EXPECT_EQ(sink.chars, L"2222\t");
}

TEST_F(ScanEngine, AnEndlessSenderDoesNotHoldTheTriggerBeyondItsBudget)
{
    Start(300);
    engine.On(kStart, {{0, EngineAck()}});
    // A valid packet that is not a label. It keeps the line busy, so a time limit that began anew
    // with each arrival would not run out.
    engine.FloodAfter(kStart, EnginePacket({0x04, 0xF6, 0x00, 0x00}));
    const auto begin = Clock::now();
    EXPECT_EQ(Trigger(), 0);
    // The extra second allows for a slow machine; the check is that the trigger ends at all.
    EXPECT_LT(Clock::now() - begin, milliseconds(300 + 1000));
    engine.StopFlood();
    EXPECT_EQ(Sounds(), std::vector<std::string>{"\\Windows\\fail.wav"});
}

TEST_F(ScanEngine, ALongPrefixAndTheLongestLabelArriveWhole)
{
    Start();
    const std::wstring prefix(63, L'P');
    std::string label;
    // 250 characters are the most a one-byte length allows. The running alphabet makes a lost or
    // swapped piece visible, which a repeated letter would hide.
    for (int i = 0; i < 250; ++i)
        label += char('a' + i % 26);
    const std::wstring wideLabel(label.begin(), label.end());
    ASSERT_EQ(HH_Decode_SetPrefix(prefix.c_str()), 1);
    engine.On(kStart, {{0, EngineAck()}, {20, DecodePacket(0x03, label)}});
    ASSERT_EQ(Trigger(), 1);
    EXPECT_EQ(sink.chars, prefix + wideLabel + L"\t");
    DECODE_RESULT r{};
    HH_Decode_GetResult(&r);
    EXPECT_EQ(std::wstring(r.szData), wideLabel);
    // 250 characters and the terminating zero. The prefix and the tab are part of what is typed,
    // not of the stored result.
    EXPECT_EQ(r.dwLength, 251u);

    Fresh();
    ASSERT_EQ(HH_Decode_SetResultType(HH_RESULT_CLIPBOARD), 1);
    // The script for the start command is still set, so the same label comes again and only its
    // destination differs.
    ASSERT_EQ(Trigger(), 1);
    EXPECT_EQ(sink.chars, L"");
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(h))), prefix + wideLabel + L"\t");
    CloseClipboard();
}

TEST_F(ScanEngine, MessageResultsAreSentToTheResultWindow)
{
    Start();
    engine.On(kStart, {{0, EngineAck()}, {20, kLabel1234}});
    ASSERT_EQ(HH_Decode_SetResultType(HH_RESULT_MESSAGE), 1);
    // Without a result window the label is only kept.
    EXPECT_EQ(Trigger(), 1);
    EXPECT_EQ(sink.results, 0);
    Fresh();
    ASSERT_EQ(HH_Decode_SetResultTarget(sink.m_hWnd), 1);
    EXPECT_EQ(Trigger(), 1);
    // The count went from 0 to 1, so the earlier label was not sent late once a window was set.
    EXPECT_EQ(sink.results, 1);
    EXPECT_STREQ(sink.resultSeen.szData, L"1234");
    EXPECT_EQ(sink.chars, L"");
    EXPECT_EQ(Opcodes(engine.Packets()), (std::vector<uint8_t>{kStart, kAck}));
}

TEST_F(ScanEngine, CommandsWaitForTheirAcknowledgement)
{
    Start();
    struct Case {
        const char* what;
        std::function<int()> call;
        uint8_t opcode;
    };
    const Case cases[] = {
        {"factory defaults", [] { return HH_Decode_SetFactoryDefault(); }, 0xC8},
        {"scan enable", [] { return HH_Decode_SetEnable(1); }, 0xE9},
        {"scan disable", [] { return HH_Decode_SetEnable(0); }, 0xEA},
        {"time-out", [] { return HH_Decode_SetScanTimeout(2500); }, kTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.On(c.opcode, {{0, EngineAck()}});
        EXPECT_EQ(c.call(), 1);
        engine.On(c.opcode, {});
        EXPECT_EQ(c.call(), 0);
        // Two calls, two packets: the command that got no answer was sent once and not repeated.
        EXPECT_EQ(Opcodes(engine.Packets()), (std::vector<uint8_t>{c.opcode, c.opcode}));
        Fresh();
    }
    int flag = 1;
    // Disabling was the last enable command in the table, so the flag has to be 0; it starts as 1
    // to show that the getter wrote it.
    HH_Decode_GetEnable(&flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(ScanEngine, AWriteThatDoesNotGoWithinASecondFailsTheCommand)
{
    Start();
    engine.On(0xC8, {{0, EngineAck()}});
    engine.StallLink();
    // Filling comes after the stall, because a moving link would keep emptying the queue. The
    // command below then finds no room and has to wait.
    engine.FillOurOutput();
    const auto begin = Clock::now();
    EXPECT_EQ(HH_Decode_SetFactoryDefault(), 0);
    const auto took = Clock::now() - begin;
    EXPECT_GE(took, milliseconds(900)); // about the second (the port counts in whole milliseconds)
    EXPECT_LT(took, milliseconds(1000 + 2000));
    // The zeros in the queue now reach the engine, which skips them as bytes that start no packet,
    // so the next command is still recognised.
    engine.ResumeLink();
    // Once the link moves again the command goes through.
    EXPECT_EQ(HH_Decode_SetFactoryDefault(), 1);
}
