// The scan key end to end: the key relay's "S" reaches the running program, whose entry
// screen triggers the scan engine; the label typed into the number takes the stock piece.
#include "EntryTestSupport.h"
#include "FakeEngine.h"
#include "Registry.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <csignal>

#include <chrono>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Runs "Slave S" and takes the program's events until it ends; its exit code.
int RunSlaveScan()
{
    std::string path = WDL_BIN_DIR "/Slave", arg = "S";
    char* argv[] = {path.data(), arg.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::PumpMessages();
    }
    platform::PumpMessages();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScanKey : public ::testing::Test, public EntryDriver {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.Ready()) << "socat pair";
        platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"COM3",
                                 CString::FromUtf8(engine.PortPath()));
        engine.On(0xC6, {{0, EngineAck()}});
        Start();
    }
    void TearDown() override { Stop(); }
    TestDevice dev;
    FakeEngine engine;
};

} // namespace

TEST_F(ScanKey, SlaveSOnAStockListTakesTheScannedPiece)
{
    AddList(2, "V", "Vydaj");
    AddLog(0, 4, 501, "SM", 400, 30, 26);
    Open(2);
    engine.On(0xE4, {{0, EngineAck()}, {30, DecodePacket(0x0B, "501")}});
    EXPECT_EQ(RunSlaveScan(), 0);
    EXPECT_EQ(Query(Db(), "SELECT ID, ID_File, Cislo, Vyber FROM WDL_Vyrezy"), Rows{"0|2|501|1"});
    // Start-up initialised the engine; the scan acknowledged the label.
    ASSERT_TRUE(engine.WaitForPackets(3));
    std::vector<uint8_t> opcodes;
    for (const Bytes& p : engine.Packets())
        opcodes.push_back(p[1]);
    EXPECT_EQ(opcodes, (std::vector<uint8_t>{0xC6, 0xE4, 0xD0}));
}
