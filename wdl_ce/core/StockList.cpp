#include "StockList.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "DeviceClock.h"
#include "Schema.h"
#include "VORecordset.h"

namespace stock {

namespace {

// The four piece tables in the order the build handles them.
CVellDBDataset* const kPieceTables[] = {&theVyrezy, &theRovnacka, &theTyce, &theRezivo};

// The next free ID of the stock list in a piece table.
long NextStockId(CVellDBDataset& ds)
{
    ds.Reset(CString::Formatted(L"ID_File = %ld", kStockFileId));
    if (ds.Eof() || !ds.MoveLastDS() || ds.Eof())
        return 0;
    return ds.Load(L"ID").lVal + 1;
}

bool CreateStockHeader()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    CVellDBDataset& h = theHlavicka;
    h.Reset(CString::Formatted(L"ID_File = %ld", kStockFileId)); // empty: the save appends
    h.ClearFields();
    h.Field(L"Riadok28")->SetBstrValue(L"Zasobnik  ");
    h.Field(L"ID_File")->SetLValue(kStockFileId);
    h.Field(L"Datum")->SetBstrValue(CString::Formatted(L"%02d.%02d.%4d", t.wDay, t.wMonth, t.wYear));
    h.Field(L"Riadok29")->SetBstrValue(
        CString::Formatted(L"%02d.%02d.%4d %02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute));
    bool ok = h.SaveDS() != 0;
    h.Reset(CString());
    return ok;
}

// ID_File of every receipt list (Typ blank), in ID_File order; the stock list is none.
std::vector<long> ReceiptLists()
{
    std::vector<long> ids;
    CVellDBDataset& h = theHlavicka;
    const int idFile = h.FindField(L"ID_File"), typ = h.FindField(L"Typ");
    for (h.Reset(CString()); !h.Eof(); h.MoveNextDS()) {
        long id = h.Load(idFile).lVal;
        CString type = h.LoadFormated(typ);
        type.Trim();
        if (id != kStockFileId && type.IsEmpty())
            ids.push_back(id);
    }
    return ids;
}

// Moves the undispatched pieces of one list into the stock list and deletes the rest
// of the list with its header, all in one savepoint of the build's transaction. next:
// the next stock ID per table, advanced only when the move is kept.
bool EmptyIntoStock(long id, long (&next)[4])
{
    long counters[4];
    std::copy(std::begin(next), std::end(next), counters);
    CVellDBTransaction t;
    bool ok = t.IsActive();
    const CString filter = CString::Formatted(L"ID_File = %ld", id);
    for (int i = 0; i < 4 && ok; ++i) {
        CVellDBDataset& ds = *kPieceTables[i];
        const int vyber = ds.FindField(L"Vyber");
        for (ds.Reset(filter); ok && !ds.Eof(); ds.MoveNextDS()) {
            if (ds.Load(vyber).lVal != 0)
                continue;
            ds.Read();
            ds.Field(L"ID_File")->SetLValue(kStockFileId);
            ds.Field(L"ID")->SetLValue(counters[i]++);
            ok = ds.SaveDSNoUpdate() != 0;
        }
    }
    for (int i = 0; i < 4 && ok; ++i)
        ok = kPieceTables[i]->ExecSQL(L"DELETE FROM " + kPieceTables[i]->m_strTable + L" WHERE " + filter) != 0;
    if (ok)
        ok = theHlavicka.ExecSQL(L"DELETE FROM " + theHlavicka.m_strTable + L" WHERE " + filter) != 0;
    if (ok)
        ok = t.Commit();
    else
        t.Rollback();
    if (ok)
        std::copy(std::begin(counters), std::end(counters), next);
    return ok;
}

} // namespace

bool HasStockList()
{
    theHlavicka.Reset(CString::Formatted(L"ID_File = %ld", kStockFileId));
    bool found = !theHlavicka.Eof();
    theHlavicka.Reset(CString());
    return found;
}

bool BuildStock()
{
    // One durable commit for the whole build, not one per list: each list is one
    // savepoint inside it, so a list that cannot be moved is left whole and the lists
    // before it are still moved.
    CVellDBTransaction build;
    if (!build.IsActive())
        return false;
    long next[4] = {0, 0, 0, 0};
    bool ok = true;
    if (!HasStockList()) {
        ok = CreateStockHeader();
    } else {
        for (int i = 0; i < 4; ++i)
            next[i] = NextStockId(*kPieceTables[i]);
    }
    if (ok) {
        for (long id : ReceiptLists()) {
            ok = EmptyIntoStock(id, next);
            if (!ok)
                break;
        }
    }
    // What was done before a failure is kept (a failed statement changed nothing).
    const bool committed = build.Commit();
    theHlavicka.Reset(CString());
    return ok && committed;
}

bool DeleteDispatched()
{
    if (!HasStockList())
        return false;
    CVellDBTransaction t;
    bool ok = t.IsActive();
    for (CVellDBDataset* ds : kPieceTables)
        if (ok)
            ok = ds->ExecSQL(CString::Formatted(L"DELETE FROM %s WHERE ID_File = %ld AND Vyber = 1",
                                                ds->m_strTable.c_str(), kStockFileId)) != 0;
    if (ok)
        ok = t.Commit();
    else
        t.Rollback();
    return ok;
}

} // namespace stock
