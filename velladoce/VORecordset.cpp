/*
 * Routes statements, cursor moves and transactions to SqlRecordset, using the one database path
 * g_DBPath. Each CVORecordset owns its own SqlRecordset, while the transaction calls are static
 * and so are shared by the whole process. CVellDBTransaction ties a transaction on g_Connection to
 * a scope. Failures travel back as return values, so callers must test them.
 */
#include "VORecordset.h"

#include "SqlRecordset.h"
#include "VellADOCEApp.h"

using platform::db::SqlRecordset;

CVOConnection::CVOConnection(LPCTSTR provider) : m_strProvider(provider ? provider : L"cedb") {}
CVOConnection::~CVOConnection() = default;

BOOL CVOConnection::BeginTrans()
{
    // The database has to exist before a transaction can begin on it. An empty path skips this
    // step, and the caller sees only the result of BeginTransaction.
    if (!g_DBPath.IsEmpty() && !SqlRecordset::DatabaseExists(g_DBPath)) {
        SqlRecordset create;
        create.Open(L"CREATE DATABASE '" + g_DBPath + L"'", CString());
    }
    return SqlRecordset::BeginTransaction(g_DBPath);
}
BOOL CVOConnection::CommitTrans() { return SqlRecordset::CommitTransaction(g_DBPath); }
BOOL CVOConnection::RollbackTrans() { return SqlRecordset::RollbackTransaction(g_DBPath); }
BOOL CVOConnection::InTransaction() const { return SqlRecordset::InTransaction(); }
void CVOConnection::SetTransactionsEndedHook(std::function<void()> hook)
{
    SqlRecordset::SetTransactionsEndedHook(std::move(hook));
}

CVORecordset::CVORecordset(CVOConnection& connection)
    : m_pConn(&connection), m_pRs(std::make_unique<SqlRecordset>())
{
}

CVORecordset::~CVORecordset()
{
    Close();
}

int CVORecordset::Open(LPCTSTR statement, int cursorType, int /*lockType*/)
{
    m_pRs->Close();
    if (!g_DBPath.IsEmpty() && !SqlRecordset::DatabaseExists(g_DBPath)) {
        m_pRs->Open(L"CREATE DATABASE '" + g_DBPath + L"'", CString());
        m_pRs->Close();
    }
    // The lock type has no effect; the cursor type alone picks the way of reading.
    m_bOpen = cursorType == adOpenForwardOnly ? m_pRs->OpenForward(CString(statement), g_DBPath)
                                              : m_pRs->Open(CString(statement), g_DBPath);
    // Taken after a failed Open too. Close leaves this count as it is, so it describes the last
    // Open and not whether a result is open now.
    m_lFieldCount = m_pRs->FieldCount();
    return m_bOpen;
}

int CVORecordset::Close()
{
    m_pRs->Close();
    m_bOpen = FALSE;
    return TRUE;
}

int CVORecordset::IsBOF() const { return m_pRs->IsBOF(); }
int CVORecordset::IsEOF() const { return m_pRs->IsEOF(); }
int CVORecordset::MoveFirst() { return m_pRs->MoveFirst(); }
int CVORecordset::MoveLast() { return m_pRs->MoveLast(); }
int CVORecordset::MoveNext() { return m_pRs->MoveNext(); }
int CVORecordset::MovePrevious() { return m_pRs->MovePrevious(); }
CString CVORecordset::GetFieldName(int column) const { return m_pRs->FieldName(column); }
VARIANT CVORecordset::GetFieldValue(int column) const { return m_pRs->FieldValue(column); }

int CVORecordset::GetForwardField(int column, platform::db::RawField& value) const
{
    return m_pRs->ForwardField(column, value) ? TRUE : FALSE;
}

// Turns the fields into positions before anything is written, so an unknown name returns FALSE
// with the record untouched. With result columns ID and NAME, the fields 0 and "NAME" become
// positions 0 and 1.
int CVORecordset::Update(const std::vector<VARIANT>& fields, const std::vector<VARIANT>& values, int flush)
{
    std::vector<int> columns;
    columns.reserve(fields.size());
    for (const VARIANT& f : fields) {
        if (f.vt == VT_I4) {
            columns.push_back(f.lVal);
            continue;
        }
        int found = -1;
        // Stops at the first match, so of two columns with the same name the lower position is
        // taken. A field that is neither VT_I4 nor VT_BSTR matches nothing.
        for (long i = 0; i < m_pRs->FieldCount() && found < 0; ++i)
            if (f.vt == VT_BSTR && m_pRs->FieldName(int(i)) == f.bstrVal)
                found = int(i);
        if (found < 0)
            return FALSE;
        columns.push_back(found);
    }
    return m_pRs->Update(columns, values, flush != 0);
}

int CVORecordset::Insert() { return m_pRs->AddNew(); }
int CVORecordset::Delete() { return m_pRs->Delete(); }
long CVORecordset::RecordCount() const { return m_pRs->RecordCount(); }

int CVORecordset::ReadFailed() const { return m_pRs->ReadFailed() ? TRUE : FALSE; }

CVellDBTransaction::CVellDBTransaction() : m_bActive(g_Connection.BeginTrans()) {}

CVellDBTransaction::~CVellDBTransaction()
{
    Rollback();
}

BOOL CVellDBTransaction::Commit()
{
    if (!m_bActive)
        return FALSE;
    // Cleared before the commit, so that the destructor does not roll back again after the
    // rollback below, which could otherwise reach an enclosing transaction.
    m_bActive = FALSE;
    if (g_Connection.CommitTrans())
        return TRUE;
    g_Connection.RollbackTrans();
    return FALSE;
}

void CVellDBTransaction::Rollback()
{
    if (m_bActive)
        g_Connection.RollbackTrans();
    m_bActive = FALSE;
}
