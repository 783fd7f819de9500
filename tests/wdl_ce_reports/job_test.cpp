// What the print jobs do besides their bytes: pauses of the roll printer, the transport
// volume computed once and stored on the list's own header row, the footer kept on its
// page, errors shown, imported values that cannot be divided.
#include "ReportTest.h"

#include "DeviceFiles.h"
#include "ExportVolume.h"
#include "Keyboards.h"
#include "PagePrinter.h"
#include "PlatformSleep.h"
#include "PrintLayer.h"
#include "PrinterPeer.h"
#include "Settings.h"
#include "PdfText.h"
#include "StoreHolder.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

class Jobs : public ReportApp {
protected:
    void TearDown() override
    {
        platform::SetSleepHook(nullptr);
        ReportApp::TearDown();
    }
    void AddLogs(long idFile, int count)
    {
        std::string sql = "BEGIN;";
        for (int i = 0; i < count; ++i) {
            Piece p;
            p.idFile = idFile;
            p.cislo = 1000 + i;
            sql += PieceSql("WDL_Vyrezy", p);
        }
        Exec(sql + "COMMIT;");
    }
    std::string Header(long id, const char* columns)
    {
        auto rows = Query(std::string("SELECT ") + columns + " FROM WDL_Hlavicka WHERE ID_File = " + std::to_string(id));
        std::string s;
        for (const auto& r : rows) {
            for (const auto& v : r)
                s += v + " ";
            s += ";";
        }
        return s;
    }
};

bool Contains(const std::string& bytes, const std::string& text) { return bytes.find(text) != std::string::npos; }

size_t Count(const std::string& bytes, const std::string& text)
{
    size_t n = 0;
    for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1))
        ++n;
    return n;
}

// The printing component as its calls reach it: texts, a line end for the empty text of
// a line feed, a form feed for each new page.
class PageRecorder : public platform::PagePrinter {
public:
    explicit PageRecorder(std::string& out) : m_out(out) {}
    int Setup(int) override { return 0; }
    int SelectPrinter(int, int) override { return 0; }
    void SetOutputFile(const CString&) override {}
    void PrintText(const CString& text) override { m_out += text.IsEmpty() ? std::string("\n") : text.ToUtf8(); }
    void NewPage() override { m_out += '\f'; }
    bool EndDoc() override { return true; }
    void SetBold(bool) override {}
    void SetUnderline(bool) override {}
    void SetFontName(const CString&) override {}
    int FontSize() const override { return m_size; }
    void SetFontSize(int points) override { m_size = points; }
    float X() const override { return 0; }
    void SetX(float) override {}
    float Y() const override { return 0; }
    void SetY(float) override {}

private:
    std::string& m_out;
    int m_size = 10;
};

TEST_F(Jobs, TheNarrowListingPausesAfterEveryRowAndLongerAfterEveryThirtieth)
{
    Start();
    AddList(1, " ", "DLHY");
    Exec("UPDATE WDL_Hlavicka SET Riadok1 = 'Dodávateľ' WHERE ID_File = 1");
    AddLogs(1, 60);
    std::string poles = "BEGIN;";
    for (int i = 0; i < 30; ++i) {
        Piece p;
        p.cislo = 2000 + i;
        poles += PieceSql("WDL_Tyce", p);
    }
    Exec(poles + "COMMIT;");
    UsePrintFile(PRINTER_NOCODES);
    OpenEvaluation(1);
    TapKey(L"Star\n SP-200");
    std::vector<DWORD> pauses;
    platform::SetSleepHook([&](DWORD ms) {
        if (ms >= 300)
            pauses.push_back(ms);
    });
    TapKey(L"Kompletná tlač");
    platform::SetSleepHook(nullptr);

    // The header: Riadok1, the list name (Riadok28), then the section's pause.
    std::vector<DWORD> expected = {300, 300, 1000};
    for (int row = 1; row <= 90; ++row) {
        expected.push_back(300);
        if (row % 30 == 0)
            expected.push_back(1000);
    }
    EXPECT_EQ(pauses, expected);
    const std::string bytes = PrintFile();
    EXPECT_TRUE(Contains(bytes, "Dlhe drevo:    60 ks           18.00 m3")) << bytes;
    EXPECT_TRUE(Contains(bytes, "Tyce:          30 ks            9.00 m3"));
}

TEST_F(Jobs, TheTransportVolumeIsComputedOnceAndStoredWithItsTotal)
{
    Start();
    AddList(1, " ", "DOPRAVA");
    Exec("UPDATE WDL_Hlavicka SET Vzdialenost = 30, Odvoz = 150, Pristavne = 15000 WHERE ID_File = 1");
    Piece p;
    p.kubatura = 2000;
    AddLog(p);
    p.vyber = 1; // counted whatever its dispatch flag
    p.kubatura = 500;
    AddLog(p);
    Piece stack;
    stack.kubatura = 250;
    AddStack(stack);
    Piece sawn;
    sawn.kubatura = 9999; // never counted
    AddSawn(sawn);
    const size_t lists = Query("SELECT * FROM WDL_Hlavicka").size();

    OpenEvaluation(1);
    TapKey(L"Dopravné");
    // 27.50 m3 x 30 km x 1.50 Sk + 150.00 Sk = 1387.50 Sk, stored with the volume.
    EXPECT_EQ(Header(1, "M3, Dopravne"), "2750 138750 ;");
    EXPECT_EQ(Query("SELECT * FROM WDL_Hlavicka").size(), lists);

    // A piece added now is not in the block of this visit's print.
    p.vyber = 0;
    p.kubatura = 1000;
    AddLog(p);
    if (theApp.GetActiveDlg() != static_cast<CVellBaseDlg*>(&Menu()))
        Back();
    UsePrintFile(PRINTER_NOCODES);
    TapKey(L"Tlač");
    const std::string bytes = PrintFile();
    EXPECT_TRUE(Contains(bytes, "    m3:                  27.50")) << bytes;
    EXPECT_TRUE(Contains(bytes, "    Odvoz (Sk/m3/km):     1.50    1237.50"));
    EXPECT_TRUE(Contains(bytes, "    Dopravne (Sk):                1387.50"));
    EXPECT_EQ(Header(1, "M3, Dopravne"), "2750 138750 ;");

    // A new visit from the list menu computes afresh.
    Back();
    TapKey(L"Vyhodnotenie");
    TapKey(L"Dopravné");
    EXPECT_EQ(Header(1, "M3, Dopravne"), "3750 183750 ;");
}

// A transport total typed as a lump sum, without any rate: neither the first job of a
// visit, nor a narrow job, nor "Dopravné" computes it away; every job prints it.
TEST_F(Jobs, ALumpSumTransportTotalStaysAndPrints)
{
    Start();
    AddList(1, " ", "PAUSAL");
    Exec("UPDATE WDL_Hlavicka SET Vzdialenost = 30, Dopravne = 50000 WHERE ID_File = 1");
    Piece p;
    p.kubatura = 2000;
    AddLog(p);
    const std::string wide = "\x1bG    Dopravne (Sk):              \x1bH\x1bG   500.00\x1bH";
    const std::string narrow = "\x1bG Dopravne (Sk):            \x1bH\x1bG   500.00\x1bH";
    const struct {
        const char* what;
        std::vector<const wchar_t*> taps; // the visit's first action
        size_t wideTotals, narrowTotals;  // printed with the wide job after it
    } cases[] = {
        {"Tlač", {L"Tlač"}, 2, 0},
        {"narrow job", {L"Star\n SP-200", L"Kompletná tlač"}, 1, 1},
        {"Dopravné", {L"Dopravné"}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrinterPeer printer(1);
        ASSERT_TRUE(printer.ok()) << "socat could not make a pseudo-terminal pair";
        theApp.m_nPrinterType = PRINTER_EPSON_LX300;
        theApp.m_nPort = 1;
        theApp.m_bPrinterCE = FALSE;
        ZebraMode = 0;
        OpenEvaluation(1); // a new visit: the transport volume is computed afresh
        for (const wchar_t* key : c.taps)
            TapKey(key);
        EXPECT_EQ(Header(1, "M3, Dopravne"), "2000 50000 ;");
        if (theApp.GetActiveDlg() != static_cast<CVellBaseDlg*>(&Menu()) || Menu().GetKeyboard() != &keybEvalMenu)
            Back();
        ASSERT_EQ(Menu().GetKeyboard(), &keybEvalMenu);
        TapKey(L"Tlač");
        EXPECT_EQ(Header(1, "M3, Dopravne"), "2000 50000 ;");
        const std::string bytes = printer.Received();
        EXPECT_EQ(Count(bytes, wide), c.wideTotals) << bytes;
        EXPECT_EQ(Count(bytes, narrow), c.narrowTotals) << bytes;
        EXPECT_TRUE(Contains(bytes, "    m3:                  20.00")) << bytes;
        EXPECT_FALSE(Contains(bytes, "Odvoz")) << bytes;
    }
}

TEST_F(Jobs, TheTransportVolumeIsStoredOnItsListAfterAnOutsideExport)
{
    Start();
    AddList(1, " ", "PRVY");
    AddList(2, " ", "DRUHY");
    Exec("UPDATE WDL_Hlavicka SET Prenos = 1");
    Piece p;
    p.idFile = 2;
    p.kubatura = 300;
    AddLog(p);
    OpenEvaluation(2);
    // An export from outside refills the list selection: the header dataset is left
    // behind its last row.
    theApp.HandleRequest(VELLMSG_EXPORT);
    TapKey(L"Dopravné");
    EXPECT_EQ(Query("SELECT * FROM WDL_Hlavicka").size(), 2u);
    EXPECT_EQ(Header(2, "M3"), "300 ;");
    EXPECT_EQ(Header(1, "M3"), "0 ;");
}

TEST_F(Jobs, ATransportVolumeForAListThatIsGoneWritesNothing)
{
    Start();
    AddList(1, " ", "ZMAZANY");
    OpenEvaluation(1);
    Exec("DELETE FROM WDL_Hlavicka");
    TapKey(L"Dopravné");
    EXPECT_TRUE(Query("SELECT * FROM WDL_Hlavicka").empty());
}

TEST_F(Jobs, TheFooterNeverRunsPastThePageEnd)
{
    Start();
    UsePrintFile(PRINTER_EPSON_LX300);
    const size_t pageLines = PageLinesOf(PRINTER_EPSON_LX300);
    AddList(1, " ", "STRANY");
    keysEvalMenu[CEvalMenuDlg::KEY_TRIEDENIE].m_nFlags &= ~KEYF_INVERT;
    // Lists from short to long: the footer starts at every line of the page's end.
    for (int logs = 30; logs <= 50; ++logs) {
        Exec("DELETE FROM WDL_Vyrezy");
        AddLogs(1, logs);
        OpenEvaluation(1);
        TapKey(L"Tlač");
        const std::string bytes = PrintFile();
        size_t start = 0;
        int pages = 0;
        for (size_t end = bytes.find('\f'); end != std::string::npos; end = bytes.find('\f', start)) {
            ++pages;
            const size_t lines = size_t(std::count(bytes.begin() + long(start), bytes.begin() + long(end), '\n'));
            EXPECT_LE(lines, pageLines) << logs << " logs, page " << pages;
            start = end + 1;
        }
        EXPECT_TRUE(Contains(bytes, "Strana: " + std::to_string(pages))) << logs << " logs";
        Back();
    }
}

// A footer that does not fit on its page goes whole to the next one: the page is ended as
// any other (with its page break on RTF), and no page break cuts the footer after it.
TEST_F(Jobs, AFooterThatDoesNotFitGoesWholeToTheNextPage)
{
    Start();
    AddList(1, " ", "PATA");
    OpenEvaluation(1);
    std::string component;
    const struct {
        const char* what;
        BYTE type;
        bool viaComponent;
        const char* pageBreak;
    } printers[] = {
        {"Epson", PRINTER_EPSON_LX300, false, "\f"},
        {"RTF", PRINTER_RTF, false, "\\page "},
        {"component", PRINTER_EPSON_LX300, true, "\f"},
    };
    const struct {
        int linesLeft; // when the footer begins
        int footerPage;
    } starts[] = {{10, 2}, {12, 2}, {13, 1}};
    for (const auto& p : printers) {
        for (const auto& s : starts) {
            SCOPED_TRACE(std::string(p.what) + ", footer " + std::to_string(s.linesLeft) + " lines before the end");
            UsePrintFile(p.type);
            component.clear();
            if (p.viaComponent) {
                theApp.m_bPrinterCE = TRUE;
                theApp.m_nPceModel = 22;
                platform::SetPagePrinterFactory([&] { return std::make_unique<PageRecorder>(component); });
            }
            // The wide job's start, its body down to the footer's line, the footer.
            WidePrint = 1;
            ASSERT_TRUE(theApp.OpenPrinter(p.type, PageLinesOf(p.type), L"PATA"));
            theApp.m_bNoFF = FALSE;
            while (theApp.Get_LFToEnd() > s.linesLeft) {
                theApp.PrintText(L"riadok");
                theApp.Print_LF();
            }
            Menu().PrintSignatureFooter();
            theApp.ClosePrinter(L"PATA");
            platform::SetPagePrinterFactory({});
            theApp.m_bPrinterCE = FALSE;
            const std::string out = p.viaComponent ? component : PrintFile();

            // The page each part of the footer stands on.
            auto page = [&](const std::string& text) {
                const size_t at = out.find(text);
                EXPECT_NE(at, std::string::npos) << text << "\n" << out;
                return 1 + int(Count(out.substr(0, at), p.pageBreak));
            };
            EXPECT_EQ(page(" Vydal:"), s.footerPage) << out;
            EXPECT_EQ(page(" Preprava:"), s.footerPage) << out;
            EXPECT_EQ(page(" Prevzal:"), s.footerPage) << out;
            EXPECT_EQ(page("Strana: " + std::to_string(s.footerPage)), s.footerPage) << out;
            EXPECT_FALSE(Contains(out, "Strana: " + std::to_string(s.footerPage + 1))) << out;
            if (s.footerPage == 2)
                EXPECT_EQ(page("Strana: 1"), 1) << out;
        }
    }
}

TEST_F(Jobs, AJobOnAPrinterWithoutCodesLeavesTheNextPagedJobItsPageBreaks)
{
    Start();
    AddList(1, " ", "STRANY");
    AddLogs(1, 80);
    OpenEvaluation(1);
    UsePrintFile(PRINTER_NOCODES);
    TapKey(L"Tlač");
    EXPECT_FALSE(Contains(PrintFile(), "Strana"));
    UsePrintFile(PRINTER_EPSON_LX300);
    TapKey(L"Tlač");
    const std::string bytes = PrintFile();
    EXPECT_TRUE(Contains(bytes, "Strana: 1\f")) << bytes;
    EXPECT_LE(size_t(std::count(bytes.begin(), bytes.begin() + long(bytes.find('\f')), '\n')),
              size_t(PageLinesOf(PRINTER_EPSON_LX300)));
}

TEST_F(Jobs, ImportedCountsAndBarkValuesPrintNumbers)
{
    Start();
    AddList(1, " ", "IMPORT");
    Piece p;
    p.pocet = 0;
    p.zrazka = -500;
    p.kubatura = 41;
    AddLog(p);
    UsePrintFile(PRINTER_NOCODES);
    OpenEvaluation(1);
    TapKey(L"Tlač");
    const std::string bytes = PrintFile();
    EXPECT_TRUE(Contains(bytes, "Dlhe drevo:       0 ks, Priem.kubatura: 0.00 m3          0.41 m3")) << bytes;
    EXPECT_TRUE(Contains(bytes, "  30   0.0   2a")) << bytes;
    for (const char* bad : {"nan", "inf", "NAN", "INF"})
        EXPECT_FALSE(Contains(bytes, bad)) << bad;
}

// A log of several pieces carries the volume of all of them: its export volume, printed
// and summed, counts them as its Kubatura does.
TEST_F(Jobs, TheExportVolumeOfALogCountsItsPieces)
{
    Start();
    AddList(1, " ", "EXPORT");
    struct Case {
        long pocet;
        long kubatura;
    };
    const Case cases[] = {{1, 28}, {3, 84}};
    for (const Case& c : cases) {
        Piece p;
        p.cislo = 100 + c.pocet;
        p.odkor = "KK";
        p.priemer = 30;
        p.dlzka = 400;
        p.pocet = c.pocet;
        p.kubatura = c.kubatura;
        AddLog(p);
    }
    UsePrintFile(PRINTER_NOCODES);
    OpenEvaluation(1);
    for (const auto& [key, scheme] : {std::pair{L"Export A", ExportScheme::A}, std::pair{L"Export D", ExportScheme::D}}) {
        TapKey(key);
        TapKey(L"Tlač");
        const std::string bytes = PrintFile();
        const long one = ExportVolume(scheme, L"SM", 30, 400);
        ASSERT_GT(one, 0);
        for (const Case& c : cases) {
            const std::string row = "  " + std::to_string(c.kubatura / 100) + "." +
                                    (c.kubatura % 100 < 10 ? "0" : "") + std::to_string(c.kubatura % 100) + "  KK     " +
                                    ExportVolumeText(one * c.pocet).ToUtf8();
            EXPECT_TRUE(Contains(bytes, row)) << CString(key).ToUtf8() << " Pocet " << c.pocet << "\n" << bytes;
        }
        EXPECT_TRUE(Contains(bytes, "          1.12 m3" + CString::Formatted(L"     %7.2f", double(one * 4) * 0.01).ToUtf8()))
            << CString(key).ToUtf8() << "\n" << bytes;
        TapKey(key); // unlatched again
    }
}

TEST_F(Jobs, APrintWithoutHeaderLeavesTheNextPrintWithIt)
{
    Start();
    AddList(1, " ", "HLAVICKA");
    UsePrintFile(PRINTER_NOCODES);
    OpenEvaluation(1);
    TapKey(L"Tlač bez hlavičky");
    EXPECT_FALSE(Contains(PrintFile(), "Datum           :"));
    TapKey(L"Tlač");
    EXPECT_TRUE(Contains(PrintFile(), "Datum           :05.03.2024"));

    // Also when the printer did not open.
    theApp.m_nPort = 3; // "COM8:", which nothing names
    TapKey(L"Tlač bez hlavičky");
    EXPECT_EQ(boxTexts, (std::vector<CString>{L"Chyba!", L"Chyba!"}));
    UsePrintFile(PRINTER_NOCODES);
    TapKey(L"Tlač");
    EXPECT_TRUE(Contains(PrintFile(), "Datum           :05.03.2024"));
    EXPECT_FALSE(platform::IsWaitCursor());
}

// A printer that does not open is told by the layer (or the missing component by its own
// box) and then by the job; a print file that cannot be written at the end only by the layer.
TEST_F(Jobs, AFailedOpenShowsTheLayersBoxThenTheJobsAFailedCloseOne)
{
    Start();
    AddList(1, " ", "ZLYHA");
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::vector<CString> boxes;
    } cases[] = {
        {"no printer", [this] { UsePrintFile(PRINTER_NOCODES); theApp.m_nPort = 3; }, {L"Chyba!", L"Chyba!"}},
        {"close fails",
         [this] {
             UsePrintFile(PRINTER_NOCODES);
             // The print file cannot take the place of a folder of the same name.
             std::filesystem::create_directories(
                 dev.path((platform::SafeFileName(L"ZLYHA     ", platform::NamePart::Stem) + L".rtf").ToUtf8()));
         },
         {L"Chyba!"}},
        {"no component",
         [this] {
             UsePrintFile(PRINTER_NOCODES);
             theApp.m_bPrinterCE = TRUE;
             platform::SetPagePrinterFactory([] { return std::unique_ptr<platform::PagePrinter>(); });
         },
         {L"Failed to init PrinterCE", L"Chyba!"}},
    };
    OpenEvaluation(1);
    // The wide job, then the narrow one from the roll printer's page.
    for (const wchar_t* key : {L"Tlač", L"Triedenie"}) {
        if (CString(key) == L"Triedenie")
            TapKey(L"Star\n SP-200");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + CString(key).ToUtf8());
            c.arrange();
            boxTexts.clear();
            TapKey(key);
            EXPECT_EQ(boxTexts, c.boxes);
            EXPECT_FALSE(platform::IsWaitCursor());
            platform::SetPagePrinterFactory({});
        }
    }
}

// The names of the print files and PDFs of a folder.
std::vector<std::string> FileNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".rtf" || e.path().extension() == ".pdf")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A list stored with bytes that are no valid UTF-8 in its name, a header line and a note:
// each such byte prints as "?" and names the print file and the PDF with "_".
TEST_F(Jobs, BytesOfNoValidUtf8PrintAsQuestionMarksAndNameFilesWithUnderscores)
{
    Start();
    AddList(1, " ", "A\xE9" "B\xFF");
    Exec("UPDATE WDL_Hlavicka SET Riadok1 = 'H\xE9" "der' WHERE ID_File = 1");
    Piece p;
    p.poznamka = "N\xFF" "te";
    AddLog(p);
    OpenEvaluation(1);

    UsePrintFile(PRINTER_RTF);
    TapKey(L"Tlač");
    EXPECT_EQ(FileNames(dev.root()), (std::vector<std::string>{"A_B_      .rtf"}));
    const std::string rtf = PrintFile();
    EXPECT_FALSE(Contains(rtf, "\\u-")) << rtf;
    EXPECT_TRUE(Contains(rtf, "A?B?")) << rtf;
    EXPECT_TRUE(Contains(rtf, "H?der")) << rtf;

    UsePrintFile(PRINTER_EPSON_LX300);
    theApp.m_bPrinterCE = TRUE;
    theApp.m_nPceModel = 22;
    TapKey(L"Tlač");
    theApp.m_bPrinterCE = FALSE;
    EXPECT_EQ(FileNames(dev.root()), (std::vector<std::string>{"A_B_      .pdf"}));
    std::string pdf;
    for (const auto& page : PdfPages(dev.path("A_B_      .pdf")))
        for (const std::string& line : page)
            pdf += line + "\n";
    EXPECT_TRUE(Contains(pdf, "A?B?")) << pdf;
    EXPECT_TRUE(Contains(pdf, "H?der")) << pdf;
    EXPECT_EQ(boxTexts, std::vector<CString>{});
}

// With the printing component and a printer without codes (which sets no page ends) the
// PDF fills its pages line after line: each piece once, in order, no page of a lone line
// and no empty page at the end.
TEST_F(Jobs, ThePrintingComponentFillsItsPagesOnAPrinterWithoutCodes)
{
    Start();
    AddList(1, " ", "STRANY");
    for (int logs : {100, 150}) {
        SCOPED_TRACE(std::to_string(logs) + " logs");
        Exec("DELETE FROM WDL_Vyrezy");
        AddLogs(1, logs);
        UsePrintFile(PRINTER_NOCODES);
        theApp.m_bPrinterCE = TRUE;
        theApp.m_nPceModel = 22;
        OpenEvaluation(1);
        TapKey(L"Tlač");
        theApp.m_bPrinterCE = FALSE;
        const auto pages = PdfPages(dev.path("STRANY    .pdf"));
        ASSERT_GE(pages.size(), 2u);
        int next = 1000;
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_FALSE(pages[i].empty()) << "page " << i + 1;
            if (i + 1 < pages.size()) {
                EXPECT_GE(pages[i].size(), 40u) << "page " << i + 1 << " is not full";
            }
            for (const std::string& line : pages[i])
                if (line.compare(line.find_first_not_of(' '), 5, std::to_string(next) + " ") == 0)
                    ++next;
        }
        EXPECT_EQ(next, 1000 + logs);
        std::filesystem::remove(dev.path("STRANY    .pdf"));
        Back();
    }
}

// A start while another program held the registry read none of the printer settings: a
// job started once they can be read prints with the stored ones (here the print file),
// also when the screens before it were shown while the registry was still held.
TEST_F(Jobs, AJobAfterAStartThatCouldNotReadTheRegistryUsesTheStoredPrinter)
{
    Start();
    AddList(1, " ", "ZOZNAM");
    settings::WriteInt(settings::kPrinter, settings::kPrinterType, PRINTER_RTF);
    settings::WriteInt(settings::kPrinter, settings::kPrinterPort, 7); // the print file
    Stop();
    {
        // The latest time only bounds a test that fails; the holder is let go below.
        StoreHolder hold(dev.path("registry.db"), 120000);
        ASSERT_TRUE(hold.Holding());
        StartAgain();
        EXPECT_EQ(boxTexts, std::vector<CString>{L"Nastavenia sa nedajú prečítať!"});
        boxTexts.clear();
        OpenEvaluation(1);
        EXPECT_TRUE(boxTexts.empty());
        EXPECT_FALSE(hold.LetGoByItself());
    }
    TapKey(L"Tlač");
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_TRUE(Contains(PrintFile(), "ZOZNAM"));
}

} // namespace
