// The narrow reports of the 39/40-column roll printer: the piece listing, paced with
// pauses for the printer, and the grouped summary.
#include "EvalMenuDlg.h"

#include "PlatformSleep.h"
#include "PrintLayer.h"
#include "PrintedSummarySink.h"
#include "ReportData.h"
#include "ReportText.h"

namespace {

// The print order of both narrow reports. The headings and the sums below are four-element arrays
// indexed by int(kind), so the enumerator values must run from 0 to 3.
constexpr PieceKind kKinds[] = {PieceKind::Vyrezy, PieceKind::Rovnacka, PieceKind::Tyce, PieceKind::Rezivo};

class CNarrowSink : public CPrintedSummarySink {
public:
    CNarrowSink(CEvalMenuDlg& menu, PieceKind kind) : CPrintedSummarySink(menu, kind, 39) {}

    void Heading() override
    {
        // The position is the enumerator value: Hs belongs to logs, Pm to stacked wood, Sir. to
        // sawn timber. Reordering PieceKind would put the wrong heading over the rows.
        static const wchar_t* const headings[] = {
            L" Pocet   Dr. Sort.  Akost  Hs  Kubatura",
            L" Pocet   Dr. Sort.  Akost  Pm  Kubatura",
            L" Pocet   Dr. Sort.  Akost      Kubatura",
            L" Pocet   Dr. Sort.  Akost Sir. Kubatura",
        };
        PrintHeading(headings[int(m_kind)]);
    }

private:
    void Print(const SummaryRow& r) override
    {
        // k[4] is HrSt for logs but the width for sawn timber; stacked wood and poles use four
        // keys, and Pm comes from r.stacked, not from a key.
        const CString* k = r.keys;
        switch (m_kind) {
        case PieceKind::Vyrezy:
            m_menu.PrintNarrowSummaryRowVyrezy(r.pieces, k[0], k[1], k[2], k[3], k[4], r.volume);
            break;
        case PieceKind::Rovnacka:
            m_menu.PrintNarrowSummaryRowRovnacka(r.pieces, k[0], k[1], k[2], k[3], r.stacked, r.volume);
            break;
        case PieceKind::Tyce: m_menu.PrintNarrowSummaryRowTyce(r.pieces, k[0], k[1], k[2], k[3], r.volume); break;
        case PieceKind::Rezivo:
            m_menu.PrintNarrowSummaryRowRezivo(r.pieces, k[0], k[1], k[2], k[3], k[4], r.volume);
            break;
        }
    }
};

// Pieces, on the total row " ks" and its blanks, then the keys of every kind.
CString NarrowStart(unsigned long pieces, const CString& drevina, const CString& sortiment, const CString& cisSort,
                    const CString& akost, int totalBlanks)
{
    CString s = L" " + CString::Formatted(L"%5lu", pieces);
    // The blanks stand for the widths of the empty keys less the three columns of " ks". Four keys
    // of 7 columns in all need 7 - 3 = 4 blanks; a 2-wide HrSt makes it 6, a 3-wide Sirka 7.
    if (drevina.IsEmpty())
        s += L" ks" + Blanks(totalBlanks);
    return s + L"   " + drevina + L"  " + sortiment + cisSort + L"   " + akost;
}

// drevina is not printed here: when empty it marks the total row, the only one to carry the unit.
void EndRow(CString s, const CString& drevina)
{
    if (drevina.IsEmpty())
        s += L" m3";
    theApp.PrintText(s);
    LineEnd();
}

} // namespace

void CEvalMenuDlg::PrintNarrowPieceList()
{
    theApp.SetUnderlineMode(TRUE);
    theApp.PrintBoldText(L" C.km. Dr Sort. Ak  Dlzka  Pr Hs    m3_");
    LineEnd();
    theApp.SetUnderlineMode(FALSE);

    // Indexed by int(kind) and kept in stored units: hundredths of m3 or pm, but thousandths of m3
    // for sawn timber.
    struct Sums {
        long volume = 0;
        long pieces = 0; // stacked wood: Pm
    } sums[4];
    long rows = 0;
    const CString filter =
        CString::Formatted(L"ID_File = %d AND Vyber = %d", int(CurrentFileId), VyberOf(m_nListMode));
    for (PieceKind kind : kKinds) {
        CVellDBDataset& ds = PieceDataset(kind);
        ds.Reset(filter);
        // f gives the cell as printed text, n the raw number for the sums, so the totals do not
        // depend on how the cells are formatted.
        auto f = [&ds](const wchar_t* name) { return ds.LoadFormated(name); };
        auto n = [&ds](const wchar_t* name) { return long(ds.Load(name).lVal); };
        for (ds.MoveFirstDS(); !ds.Eof(); ds.MoveNextDS()) {
            CString s = L" " + f(L"Cislo") + L" " + f(L"Drevina") + L" " + f(L"Sortiment");
            switch (kind) {
            case PieceKind::Vyrezy:
                s += BlankZero(f(L"CisSort")) + L" " + f(L"Akost") + L" " + f(L"Dlzka") + L" " +
                     LastThree(f(L"Priemer")) + L" " + f(L"HrSt") + L"  " + f(L"Kubatura");
                break;
            case PieceKind::Rovnacka:
                // Pm and Faktor take the places headed as length and diameter; for poles Pocet and
                // Faktor do.
                s += BlankZero(f(L"CisSort")) + L" " + f(L"Akost") + L" " + f(L"Pm") + L" " + f(L"Faktor") + L"  " +
                     f(L"Kubatura");
                break;
            case PieceKind::Tyce:
                s += BlankZero(f(L"CisSort")) + L" " + f(L"Akost") + L" " + f(L"Pocet") + Blanks(4) + f(L"Faktor") +
                     L"  " + f(L"Kubatura");
                break;
            case PieceKind::Rezivo:
                s += L" " + f(L"Akost") + L"  " + f(L"Dlzka") + L" " + f(L"Hrubka") + L"  " + f(L"Sirka") + L" " +
                     f(L"Kubatura");
                break;
            }
            theApp.PrintText(s);
            LineEnd();
            // rows counts on across the kinds, so the longer pause comes after rows 30, 60 and so
            // on of the whole listing. Sixty rows wait 60 x 300 + 2 x 1000 = 20000 in all.
            platform::Sleep(300);
            if (++rows % 30 == 0)
                platform::Sleep(1000);
            Sums& sum = sums[int(kind)];
            sum.volume += n(L"Kubatura");
            sum.pieces += n(kind == PieceKind::Rovnacka ? L"Pm" : L"Pocet");
        }
    }

    theApp.PrintBoldText(Dashes(39));
    LineEnd();
    auto total = [](const CString& line) {
        theApp.PrintBoldText(line);
        LineEnd();
    };
    const Sums& logs = sums[int(PieceKind::Vyrezy)];
    const Sums& stacks = sums[int(PieceKind::Rovnacka)];
    const Sums& poles = sums[int(PieceKind::Tyce)];
    const Sums& sawn = sums[int(PieceKind::Rezivo)];
    // A kind without records gets no total, nor does one whose volumes sum to 0, even though its
    // rows were printed. A sum of 1234 prints as 12.34 m3.
    if (logs.volume > 0)
        total(CString::Formatted(L"Dlhe drevo:  %4d ks         %7.2f m3", int(logs.pieces), double(logs.volume) * 0.01));
    if (poles.volume > 0)
        total(CString::Formatted(L"Tyce:        %4d ks         %7.2f m3", int(poles.pieces), double(poles.volume) * 0.01));
    if (stacks.volume > 0)
        total(CString::Formatted(L"Rovnane drevo:%7.2f pm     %7.2f m3", double(stacks.pieces) * 0.01,
                                 double(stacks.volume) * 0.01));
    // Thousandths here: 1234 prints as 1.234 m3. The wider number fields replace blanks, so the
    // line stays 39 columns wide like the other totals.
    if (sawn.volume > 0)
        total(CString::Formatted(L"Rezivo:      %6d ks     %9.3f m3", int(sawn.pieces), double(sawn.volume) * 0.001));
    theApp.PrintBoldText(Dashes(39));
    LineEnd();
    LineEnd();
}

void CEvalMenuDlg::PrintNarrowSummary()
{
    SummaryOptions options;
    options.placeholderDots = 0; // a placeholder as wide as its key
    for (PieceKind kind : kKinds) {
        CNarrowSink sink(*this, kind);
        RunSummary(kind, CurrentFileId, m_nListMode, options, sink);
    }
}

// Three blanks, a 2-wide HrSt and three blanks put 8 columns before the volume, as many as in the
// stacked wood and pole rows, so the volumes line up.
void CEvalMenuDlg::PrintNarrowSummaryRowVyrezy(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                               const CString& cisSort, const CString& akost, const CString& hrSt,
                                               long kubatura)
{
    EndRow(NarrowStart(pieces, drevina, sortiment, cisSort, akost, 6) + L"   " + hrSt + L"   " +
               Hundredths(L"%7.2f", kubatura),
           drevina);
}

// Pm has no blank of its own before it and relies on the padding of %7.2f: 999.99 still leaves one
// blank, 1000.00 fills all seven columns.
void CEvalMenuDlg::PrintNarrowSummaryRowRovnacka(unsigned long pieces, const CString& drevina,
                                                 const CString& sortiment, const CString& cisSort,
                                                 const CString& akost, long pm, long kubatura)
{
    EndRow(NarrowStart(pieces, drevina, sortiment, cisSort, akost, 4) + Hundredths(L"%7.2f", pm) + L" " +
               Hundredths(L"%7.2f", kubatura),
           drevina);
}

// The eight blanks replace the 7 columns of Pm and the blank after it.
void CEvalMenuDlg::PrintNarrowSummaryRowTyce(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                             const CString& cisSort, const CString& akost, long kubatura)
{
    EndRow(NarrowStart(pieces, drevina, sortiment, cisSort, akost, 4) + Blanks(8) + Hundredths(L"%7.2f", kubatura),
           drevina);
}

// The columns before the volume are one fewer than in the other kinds (2 + 3 + 2 = 7) and %8.3f is
// one wider than %7.2f, so the volume ends in the same column.
void CEvalMenuDlg::PrintNarrowSummaryRowRezivo(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                               const CString& cisSort, const CString& akost, const CString& sirka,
                                               long kubatura)
{
    EndRow(NarrowStart(pieces, drevina, sortiment, cisSort, akost, 7) + L"  " + sirka + L"  " +
               Thousandths(L"%8.3f", kubatura),
           drevina);
}
