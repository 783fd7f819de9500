#pragma once
// Connection and recordset through which the whole system reaches its database.
// Errors come back as FALSE, empty or zero results; nothing is thrown.
#include <functional>
#include <memory>
#include <vector>

#include "CString.h"
#include "OleVariant.h"
#include "wintypes.h"

namespace platform::db {
class SqlRecordset;
struct RawField;
}

// Cursor and lock types of Open: keyset and optimistic, or forward-only and read-only
// for one pass over many rows (see SqlRecordset::OpenForward).
constexpr int adOpenForwardOnly = 0;
constexpr int adOpenKeyset = 1;
constexpr int adLockReadOnly = 1;
constexpr int adLockOptimistic = 3;

class CVOConnection {
public:
    explicit CVOConnection(LPCTSTR provider = nullptr);
    virtual ~CVOConnection();

    // One durable transaction over the statements and saves of every dataset on the
    // library-wide database; nests. Without a commit nothing of it is kept.
    BOOL BeginTrans();
    BOOL CommitTrans();
    BOOL RollbackTrans();
    // TRUE while a transaction is open (outside requests wait for its end).
    BOOL InTransaction() const;
    // Called each time the last open transaction has ended.
    void SetTransactionsEndedHook(std::function<void()> hook);

    CString m_strProvider;
};

class CVORecordset {
public:
    explicit CVORecordset(CVOConnection& connection);
    virtual ~CVORecordset();

    // Runs a statement on the library-wide database (created first when missing).
    // adOpenForwardOnly reads a table select forward only; any other type is a keyset.
    int Open(LPCTSTR statement, int cursorType = adOpenKeyset, int lockType = adLockOptimistic);
    int Close();
    int IsOpen() const { return m_bOpen; }
    // TRUE when the last Open failed or its rows could not all be read.
    int ReadFailed() const;
    int IsBOF() const;
    int IsEOF() const;
    int MoveFirst();
    int MoveLast();
    int MoveNext();
    int MovePrevious();
    // Columns of the last opened result; -1 when that Open failed, so that a failed
    // open is never taken for a table of fewer columns.
    long GetFieldCount() const { return m_lFieldCount; }
    CString GetFieldName(int column) const;
    // The VT_I4 number 0 for a position outside the result.
    VARIANT GetFieldValue(int column) const;
    // A forward result's current row read straight from its statement (see
    // SqlRecordset::ForwardField); FALSE when it is not.
    int GetForwardField(int column, platform::db::RawField& value) const;
    // fields: positions (VT_I4) or names (VT_BSTR); values in the same order.
    // TRUE when written (and, with flush, durable).
    int Update(const std::vector<VARIANT>& fields, const std::vector<VARIANT>& values, int flush);
    int Insert();
    int Delete();
    long RecordCount() const;

    BOOL m_bOpen = FALSE;
    CVOConnection* m_pConn;
    long m_lFieldCount = -1;

private:
    std::unique_ptr<platform::db::SqlRecordset> m_pRs;
};

// Rolls back unless committed, e.g.
//   CVellDBTransaction t; ... if (ok) ok = t.Commit();
class CVellDBTransaction {
public:
    CVellDBTransaction();
    ~CVellDBTransaction();
    CVellDBTransaction(const CVellDBTransaction&) = delete;
    CVellDBTransaction& operator=(const CVellDBTransaction&) = delete;
    BOOL IsActive() const { return m_bActive; }
    BOOL Commit();
    void Rollback();

private:
    BOOL m_bActive;
};
