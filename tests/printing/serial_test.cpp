// Serial printers on a pseudo-terminal pair: the port settings and their COM ports, each
// type's start byte for byte, the serial settings, and printers that take nothing.
#include "PrinterTestSupport.h"

#include "PtyPair.h"
#include "Registry.h"
#include "CodePage.h"
#include "PlatformSleep.h"
#include "SerialPort.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Fixture for serial jobs. The pty member is built before SetUp and destroyed after TearDown, so
// the pair outlives each test body. A failed assertion in SetUp makes gtest skip the body, so no
// test prints to a missing pair.
class SerialPrinter : public PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        ASSERT_TRUE(pty.ok()) << "socat could not make a pseudo-terminal pair";
    }
    PtyPair pty;
};

TEST_F(SerialPrinter, PortSettingsOpenTheirComPortsAndComeBackAfterTheJob)
{
    // A setting is not always the COM number: setting 3 opens COM8, and settings 8 and 9 both open
    // COM7. While the job is open, m_nPort holds a third value: setting 8 opens COM7, reads 9
    // during the job and is 8 again after Close_Printer.
    struct Case {
        BYTE setting;
        int com;
        BYTE during;
    } cases[] = {
        {1, 1, 1}, {2, 2, 2}, {3, 8, 8}, {4, 4, 4}, {5, 5, 5}, {8, 7, 9}, {9, 7, 9},
    };
    for (const Case& c : cases) {
        // Clears COM1 to COM9 before each case, so an entry left by the previous case cannot let a
        // wrong port open.
        for (int com = 1; com <= 9; ++com)
            platform::RegRemoveValue(HKEY_LOCAL_MACHINE, L"Platform\\Ports", CString::Formatted(L"COM%d", com));
        pty.UsePort(c.com);
        app->m_nPort = c.setting;
        ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"s", 9600)) << int(c.setting);
        EXPECT_EQ(app->m_nPort, c.during);
        app->Print_String(CString::Formatted(L"port %d", c.setting));
        EXPECT_TRUE(app->Close_Printer());
        EXPECT_EQ(app->m_nPort, c.setting);
        // Each setting has one digit, so "port 8" is exactly six bytes.
        EXPECT_EQ(pty.Read(6, 10000), CString::Formatted(L"port %d", c.setting).ToUtf8());
    }
}

TEST_F(SerialPrinter, APortThatDoesNotOpenLeavesTheSetting)
{
    pty.UsePort(1);
    // Only COM1 is set up here. Setting 2 would need COM2, and 0 and 10 lie outside the settings
    // that open in the test above.
    for (BYTE setting : {BYTE(2), BYTE(0), BYTE(10)}) {
        app->m_nPort = setting;
        EXPECT_FALSE(app->Init_Printer(PRINTER_EPSON_LX300, 0, L"s", 9600));
        EXPECT_EQ(app->m_nPort, setting);
    }
}

TEST_F(SerialPrinter, EachTypeStartsAsOnThePrintFile)
{
    pty.UsePort(1);
    // Each accented letter takes one byte in code page 1250 and two in 65001 (UTF-8), so the two
    // rounds send different bytes for the same text.
    const CString text = L"Ä@Ö čďžŤ";
    for (UINT codePage : {1250u, 65001u}) {
        ASSERT_TRUE(platform::SetCodePage(codePage));
        for (BYTE type = 0; type < 6; ++type) {
            app->m_nPort = 1;
            ASSERT_TRUE(app->Init_Printer(type, 0, L"s", 9600));
            app->Print_String(text);
            EXPECT_TRUE(app->Close_Printer());
            // The length depends on type and code page, so the bytes are read until the line goes
            // quiet and not by count. The same text printed through FileJob is then the reference.
            std::string got = pty.ReadUntilQuiet(300);
            std::string file = FileJob(type, [&](CVellMFCApp& a) { a.Print_String(text); });
            EXPECT_EQ(Show(got), Show(file)) << "type " << int(type) << " code page " << codePage;
        }
    }
}

TEST_F(SerialPrinter, AJobLeftOpenGivesThePortUpToTheNext)
{
    pty.UsePort(1);
    app->m_nPort = 1;
    ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"s", 9600));
    app->Print_String(L"first");
    // The first job is still open here. The second Init_Printer must get the same port without
    // losing bytes already printed: 5 from "first" and 6 from "second" make the 11 read below.
    ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"s", 9600));
    app->Print_String(L"second");
    EXPECT_TRUE(app->Close_Printer());
    EXPECT_EQ(pty.Read(11, 10000), "firstsecond");
}

TEST_F(SerialPrinter, ThePortRunsAtTheBaudRateWithXonXoffOutput)
{
    pty.UsePort(2);
    app->m_nPort = 2;
    ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"s", 9600));
    // The settings are read through the application's own handle, so this has to happen before
    // Close_Printer ends the job.
    DCB dcb;
    ASSERT_TRUE(GetCommState(app->m_hPort, &dcb));
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
    EXPECT_EQ(dcb.fOutX, 1u);
    EXPECT_TRUE(app->Close_Printer());
}

TEST_F(SerialPrinter, BytesOnSerialPortsArePacedByOneMillisecond)
{
    std::vector<DWORD> pauses;
    platform::SetSleepHook([&](DWORD ms) { pauses.push_back(ms); });
    app->m_nPort = 4;
    pty.UsePort(4);
    ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"s", 9600));
    app->Print_String(L"abc");
    EXPECT_TRUE(app->Close_Printer());
    // Round brackets matter: this is three elements of value 1, one pause for each byte of "abc".
    // Braces would make the two elements 3 and 1.
    EXPECT_EQ(pauses, std::vector<DWORD>(3, 1));
    pauses.clear();
    pty.UsePort(8);
    app->m_nPort = 3; // COM8 is not paced
    ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"s", 9600));
    app->Print_String(L"abc");
    EXPECT_TRUE(app->Close_Printer());
    EXPECT_TRUE(pauses.empty());
    // The hook refers to the local vector, so it must not outlive this function.
    platform::SetSleepHook({});
}

// A printer that takes nothing more: the first write that moves no byte within the
// deadline fails the job, and nothing more is written.
void PrintUntilStuck(CVellMFCApp* app)
{
    // The bound of 4000 lines, 396,000 characters without the line feeds, ends the loop even if
    // the job never reports a failure.
    std::wstring line(99, L'x');
    for (int i = 0; i < 4000 && !app->PrintFailed(); ++i) {
        app->Print_String(CString(line));
        app->Print_LF();
    }
}

TEST_F(SerialPrinter, APrinterThatReadsNothingFailsTheJobAfterTheDeadline)
{
    platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"WriteTimeoutMs", 1000);
    pty.UsePort(1);
    app->m_nPort = 1;
    ASSERT_TRUE(app->Init_Printer(PRINTER_EPSON_LX300, 0, L"s", 9600));
    auto t0 = std::chrono::steady_clock::now();
    PrintUntilStuck(app);
    EXPECT_TRUE(app->PrintFailed());
    EXPECT_FALSE(app->Close_Printer());
    EXPECT_EQ(app->m_nPort, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(120));
}

TEST_F(SerialPrinter, APrinterHeldInXoffFailsTheJobAfterTheDeadline)
{
    platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"WriteTimeoutMs", 1000);
    pty.UsePort(1);
    app->m_nPort = 1;
    ASSERT_TRUE(app->Init_Printer(PRINTER_EPSON_LX300, 0, L"s", 9600));
    // Sent only after Init_Printer, because the port must already run with XON/XOFF output for
    // this byte to hold it.
    pty.Write("\x13"); // XOFF, and never XON
    // The peer takes whatever comes, so only the XOFF holds the job.
    std::atomic<bool> done{false};
    std::thread drain([&] {
        while (!done)
            pty.Read(65536, 50);
    });
    PrintUntilStuck(app);
    EXPECT_TRUE(app->PrintFailed());
    EXPECT_FALSE(app->Close_Printer());
    // The flag has to be set before the join, or the thread would go on reading and join would
    // never return.
    done = true;
    drain.join();
}

} // namespace
