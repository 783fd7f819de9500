/*
 * Leads an evaluation to its data: a kind of pieces or a Typ text maps to its dataset or mode with
 * a fixed fallback, and the header row is found by walking.
 */
#include "ReportData.h"

#include "Schema.h"

CVellDBDataset& PieceDataset(PieceKind kind)
{
    switch (kind) {
    case PieceKind::Rovnacka: return theRovnacka;
    case PieceKind::Tyce: return theTyce;
    case PieceKind::Rezivo: return theRezivo;
    case PieceKind::Vyrezy: break;
    }
    return theVyrezy;
}

int ListModeOf(const CString& typ)
{
    if (typ == L"V")
        return 1;
    if (typ == L"W")
        return 2;
    if (typ == L"C")
        return 3;
    return 0;
}

BOOL FindHeaderRow(long fileId)
{
    theHlavicka.Reset(CString());
    // Returning inside the loop leaves the dataset on the match for the caller's loads.
    for (theHlavicka.MoveFirstDS(); !theHlavicka.Eof(); theHlavicka.MoveNextDS())
        if (long(theHlavicka.Load(L"ID_File").lVal) == fileId)
            return TRUE;
    return FALSE;
}
