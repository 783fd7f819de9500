// The framing sections of the printed reports: the wide and the narrow header, the
// transport-cost block with the free texts, the transported volume behind the costs and
// the signature footer (a text table, or a CPCL label in line-print mode).
#include "EvalMenuDlg.h"

#include "PlatformSleep.h"
#include "PrintLayer.h"
#include "ReportData.h"
#include "ReportText.h"
#include "Schema.h"
#include "Settings.h"
#include "TransportCosts.h"
#include "VellDBDialog.h"

namespace {

// The header screen's slot and its four cost displays (haulage, loading, unloading,
// standing charge).
constexpr int kHeaderScreen = 4;
// Pairs a rate column of the header row with the control that shows its cost, so that
// RecalcTransportVolume can refresh or blank the displays in one loop.
constexpr struct {
    const wchar_t* column;
    int display;
} kCostColumns[] = {{L"Odvoz", 1141}, {L"Nakladanie", 1142}, {L"Vykladanie", 1144}, {L"Pristavne", 1145}};

// Both helpers read the row on which theHlavicka stands, so FindHeaderRow has to come before them.
long HeaderLong(const wchar_t* name) { return long(theHlavicka.Load(name).lVal); }
CString HeaderText(const wchar_t* name) { return theHlavicka.LoadFormated(name); }

// The raw stored integers decide which lines print and feed the cost products; the values on paper
// come formatted from HeaderText.
TransportValues StoredTransport()
{
    TransportValues v;
    v.m3 = HeaderLong(L"M3");
    v.vzdialenost = HeaderLong(L"Vzdialenost");
    v.odvoz = HeaderLong(L"Odvoz");
    v.nakladanie = HeaderLong(L"Nakladanie");
    v.vykladanie = HeaderLong(L"Vykladanie");
    v.pristavne = HeaderLong(L"Pristavne");
    return v;
}

CString Cost(float cost) { return CString::Formatted(L"%9.2f", double(cost)); }

// The transport lines (labels of the wide or the narrow layout, the cost after the rate).
struct TransportLayout {
    const wchar_t* m3;
    const wchar_t* distance;
    const wchar_t* haulage;
    const wchar_t* loading;
    const wchar_t* unloading;
    const wchar_t* standing;
    const wchar_t* total;
    const wchar_t* costGap;
    bool narrow;
};

// Prints a line for a stored value above zero, then the total. The total is the stored Dopravne
// and not a sum of the lines, so a lump sum without rates still prints.
void PrintTransportLines(const TransportLayout& l)
{
    const TransportValues v = StoredTransport();
    auto line = [](const wchar_t* label, const CString& value, const CString& cost) {
        theApp.PrintText(label + value + cost);
        LineEnd();
    };
    if (v.m3 > 0)
        line(l.m3, HeaderText(L"M3"), CString());
    if (v.vzdialenost > 0)
        line(l.distance, HeaderText(L"Vzdialenost"), CString());
    if (v.odvoz > 0) {
        // The layouts pass the same factors in a different order; float products are rounded, so
        // the order can show in the last digit. With 2500 stored for 25.00 m3, 40 km and a rate of
        // 15 for 0.15, the scale 0.0001 gives 150.00.
        const float haulage = l.narrow ? TransportProduct({v.odvoz, v.m3, v.vzdialenost}, 0.0001f)
                                       : TransportProduct({v.vzdialenost, v.odvoz, v.m3}, 0.0001f);
        line(l.haulage, HeaderText(L"Odvoz"), l.costGap + Cost(haulage));
    }
    if (v.nakladanie > 0)
        line(l.loading, HeaderText(L"Nakladanie"), l.costGap + Cost(TransportProduct({v.nakladanie, v.m3}, 0.0001f)));
    if (v.vykladanie > 0)
        line(l.unloading, HeaderText(L"Vykladanie"), l.costGap + Cost(TransportProduct({v.vykladanie, v.m3}, 0.0001f)));
    // A flat charge that depends on neither volume nor distance: a stored 1250 prints as 12.50.
    if (v.pristavne > 0)
        line(l.standing, HeaderText(L"Pristavne"), l.costGap + Cost(TransportProduct({v.pristavne}, 0.01f)));
    theApp.PrintBoldText(l.total);
    theApp.PrintBoldText(HeaderText(L"Dopravne"));
    LineEnd();
    LineEnd();
}

void PrintTexts(int indent)
{
    for (const wchar_t* name : {L"Text1", L"Text2", L"Text3", L"Text4"}) {
        // A text of nothing but blanks takes no line on the paper.
        const CString text = HeaderText(name);
        if (HasText(text)) {
            theApp.PrintText(Blanks(indent) + text);
            LineEnd();
        }
    }
}

// Sums a column over the list's pieces of one table.
void SumPieces(CVellDBDataset& ds, const CString& statement, std::initializer_list<std::pair<const wchar_t*, int*>> sums)
{
    // The sums are added to what the targets already hold, so several tables can run into one
    // counter; the caller zeroes them first. Columns are looked up once by name and then loaded by
    // index for each row.
    ds.ExecSQL(statement);
    std::vector<std::pair<int, int*>> columns;
    for (const auto& [name, sum] : sums)
        columns.emplace_back(ds.FindField(name), sum);
    for (ds.MoveFirstDS(); !ds.Eof(); ds.MoveNextDS())
        for (const auto& [column, sum] : columns)
            *sum += int(ds.Load(column).lVal);
}

} // namespace

// Prints the list number, the details if m_bHeaderDetails asks for them, and the totals line. The
// totals stay in the m_nTotal members after the call.
void CEvalMenuDlg::PrintListHeader()
{
    FindHeaderRow(CurrentFileId);
    theApp.PrintBoldText(L"Zoznam: ");
    theApp.PrintBoldText(HeaderText(L"Riadok28"));
    if (m_bHeaderDetails) {
        theApp.PrintText(Blanks(19) + L"Datum           :" + HeaderText(L"Datum"));
        LineEnd();
        auto item = [](int n) {
            const CString column = CString::Formatted(L"Riadok%d", n);
            return settings::GetHeaderCaption(n) + HeaderText(column);
        };
        // Two items share a line: 1 with 2, 3 with 4, up to 23 with 24.
        for (int n = 1; n <= 23; n += 2) {
            theApp.PrintText(item(n) + item(n + 1));
            LineEnd();
        }
        // Here the partner is five further on: 25 with 30, 26 with 31, 27 with 32. Item 28 is left
        // out because it already stands after "Zoznam: ", and 29 follows alone.
        for (int n = 25; n <= 27; ++n) {
            theApp.PrintText(item(n) + item(n + 5));
            LineEnd();
        }
        theApp.PrintText(item(29));
    }
    // Ends the line left open above: item 29 with the details, the list number without them.
    LineEnd();

    // SumPieces only adds, so a second print would double the totals without this reset.
    m_nTotalPieces = m_nTotalVolume = m_nTotalStacked = 0;
    const int vyber = VyberOf(m_nListMode);
    auto query = [&](const wchar_t* table) {
        return CString::Formatted(L"SELECT * FROM %s WHERE ID_File = %d AND Vyber = %d ORDER BY Akost", table,
                                  int(CurrentFileId), vyber);
    };
    SumPieces(theVyrezy, query(L"WDL_Vyrezy"), {{L"Kubatura", &m_nTotalVolume}, {L"Pocet", &m_nTotalPieces}});
    SumPieces(theRovnacka, query(L"WDL_Rovnacka"),
              {{L"Kubatura", &m_nTotalVolume}, {L"Pm", &m_nTotalStacked}, {L"Pocet", &m_nTotalPieces}});
    SumPieces(theTyce, query(L"WDL_Tyce"), {{L"Kubatura", &m_nTotalVolume}, {L"Pocet", &m_nTotalPieces}});
    // A list without counted pieces gets no totals line. Volumes are held in hundredths: 1234
    // prints as 12.34 m3.
    if (m_nTotalPieces > 0) {
        LineEnd();
        theApp.PrintText(CString::Formatted(L"Celkom:   %d ks,   %.2f m3,   z toho %.2f prm", m_nTotalPieces,
                                            double(m_nTotalVolume) * 0.01, double(m_nTotalStacked) * 0.01));
        LineEnd();
    }
    LineEnd();
}

// Sums the volume of the list's pieces, stores it as M3 in the header row and brings the costs
// into line with it. FALSE means that the header row was not found or the save failed;
// m_bTransportValid then stays as it was, so a later print tries again.
BOOL CEvalMenuDlg::RecalcTransportVolume()
{
    // Inside a print job the job's wait cursor stays on afterwards.
    const bool wasWaiting = platform::IsWaitCursor();
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    long volume = 0;
    const CString filter = CString::Formatted(L"ID_File = %d", int(CurrentFileId));
    for (CVellDBDataset* ds : {static_cast<CVellDBDataset*>(&theVyrezy), static_cast<CVellDBDataset*>(&theRovnacka),
                               static_cast<CVellDBDataset*>(&theTyce)}) {
        // The filter names the list alone, without the Vyber condition of PrintListHeader. These
        // datasets are shared, so this must not run while another loop is walking one of them.
        ds->Reset(filter);
        const int column = ds->FindField(L"Kubatura");
        for (ds->MoveFirstDS(); !ds->Eof(); ds->MoveNextDS())
            volume += long(ds->Load(column).lVal);
    }

    // The list's own header row, found by its ID_File: where the dataset happened to
    // stand may be another list or past the end (where a save adds a row).
    if (!FindHeaderRow(CurrentFileId)) {
        if (!wasWaiting)
            SetCursor(nullptr);
        return FALSE;
    }
    // The row is read before its fields are used: the rates below come from Field(), and M3 and
    // Dopravne are written there for SaveDS.
    theHlavicka.Read();
    theHlavicka.Field(L"M3")->SetLValue(volume);

    // The header screen may be absent or have no window. Its displays are then skipped, while the
    // volume and the total are still worked out and saved.
    auto* header = dynamic_cast<CVellDBDialog*>(theApp.Screen(kHeaderScreen));
    if (header && !header->m_hWnd)
        header = nullptr;
    bool rated = false;
    for (const auto& c : kCostColumns) {
        // A rate of zero or less has no cost, so its display is emptied instead of keeping an old
        // figure.
        if (theHlavicka.Field(c.column)->GetLValue() < 1) {
            if (header)
                header->SetDlgItemText(c.display, L"");
        } else {
            rated = true;
            if (header)
                header->Calc(c.column);
        }
    }
    // Only a rate recomputes the total, as the header screen's Calc does: the total that
    // the header screen shows, stored with the volume in the same save. Without any rate
    // the total is one typed as a lump sum and stays as it is.
    if (rated) {
        // Filled from the fields and the fresh volume, since the row itself is not saved until
        // below.
        TransportValues v;
        v.m3 = volume;
        v.vzdialenost = theHlavicka.Field(L"Vzdialenost")->GetLValue();
        v.odvoz = theHlavicka.Field(L"Odvoz")->GetLValue();
        v.nakladanie = theHlavicka.Field(L"Nakladanie")->GetLValue();
        v.vykladanie = theHlavicka.Field(L"Vykladanie")->GetLValue();
        v.pristavne = theHlavicka.Field(L"Pristavne")->GetLValue();
        theHlavicka.Field(L"Dopravne")->SetLValue(Dopravne(v));
    }

    const BOOL saved = theHlavicka.SaveDS();
    if (saved)
        m_bTransportValid = TRUE;
    // The cursor is cleared only if this method was the one that turned it on.
    if (!wasWaiting)
        SetCursor(nullptr);
    return saved;
}

// Prints the cost block when a total above zero is stored, and the free texts in either case. A
// stale volume is recalculated first; if that fails, the values stored before are printed.
void CEvalMenuDlg::PrintTransport()
{
    if (FindHeaderRow(CurrentFileId) && HeaderLong(L"Dopravne") > 0) {
        if (!m_bTransportValid) {
            RecalcTransportVolume();
            // The recalculation walks and saves theHlavicka, so the row is sought again before its
            // columns are loaded.
            FindHeaderRow(CurrentFileId);
        }
        PrintTransportLines({L"    m3:               ", L"    Vzdialenost (km):    ", L"    Odvoz (Sk/m3/km):  ",
                             L"    Nakladanie (Sk/m3):", L"    Vykladanie (Sk/m3):", L"    Pristavne (Sk):    ",
                             L"    Dopravne (Sk):              ", L"  ", false});
    }
    PrintTexts(13);
}

// Follows the same steps as PrintTransport with shorter labels and no gap before the costs, then
// feeds fifteen lines to end the roll job.
void CEvalMenuDlg::PrintNarrowTransport()
{
    if (FindHeaderRow(CurrentFileId) && HeaderLong(L"Dopravne") > 0) {
        if (!m_bTransportValid) {
            RecalcTransportVolume();
            FindHeaderRow(CurrentFileId);
        }
        PrintTransportLines({L" m3:               ", L" Vzdialenost (km):    ", L" Odvoz (Sk/m3/km):  ",
                             L" Nakladanie (Sk/m3):", L" Vykladanie (Sk/m3):", L" Pristavne (Sk):    ",
                             L" Dopravne (Sk):            ", L"", true});
    }
    PrintTexts(7);
    for (int i = 0; i < 15; ++i)
        LineEnd();
}

void CEvalMenuDlg::PrintNarrowHeader()
{
    // From here on Print_FF gives a plain line feed in place of the page footer, so this must come
    // before the first LineEnd. OnPrint sets the value back to 1.
    WidePrint = 0;
    for (int n = 1; n <= 3; ++n) {
        // Padded to 80 characters, twice the width of the dashed rule below.
        theApp.PrintBoldText(CString::Formatted(L"%-80s", settings::GetFirmLine(n)));
        LineEnd();
    }
    theApp.PrintBoldText(Dashes(40));
    LineEnd();
    LineEnd();
    FindHeaderRow(CurrentFileId);
    theApp.PrintBoldText(L"Zoznam: ");
    theApp.PrintBoldText(HeaderText(L"Riadok28"));
    LineEnd();
    theApp.PrintText(L"Datum            : " + HeaderText(L"Datum"));
    LineEnd();
    for (int n = 1; n <= 29; ++n) {
        const CString column = CString::Formatted(L"Riadok%d", n);
        // An item without a value is left out, caption included, which keeps the strip short.
        if (theHlavicka.LoadIsEmpty(column))
            continue;
        theApp.PrintText(CString::Formatted(L"%-18s ", settings::GetHeaderCaption(n)) + HeaderText(column));
        LineEnd();
        // The pause follows each printed item. With all 29 filled they add up to 8.7 seconds, and
        // the one after the loop makes it 9.7.
        platform::Sleep(300);
    }
    LineEnd();
    platform::Sleep(1000);
}

void CEvalMenuDlg::PrintSignatureFooter()
{
    // Set before the first line of the footer, because LineEnd could otherwise break the page
    // inside the table. It stays set when the job ends, and OnPrint clears it for the next one.
    theApp.m_bNoFF = TRUE;
    const bool codes = theApp.m_nPrinterType != PRINTER_NOCODES;
    if (ZebraMode) {
        for (int i = 0; i < 3; ++i)
            LineEnd();
        auto send = [](const CString& line) {
            theApp.PrintText(line);
            LineEnd();
        };
        // Opens a label 360 dots high, printed once. The lowest line drawn below is at 350, so
        // another box would need a greater height here.
        send(L"! 0 200 200 360 1");
        const struct {
            const wchar_t* title;
            const wchar_t* columns;
            int top, bottom;
        } boxes[] = {
            {L"TEXT LUCIDA6P.CPF 0 50 0 Vydal:",
             L"TEXT LUCIDA6P.CPF 0 50 25 Meno a priezvisko            Datum            Hodina          Podpis       ",
             20, 110},
            {L"TEXT LUCIDA6P.CPF 0 50 120 Preprava:",
             L"TEXT LUCIDA6P.CPF 0 50 145 Vodic:                       Datum            Hodina          Podpis       ",
             140, 230},
            {L"TEXT LUCIDA6P.CPF 0 50 240 Prevzal:",
             L"TEXT LUCIDA6P.CPF 0 50 265 Meno a priezvisko            Datum            Hodina          Podpis       ",
             260, 350},
        };
        // The commands hold no control characters, so PrintText passes them through unchanged, and
        // the line end after each one sends it at once.
        auto lineCmd = [&](int x0, int y0, int x1, int y1) {
            send(CString::Formatted(L"LINE %d %d %d %d 1", x0, y0, x1, y1));
        };
        for (const auto& b : boxes) {
            send(b.title);
            send(b.columns);
            lineCmd(30, b.top, 800, b.top);
            // Five uprights bound the four columns; their x positions have to match the spacing of
            // the column texts.
            for (int x : {30, 280, 450, 620, 800})
                lineCmd(x, b.top, x, b.bottom);
            lineCmd(30, b.bottom, 800, b.bottom);
        }
        send(L"POSTFEED 0");
        send(L"PRINT");
        return;
    }

    // The table, its page number line and the page end.
    constexpr int kFooterLines = 13;
    if (codes) {
        // A footer that no longer fits goes to the next page instead of past this one's end.
        // That page end is one like every other (on RTF its page break, with the infrared
        // port its page sent); the engine's form feed lets the page rule go again, so it is
        // held off anew: no break may cut the footer.
        if (theApp.Get_LFToEnd() < kFooterLines) {
            theApp.m_bNoFF = FALSE;
            theApp.Print_FF();
            theApp.m_bNoFF = TRUE;
        }
        // Moves the table to the foot of the page: with 30 lines left, 14 are fed. With 13 to 16
        // left nothing is fed, as the twelve table lines and the page number still fit.
        while (theApp.Get_LFToEnd() > 16)
            PlainLineEnd();
    } else {
        // Without codes the page position is not consulted, so the distance is a fixed five lines.
        for (int i = 0; i < 5; ++i)
            PlainLineEnd();
    }

    // These texts are 77 characters wide, like the padded titles and the dashed lines, so the
    // borders stay aligned.
    const CString row = L"I                         I                I              I                 I";
    const CString names = L"I Meno a priezvisko       I     Datum      I    Hodina    I     Podpis      I";
    const CString driver = L"I Vodic:                  I     Datum      I    Hodina    I     Podpis      I";
    const struct {
        CString text;
        BOOL underline;
    } table[] = {
        {CString::Formatted(L"%-77s", L" Vydal:"), TRUE}, {names, TRUE}, {row, FALSE}, {row, TRUE},
        {CString::Formatted(L"%-77s", L" Preprava:"), TRUE}, {driver, TRUE}, {row, FALSE}, {row, TRUE},
        {CString::Formatted(L"%-77s", L" Prevzal:"), TRUE}, {names, TRUE}, {row, FALSE}, {row, TRUE},
    };
    BOOL underline = FALSE;
    for (const auto& line : table) {
        // The style is switched only where it changes. In each block the first signing line is
        // plain and the second underlined, which closes the box.
        if (line.underline != underline) {
            underline = line.underline;
            theApp.SetUnderlineMode(underline);
        }
        theApp.PrintText(line.text);
        LineEnd();
        // A printer without codes gets a dashed line in place of the underline, nine in all, so
        // its table takes 21 lines instead of 12.
        if (!codes && line.underline) {
            theApp.PrintText(Dashes(77));
            PlainLineEnd();
        }
    }
    theApp.SetUnderlineMode(FALSE);

    if (codes) {
        theApp.PrintText(L"Strana: ");
        theApp.Print_DWORD(theApp.Get_Page());
        // The engine's own form feed is called because the override would print "Strana: " a
        // second time.
        theApp.CVellMFCApp::Print_FF();
    } else {
        for (int i = 0; i < 8; ++i)
            PlainLineEnd();
    }
}
