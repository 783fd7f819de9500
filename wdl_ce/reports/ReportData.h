#pragma once
// What every evaluation of a list reads: the list's header row, its mode and the
// tables of its four kinds of pieces.
#include "CString.h"
#include "SummaryBreak.h"
#include "VellDBDataset.h"

// The dataset of a kind of pieces.
CVellDBDataset& PieceDataset(PieceKind kind);

// The list mode of a header's Typ: " " 0 (receipt), "V" 1, "W" 2, "C" 3 (issues); any
// other text is a receipt.
int ListModeOf(const CString& typ);

// The pieces an evaluation reports: Vyber = 1 (dispatched) for an issue list, else 0.
inline int VyberOf(int listMode) { return listMode != 0 ? 1 : 0; }

// Puts theHlavicka on the header row of list fileId, walking the whole table from its
// first row; FALSE (the dataset at its end) when no row carries it.
BOOL FindHeaderRow(long fileId);
