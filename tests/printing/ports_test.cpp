// Ports of the printer engine without a serial line: the infrared printer over TCP, the
// RTF print file, and the printing component (its PDF read back with pdftotext).
#include "PrinterTestSupport.h"
#include "TcpSink.h"

#include "DeviceFiles.h"
#include "PagePrinter.h"
#include "PdfText.h"
#include "PlatformSleep.h"
#include "Registry.h"
#include "Wnd.h"

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Message boxes of the engine: answered with OK, caption and text kept.
struct Boxes {
    std::vector<std::string> seen;
    Boxes()
    {
        // The hook keeps a pointer to this object, so the object has to stay in place while it is
        // installed.
        platform::SetModalHook([this](HWND box) {
            seen.push_back(platform::LastMessageBoxCaption().ToUtf8() + ": " + platform::LastMessageBoxText().ToUtf8());
            platform::ClickDlgButton(box, IDOK);
        });
    }
    // This clears the hook instead of restoring an earlier one, so two of these objects must not
    // overlap.
    ~Boxes() { platform::SetModalHook(nullptr); }
};

// Every pause asked for while alive.
struct Pauses {
    std::vector<DWORD> ms;
    Pauses()
    {
        platform::SetSleepHook([this](DWORD m) { ms.push_back(m); });
    }
    // As with Boxes, the hook refers to this object and has to be gone before the vector is.
    ~Pauses() { platform::SetSleepHook({}); }
};

void SetIrda(const std::string& address)
{
    platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"IrDA", CString(address.c_str()));
}

using Infrared = PrinterTest;

TEST_F(Infrared, TheJobGoesOutInPiecesOf64BytesWithTheirPauses)
{
    TcpSink printer;
    SetIrda("127.0.0.1:" + std::to_string(printer.port()));
    app->m_nPort = 6;
    ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"ir", 9600));
    EXPECT_EQ(app->m_nPort, 6);
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += char('a' + i % 26);
    app->Print_String(CString(text.c_str()));
    // Recording starts after the text was printed, so the list holds the pauses of the close
    // alone, which is when the collected bytes go out.
    Pauses pauses;
    Boxes boxes;
    EXPECT_TRUE(app->Close_Printer());
    EXPECT_EQ(printer.Received(), text);
    // The pause is 8 ms for each byte of a piece: 300 bytes are four pieces of 64, with 512 ms
    // each, and a last one of 44, with 352 ms.
    EXPECT_EQ(pauses.ms, (std::vector<DWORD>{512, 512, 512, 512, 352}));
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(Infrared, CommandsAndTextAreCollectedAsBytes)
{
    TcpSink printer;
    SetIrda("localhost:" + std::to_string(printer.port()));
    app->m_nPort = 6;
    ASSERT_TRUE(app->Init_Printer(PRINTER_EPSON_LX300, 0, L"ir", 9600));
    app->Print_Bold(L"žä");
    Boxes boxes;
    EXPECT_TRUE(app->Close_Printer());
    // The literal is split before CH because C is a hex digit and would be taken into the escape.
    // The H is the byte 72, the page length in lines.
    std::string start = "\x1b@\x1b" "CH\x1bR\x02\x1bM\x1bl\x01";
    // ESC R 2 in the start codes selects the German character set, where the brace stands for ä; ž
    // goes out as 0x9e, its Windows-1250 byte.
    EXPECT_EQ(Show(printer.Received()), Show(start + "\x1bG\x9e{\x1bH"));
}

TEST_F(Infrared, NoPrinterAnsweringSixTimesShowsTheTypesText)
{
    struct Case {
        BYTE type;
        const char* box;
    } cases[] = {
        {PRINTER_EPSON_LX300, "Fehler: Epson LX-30 Drucker nicht gefunden !"},
        {PRINTER_CANON_BJC, "Fehler: Canon BJC85 Drucker nicht gefunden !"},
        {PRINTER_HP_LASERJET, "Fehler: LaserJet Drucker nicht gefunden !"},
        {PRINTER_CANON_LBP, "Fehler: Canon LBP-4 Drucker nicht gefunden !"},
        {PRINTER_NOCODES, "Fehler: No devices found"},
    };
    SetIrda("127.0.0.1:" + std::to_string(ClosedPort()));
    for (const Case& c : cases) {
        app->m_nPort = 6;
        // The start succeeds although nobody answers, because the connection is first tried when
        // the job is closed.
        ASSERT_TRUE(app->Init_Printer(c.type, 0, L"ir", 9600));
        app->Print_String(L"x");
        Pauses pauses;
        Boxes boxes;
        EXPECT_FALSE(app->Close_Printer());
        EXPECT_EQ(boxes.seen, std::vector<std::string>{c.box});
        // Six tries give six pauses of 100 ms. The parentheses matter: with braces this would be a
        // list of the two values 6 and 100.
        EXPECT_EQ(pauses.ms, std::vector<DWORD>(6, 100));
        EXPECT_EQ(app->m_nPort, 6);
    }
}

TEST_F(Infrared, WithoutAnAddressNoPrinterAnswers)
{
    // The entries lack a port, have an empty one, exceed the highest TCP port of 65535, or lack a
    // host. They must all end like a printer that does not answer, with the same box.
    for (const char* address : {"", "printer", "host:", "host:99999", ":9100"}) {
        // An empty entry is not written, so it would run with the address of an entry before it;
        // it belongs ahead of the others.
        if (*address)
            SetIrda(address);
        app->m_nPort = 6;
        ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"ir", 9600));
        Boxes boxes;
        EXPECT_FALSE(app->Close_Printer()) << address;
        EXPECT_EQ(boxes.seen, std::vector<std::string>{"Fehler: No devices found"}) << address;
    }
}

TEST_F(Infrared, APrinterThatDropsTheConnectionEndsTheJob)
{
    TcpSink printer(true);
    SetIrda("127.0.0.1:" + std::to_string(printer.port()));
    app->m_nPort = 6;
    ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"ir", 9600));
    app->Print_String(CString(std::wstring(1000, L'x')));
    Boxes boxes;
    // The pauses between pieces are counted, and the first one is the moment at which the printer
    // drops the connection.
    int pieces = 0;
    // After the first piece the printer resets the connection.
    platform::SetSleepHook([&](DWORD) {
        if (++pieces == 1)
            printer.Reset();
    });
    EXPECT_FALSE(app->Close_Printer());
    // The hook refers to local variables of this test, so it is cleared before they go out of
    // scope.
    platform::SetSleepHook({});
    ASSERT_EQ(boxes.seen.size(), 1u);
    // Searching backwards from position 0 finds the prefix only at the very start. The rest of the
    // message is not compared.
    EXPECT_EQ(boxes.seen[0].rfind("Fehler: MemPtr send error ", 0), 0u) << boxes.seen[0];
    // 1000 bytes make 16 pieces, 15 of 64 and one of 40, so fewer than 16 pauses show that the
    // sending stopped early.
    EXPECT_LT(pieces, 16);
}

TEST_F(Infrared, InfoAfterFormFeedSendsEachPage)
{
    TcpSink first;
    SetIrda("127.0.0.1:" + std::to_string(first.port()));
    app->m_nPort = 6;
    // With this flag a form feed sends what has been collected so far, instead of leaving it for
    // Close_Printer.
    app->m_bInfoAfterFF = 1;
    ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"ir", 9600));
    app->Print_String(L"page 1");
    app->Print_FF();
    // The first page has arrived while the job is still open, form feed included.
    EXPECT_EQ(first.Received(), "page 1\f\r");
    TcpSink second;
    // The address changes in the middle of the job. The second page must reach the new sink, so
    // the address is looked up again and a new connection made for each sending.
    SetIrda("127.0.0.1:" + std::to_string(second.port()));
    app->Print_String(L"page 2");
    EXPECT_TRUE(app->Close_Printer());
    // The close sends only what came after the form feed, and the first page is not repeated.
    EXPECT_EQ(second.Received(), "page 2");
}

using PrintFile = PrinterTest;

TEST_F(PrintFile, TheJobLandsUnderTheDocumentsName)
{
    // Slashes and backslashes become underscores, so "../up" gives a file in the device folder and
    // not one above it. Trailing spaces are kept.
    struct Case {
        const wchar_t* name;
        const char* file;
    } cases[] = {
        {L"Test", "Test.rtf"},
        {L"x  ", "x  .rtf"},
        {L"a\\b", "a_b.rtf"},
        {L"../up", ".._up.rtf"},
        {L"", "_.rtf"},
    };
    for (const Case& c : cases) {
        std::string bytes = FileJob(PRINTER_RTF, [](CVellMFCApp& a) { a.Print_String(L"Zoznam"); }, c.name);
        EXPECT_NE(bytes.find("Zoznam"), std::string::npos) << c.file;
        // The two closing braces are the last bytes of the file, which shows that the document was
        // finished before it got its name.
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "}}") << c.file;
        EXPECT_TRUE(std::filesystem::exists(dev->path(c.file))) << c.file;
        // The job is written as temp.rtf and takes the document's name when it is closed, so
        // nothing may remain under the first name.
        EXPECT_FALSE(std::filesystem::exists(dev->path("temp.rtf")));
        EXPECT_EQ(app->m_nPort, 7);
    }
}

TEST_F(PrintFile, APrintFileThatCannotBeMadeFailsTheStart)
{
    // A folder blocks the creation of the file even for a user whom file permissions would not
    // stop.
    std::filesystem::create_directory(dev->path("temp.rtf")); // a folder in its place
    app->m_nPort = 7;
    EXPECT_FALSE(app->Init_Printer(PRINTER_RTF, 0, L"Test", 9600));
    EXPECT_EQ(app->m_nPort, 7);
}

TEST_F(PrintFile, AFailedJobKeepsTheEarlierFile)
{
    {
        std::ofstream(dev->path("Test.rtf")) << "earlier";
    }
    app->m_nPort = 7;
    ASSERT_TRUE(app->Init_Printer(PRINTER_RTF, 0, L"Test", 9600));
    // A file system that takes no more than 200 bytes of a file.
    std::signal(SIGXFSZ, SIG_IGN);
    // Writing past this limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails instead and the engine has to deal with the error.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 200;
    setrlimit(RLIMIT_FSIZE, &small);
    // 100 texts of ten characters are 1000 bytes, five times the limit even before the RTF codes
    // are added.
    for (int i = 0; i < 100; ++i)
        app->Print_String(L"0123456789");
    bool ok = app->Close_Printer();
    // The limit holds for the whole process, so it is lifted before the checks, which may have to
    // write files or output themselves.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    // The earlier file is replaced only by a finished job, and the unfinished temp.rtf is removed.
    EXPECT_EQ(ReadFileBytes(dev->path("Test.rtf")), "earlier");
    EXPECT_FALSE(std::filesystem::exists(dev->path("temp.rtf")));
}

// A file outside the device folder, beside it, with the test's own name; removed at the end.
class OutsideFile {
public:
    OutsideFile(const TestDevice& dev, const std::string& bytes)
        : m_path(std::filesystem::path(dev.root() + "-outside"))
    {
        // With no bytes given the file is not made, which leaves a link to this path dangling.
        if (!bytes.empty())
            std::ofstream(m_path, std::ios::binary) << bytes;
    }
    // Removing a path that does not exist is no error, so the dangling case needs no check here.
    ~OutsideFile() { std::filesystem::remove(m_path); }
    const std::filesystem::path& path() const { return m_path; }
    bool Exists() const { return std::filesystem::exists(m_path); }
    std::string Bytes() const { return ReadFileBytes(m_path.string()); }

private:
    std::filesystem::path m_path;
};

// A symbolic link at the print file's names is replaced, never written through: neither the
// file it names (outside the device folder) nor a missing one there is touched.
TEST_F(PrintFile, ALinkAtItsNamesIsReplacedNotWrittenThrough)
{
    for (const char* name : {"temp.rtf", "Test.rtf"}) {
        for (bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(name) + (dangling ? ", dangling" : ""));
            OutsideFile outside(*dev, dangling ? "" : "outside");
            // The link is in place before the job starts, once at the name written to first and
            // once at the final name.
            std::filesystem::create_symlink(outside.path(), dev->path(name));
            std::string bytes = FileJob(PRINTER_RTF, [](CVellMFCApp& a) { a.Print_String(L"Zoznam"); }, L"Test");
            EXPECT_NE(bytes.find("Zoznam"), std::string::npos);
            // symlink_status looks at the link itself. Plain status would follow it and report the
            // outside file as a regular one, hiding a link that was left in place.
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dev->path("Test.rtf"))));
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dev->path("temp.rtf"))));
            // In the dangling case a write through the link would have created the outside file,
            // so its absence is the proof there.
            EXPECT_EQ(outside.Exists(), !dangling);
            if (!dangling) {
                EXPECT_TRUE(outside.Bytes() == "outside") << "written through the link";
            }
            // The name must be free for the next round, because create_symlink throws when
            // something already exists there.
            std::filesystem::remove(dev->path("Test.rtf"));
        }
    }
}

// ---- the printing component --------------------------------------------------------------

// A component that records its calls.
class RecordingPrinter : public platform::PagePrinter {
public:
    // The log belongs to the fixture and is kept by reference, so it can still be read after the
    // engine has released the component.
    explicit RecordingPrinter(std::vector<std::string>& log, int version) : m_log(log), m_version(version) {}
    int Version() const override { return m_version; }
    // The comma operator logs the call and then returns 0, the result with which the engine
    // carries on.
    int Setup(int mode) override { return Log("setup " + std::to_string(mode)), 0; }
    int SelectPrinter(int model, int port) override
    {
        return Log("select " + std::to_string(model) + " " + std::to_string(port)), 0;
    }
    void SetOutputFile(const CString& path) override { Log("file " + path.ToUtf8()); }
    void PrintText(const CString& text) override
    {
        // Size and bold are logged with the text and not in their setters, so the log shows what
        // was in force for each text, however often the setters were called.
        Log("text '" + text.ToUtf8() + "' size " + std::to_string(m_size) + (m_bold ? " bold" : ""));
        // Each text moves Y down, even an empty one. SetY is not logged, so setting Y back for a
        // second text on the same line does not show in the list.
        m_y += 10;
    }
    void NewPage() override { Log("page"); }
    bool EndDoc() override { return Log("end"), true; }
    void SetBold(bool on) override { m_bold = on; }
    void SetUnderline(bool on) override { Log(on ? "underline" : "no underline"); }
    void SetFontName(const CString& name) override { Log("font " + name.ToUtf8()); }
    int FontSize() const override { return m_size; }
    void SetFontSize(int points) override { m_size = points; }
    float X() const override { return m_x; }
    void SetX(float x) override
    {
        m_x = x;
        Log("x " + std::to_string(int(x)));
    }
    float Y() const override { return m_y; }
    void SetY(float y) override { m_y = y; }
    // The destructor leaves an entry, so the tests can check that the engine lets go of the
    // component and when.
    ~RecordingPrinter() override { Log("released"); }

private:
    void Log(const std::string& s) { m_log.push_back(s); }
    std::vector<std::string>& m_log;
    int m_version;
    int m_size = 0;
    bool m_bold = false;
    float m_x = 0, m_y = 0;
};

class Component : public PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        app->m_bPrinterCE = TRUE;
        app->m_nPceModel = 22;
        app->m_nPcePort = 3;
    }
    void TearDown() override
    {
        // The factory made by Record points to this fixture, so it is taken out before the fixture
        // goes.
        platform::SetPagePrinterFactory({});
        app->m_bPrinterCE = FALSE;
        PrinterTest::TearDown();
    }
    // Tests that do not call this print with the component that writes real PDF files.
    void Record(int version = platform::PagePrinter::kVersion)
    {
        platform::SetPagePrinterFactory(
            [this, version] { return std::make_unique<RecordingPrinter>(calls, version); });
    }
    std::vector<std::string> calls;
};

TEST_F(Component, CallsInOrder)
{
    Record();
    app->m_nPceModel = 5;
    app->m_nPcePort = 8;
    // The type and the 30 lines asked for do not count here, since the component brings its own
    // page length.
    ASSERT_TRUE(app->Init_Printer(PRINTER_RTF, 30, L"a/b", 9600));
    EXPECT_EQ(app->Get_PageLength(), 72); // the component's own page length
    // A character is 115 units wide in X, so the tabs to columns 10 and 20 lead to 1150 and 2300.
    app->SetTabs(3, 10, 20, 0);
    app->Print_String(L"í");
    app->Print_Tab();
    app->Set_Double(TRUE);
    app->Print_String(L"AB");
    app->Set_Double(FALSE);
    app->Print_Tab();
    app->Print_Tab(); // past the columns: stays
    app->Set_UnderLine(TRUE);
    app->Print_LF();
    app->Print_FF();
    EXPECT_TRUE(app->Close_Printer());
    // Print_Tab first sets X to the end of the text, then to the column: "í" ends at 115, and "AB"
    // at 1150 + 2 * 115 = 1380, with no extra for double width. Print_LF prints an empty text to
    // move down and sets X back to 0.
    std::vector<std::string> want = {
        "setup 2", "select 5 8", "file \\a_b.pdf", "font Courier New",
        "text 'í' size 10", "x 115", "x 1150",
        "text 'AB' size 16 bold", "x 1380", "x 2300",
        "underline",
        "text '' size 10", "x 0",
        "page", "end", "released",
    };
    EXPECT_EQ(calls, want);
}

TEST_F(Component, ModelZebraPrintsSmallerForTheJobOnly)
{
    Record();
    app->m_nPceModel = kPceModelZebra;
    ASSERT_TRUE(app->Init_Printer(0, 0, L"z", 9600));
    app->Set_Double(TRUE);
    app->Print_String(L"big");
    app->Set_Double(FALSE);
    app->Print_String(L"small");
    EXPECT_TRUE(app->Close_Printer());
    // The second job uses the same app with another model and must get 16 again for double width,
    // so the smaller sizes of 10 and 7 may not outlive the first job.
    app->m_nPceModel = 22;
    ASSERT_TRUE(app->Init_Printer(0, 0, L"n", 9600));
    app->Set_Double(TRUE);
    app->Print_String(L"big");
    EXPECT_TRUE(app->Close_Printer());
    std::vector<std::string> texts;
    // Only the text entries are compared, as they carry the size and the bold state.
    for (const std::string& c : calls)
        if (c.rfind("text", 0) == 0)
            texts.push_back(c);
    EXPECT_EQ(texts, (std::vector<std::string>{"text 'big' size 10 bold", "text 'small' size 7",
                                                "text 'big' size 16 bold"}));
}

TEST_F(Component, AnOldComponentIsRefusedAndReleased)
{
    Boxes boxes;
    // 2710 is the highest version refused and 2711, used below, the lowest accepted.
    Record(2710);
    EXPECT_FALSE(app->Init_Printer(0, 0, L"old", 9600));
    // The release is the only entry, so the version is checked before Setup or SelectPrinter is
    // called.
    EXPECT_EQ(calls, std::vector<std::string>{"released"});
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].rfind("Error - Cannot continue: Early version of PrinterCE found", 0), 0u) << boxes.seen[0];
    calls.clear();
    Record(2711);
    EXPECT_TRUE(app->Init_Printer(0, 0, L"new", 9600));
    EXPECT_TRUE(app->Close_Printer());
    // Still one box, the one from the refused start, so the accepted version showed none.
    EXPECT_EQ(boxes.seen.size(), 1u);
}

TEST_F(Component, NoComponentFailsTheStart)
{
    Boxes boxes;
    // The factory returns an empty pointer, which must end in a message and a failed start.
    platform::SetPagePrinterFactory([] { return std::unique_ptr<platform::PagePrinter>(); });
    EXPECT_FALSE(app->Init_Printer(0, 0, L"none", 9600));
    EXPECT_EQ(boxes.seen, std::vector<std::string>{"Init Failed...: Failed to init PrinterCE"});
}

TEST_F(Component, ThePdfHoldsTheTextsAndPagesOfTheJob)
{
    ASSERT_TRUE(app->Init_Printer(0, 0, L"Zoznam 1  ", 9600));
    for (int page = 1; page <= 3; ++page) {
        app->Print_Bold(CString::Formatted(L"Strana %d: čerešňa ŽĽŤ í", page));
        app->Print_LF();
        // With the heading this makes 41 lines, few enough for one page, so the page ends come
        // from Print_FF alone.
        for (int line = 0; line < 40; ++line) {
            app->Print_String(CString::Formatted(L"riadok %d", line));
            app->Print_LF();
        }
        app->Print_FF(); // the last one leaves no empty page
    }
    ASSERT_TRUE(app->Close_Printer());
    std::string text = PdfText(dev->path("Zoznam 1  .pdf"));
    std::vector<std::string> pages;
    size_t at = 0, ff;
    // pdftotext ends each page with a form feed, so cutting the text there gives one entry per
    // page, and an empty fourth page would show up as an extra entry.
    while ((ff = text.find('\f', at)) != std::string::npos) {
        pages.push_back(text.substr(at, ff - at));
        at = ff + 1;
    }
    ASSERT_EQ(pages.size(), 3u) << text;
    for (int page = 1; page <= 3; ++page) {
        const std::string& p = pages[size_t(page - 1)];
        EXPECT_NE(p.find("Strana " + std::to_string(page) + ": čerešňa ŽĽŤ í"), std::string::npos) << p;
        EXPECT_NE(p.find("riadok 39"), std::string::npos) << p;
    }
}

TEST_F(Component, LinesBeyondThePageGoOnTheNextPage)
{
    ASSERT_TRUE(app->Init_Printer(0, 0, L"long", 9600));
    for (int line = 0; line < 120; ++line) {
        app->Print_String(CString::Formatted(L"riadok %d", line));
        app->Print_LF();
    }
    ASSERT_TRUE(app->Close_Printer());
    std::string text = PdfText(dev->path("long.pdf"));
    size_t pageEnd = text.find('\f');
    ASSERT_NE(pageEnd, std::string::npos);
    // The search starts at the first page end. No Print_FF was called, so the last line can stand
    // there only if the component changed the page itself.
    EXPECT_NE(text.find("riadok 119", pageEnd), std::string::npos) << text;
    EXPECT_NE(text.find("riadok 0"), std::string::npos);
}

// The PDF takes the place of a link at its name, or at the name of the file it was written
// to before, and writes nothing through it.
TEST_F(Component, APdfReplacesALinkAndWritesNothingThroughIt)
{
    for (const char* name : {"Links.pdf", "Links.pdf.part"}) {
        for (bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(name) + (dangling ? ", dangling" : ""));
            OutsideFile outside(*dev, dangling ? "" : "outside");
            std::filesystem::create_symlink(outside.path(), dev->path(name));
            ASSERT_TRUE(app->Init_Printer(0, 0, L"Links", 9600));
            app->Print_String(L"Zoznam");
            app->Print_LF();
            ASSERT_TRUE(app->Close_Printer());
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dev->path("Links.pdf"))));
            EXPECT_NE(PdfText(dev->path("Links.pdf")).find("Zoznam"), std::string::npos);
            EXPECT_EQ(outside.Exists(), !dangling);
            if (!dangling) {
                EXPECT_TRUE(outside.Bytes() == "outside") << "written through the link";
            }
            std::filesystem::remove(dev->path("Links.pdf"));
            // In the rounds that put the link at the .part name it could still be there after a
            // failure, and create_symlink would then throw.
            std::filesystem::remove(dev->path("Links.pdf.part"));
        }
    }
}

// Pages fill line after line on a printer that sets no page ends: a line feed moves down a
// line, a full page moves on to the next, and a page end after the last text (or none) leaves
// no empty page.
TEST_F(Component, PagesFillLineAfterLineWithNoEmptyPageAtTheEnd)
{
    for (bool formFeedAtTheEnd : {false, true}) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(big ? "double width" : "normal") + (formFeedAtTheEnd ? ", form feed at the end" : ""));
            ASSERT_TRUE(app->Init_Printer(PRINTER_NOCODES, 0, L"lines", 9600));
            const int count = 150;
            for (int line = 0; line < count; ++line) {
                // A line of two texts, the second set back to the first one's Y.
                app->Set_Double(big);
                // The number has three digits, so "riadok 000" is ten characters long, the part
                // that is compared at the end.
                app->Print_String(CString::Formatted(L"riadok %03d", line));
                app->Set_Double(FALSE);
                app->Print_String(L"    koniec");
                app->Print_LF();
            }
            if (formFeedAtTheEnd)
                app->Print_FF();
            ASSERT_TRUE(app->Close_Printer());
            const auto pages = PdfPages(dev->path("lines.pdf"));
            // 150 lines need more than one page, and without a second page the checks on page ends
            // would prove nothing.
            ASSERT_GE(pages.size(), 2u);
            std::vector<std::string> lines;
            for (size_t p = 0; p < pages.size(); ++p) {
                EXPECT_FALSE(pages[p].empty()) << "page " << p + 1;
                // Pages between the first and the last must hold as many lines as the first. The
                // last one may be shorter.
                if (p > 0 && p + 1 < pages.size()) {
                    EXPECT_EQ(pages[p].size(), pages[0].size()) << "page " << p + 1 << " is no full page";
                }
                lines.insert(lines.end(), pages[p].begin(), pages[p].end());
            }
            EXPECT_LE(pages.back().size(), pages[0].size());
            // If the second text were not set back to the first one's Y, it would make a line of
            // its own and the count would exceed 150. A lost line would make it smaller.
            ASSERT_EQ(lines.size(), size_t(count));
            for (int line = 0; line < count; ++line)
                EXPECT_EQ(lines[size_t(line)].substr(0, 10), CString::Formatted(L"riadok %03d", line).ToUtf8());
            // The next round writes under the same name, so the old file is removed and cannot be
            // mistaken for the new one.
            std::filesystem::remove(dev->path("lines.pdf"));
        }
    }
}

} // namespace
