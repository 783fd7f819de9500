// The printer engine's bytes: every type's start, the operations' command sequences,
// the character translation and the line and page counters, on the print-file port.
#include "PrinterTestSupport.h"

#include "CodePage.h"
#include "PlatformSleep.h"

#include <vector>

namespace {

// Kept apart from the literals because a hex escape takes in every hex digit after it: "\x1bC"
// would be one escape, ESC + "C" is two bytes.
const std::string ESC = "\x1b";

// Takes integers so that a command can hold a zero byte, where a C string literal would end.
std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

// Two groups stay open here, "{\rtf1" and "{\f0"; the "}}" at the end of a job closes them.
const std::string kRtfHeader =
    "{\\rtf1\\ansi\\ansicpg1252 \\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0\\fprq1 Courier New;}}"
    "{\\info{\\title Ausdruck Tallyroot}{\\author VELLA}{\\operator VELLA}{\\*\\company VELLA GmbH}}"
    "\\margl500\\margr400\\margt400\\margb400{\\f0";

using Engine = PrinterTest;

TEST_F(Engine, EachTypeStartsWithItsInitialisation)
{
    struct Case {
        BYTE type;
        std::string bytes;
    } cases[] = {
        {PRINTER_NOCODES, ""},
        {PRINTER_EPSON_LX300, ESC + "@" + ESC + "C" + B({72}) + ESC + "R" + B({2}) + ESC + "M" + ESC + "l" + B({1})},
        {PRINTER_CANON_BJC, ESC + "C" + B({68}) + ESC + "R" + B({2}) + ESC + "M" + ESC + "l" + B({1})},
        {PRINTER_HP_LASERJET, ESC + "E" + ESC + "(11U" + ESC + "&k0G" + ESC + "(s3T" + ESC + "9" + ESC + "(s12H"},
        {PRINTER_CANON_LBP, ESC + ";" + ESC + "[2y"},
        {PRINTER_RTF, kRtfHeader + "\\fs20 "},
    };
    // Show gives every byte its own readable form, so a failure prints <27> and not a raw escape.
    for (const Case& c : cases)
        EXPECT_EQ(Show(InitBytes(c.type)), Show(c.bytes)) << "type " << int(c.type);
}

TEST_F(Engine, PageLengthOfTheTypeOrOfTheCaller)
{
    app->m_nPort = 7;
    // Indexed by the type number. Passing 0 lines selects these lengths; the 60 passed further
    // down replaces the type's own.
    const BYTE lengths[] = {68, 72, 68, 67, 68, 68};
    for (BYTE type = 0; type < 6; ++type) {
        ASSERT_TRUE(app->Init_Printer(type, 0, L"p", 9600));
        EXPECT_EQ(app->Get_PageLength(), lengths[type]) << int(type);
        EXPECT_EQ(app->Get_Line(), 1);
        EXPECT_EQ(app->Get_Page(), 1);
        app->Close_Printer();
    }
    ASSERT_TRUE(app->Init_Printer(PRINTER_EPSON_LX300, 60, L"p", 9600));
    EXPECT_EQ(app->Get_PageLength(), 60);
    for (int i = 0; i < 69; ++i)
        app->Print_LF();
    EXPECT_EQ(app->Get_Line(), 70);
    app->Close_Printer();
    // The 60-line page: its length byte follows ESC C.
    ASSERT_TRUE(app->Init_Printer(PRINTER_EPSON_LX300, 60, L"q", 9600));
    app->Close_Printer();
    EXPECT_NE(ReadFileBytes(dev->path("q.rtf")).find(ESC + "C" + B({60})), std::string::npos);
}

TEST_F(Engine, LinesLeftOnThePage)
{
    app->m_nPort = 7;
    ASSERT_TRUE(app->Init_Printer(PRINTER_EPSON_LX300, 0, L"p", 9600));
    for (int i = 1; i < 70; ++i)
        app->Print_LF();
    EXPECT_EQ(app->Get_LFToEnd(), 2);
    app->Print_LF();
    app->Print_LF();
    app->Print_LF();
    EXPECT_EQ(app->Get_LFToEnd(), 255); // one past the page, in 8-bit arithmetic
    app->Print_FF();
    EXPECT_EQ(app->Get_Line(), 1);
    EXPECT_EQ(app->Get_Page(), 2);
    app->Close_Printer();
}

// The bytes of one body after the type's initialisation.
std::string Body(Engine& t, BYTE type, const std::function<void(CVellMFCApp&)>& body)
{
    // Runs an empty job, then the real one, and cuts the first one's length off the front. Both
    // use the same file name, so this relies on a job starting its file anew. If the real job
    // fails, its bytes are empty and substr throws for a type with a non-empty start.
    std::string start = t.InitBytes(type);
    std::string all = t.FileJob(type, body);
    std::string out = all.substr(start.size());
    if (type == PRINTER_RTF && out.size() >= 2)
        out.resize(out.size() - 2);
    return out;
}

TEST_F(Engine, OperationsSendTheirCommands)
{
    // In the Epson's German set Ä is "[" and Ö is "\", and a real "@" needs a switch to set 0 and
    // back to 2. RTF tab stops are the column times 120, so 10 and 25 become 1200 and 3000.
    struct Case {
        const char* what;
        BYTE type;
        std::function<void(CVellMFCApp&)> body;
        std::string bytes;
    } cases[] = {
        {"german letters around @ on Epson", PRINTER_EPSON_LX300,
         [](CVellMFCApp& a) { a.Print_String(L"Ä@Ö"); },
         "[" + ESC + "R" + B({0}) + "@" + ESC + "R" + B({2}) + "\\"},
        {"HP letters in code page 437", PRINTER_HP_LASERJET, [](CVellMFCApp& a) { a.Print_String(L"äÜß[@"); },
         B({132, 154, 225}) + "[@"},
        {"no codes: bold only", PRINTER_NOCODES,
         [](CVellMFCApp& a) {
             a.Set_Bold(TRUE);
             a.Set_Bold(FALSE);
             a.Set_UnderLine(TRUE);
             a.Set_Double(TRUE);
             a.Set_Mode(0);
             a.Set_Mode(2);
             a.Set_Elite();
         },
         ESC + "G" + ESC + "H"},
        {"RTF line feed", PRINTER_RTF, [](CVellMFCApp& a) { a.Print_LF(); }, "}{\\fs20 \\par \\fs20 "},
        {"RTF form feed", PRINTER_RTF, [](CVellMFCApp& a) { a.Print_FF(); }, "\\page "},
        {"RTF form feed held off", PRINTER_RTF,
         [](CVellMFCApp& a) {
             // Two calls give one \page. SetUp clears this flag per test, not per row of the
             // table.
             a.m_bNoFF = TRUE;
             a.Print_FF();
             a.Print_FF();
         },
         "\\page "},
        {"Epson tabs", PRINTER_EPSON_LX300, [](CVellMFCApp& a) { a.SetTabs(4, 10, 20, 30, 0); },
         ESC + "D" + B({10, 20, 30, 0})},
        {"Epson tab values are bytes, never a character set switch", PRINTER_EPSON_LX300,
         [](CVellMFCApp& a) { a.SetTabs(3, '[', '@', 0); }, ESC + "D[@" + B({0})},
        {"HP tabs", PRINTER_HP_LASERJET,
         [](CVellMFCApp& a) {
             // Setting tabs sends nothing on this type; Print_Tab sends the column, padded to
             // three characters. The first argument counts the values with the closing 0, and the
             // fourth Print_Tab meets that 0 and sends nothing.
             a.SetTabs(4, 10, 20, 30, 0);
             for (int i = 0; i < 4; ++i)
                 a.Print_Tab();
         },
         ESC + "&a 10C" + ESC + "&a 20C" + ESC + "&a 30C"},
        {"HP tab index back to 0 at a line feed", PRINTER_HP_LASERJET,
         [](CVellMFCApp& a) {
             // The line feed resets the index, so the second tab goes to column 5 again and not to
             // 7.
             a.SetTabs(3, 5, 7, 0);
             a.Print_Tab();
             a.Print_LF();
             a.Print_Tab();
         },
         ESC + "&a  5C" + B({10, 13}) + ESC + "&a  5C"},
        {"RTF tabs", PRINTER_RTF, [](CVellMFCApp& a) { a.SetTabs(3, 10, 25, 0); },
         "}\\pard \\tx1200\\tx3000{\\fs20 "},
        {"zero tabs", PRINTER_EPSON_LX300, [](CVellMFCApp& a) { a.SetTabs(0); }, ""},
        {"Epson styles", PRINTER_EPSON_LX300,
         [](CVellMFCApp& a) {
             // Set_Pica and Set_Mode(1) together give a single ESC P.
             a.Set_UnderLine(TRUE);
             a.Set_UnderLine(FALSE);
             a.Set_Double(TRUE);
             a.Set_Double(FALSE);
             a.Set_Small(TRUE);
             a.Set_Small(FALSE);
             a.Set_NLQ(TRUE);
             a.Set_Pica();
             a.Set_Mode(1);
             a.Print_Tab();
         },
         ESC + "-" + B({1}) + ESC + "-" + B({0}) + B({14, 20, 15, 18}) + ESC + "x" + B({1}) + ESC + "P" + B({9})},
        {"Canon ink-jet bold and underline", PRINTER_CANON_BJC,
         [](CVellMFCApp& a) {
             a.Print_Bold(L"x");
             a.Set_UnderLine(TRUE);
         },
         ESC + "Ex" + ESC + "F" + ESC + "-1"},
        {"HP double width back to elite or pica", PRINTER_HP_LASERJET,
         [](CVellMFCApp& a) {
             // Double width is itself a pitch here (08H), so ending it must send the earlier pitch
             // again: 12H from the type's start, 10H once Set_Pica has run.
             a.Set_Double(TRUE);
             a.Set_Double(FALSE);
             a.Set_Pica();
             a.Set_Double(TRUE);
             a.Set_Double(FALSE);
         },
         ESC + "(s08H" + ESC + "(s12H" + ESC + "(s10H" + ESC + "(s08H" + ESC + "(s10H"},
        {"Canon laser styles and form feed", PRINTER_CANON_LBP,
         [](CVellMFCApp& a) {
             a.Print_Bold(L"a");
             a.Set_Small(TRUE);
             a.Print_FF();
         },
         ESC + "[1ma" + ESC + "[0m" + ESC + "[?1670 K" + B({12, 13})},
        {"numbers", PRINTER_NOCODES, [](CVellMFCApp& a) { a.Print_DWORD(4294967295ul); }, "4294967295"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Body(*this, c.type, c.body)), Show(c.bytes)) << c.what;
}

TEST_F(Engine, SlovakLettersGoOutInTheCodePage)
{
    const CString text = L"čČďĎ žluť";
    struct Case {
        UINT codePage;
        BYTE type;
        std::string bytes;
    } cases[] = {
        {1250, PRINTER_EPSON_LX300, B({0xE8, 0xC8, 0xEF, 0xCF}) + " " + B({0x9E}) + "lu" + B({0x9D})},
        {1250, PRINTER_HP_LASERJET, B({0xE8, 0xC8, 0xEF, 0xCF}) + " " + B({0x9E}) + "lu" + B({0x9D})},
        {65001, PRINTER_NOCODES, "čČďĎ žluť"},
    };
    for (const Case& c : cases) {
        // The code page is not an argument of the job, so it must be in force before Body runs. In
        // 1250 each letter is one byte, č being 0xE8; 65001 is UTF-8.
        ASSERT_TRUE(platform::SetCodePage(c.codePage));
        EXPECT_EQ(Show(Body(*this, c.type, [&](CVellMFCApp& a) { a.Print_String(text); })), Show(c.bytes))
            << c.codePage << " type " << int(c.type);
    }
}

TEST_F(Engine, ControlCharactersInTextPrintAsQuestionMarks)
{
    // The literal is split because E is a hex digit and would join the escape. Left as it is, ESC
    // E would reach a printer as a command: the HP start uses that very pair.
    CString text = L"a\r\nb\x0c\x1b" L"E\x7f\x85";
    for (BYTE type : {PRINTER_NOCODES, PRINTER_EPSON_LX300, PRINTER_RTF})
        EXPECT_EQ(Body(*this, type, [&](CVellMFCApp& a) { a.Print_String(text); }), "a??b??E??") << int(type);
}

TEST_F(Engine, RtfEscapesItsSpecialCharactersAndWritesOthersAsUnicode)
{
    EXPECT_EQ(Body(*this, PRINTER_RTF, [](CVellMFCApp& a) { a.Print_String(L"a\\b{c}í č€"); }),
              "a\\\\b\\{c\\}\\u237? \\u269?\\u8364?");
}

// Each byte of a text stored as no valid UTF-8 reads as a character that is none (U+DC80 to
// U+DCFF): every printer gets "?" for it, the RTF text too (no lone surrogate as "\uN?").
TEST_F(Engine, BytesOfNoValidUtf8PrintAsQuestionMarks)
{
    const CString text = CString::FromUtf8("A\xE9" "B\xFF") + CString(L"\xD800" L"C");
    for (UINT codePage : {1250u, 65001u}) {
        ASSERT_TRUE(platform::SetCodePage(codePage));
        for (BYTE type : {PRINTER_NOCODES, PRINTER_EPSON_LX300, PRINTER_HP_LASERJET, PRINTER_RTF})
            EXPECT_EQ(Show(Body(*this, type, [&](CVellMFCApp& a) { a.Print_String(text); })), "A?B??C")
                << codePage << " type " << int(type);
    }
    // A letter beyond the first plane is no such byte: RTF writes it as its two units.
    EXPECT_EQ(Body(*this, PRINTER_RTF, [](CVellMFCApp& a) { a.Print_String(L"\U0001F332"); }),
              "\\u-10180?\\u-8398?");
}

TEST_F(Engine, ATypeAboveTheTablesIsRefused)
{
    app->m_nPort = 7;
    // A known type is set first, so that a refused call which had stored its argument would show.
    // 6 is the first number past the types, 255 the largest BYTE.
    app->m_nPrinterType = PRINTER_EPSON_LX300;
    EXPECT_FALSE(app->Init_Printer(6, 0, L"x", 9600));
    EXPECT_FALSE(app->Init_Printer(255, 0, L"x", 9600));
    EXPECT_EQ(app->m_nPrinterType, PRINTER_EPSON_LX300);
    EXPECT_EQ(app->m_nPort, 7);
}

} // namespace
