// Serial ports against a peer on a pseudo-terminal pair, and file handles of the device.
#include "FileHandles.h"
#include "PtyPair.h"
#include "Registry.h"
#include "SerialPort.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time comes from the steady clock, so a change of the system time during a test can't
// upset the bounds; part milliseconds are cut off.
long MsSince(Clock::time_point t)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A failed open gives INVALID_HANDLE_VALUE, not null, so callers compare with that and then read
// GetLastError.
HANDLE OpenCom(const wchar_t* name)
{
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Returns just the bytes that came. The string is made count long as the buffer and then cut to
// got, so a read that timed out shows up as a shorter or empty string, not as a failure.
std::string ReadPort(HANDLE h, DWORD count)
{
    std::string s(count, '\0');
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, s.data(), count, &got, nullptr));
    s.resize(got);
    return s;
}

// The device is declared before the pair, so it is made first and outlives it. The port setting in
// SetUp therefore goes to this test's own device.
class SerialTest : public ::testing::Test {
protected:
    TestDevice dev;
    PtyPair pty;
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test opens COM3 without a
        // peer.
        ASSERT_TRUE(pty.ok()) << "socat could not make a pseudo-terminal pair";
        pty.UsePort(3);
    }
};

TEST_F(SerialTest, EveryByteGoesBothWaysUnchanged)
{
    HANDLE h = OpenCom(L"COM3:");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The state is read first and only four fields are changed, so the others go back as the port
    // gave them.
    DCB dcb;
    ASSERT_TRUE(GetCommState(h, &dcb));
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    ASSERT_TRUE(SetCommState(h, &dcb));
    // Only the constant part of the read total is set: 0 ms for each byte plus 2000 ms, so the
    // read below ends with 8 bytes or after two seconds.
    COMMTIMEOUTS to{0, 0, 2000, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(h, &to));

    // The length is given because the first byte is zero, where the plain constructor would stop.
    // CR, LF, XON and XOFF are among the bytes a terminal that is not in raw mode may translate or
    // act on.
    const std::string bytes("\x00\x0D\x0A\x11\x13\x7F\xFF\x03", 8);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(pty.Read(bytes.size(), 5000), bytes);

    pty.Write(bytes);
    EXPECT_EQ(ReadPort(h, DWORD(bytes.size())), bytes);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(SerialTest, PortIsExclusiveAndNamesAreChecked)
{
    HANDLE h = OpenCom(L"com3");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The same port under its other spelling: case and the final colon make no difference, so this
    // open meets the handle still held.
    EXPECT_EQ(OpenCom(L"COM3:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(h));
    // Closed: it opens again.
    h = OpenCom(L"COM3:");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));

    // No setting for COM4, a setting that names nothing.
    EXPECT_EQ(OpenCom(L"COM4:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // COM5 does have a setting, but its path leads nowhere; the caller gets the same error as for
    // a port without one.
    platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"COM5", L"/nonexistent/tty");
    EXPECT_EQ(OpenCom(L"COM5:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(SerialTest, ReadTimeoutsFollowTheRules)
{
    HANDLE h = OpenCom(L"COM3:");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);

    // MAXDWORD interval, no totals: at once with what is there.
    COMMTIMEOUTS now{0xFFFFFFFFu, 0, 0, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(h, &now));
    auto t0 = Clock::now();
    EXPECT_EQ(ReadPort(h, 10), "");
    EXPECT_LT(MsSince(t0), 1000);

    // Total time-out: returns with what came when it runs out.
    COMMTIMEOUTS total{0, 0, 300, 0, 0};
    // The total is 0 * 10 + 300 = 300 ms. Two of the ten bytes are there, so the read must wait it
    // out; the lower bound of 250 leaves room for timer rounding.
    ASSERT_TRUE(SetCommTimeouts(h, &total));
    pty.Write("ab");
    t0 = Clock::now();
    EXPECT_EQ(ReadPort(h, 10), "ab");
    EXPECT_GE(MsSince(t0), 250);

    // A pause longer than the interval ends a read that has begun.
    COMMTIMEOUTS interval{100, 0, 20000, 0, 0};
    // The total here is 20 s, so ending under 10 s shows that the 100 ms interval stopped the
    // read.
    ASSERT_TRUE(SetCommTimeouts(h, &interval));
    pty.Write("xyz");
    t0 = Clock::now();
    EXPECT_EQ(ReadPort(h, 10), "xyz");
    EXPECT_LT(MsSince(t0), 10000);

    // Bytes queued and purged.
    pty.Write("12345");
    COMSTAT stat;
    // Starts as 1 so that the check for 0 below proves the call wrote it.
    DWORD errors = 1;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    // Bytes need a moment to cross the pair, so the queue is polled until all five are counted.
    // Purging earlier could miss some, which the last read would then find.
    do
        ASSERT_TRUE(ClearCommError(h, &errors, &stat));
    while (stat.cbInQue < 5 && Clock::now() < deadline);
    EXPECT_EQ(stat.cbInQue, 5u);
    EXPECT_EQ(errors, 0u);
    ASSERT_TRUE(PurgeComm(h, PURGE_RXCLEAR));
    // Back to reads that return at once; under the interval setting an empty port could hold the
    // read for the whole 20 s.
    ASSERT_TRUE(SetCommTimeouts(h, &now));
    EXPECT_EQ(ReadPort(h, 10), "");
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(SerialTest, AWriteNobodyTakesFailsAfterTheDeadline)
{
    // Set before the port is opened, and kept short so that the blocked write ends soon.
    platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"WriteTimeoutMs", 300);
    HANDLE h = OpenCom(L"COM3:");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The peer never reads: the buffers fill and then nothing moves.
    std::string block(64 * 1024, 'x');
    auto t0 = Clock::now();
    BOOL ok = TRUE;
    DWORD written = 0;
    // Up to 64 blocks of 64 KiB, 4 MiB in all, to overfill the buffers between the two ends. The
    // loop stops at the first failure, so GetLastError below belongs to that write.
    for (int i = 0; i < 64 && ok; ++i)
        ok = WriteFile(h, block.data(), DWORD(block.size()), &written, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    EXPECT_LT(MsSince(t0), 60000);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(SerialTest, ModemLinesAndBadSettings)
{
    HANDLE h = OpenCom(L"COM3:");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A pseudo-terminal has no modem lines, yet each of these requests must succeed on it.
    for (DWORD f : {SETDTR, CLRDTR, SETRTS, CLRRTS, SETIR, CLRIR})
        EXPECT_TRUE(EscapeCommFunction(h, f)) << f;
    EXPECT_FALSE(EscapeCommFunction(h, 99));
    EXPECT_TRUE(SetupComm(h, 1024, 1024));

    DCB dcb;
    ASSERT_TRUE(GetCommState(h, &dcb));
    DCB bad = dcb;
    // A rate that is not supported refuses the whole call; the state is read into a fresh DCB to
    // show that the old rate stayed.
    bad.BaudRate = 12345;
    EXPECT_FALSE(SetCommState(h, &bad));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    DCB kept;
    ASSERT_TRUE(GetCommState(h, &kept));
    EXPECT_EQ(kept.BaudRate, dcb.BaudRate);
    dcb.fOutX = 1;
    dcb.fOutxCtsFlow = 1;
    EXPECT_TRUE(SetCommState(h, &dcb));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(GetCommState(h, &dcb));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(FileHandles, CreateWriteReadAndRefuse)
{
    TestDevice dev;
    // Device paths start at the device folder: this one becomes temp.rtf in its root, which the
    // size check below looks at directly.
    HANDLE h = CreateFileW(L"\\temp.rtf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "{\\rtf1}", 7, &n, nullptr));
    EXPECT_EQ(n, 7u);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));

    // The other case must find the same file, although Linux file names are case-sensitive.
    h = CreateFileW(L"\\TEMP.RTF", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[32] = {};
    // Asks for 32 bytes where 7 exist: a short read is a success, and n, not a terminator, marks
    // the end of the data.
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "{\\rtf1}");
    EXPECT_TRUE(CloseHandle(h));

    // CREATE_ALWAYS over an existing file: success, truncated, "already exists".
    h = CreateFileW(L"\\temp.rtf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The handle alone does not tell a new file from an overwritten one; only the last error does,
    // so it is read after a success too.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(std::filesystem::file_size(dev.path("temp.rtf")), 0u);

    EXPECT_EQ(CreateFileW(L"\\missing.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A path that climbs above the device root is refused for its name, even with CREATE_ALWAYS.
    EXPECT_EQ(CreateFileW(L"\\..\\x.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));

    // A FIFO or a link is no file: refused at once, never waited on.
    ASSERT_EQ(::mkfifo(dev.path("pipe.dat").c_str(), 0600), 0);
    // A plain blocking open for reading would wait here for a writer that does not exist and hang
    // the test.
    EXPECT_EQ(CreateFileW(L"\\pipe.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // The link leads out of the device folder; the open must fail whether or not its target
    // exists.
    std::filesystem::create_symlink("/etc/hostname", dev.path("link.dat"));
    EXPECT_EQ(CreateFileW(L"\\link.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadFile(nullptr, buf, 1, &n, nullptr), FALSE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

} // namespace
