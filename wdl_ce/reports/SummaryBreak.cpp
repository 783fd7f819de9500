// The control break of the grouped summaries.
#include "SummaryBreak.h"

#include "ReportData.h"

#include <array>
#include <cstdint>

namespace {

// Keys run from coarse to fine and must agree with the sort order: a group is recognised only
// while its rows are adjacent. SortMerg has to keep equal pairs of Sortiment and CisSort together.
struct KindLayout {
    const wchar_t* table;
    std::array<const wchar_t*, 5> keys;
    int keyCount;
    const wchar_t* order;
    // The subtotal level printed whenever it closes (0: none); the coarser ones are left
    // out when they hold one finer group.
    int alwaysLevel;
};

KindLayout LayoutOf(PieceKind kind, bool speciesQualityOnly)
{
    switch (kind) {
    case PieceKind::Rovnacka:
        return {L"WDL_Rovnacka", {L"Drevina", L"Sortiment", L"CisSort", L"Akost"}, 4,
                L"Drevina, SortMerg, Akost", 3};
    case PieceKind::Tyce:
        return {L"WDL_Tyce", {L"Drevina", L"Sortiment", L"CisSort", L"Akost"}, 4, L"Drevina, SortMerg, Akost", 3};
    case PieceKind::Rezivo:
        // The short form has two levels and no subtotal that is forced; the flag has no effect on
        // the other kinds.
        if (speciesQualityOnly)
            return {L"WDL_Rezivo", {L"Drevina", L"Akost"}, 2, L"Drevina, Akost", 0};
        return {L"WDL_Rezivo", {L"Drevina", L"Sortiment", L"CisSort", L"Akost", L"Sirka"}, 5,
                L"Drevina, SortMerg, Akost, Sirka", 4};
    case PieceKind::Vyrezy: break;
    }
    return {L"WDL_Vyrezy", {L"Drevina", L"Sortiment", L"CisSort", L"Akost", L"HrSt"}, 5,
            L"Drevina, SortMerg, Akost, HrSt", 4};
}

// A zero assortment number right-aligned in its column reads as blanks.
CString BlankedZero(CString text)
{
    // "  0" becomes three blanks, while " 10" stays because a digit precedes the zero. A single
    // "0" is too short to be changed.
    const int n = text.GetLength();
    if (n >= 2 && text[n - 2] == L' ' && text[n - 1] == L'0')
        text.SetAt(n - 1, L' ');
    return text;
}

struct Sums {
    uint32_t pieces = 0; // as the handheld's 32-bit counters
    long volume = 0;
    long stacked = 0;
    // Finer groups closed into this group.
    int groups = 0;
};

} // namespace

CString SummaryQuery(PieceKind kind, long fileId, int listMode, bool speciesQualityOnly)
{
    const KindLayout layout = LayoutOf(kind, speciesQualityOnly);
    return CString::Formatted(L"SELECT * FROM %s WHERE ID_File = %d AND Vyber = %d ORDER BY %s", layout.table,
                              int(fileId), VyberOf(listMode), layout.order);
}

// Walks the sorted rows once and hands the sink a row for each group as it closes, then the grand
// total. The sink sees the calls in printing order.
BOOL RunSummary(PieceKind kind, long fileId, int listMode, const SummaryOptions& options, CSummarySink& sink)
{
    const KindLayout layout = LayoutOf(kind, options.speciesQualityOnly);
    const int n = layout.keyCount;
    CVellDBDataset& ds = PieceDataset(kind);
    ds.ExecSQL(SummaryQuery(kind, fileId, listMode, options.speciesQualityOnly));
    ds.MoveFirstDS();
    // Leaves before Heading, so a kind without pieces prints nothing at all.
    if (ds.Eof())
        return FALSE;

    int keyColumn[5] = {};
    bool blankZero[5] = {};
    for (int k = 0; k < n; ++k) {
        keyColumn[k] = ds.FindField(layout.keys[k]);
        blankZero[k] = CString(layout.keys[k]) == L"CisSort";
    }
    const int pocetColumn = ds.FindField(L"Pocet");
    const int volumeColumn = ds.FindField(L"Kubatura");
    // Only Rovnacka has the stacked measure; -1 makes addRow count it as zero.
    const int stackedColumn = kind == PieceKind::Rovnacka ? ds.FindField(L"Pm") : -1;

    CString previous[5], current[5];
    auto readKeys = [&](CString* keys) {
        for (int k = 0; k < n; ++k) {
            keys[k] = ds.LoadFormated(keyColumn[k]);
            if (blankZero[k])
                keys[k] = BlankedZero(keys[k]);
        }
    };
    // sums[0] the grand total, sums[k] the group of the first k keys.
    Sums sums[6];
    auto addRow = [&] {
        const unsigned long pieces = uint32_t(ds.Load(pocetColumn).lVal);
        const long volume = ds.Load(volumeColumn).lVal;
        const long stacked = stackedColumn >= 0 ? long(ds.Load(stackedColumn).lVal) : 0;
        // A row goes into all levels at once, so closing a group needs no carrying upwards. Five
        // keys and the grand total fill the six places.
        for (int k = 0; k <= n; ++k) {
            sums[k].pieces += pieces;
            sums[k].volume += volume;
            sums[k].stacked += stacked;
        }
    };
    auto placeholder = [&](int k) {
        const int dots = options.placeholderDots > 0 ? options.placeholderDots : previous[k].GetLength();
        return CString(L'.', dots);
    };
    // Closes the levels from the finest down to `coarsest`.
    auto close = [&](int coarsest) {
        // Finest first, because closing a level raises the group count that the next coarser one
        // tests. With five keys and alwaysLevel 4, levels 5 and 4 print each time; level 1 prints
        // only if the species held at least two groups of level 2.
        for (int level = n; level >= coarsest; --level) {
            const bool print = level == n || level == layout.alwaysLevel || sums[level].groups > 1;
            if (print) {
                SummaryRow row;
                row.level = level;
                row.keyCount = n;
                row.pieces = sums[level].pieces;
                row.volume = sums[level].volume;
                row.stacked = sums[level].stacked;
                // Keys finer than the level have no single value and show dots: a level 3 row of
                // five keys has dots in the last two.
                for (int k = 0; k < n; ++k)
                    row.keys[k] = k < level ? previous[k] : placeholder(k);
                sink.Row(row);
            }
            sums[level] = Sums();
            // Level 1 is not counted upwards, as the grand total prints through Total whatever the
            // number of species.
            if (level > 1)
                ++sums[level - 1].groups;
        }
    };

    sink.Heading();
    readKeys(previous);
    addRow();
    for (ds.MoveNextDS(); !ds.Eof(); ds.MoveNextDS()) {
        readKeys(current);
        // The first key that differs sets the level, since a change there ends all finer groups
        // too. A change in the third key alone gives 3; 0 means the row belongs to the open
        // groups.
        int coarsest = 0;
        for (int k = 0; k < n && !coarsest; ++k)
            if (current[k] != previous[k])
                coarsest = k + 1;
        if (coarsest) {
            // Groups close before the new row is added and while previous still holds their keys;
            // otherwise the row would count in the wrong group.
            close(coarsest);
            if (coarsest == 1)
                sink.SpeciesGap();
            for (int k = 0; k < n; ++k)
                previous[k] = current[k];
        }
        addRow();
    }
    // The end of the data closes the last groups, with no SpeciesGap after them. sums[0] survives,
    // because closing stops at level 1.
    close(1);

    SummaryRow total;
    total.level = 0;
    total.keyCount = n;
    total.pieces = sums[0].pieces;
    total.volume = sums[0].volume;
    total.stacked = sums[0].stacked;
    sink.Total(total);
    return TRUE;
}
