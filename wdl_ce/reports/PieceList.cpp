// The wide piece listings: every piece of the list, kind by kind, in full rows (with an
// export volume column for logs in the export variants) or two short rows to a line,
// followed by the totals of each kind.
#include "EvalMenuDlg.h"

#include "ExportVolume.h"
#include "PrintLayer.h"
#include "ReportData.h"
#include "ReportText.h"
#include "Schema.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Columns of a piece table by name, looked up once per listing.
class Columns {
public:
    explicit Columns(CVellDBDataset& ds) : m_ds(ds) {}
    CString Text(const wchar_t* name) { return m_ds.LoadFormated(Index(name)); }
    long Number(const wchar_t* name) { return long(m_ds.Load(Index(name)).lVal); }

private:
    // The cache compares pointers, not text. A literal met again is a hit; the same text at
    // another address is merely looked up and stored once more. Pass literals only: a reused
    // buffer would match although its text had changed.
    int Index(const wchar_t* name)
    {
        for (const auto& [n, i] : m_index)
            if (n == name)
                return i;
        // A negative result from FindField becomes column 0, so a mistyped name shows the first
        // column's value instead of failing.
        const int i = std::max(0, m_ds.FindField(name));
        m_index.emplace_back(name, i);
        return i;
    }
    CVellDBDataset& m_ds;
    std::vector<std::pair<const wchar_t*, int>> m_index;
};

// Sums of one kind in the units of the table columns. The factors 0.01 and 0.001 are applied only
// when the totals are printed, so no rounding builds up from row to row.
struct KindTotals {
    long volume = 0;
    long pieces = 0;
    long stacked = 0;    // stacked wood: Pm
    double width = 0;    // sawn timber: Sirka x Pocet
    long exportSum = 0;  // logs in the export variants
};

// The bark deduction of a log as the listing shows it. An imported negative bark value
// has no square root: it shows 0, as a log without deduction does.
double ZkValue(long priemer, long zrazka, const CString& odkor)
{
    if (odkor == L"KO")
        return 0;
    // The diameter counts as at least 11 here. Priemer 30 with Zrazka 100 gives 30 - sqrt(12.74) =
    // 26.43, printed as 26.4; Priemer 8 with Zrazka 0 gives 11.0.
    const double diameter = priemer < 11 ? 11 : priemer;
    const double zk = diameter - std::sqrt(double(zrazka) * 0.12738853503184713);
    return std::isfinite(zk) ? zk : 0;
}

} // namespace

// Works on the record theVyrezy stands on, so it has to be called while the listing is at that
// row. It prints the cell without ending the line and returns the same number, in 0.01 m3, for the
// caller's sum. With both export flags set, scheme A is used.
int CEvalMenuDlg::PrintExportVolume()
{
    const ExportScheme scheme = m_bExportA ? ExportScheme::A : ExportScheme::D;
    const CString species = theVyrezy.LoadFormated(L"Drevina");
    // Truncated for one log before it is multiplied: without a deduction, 30 cm by 400 cm is
    // 28.27, so 28, and three such logs give 84, not 84.8.
    const long perPiece = ExportVolume(scheme, species, long(theVyrezy.Load(L"Priemer").lVal),
                                       long(theVyrezy.Load(L"Dlzka").lVal));
    // A row of several like logs carries them all, as its Kubatura does; a row counted
    // below 1 (imported) stands for one log.
    const long long pieces = std::max<long long>(1, long(theVyrezy.Load(L"Pocet").lVal));
    // The product is formed in 64 bits and limited to 32, because it is returned as an int.
    const long volume = long(std::clamp<long long>(perPiece * pieces, INT32_MIN, INT32_MAX));
    theApp.PrintText(ExportVolumeText(volume));
    return int(volume);
}

void CEvalMenuDlg::PrintPieceList()
{
    // The export flags have no effect on the compact variant: its heading, rows and totals carry
    // no such column.
    const bool exportColumn = (m_bExportA || m_bExportD) && !m_bCompact;
    theApp.SetUnderlineMode(TRUE);
    if (m_bCompact)
        theApp.PrintBoldText(L"Cis.km. Drev Dl/prm Pr/Kf Kv.tr.  m3    Cis.km. Drev Dl/prm Pr/Kf Kv.tr.  m3  ");
    else
        theApp.PrintBoldText(L"  C.km. Dr. Sort. Dlzka Pr/Pm Zk/Kf Hr.st  ks*m3  Kv.tr.  m3  Mer. Cast       ");
    if (exportColumn)
        theApp.PrintBoldText(L" Export");
    LineEnd();
    theApp.SetUnderlineMode(FALSE);
    if (theApp.m_nPrinterType == PRINTER_NOCODES) {
        theApp.PrintBoldText(Dashes(78));
        LineEnd();
    }

    KindTotals totals[4];
    bool halfLine = false; // the compact variant's pairing runs on across the kinds
    // The first entry of a pair leaves the line open with two blanks, the second ends it. halfLine
    // is true while a line is open.
    auto endEntry = [&] {
        if (halfLine)
            LineEnd();
        else
            theApp.PrintText(L"  ");
        halfLine = !halfLine;
    };
    const CString filter =
        CString::Formatted(L"ID_File = %d AND Vyber = %d", int(CurrentFileId), VyberOf(m_nListMode));
    for (PieceKind kind : {PieceKind::Vyrezy, PieceKind::Rovnacka, PieceKind::Tyce, PieceKind::Rezivo}) {
        CVellDBDataset& ds = PieceDataset(kind);
        ds.Reset(filter);
        // Built after Reset and anew for each kind, because the cached indices belong to the
        // columns of one table.
        Columns c(ds);
        KindTotals& t = totals[int(kind)];
        for (ds.MoveFirstDS(); !ds.Eof(); ds.MoveNextDS()) {
            const long pocet = c.Number(L"Pocet");
            const long kubatura = c.Number(L"Kubatura");
            // Added before the two variants part, so both reach the same volume and count. The
            // sums of Pm and width are added inside the cases instead, once in each variant; a
            // change to one must be made in the other.
            t.volume += kubatura;
            t.pieces += pocet;
            if (m_bCompact) {
                CString s;
                switch (kind) {
                case PieceKind::Vyrezy:
                    s = c.Text(L"Cislo") + L"   " + c.Text(L"Drevina") + L"  " + c.Text(L"Dlzka") + L"  " +
                        LastThree(c.Text(L"Priemer")) + Blanks(4) + c.Text(L"Akost") + L"  " + L" " +
                        c.Text(L"Kubatura");
                    break;
                case PieceKind::Rovnacka:
                    t.stacked += c.Number(L"Pm");
                    s = c.Text(L"Pocet") + L" ks" + L"   " + c.Text(L"Drevina") + L"  " + c.Text(L"Pm") + L"  " +
                        c.Text(L"Faktor") + L"  " + c.Text(L"Akost") + L"  " + c.Text(L"Kubatura");
                    break;
                case PieceKind::Tyce:
                    s = c.Text(L"Cislo") + L"   " + c.Text(L"Drevina") + L"  " + c.Text(L"Pocet") + Blanks(5) +
                        c.Text(L"Faktor") + L"  " + c.Text(L"Akost") + L"  " + c.Text(L"Kubatura");
                    break;
                case PieceKind::Rezivo:
                    t.width += double(c.Number(L"Sirka")) * double(pocet);
                    s = c.Text(L"Cislo") + L"   " + c.Text(L"Drevina") + Blanks(10) + c.Text(L"Faktor") + L"  " +
                        c.Text(L"Akost") + L" " + c.Text(L"Kubatura");
                    break;
                }
                theApp.PrintText(s);
                endEntry();
                // Skips the full row and the remark below it, so the compact variant prints no
                // Poznamka.
                continue;
            }

            CString s = c.Text(L"Cislo") + L"  " + c.Text(L"Drevina") + L"  " + c.Text(L"Sortiment");
            switch (kind) {
            case PieceKind::Vyrezy: {
                const CString odkor = c.Text(L"Odkor");
                s += BlankZero(c.Text(L"CisSort")) + L" " + c.Text(L"Dlzka") + L"  " + LastThree(c.Text(L"Priemer")) +
                     L"  " + CString::Formatted(L"%4.1f", ZkValue(c.Number(L"Priemer"), c.Number(L"Zrazka"), odkor)) +
                     L"   " + c.Text(L"HrSt") + L"  ";
                // Several like logs show their count and the average volume of one: Kubatura 250
                // for 3 logs gives 0.83. Otherwise 11 blanks fill the place of a 3-wide count, a
                // blank, the 5-wide average and two blanks. A count of 0 takes that branch too and
                // so is not divided by.
                if (pocet >= 2)
                    s += c.Text(L"Pocet") + L" " +
                         CString::Formatted(L"%5.2f", double(kubatura) / double(pocet) * 0.01) + L"  ";
                else
                    s += L"  " + Blanks(9);
                s += c.Text(L"Akost") + L" " + c.Text(L"Kubatura") + L"  " + odkor + L"   " +
                     BlankZero(c.Text(L"Cast"));
                // The row has to go out first: PrintExportVolume prints its cell directly, and the
                // cell belongs at the end of this line.
                theApp.PrintText(s);
                if (exportColumn) {
                    if (odkor == L"KK")
                        t.exportSum += PrintExportVolume();
                    else
                        theApp.PrintText(c.Text(L"Kubatura"));
                }
                LineEnd();
                break;
            }
            case PieceKind::Rovnacka:
                t.stacked += c.Number(L"Pm");
                s += BlankZero(c.Text(L"CisSort")) + L" " + Blanks(6) + c.Text(L"Pm") + L" " + c.Text(L"Faktor") +
                     L" " + Blanks(5) + c.Text(L"Pocet") + L" ks" + Blanks(5) + c.Text(L"Akost") +
                     c.Text(L"Kubatura") + L"  " + c.Text(L"Odkor") + L"   " + BlankZero(c.Text(L"Cast"));
                theApp.PrintText(s);
                // The dimensions get a second line only when a length is stored. The LineEnd
                // inside closes the row itself, the one after the block closes whichever line is
                // still open.
                if (c.Number(L"Dlzka") > 0) {
                    LineEnd();
                    theApp.PrintText(L"  Dlzka : " + c.Text(L"Dlzka") + L"  Sirka : " + c.Text(L"Sirka") +
                                     L"  Vyska : " + c.Text(L"Vyska"));
                }
                LineEnd();
                break;
            case PieceKind::Tyce:
                s += BlankZero(c.Text(L"CisSort")) + L" " + Blanks(4) + c.Text(L"Pocet") + Blanks(4) +
                     c.Text(L"Faktor") + Blanks(17) + c.Text(L"Akost") + L" " + c.Text(L"Kubatura") + Blanks(7) +
                     BlankZero(c.Text(L"Cast"));
                theApp.PrintText(s);
                LineEnd();
                break;
            case PieceKind::Rezivo:
                // The width counts once per piece: 5 pieces of 200 add 1000, which the total
                // prints as 1.000 m.
                t.width += double(c.Number(L"Sirka")) * double(pocet);
                s += BlankZero(c.Text(L"CisSort")) + L" " + c.Text(L"Dlzka") + L"  " + c.Text(L"Hrubka") + L"   " +
                     c.Text(L"Sirka") + L"  " + c.Text(L"Faktor") + L"   " +
                     (pocet >= 2 ? c.Text(L"Pocet") + Blanks(5) : Blanks(8)) + c.Text(L"Akost") + L" " +
                     c.Text(L"Kubatura") + Blanks(6) + BlankZero(c.Text(L"Cast"));
                theApp.PrintText(s);
                LineEnd();
                break;
            }
            const CString poznamka = c.Text(L"Poznamka");
            if (HasText(poznamka)) {
                theApp.PrintText(L"        Poznamka: " + poznamka);
                LineEnd();
            }
        }
    }
    // An odd number of entries over all four kinds leaves a line open; without this the dashes
    // would continue on it.
    if (m_bCompact && halfLine)
        LineEnd();

    theApp.PrintBoldText(Dashes(78));
    LineEnd();
    auto total = [](const CString& line) {
        theApp.PrintBoldText(line);
        LineEnd();
    };
    const KindTotals& logs = totals[int(PieceKind::Vyrezy)];
    const KindTotals& stacks = totals[int(PieceKind::Rovnacka)];
    const KindTotals& poles = totals[int(PieceKind::Tyce)];
    const KindTotals& sawn = totals[int(PieceKind::Rezivo)];
    // As with the other kinds, a volume sum of 0 or less prints no total line. A volume of 1234
    // from 10 logs prints an average of 1.23 and a total of 12.34 m3.
    if (logs.volume > 0) {
        // An imported list may sum to 0 pieces: its average is 0, not a division by 0.
        const double average = logs.pieces != 0 ? double(logs.volume) / double(logs.pieces) * 0.01 : 0.0;
        CString line = CString::Formatted(L"Dlhe drevo:    %4d ks, Priem.kubatura:%5.2f m3       %7.2f m3",
                                          int(logs.pieces), average, double(logs.volume) * 0.01);
        if (exportColumn)
            line += CString::Formatted(L"     %7.2f", double(logs.exportSum) * 0.01);
        total(line);
    }
    if (poles.volume > 0)
        total(CString::Formatted(L"Tyce:          %4d ks,                               %7.2f m3", int(poles.pieces),
                                 double(poles.volume) * 0.01));
    // Unlike in the narrow listing, the piece count and Pm are summed separately, so both appear:
    // a Pm sum of 1250 prints as 12.50 prm.
    if (stacks.volume > 0)
        total(CString::Formatted(L"Rovnane drevo: %4d ks    %7.2f prm                 %7.2f m3", int(stacks.pieces),
                                 double(stacks.stacked) * 0.01, double(stacks.volume) * 0.01));
    // Sawn timber is kept in thousandths, so its factor is 0.001: a volume of 1234 prints as 1.234
    // m3.
    if (sawn.volume > 0)
        total(CString::Formatted(L"Rezivo:      %6d ks,   Celk.sirka :%9.3f m    %9.3f m3", int(sawn.pieces),
                                 sawn.width * 0.001, double(sawn.volume) * 0.001));
    theApp.PrintBoldText(Dashes(78));
    LineEnd();
    LineEnd();
}
