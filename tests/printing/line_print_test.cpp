// Line-print mode of the Zebra label printers and the model-20 preamble on pseudo-terminal
// printers; a printer that takes nothing is "Chyba!" after the write deadline.
#include "LayerTestSupport.h"

#include "CodePage.h"
#include "PtyPair.h"
#include "Registry.h"

#include <filesystem>
#include <fstream>

namespace {

// A job starts with this line; the logo and the font file follow it, and only then does kLinePrint
// switch the printer over.
const std::string kOpen = "! U1 setvar \"device.languages\" \"zpl\"\r\n";
const std::string kLinePrint =
    "! U1 setvar \"device.languages\" \"line_print\"\r\n"
    "! U1 PAGE-WIDTH 960\r\n"
    "! U1 BEGIN-PAGE\r\n"
    "! U1 LMARGIN 30\r\n"
    "! U1 SETLP LUCIDA6P.CPF 0 20\r\n";
const std::string kClose = "! U1 END-PAGE\r\n\r\n\r\n\r\n\r\n";

class LinePrint : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        ASSERT_TRUE(pty.ok()) << "socat could not make a pseudo-terminal pair";
        ZebraMode = 1;
        // This differs from the type the mode switches to for a job, so the tests can see that it
        // is put back.
        theApp.m_nPrinterType = PRINTER_RTF;
        theApp.m_nPort = 1;
    }
    void Files()
    {
        std::filesystem::create_directories(dev.path("WDL_CE"));
        // The explicit length of 7 keeps the zero byte and the three bytes after it; without it
        // the string would end after PCX. These bytes show that the file goes out unchanged.
        std::ofstream(dev.path("WDL_CE/TREVAN01.PCX"), std::ios::binary) << std::string("PCX\0\x0a\x0d\xff", 7);
        std::ofstream(dev.path("WDL_CE/lucida6p.cpf"), std::ios::binary) << "FONT";
    }
    PtyPair pty;
};

TEST_F(LinePrint, AJobSendsItsCommandLinesFilesAndText)
{
    Files();
    // In code page 1250 the letter č is the single byte 0xe8, which the expected text below relies
    // on.
    platform::SetCodePage(1250);
    pty.UsePort(1);
    ASSERT_TRUE(theApp.OpenPrinter(PRINTER_RTF, 62, L"Zoznam"));
    // OpenPrinter replaces the type while the job runs, and ClosePrinter brings back the old one.
    EXPECT_EQ(theApp.m_nPrinterType, PRINTER_EPSON_LX300);
    theApp.PrintText(L"Zoznam: ");
    theApp.PrintBoldText(L"čaj");
    theApp.PrintText(L" x");
    theApp.Print_LF();
    theApp.SetDoubleWidth(TRUE);
    theApp.SetBoldMode(TRUE);
    theApp.SetUnderlineMode(TRUE);
    theApp.PrintText(L"a\r\nb");
    theApp.Print_LF();
    theApp.SetDoubleWidth(FALSE);
    for (int i = 0; i < 80; ++i)
        theApp.Print_LF(); // no page rule: 80 empty lines
    // Print_FF and the close together give a single kClose.
    theApp.Print_FF();
    ASSERT_TRUE(theApp.ClosePrinter(L"Zoznam"));
    EXPECT_EQ(theApp.m_nPrinterType, PRINTER_RTF);

    // The literal is split after \xe8 because a hex escape takes in all hex digits that follow,
    // and the a of "aj" is one.
    std::string body = "Zoznam: ! U1 SETBOLD 2\r\n\xe8" "aj! U1 SETBOLD 0\r\n x\r\n"
                       "! U1 SETLP 7 0 30\r\n! U1 SETSP 2\r\n! U1 SETBOLD 2\r\n"
                       "a??b\r\n"
                       "! U1 SETBOLD 0\r\n! U1 SETSP 0\r\n! U1 SETLP LUCIDA6P.CPF 0 20\r\n";
    for (int i = 0; i < 80; ++i)
        body += "\r\n";
    std::string want = kOpen + std::string("PCX\0\x0a\x0d\xff", 7) + "FONT" + kLinePrint + body + kClose;
    EXPECT_EQ(Visible(pty.Read(want.size(), 20000)), Visible(want));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(LinePrint, MissingLogoAndFontAreLeftOutAndAnOpenLineIsKept)
{
    pty.UsePort(1);
    ASSERT_TRUE(theApp.OpenPrinter(0, 0, L"x"));
    theApp.PrintText(L"last "); // a line without its end goes out with the page end
    ASSERT_TRUE(theApp.ClosePrinter(L"x"));
    // The space after "last" is kept, and no line end is put before the END-PAGE command.
    std::string want = kOpen + kLinePrint + "last " + kClose;
    EXPECT_EQ(Visible(pty.Read(want.size(), 20000)), Visible(want));
}

TEST_F(LinePrint, PortsAsTheEngineMapsThem)
{
    // The setting is the value of m_nPort and com the serial port it must reach: 3 goes to COM8,
    // and both 8 and 9 go to COM7.
    struct Case {
        BYTE setting;
        int com;
    } cases[] = {{1, 1}, {3, 8}, {5, 5}, {8, 7}, {9, 7}};
    for (const Case& c : cases) {
        // Ports of earlier cases are removed, so a wrong mapping cannot reach the printer through
        // an old entry.
        for (int com = 1; com <= 9; ++com)
            platform::RegRemoveValue(HKEY_LOCAL_MACHINE, L"Platform\\Ports", CString::Formatted(L"COM%d", com));
        pty.UsePort(c.com);
        theApp.m_nPort = c.setting;
        ASSERT_TRUE(theApp.OpenPrinter(0, 0, L"x")) << int(c.setting);
        ASSERT_TRUE(theApp.ClosePrinter(L"x"));
        EXPECT_EQ(theApp.m_nPort, c.setting);
        EXPECT_EQ(pty.Read(kOpen.size(), 20000), kOpen) << int(c.setting);
        // The rest of the job is drained, so the next case's Read starts at its own first line.
        pty.ReadUntilQuiet(100);
    }
}

TEST_F(LinePrint, APortThatDoesNotOpenIsAnError)
{
    pty.UsePort(1);
    // Only COM1 is configured. Settings 6 and 7, which the engine uses for infrared and the print
    // file, open nothing in this mode.
    for (BYTE setting : {BYTE(2), BYTE(6), BYTE(7)}) {
        warnings.clear();
        theApp.m_nPort = setting;
        EXPECT_FALSE(theApp.OpenPrinter(0, 0, L"x")) << int(setting);
        EXPECT_EQ(warnings, std::vector<std::string>{"Chyba!"});
        // The printer type is put back after a failed open too, not just on close.
        EXPECT_EQ(theApp.m_nPrinterType, PRINTER_RTF);
    }
}

TEST_F(LinePrint, APrinterThatTakesNothingIsAnErrorAfterTheDeadline)
{
    platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"WriteTimeoutMs", 1000);
    pty.UsePort(1);
    ASSERT_TRUE(theApp.OpenPrinter(0, 0, L"x"));
    // Nothing reads the other end, so 3000 lines of 102 bytes, 306,000 in all, fill the buffers
    // and the writing stalls.
    for (int i = 0; i < 3000; ++i) {
        theApp.PrintText(CString(std::wstring(100, L'x')));
        theApp.Print_LF();
    }
    // The print calls in the loop return nothing to check here; the failure comes back from
    // ClosePrinter, with one message for the whole job.
    EXPECT_FALSE(theApp.ClosePrinter(L"x"));
    EXPECT_EQ(warnings, std::vector<std::string>{"Chyba!"});
    EXPECT_EQ(theApp.m_nPrinterType, PRINTER_RTF);
}

using SerialLayer = LayerTest;

TEST_F(SerialLayer, AnEngineJobThatTakesNothingIsAnErrorAfterTheDeadline)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"WriteTimeoutMs", 1000);
    pty.UsePort(1);
    theApp.m_nPort = 1;
    ASSERT_TRUE(theApp.OpenPrinter(PRINTER_NOCODES, 68, L"x"));
    // The loop stops once PrintFailed reports the stall, so the remaining lines are not attempted.
    for (int i = 0; i < 3000 && !theApp.PrintFailed(); ++i) {
        theApp.PrintText(CString(std::wstring(100, L'x')));
        theApp.Print_LF();
    }
    EXPECT_FALSE(theApp.ClosePrinter(L"x"));
    EXPECT_EQ(warnings, std::vector<std::string>{"Chyba!"});
}

class Preamble : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        ASSERT_TRUE(pty.ok());
        theApp.m_bPrinterCE = TRUE;
        theApp.m_nPceModel = kPceModelZebra;
    }
    void TearDown() override
    {
        // theApp outlives the test, so the component is switched off again before the base class
        // cleans up.
        theApp.m_bPrinterCE = FALSE;
        LayerTest::TearDown();
    }
    PtyPair pty;
};

TEST_F(Preamble, TheZebraModelIsPutIntoLinePrintOnTheComponentsPort)
{
    const std::string preamble = "! U1 setvar \"device.languages\" \"line_print\"\r\n";
    // The reads below ask for exactly 45 bytes, so the length is checked first.
    ASSERT_EQ(preamble.size(), 45u);
    struct Case {
        BYTE pcePort;
        int com;
    } cases[] = {{0, 1}, {4, 3}, {13, 7}, {14, 8}, {17, 9}};
    for (const Case& c : cases) {
        for (int com = 1; com <= 9; ++com)
            platform::RegRemoveValue(HKEY_LOCAL_MACHINE, L"Platform\\Ports", CString::Formatted(L"COM%d", com));
        pty.UsePort(c.com);
        theApp.m_nPcePort = c.pcePort;
        ASSERT_TRUE(theApp.OpenPrinter(0, 0, L"Zebra"));
        EXPECT_EQ(pty.Read(45, 20000), preamble) << int(c.pcePort);
        theApp.PrintText(L"label");
        ASSERT_TRUE(theApp.ClosePrinter(L"Zebra"));
        EXPECT_TRUE(std::filesystem::exists(dev.path("Zebra.pdf")));
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Preamble, NoSerialPortNoPreamble)
{
    pty.UsePort(1);
    // These settings lead to no serial port. The last job uses setting 0, which reaches COM1 for
    // the Zebra model, but with another model, so it must send nothing either. The single read at
    // the end covers all four jobs.
    for (BYTE pcePort : {BYTE(3), BYTE(8), BYTE(10)}) {
        theApp.m_nPcePort = pcePort;
        ASSERT_TRUE(theApp.OpenPrinter(0, 0, L"Zebra"));
        ASSERT_TRUE(theApp.ClosePrinter(L"Zebra"));
    }
    theApp.m_nPceModel = 22;
    theApp.m_nPcePort = 0;
    ASSERT_TRUE(theApp.OpenPrinter(0, 0, L"Other"));
    ASSERT_TRUE(theApp.ClosePrinter(L"Other"));
    EXPECT_EQ(pty.ReadUntilQuiet(300, 2000), "");
}

} // namespace
