#pragma once
// The grouped summary of one kind of pieces ("Triedenie"): one control break over the
// list's pieces that the wide and the narrow printed summary and the on-screen overview
// share. The pieces are grouped by their keys (species, assortment, assortment number,
// quality, then diameter class or width); a row is written for every detail group, a
// subtotal for every coarser group and a grand total at the end.
//
// A subtotal of the coarser levels is left out when its group holds exactly one finer
// group: it would repeat that group's numbers. (Comparing piece counts instead would
// also hide a group of several finer groups whose other groups count 0 pieces.)
// Every output counts the pieces of a group as the sum of their Pocet.
#include "CString.h"

enum class PieceKind { Vyrezy, Rovnacka, Tyce, Rezivo };

// One row of the summary.
struct SummaryRow {
    int level = 0;          // 0 grand total; n (keyCount) a detail group; between: a subtotal
    int keyCount = 0;       // n
    unsigned long pieces = 0;
    CString keys[5];        // key texts; a placeholder past the level; all empty on the total
    long volume = 0;        // Kubatura as stored
    long stacked = 0;       // Pm as stored (stacked wood)

    bool IsTotal() const { return level == 0; }
    bool IsSubtotal() const { return level > 0 && level < keyCount; }
};

// What one output does with the rows.
class CSummarySink {
public:
    virtual ~CSummarySink() = default;
    // Before the first row; only when the kind has pieces.
    virtual void Heading() = 0;
    // A detail or subtotal row.
    virtual void Row(const SummaryRow& row) = 0;
    // Between two species.
    virtual void SpeciesGap() = 0;
    // After the last group: the grand total.
    virtual void Total(const SummaryRow& row) = 0;
};

struct SummaryOptions {
    // Sawn timber grouped by species and quality only (the on-screen overview).
    bool speciesQualityOnly = false;
    // Placeholder of a key past the level: this many full stops, 0 = the key's own width.
    int placeholderDots = 4;
};

// The query of a kind: its pieces of list fileId (Vyber = 1 for an issue list, listMode
// not 0), in group order.
CString SummaryQuery(PieceKind kind, long fileId, int listMode, bool speciesQualityOnly = false);

// Runs the summary of one kind over its dataset; FALSE (and nothing written) when the
// list has no such pieces.
BOOL RunSummary(PieceKind kind, long fileId, int listMode, const SummaryOptions& options, CSummarySink& sink);
