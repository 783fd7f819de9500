// The wide printed summary ("Triedenie"): the control break of every kind printed on the
// 78-column page printer.
#include "EvalMenuDlg.h"

#include "PrintLayer.h"
#include "PrintedSummarySink.h"
#include "ReportText.h"

namespace {

// Only the print order comes from this array. The heading texts are picked by the enum's own
// value, so reordering here cannot mix them up.
constexpr PieceKind kKinds[] = {PieceKind::Vyrezy, PieceKind::Rovnacka, PieceKind::Tyce, PieceKind::Rezivo};

// A placeholder of four full stops can be wider than the real key, so the row printers put fewer
// blanks after it. In the Vyrezy row the last key takes 4 + 5 = 9 columns as dots and 2 + 7 = 9 as
// a two-character key. An empty key, as on the total row, counts as no placeholder.
bool AfterPlaceholder(const CString& key) { return !key.IsEmpty() && key[0] == L'.'; }

// The common start of a wide row: the pieces, on the total row " ks" and its blanks,
// then species, assortment and its number.
CString RowStart(unsigned long pieces, const CString& drevina, const CString& sortiment, const CString& cisSort,
                 int totalBlanks)
{
    // The width is a minimum: a count above 99999 pushes the rest of the row to the right.
    CString s = L"  " + CString::Formatted(L"%5lu", pieces);
    // The row printers get no level, so an empty species is what marks the grand total, here and
    // where " m3" is added. totalBlanks makes up for the empty keys and differs by kind because
    // the key columns do.
    if (drevina.IsEmpty())
        s += L" ks" + Blanks(totalBlanks);
    return s + Blanks(7) + drevina + Blanks(7) + sortiment + L" " + cisSort;
}

// Prints the rows of one kind through the menu's row printers.
class CWideSink : public CPrintedSummarySink {
public:
    // 64 is the length of every heading text below.
    CWideSink(CEvalMenuDlg& menu, PieceKind kind) : CPrintedSummarySink(menu, kind, 64) {}

    void Heading() override
    {
        // Indexed by PieceKind, so the texts must stay in the order of the enum.
        static const wchar_t* const headings[] = {
            L"  Pocet     Drevina    Sortiment   Kv.tr.    Hs      Kubatura   ",
            L"  Pocet     Drevina    Sortiment   Kv.tr.     prm    Kubatura   ",
            L"  Pocet     Drevina    Sortiment   Kv.tr.            Kubatura   ",
            L"  Pocet     Drevina    Sortiment   Kv.tr.   Sirka    Kubatura   ",
        };
        PrintHeading(headings[int(m_kind)]);
        if (theApp.m_nPrinterType == PRINTER_NOCODES && (m_kind == PieceKind::Vyrezy || m_kind == PieceKind::Rovnacka)) {
            theApp.PrintBoldText(Dashes(m_ruleWidth));
            LineEnd();
        }
    }

private:
    // The fifth key is passed only for Vyrezy and Rezivo, the kinds whose rows have a column for
    // it.
    void Print(const SummaryRow& r) override
    {
        const CString* k = r.keys;
        switch (m_kind) {
        case PieceKind::Vyrezy: m_menu.PrintSummaryRowVyrezy(r.pieces, k[0], k[1], k[2], k[3], k[4], r.volume); break;
        case PieceKind::Rovnacka:
            // Stacked wood goes before volume, the reverse of their order in SummaryRow. Both are
            // long, so the compiler would not notice a swap.
            m_menu.PrintSummaryRowRovnacka(r.pieces, k[0], k[1], k[2], k[3], r.stacked, r.volume);
            break;
        case PieceKind::Tyce: m_menu.PrintSummaryRowTyce(r.pieces, k[0], k[1], k[2], k[3], r.volume); break;
        case PieceKind::Rezivo:
            m_menu.PrintSummaryRowRezivo(r.pieces, k[0], k[1], k[2], k[3], k[4], r.volume);
            break;
        }
    }
};

} // namespace

void CEvalMenuDlg::PrintSummary()
{
    // Each kind gets its own sink. A kind without pieces prints nothing, not even a heading, so
    // the result of RunSummary is not needed.
    for (PieceKind kind : kKinds) {
        CWideSink sink(*this, kind);
        RunSummary(kind, CurrentFileId, m_nListMode, SummaryOptions(), sink);
    }
}

void CEvalMenuDlg::PrintSummaryRowVyrezy(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                         const CString& cisSort, const CString& akost, const CString& hrSt,
                                         long kubatura)
{
    // On the total row the volume ends in column 61, under the end of "Kubatura": 7 + 3 + 9 from
    // the count, " ks" and totalBlanks, 15 fixed blanks, then 8 + 5 + 7 and the number's 7.
    CString s = RowStart(pieces, drevina, sortiment, cisSort, 9);
    s += Blanks(AfterPlaceholder(cisSort) ? 7 : 8) + akost + Blanks(AfterPlaceholder(akost) ? 4 : 5);
    s += hrSt + Blanks(AfterPlaceholder(hrSt) ? 5 : 7) + Hundredths(L"%7.2f", kubatura);
    if (drevina.IsEmpty())
        s += L" m3";
    theApp.PrintText(s);
    LineEnd();
}

void CEvalMenuDlg::PrintSummaryRowRovnacka(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                           const CString& cisSort, const CString& akost, long pm, long kubatura)
{
    CString s = RowStart(pieces, drevina, sortiment, cisSort, 7);
    s += Blanks(AfterPlaceholder(cisSort) ? 8 : 9) + akost + Blanks(AfterPlaceholder(akost) ? 2 : 3);
    // The blanks around the two numbers keep the volume ending in column 61 here too.
    s += Hundredths(L"%7.2f", pm) + Blanks(3) + Hundredths(L"%7.2f", kubatura);
    if (drevina.IsEmpty())
        s += L" m3";
    theApp.PrintText(s);
    LineEnd();
}

void CEvalMenuDlg::PrintSummaryRowTyce(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                       const CString& cisSort, const CString& akost, long kubatura)
{
    CString s = RowStart(pieces, drevina, sortiment, cisSort, 7);
    // The last 9 blanks stand in for the missing fifth key, 2 + 7 columns in the Vyrezy row.
    s += Blanks(AfterPlaceholder(cisSort) ? 7 : 8) + akost + Blanks(AfterPlaceholder(akost) ? 4 : 5) + Blanks(9);
    s += Hundredths(L"%7.2f", kubatura);
    if (drevina.IsEmpty())
        s += L" m3";
    theApp.PrintText(s);
    LineEnd();
}

void CEvalMenuDlg::PrintSummaryRowRezivo(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                         const CString& cisSort, const CString& akost, const CString& sirka,
                                         long kubatura)
{
    CString s = RowStart(pieces, drevina, sortiment, cisSort, 10);
    s += Blanks(AfterPlaceholder(cisSort) ? 7 : 8) + akost + Blanks(AfterPlaceholder(akost) ? 4 : 5);
    // Three decimals need a field of 8 instead of 7, so the total row has one blank less before
    // it: 53 + 8 = 61.
    s += sirka + Blanks(AfterPlaceholder(sirka) ? 4 : 5) + Thousandths(L"%8.3f", kubatura);
    if (drevina.IsEmpty())
        s += L" m3";
    theApp.PrintText(s);
    LineEnd();
}
