// The print jobs of the evaluation menu on a serial printer at the far end of a pseudo-terminal:
// lists imported from DAT files, the options tapped, "Tlač" or a narrow job tapped, the
// bytes compared with golden files.
#include "ReportTest.h"

#include "PrintLayer.h"
#include "PrinterPeer.h"
#include "Settings.h"

#include <filesystem>

namespace {

struct JobCase {
    const char* golden;
    const char* list;
    BYTE printerType;
    int zebra;
    std::vector<const wchar_t*> taps; // option keys, then the job's key(s)
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.golden; }

const JobCase kJobs[] = {
    {"wide_epson_kompl1_triedenie.prn", "PRIJEM", PRINTER_EPSON_LX300, 0, {L"Tlač"}},
    {"wide_epson_no_header.prn", "PRIJEM", PRINTER_EPSON_LX300, 0, {L"Tlač bez hlavičky"}},
    {"wide_epson_kompl2_triedenie.prn", "PRIJEM", PRINTER_EPSON_LX300, 0, {L"Kompl.2", L"Tlač"}},
    {"wide_epson_export_a.prn", "PRIJEM", PRINTER_EPSON_LX300, 0, {L"Export A", L"Triedenie", L"Tlač"}},
    {"wide_epson_export_d.prn", "PRIJEM", PRINTER_EPSON_LX300, 0, {L"Export D", L"Triedenie", L"Tlač"}},
    {"wide_epson_no_options.prn", "PRIJEM", PRINTER_EPSON_LX300, 0, {L"Kompl.1", L"Triedenie", L"Tlač"}},
    {"wide_epson_issue.prn", "VYDAJ", PRINTER_EPSON_LX300, 0, {L"Tlač"}},
    {"wide_nocodes_kompl1_triedenie.prn", "PRIJEM", PRINTER_NOCODES, 0, {L"Tlač"}},
    {"wide_lineprint_kompl1_triedenie.prn", "PRIJEM", PRINTER_EPSON_LX300, 1, {L"Tlač"}},
    {"narrow_complete.prn", "PRIJEM", PRINTER_NOCODES, 0, {L"Star\n SP-200", L"Kompletná tlač"}},
    {"narrow_complete_sorted.prn", "PRIJEM", PRINTER_NOCODES, 0, {L"Star\n SP-200", L"Kompl. + triedenie"}},
    {"narrow_sorted.prn", "PRIJEM", PRINTER_NOCODES, 0, {L"Star\n SP-200", L"Triedenie"}},
};

class PrintJob : public ReportApp, public ::testing::WithParamInterface<JobCase> {
protected:
    // The lists of the DAT fixtures, with firm lines, header captions, texts and a
    // transport block that only the program's settings and screens hold.
    void ImportLists()
    {
        const std::string import = dev.path("WDL_CE/Import");
        std::filesystem::create_directories(import);
        for (const char* f : {"PRIJEM.DAT", "VYDAJ.DAT"})
            std::filesystem::copy_file(std::string(WDL_TEST_SOURCE_DIR) + "/wdl_ce_reports/fixtures/" + f,
                                       import + "/" + f);
        theApp.ImportDatFiles();
        ASSERT_EQ(Query("SELECT ID_File FROM WDL_Hlavicka").size(), 2u);
        settings::SetFirmLine(1, L"Lesy Čierny Balog");
        settings::SetFirmLine(2, L"Expedičný sklad Hronec");
        settings::SetFirmLine(3, L"IČO 12345678");
        theApp.WriteProfileString(L"Hlavicka", L"Riadok1", L"Dodávateľ: ");
        theApp.WriteProfileString(L"Hlavicka", L"Riadok2", L"Odberateľ: ");
        theApp.WriteProfileString(L"Hlavicka", L"Riadok29", L"Vodič: ");
        Exec("UPDATE WDL_Hlavicka SET Text1 = 'Drevo uložené pri ceste', Text3 = 'Ďakujeme', Vzdialenost = 30, "
             "Odvoz = 150, Nakladanie = 33, Pristavne = 15000, Dopravne = 1 WHERE Riadok28 LIKE 'PRIJEM%'");
        // What the transfer files leave out: the stacks' measures and counts, the bark values.
        Exec("UPDATE WDL_Rovnacka SET Dlzka = 200, Sirka = 100, Vyska = 150, Pocet = 5 WHERE Cislo = 201");
        Exec("UPDATE WDL_Rovnacka SET Pocet = 3 WHERE Cislo = 202");
        Exec("UPDATE WDL_Vyrezy SET Zrazka = 123 WHERE Cislo = 101");
        Exec("UPDATE WDL_Vyrezy SET Zrazka = 500 WHERE Cislo = 104");
    }
    long IdOf(const char* name)
    {
        auto rows = Query(std::string("SELECT ID_File FROM WDL_Hlavicka WHERE Riadok28 LIKE '") + name + "%'");
        return rows.empty() ? -1 : std::stol(rows[0][0]);
    }
};

TEST_P(PrintJob, BytesAsGolden)
{
    const JobCase& c = GetParam();
    Start();
    ImportLists();
    PrinterPeer printer(1);
    ASSERT_TRUE(printer.ok()) << "socat could not make a pseudo-terminal pair";
    theApp.m_nPrinterType = c.printerType;
    theApp.m_nPort = 1;
    theApp.m_bPrinterCE = FALSE;
    ZebraMode = c.zebra;

    OpenEvaluation(IdOf(c.list));
    for (const wchar_t* key : c.taps)
        TapKey(key);
    EXPECT_TRUE(boxTexts.empty()) << boxTexts.front().ToUtf8();
    EXPECT_FALSE(platform::IsWaitCursor());
    ExpectGolden(c.golden, printer.Received());
}

INSTANTIATE_TEST_SUITE_P(Jobs, PrintJob, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<JobCase>& info) {
                             std::string n = info.param.golden;
                             return n.substr(0, n.find('.'));
                         });

} // namespace
