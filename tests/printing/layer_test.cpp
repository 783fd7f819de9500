// The printing layer: the page rule and its footer, the style calls, the RTF copies to the
// storage card, refused printer types and the report helpers.
#include "LayerTestSupport.h"

#include <filesystem>

namespace {

using PrintingLayer = LayerTest;


TEST_F(PrintingLayer, ThePageBreaksWhenEightLinesAreLeft)
{
    // A 20-line page: lines 1 to 11 leave 19 to 9 lines, the 12th line's end finds 8 left.
    auto job = [&](int lines) {
        // The trailing 20 is the page length in lines, and the line counts in this test hold for
        // that length only.
        return FileJob(PRINTER_EPSON_LX300, [&] {
            for (int i = 0; i < lines; ++i) {
                theApp.PrintText(L"x");
                theApp.Print_LF();
            }
        }, 20);
    };
    std::string lf = "<10><13>";
    std::string line = "x" + lf;
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += line;
    // Closing the job adds no footer or form feed of its own, so eleven lines come back exactly as
    // printed.
    EXPECT_EQ(Visible(job(11)), eleven);
    // The 12th: padding to 6 left (lines 12, 13), the footer, a form feed; line 1 of page 2.
    EXPECT_EQ(Visible(job(12)), eleven + "x" + lf + lf + "Strana: 1<12><13>");
    EXPECT_EQ(Visible(job(13)), eleven + "x" + lf + lf + "Strana: 1<12><13>x" + lf);
}

TEST_F(PrintingLayer, NoCodesAndHeldOffBreaksNeverPage)
{
    auto lines = [&](int n) {
        for (int i = 0; i < n; ++i) {
            theApp.PrintText(L"y");
            theApp.Print_LF();
        }
    };
    // Thirty lines run well past a 20-line page and Print_FF asks for a page end outright, yet
    // neither may leave a footer or a form feed in the output.
    std::string nocodes = FileJob(PRINTER_NOCODES, [&] {
        lines(30);
        theApp.Print_FF();
    }, 20);
    EXPECT_EQ(nocodes.find("Strana"), std::string::npos);
    EXPECT_EQ(nocodes.find('\f'), std::string::npos);

    std::string held = FileJob(PRINTER_EPSON_LX300, [&] {
        // With the flag set, the 12th line end, which would otherwise start page 2, passes without
        // a footer, and so do the 18 after it.
        theApp.m_bNoFF = TRUE;
        lines(30);
    }, 20);
    EXPECT_EQ(held.find("Strana"), std::string::npos);
    EXPECT_EQ(held.find('\f'), std::string::npos);
}

TEST_F(PrintingLayer, ANarrowJobEndsAPageWithOneLineFeed)
{
    WidePrint = 0;
    EXPECT_EQ(Visible(FileJob(PRINTER_EPSON_LX300, [] { theApp.Print_FF(); })), "<10><13>");
    // WidePrint is shared by the whole program, so it goes back to 1 for the tests that follow.
    // The check above is an EXPECT, so this line is reached even when the comparison fails.
    WidePrint = 1;
}

TEST_F(PrintingLayer, TheFooterAfterARunOverPageFeedsNoBlankLines)
{
    // Lines printed past the page end (held-off breaks) leave no lines to pad.
    std::string out = FileJob(PRINTER_EPSON_LX300, [] {
        theApp.m_bNoFF = TRUE;
        for (int i = 0; i < 25; ++i)
            theApp.Print_LF();
        // The flag is cleared after the last line feed, so the footer comes from the explicit
        // Print_FF alone.
        theApp.m_bNoFF = FALSE;
        theApp.Print_FF();
    }, 20);
    // 25 line ends of two bytes make 50 and the footer with its form feed and carriage return 11,
    // so 61 in all; one line of padding would make it 63.
    EXPECT_EQ(out.size(), 25 * 2 + std::string("Strana: 1\f\r").size());
}

TEST_F(PrintingLayer, StyleCallsReachTheEngine)
{
    // PrintBoldText wraps its text in the same pair of codes that SetBoldMode sends. Underline and
    // double width are still on when the job ends, and closing adds no codes to turn them off.
    EXPECT_EQ(Visible(FileJob(PRINTER_EPSON_LX300, [] {
                  theApp.SetBoldMode(TRUE);
                  theApp.SetBoldMode(FALSE);
                  theApp.SetUnderlineMode(TRUE);
                  theApp.SetDoubleWidth(TRUE);
                  theApp.PrintBoldText(L"b");
              })),
              "<27>G<27>H<27>-<1><14><27>Gb<27>H");
    // Printers without codes take bold text as plain text.
    EXPECT_EQ(FileJob(PRINTER_NOCODES, [] { theApp.PrintBoldText(L"b"); }), "b");
}

TEST_F(PrintingLayer, ATypeBeyondTheTablesIsAnError)
{
    // Port 7 opens for the RTF jobs below, so the refusal here comes from the type and not from
    // the port.
    theApp.m_nPort = 7;
    EXPECT_FALSE(theApp.OpenPrinter(6, PageLinesOf(6), L"x"));
    EXPECT_EQ(warnings, std::vector<std::string>{"Chyba!"});
    EXPECT_EQ(PageLinesOf(6), 0);
    EXPECT_EQ(PageLinesOf(PRINTER_RTF), 62);
}

TEST_F(PrintingLayer, APortThatDoesNotOpenIsAnError)
{
    theApp.m_nPort = 2; // no COM2 configured
    EXPECT_FALSE(theApp.OpenPrinter(PRINTER_EPSON_LX300, 72, L"x"));
    EXPECT_EQ(warnings, std::vector<std::string>{"Chyba!"});
    // A failed open leaves the port setting as it was.
    EXPECT_EQ(theApp.m_nPort, 2);
}

TEST_F(PrintingLayer, AnRtfJobIsCopiedToBothCardFolders)
{
    // The names show what happens to the title: trailing spaces are kept and a backslash becomes
    // an underscore. The last case has no card at all, and the job must still succeed.
    struct Case {
        std::vector<std::string> cards;
        const wchar_t* name;
        const char* file;
    } cases[] = {
        {{"Storage Card", "Speicherkarte"}, L"x  ", "x  .rtf"},
        {{"Speicherkarte"}, L"a\\b", "a_b.rtf"},
        {{}, L"Zoznam", "Zoznam.rtf"},
    };
    for (const Case& c : cases) {
        // Both folders go before each case, since a card left over from the case before would
        // receive a copy and break the check for absence.
        for (const char* card : {"Storage Card", "Speicherkarte"})
            std::filesystem::remove_all(dev.path(card));
        for (const std::string& card : c.cards)
            std::filesystem::create_directory(dev.path(card));
        theApp.m_nPort = 7;
        ASSERT_TRUE(theApp.OpenPrinter(PRINTER_RTF, 62, c.name));
        theApp.PrintText(L"Zoznam");
        ASSERT_TRUE(theApp.ClosePrinter(c.name));
        std::string printed = ReadBytes(dev.path(c.file));
        EXPECT_NE(printed.find("Zoznam"), std::string::npos) << c.file;
        for (const char* card : {"Storage Card", "Speicherkarte"}) {
            bool present = std::find(c.cards.begin(), c.cards.end(), card) != c.cards.end();
            // A missing card folder must stay without a copy, just as a present one must hold one.
            EXPECT_EQ(std::filesystem::exists(dev.path(std::string(card) + "/" + c.file)), present)
                << card << " " << c.file;
            if (present) {
                EXPECT_EQ(ReadBytes(dev.path(std::string(card) + "/" + c.file)), printed);
            }
        }
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PrintingLayer, HasTextAndBlankZero)
{
    EXPECT_FALSE(HasText(L""));
    // Spaces alone do not count as text, but a tab does.
    EXPECT_FALSE(HasText(L"   "));
    EXPECT_TRUE(HasText(L"  a"));
    EXPECT_TRUE(HasText(L"\t"));
    // A final 0 turns into a space only when a space stands before it, and the length stays the
    // same: " 0" gives two spaces, while " 10" keeps its zero because a 1 precedes it, and a lone
    // "0" stays.
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"  0", L"   "}, {L"  5", L"  5"}, {L" 10", L" 10"}, {L"100", L"100"}, {L"0", L"0"}, {L"", L""},
        {L" 0", L"  "},   {L"x 0", L"x  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlankZero(c.in), CString(c.out)) << CString(c.in).ToUtf8();
}

} // namespace
