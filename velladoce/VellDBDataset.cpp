/*
 * Maps the columns of one table onto a recordset: it builds the SQL, makes a missing table, and
 * moves values between the current record and the column array. The recordset holds the rows and
 * the position, while m_pFields holds the values being edited. Read copies record to columns and
 * SetFieldValues copies columns to record, both by position. Reset or ResetForward must open the
 * rows first, and Connect must be followed by one of them again.
 */
#include "VellDBDataset.h"

#include "SqlRecordset.h"
#include "VellADOCEApp.h"
#include "Wnd.h"

namespace {

void DefaultMissingField(const CString& name)
{
    MessageBox(nullptr, name, L"Field doesn't exist!", MB_OK);
}

MissingFieldHandler g_missingField = DefaultMissingField;

} // namespace

MissingFieldHandler SetMissingFieldHandler(MissingFieldHandler handler)
{
    MissingFieldHandler old = g_missingField;
    // Null brings back the default, so g_missingField can be called without a test.
    g_missingField = handler ? handler : DefaultMissingField;
    return old;
}

CVellDBDataset::CVellDBDataset() : m_pRecordset(new CVORecordset(g_Connection)) {}

CVellDBDataset::~CVellDBDataset()
{
    delete m_pRecordset;
}

// Filter and order go in as written, without their keywords. For table T with index columns A and
// B, the filter "A=5" gives SELECT * FROM T WHERE A=5 ORDER BY A, B; an order replaces the index
// columns.
CString CVellDBDataset::ReadStatement(const CString& filter, const CString& order) const
{
    CString sql = L"SELECT * FROM " + m_strTable;
    if (!filter.IsEmpty())
        sql += L" WHERE " + filter;
    if (!order.IsEmpty())
        return sql + L" ORDER BY " + order;
    bool first = true;
    for (int i = 0; i < m_nFields; ++i) {
        if (!m_pFields[i].m_bIndex)
            continue;
        sql += first ? L" ORDER BY " : L", ";
        sql += m_pFields[i].m_strName;
        first = false;
    }
    return sql;
}

void CVellDBDataset::Reset(CString filter)
{
    if (!m_pRecordset)
        return;
    CString read = ReadStatement(filter);
    // Any failed open is treated as a possibly missing table. If the table does exist, CREATE
    // TABLE fails and leaves its rows alone, and the last open below decides the outcome, which
    // ReadFailed reports.
    if (m_pRecordset->Open(read, adOpenKeyset, adLockOptimistic))
        return;

    CString create = L"CREATE TABLE " + m_strTable + L" (";
    // Columns are created in array order, because SELECT * then returns column i at position i,
    // which Stored and SetFieldValues rely on.
    for (int i = 0; i < m_nFields; ++i) {
        const CVellDBField& f = m_pFields[i];
        if (i)
            create += L", ";
        create += f.m_strName;
        if (f.m_nType == CVellDBField::FT_LONG)
            create += L" INTEGER";
        else
            create.AppendFormat(L" VARCHAR(%d)", int(f.m_nLen));
    }
    create += L")";
    m_pRecordset->Open(create, adOpenKeyset, adLockOptimistic);
    for (int i = 0; i < m_nFields; ++i) {
        const CVellDBField& f = m_pFields[i];
        // Each index column gets its own single-column index; column A of table T gives CREATE
        // INDEX indexA ON T (A).
        if (f.m_bIndex)
            m_pRecordset->Open(L"CREATE INDEX index" + f.m_strName + L" ON " + m_strTable + L" (" + f.m_strName + L")",
                               adOpenKeyset, adLockOptimistic);
    }
    m_pRecordset->Open(read, adOpenKeyset, adLockOptimistic);
}

void CVellDBDataset::ResetForward(const CString& filter, const CString& order)
{
    if (!m_pRecordset)
        return;
    if (!m_pRecordset->Open(ReadStatement(filter, order), adOpenForwardOnly, adLockReadOnly))
        Reset(filter);
}

int CVellDBDataset::ExecSQL(CString statement)
{
    if (!m_pRecordset)
        return FALSE;
    // A failure may only mean that the table is missing, so Reset makes it and the statement runs
    // once more. A statement that fails for another reason is therefore tried twice. On success
    // the recordset holds the statement's result, not the rows of the last Reset.
    if (m_pRecordset->Open(statement, adOpenKeyset, adLockOptimistic))
        return TRUE;
    Reset(CString());
    return m_pRecordset->Open(statement, adOpenKeyset, adLockOptimistic) ? TRUE : FALSE;
}

void CVellDBDataset::Close()
{
    if (m_pRecordset)
        m_pRecordset->Close();
}

int CVellDBDataset::ReadFailed() const
{
    return !m_pRecordset || m_pRecordset->ReadFailed();
}

int CVellDBDataset::Eof()
{
    return !m_pRecordset || m_pRecordset->IsEOF();
}

// TRUE on the first record as well, not just before it. It steps back, looks, and steps forward
// again: from the second record it lands on the first, finds FALSE and returns to the second.
int CVellDBDataset::Bof()
{
    if (!m_pRecordset || m_pRecordset->IsBOF())
        return TRUE;
    if (!m_pRecordset->MovePrevious())
        return TRUE;
    int before = m_pRecordset->IsBOF();
    m_pRecordset->MoveNext();
    return before;
}

int CVellDBDataset::MoveNextDS()
{
    if (Eof())
        return FALSE;
    // The step off the last record also returns TRUE, so a loop must test Eof before it loads
    // values.
    m_pRecordset->MoveNext();
    return TRUE;
}

int CVellDBDataset::MovePrevDS()
{
    // Since Bof is TRUE on the first record, the position stays there instead of moving before it.
    if (Bof())
        return FALSE;
    m_pRecordset->MovePrevious();
    return TRUE;
}

int CVellDBDataset::MoveFirstDS()
{
    return m_pRecordset && m_pRecordset->MoveFirst();
}

int CVellDBDataset::MoveLastDS()
{
    return m_pRecordset && m_pRecordset->MoveLast();
}

void CVellDBDataset::Insert()
{
    if (m_pRecordset)
        m_pRecordset->Insert();
}

// The stored value of a column of the current record in the column's own type;
// a column that the result lacks, or no current record (before the first or behind
// the last), reads as "" or 0.
VARIANT CVellDBDataset::Stored(int column)
{
    const CVellDBField& f = m_pFields[column];
    // The caller must have checked that the column lies within m_pFields. After a failed Open the
    // field count is -1, so any column ends here with its empty value.
    if (!m_pRecordset || column >= m_pRecordset->GetFieldCount() || m_pRecordset->IsEOF() || m_pRecordset->IsBOF())
        return f.AsColumnType(VARIANT());
    VARIANT v = m_pRecordset->GetFieldValue(column);
    if ((f.m_nType == CVellDBField::FT_LONG && v.vt == VT_I4) || (f.m_nType == CVellDBField::FT_BSTR && v.vt == VT_BSTR))
        return v;
    return f.AsColumnType(v);
}

int CVellDBDataset::Read()
{
    // Overwrites unsaved values in the columns; with no current record they become "" or 0.
    for (int i = 0; i < m_nFields; ++i)
        m_pFields[i].m_vValue = Stored(i);
    return TRUE;
}

VARIANT CVellDBDataset::GetFieldValue(int column)
{
    // The table's own positions come back in the column's type. Positions beyond them, possible
    // after ExecSQL, return the raw result value.
    if (column >= 0 && column < m_nFields)
        return Stored(column);
    return m_pRecordset ? m_pRecordset->GetFieldValue(column) : VARIANT::FromLong(0);
}

int CVellDBDataset::FindField(const CString& name) const
{
    for (int i = 0; i < m_nFields; ++i)
        if (m_pFields[i].m_strName == name)
            return i;
    return -1;
}

int CVellDBDataset::Found(const CString& name)
{
    int i = FindField(name);
    if (i < 0)
        g_missingField(name);
    return i;
}

VARIANT CVellDBDataset::Load(CString name)
{
    int i = Found(name);
    // A missing name is reported first and then reads column 0, whereas LoadFormated returns an
    // empty string for it.
    return GetFieldValue(i < 0 ? 0 : i);
}

VARIANT CVellDBDataset::Load(int column)
{
    return GetFieldValue(column);
}

CString CVellDBDataset::LoadFormated(CString name)
{
    int i = Found(name);
    return i < 0 ? CString() : LoadFormated(i);
}

CString CVellDBDataset::LoadFormated(int column)
{
    if (column < 0 || column >= m_nFields)
        return CString();
    return m_pFields[column].FormatValue(Stored(column), false);
}

void CVellDBDataset::AppendFormated(int column, std::wstring& out)
{
    if (column < 0 || column >= m_nFields)
        return;
    const CVellDBField& f = m_pFields[column];
    platform::db::RawField raw;
    // Only a value already in the column's own type, as Stored then hands it on unchanged.
    if (m_pRecordset && column < m_pRecordset->GetFieldCount() && m_pRecordset->GetForwardField(column, raw)) {
        if (f.m_nType == CVellDBField::FT_BSTR && raw.text) {
            f.AppendFormattedUtf8(raw.utf8, out);
            return;
        }
        if (f.m_nType == CVellDBField::FT_LONG && !raw.text) {
            f.AppendFormatted(LONG(raw.number), false, out);
            return;
        }
    }
    // Keyset results and values of another type than the column take this way, where Stored
    // converts them.
    out += LoadFormated(column).str();
}

int CVellDBDataset::LoadIsEmpty(CString name)
{
    // Looks only at the first character of the formatted text: " 5" gives TRUE, "5" and an empty
    // text give FALSE.
    CString s = LoadFormated(name);
    return !s.IsEmpty() && s[0] == L' ';
}

int CVellDBDataset::LoadIsEmpty(int column)
{
    CString s = LoadFormated(column);
    return !s.IsEmpty() && s[0] == L' ';
}

CVellDBField* CVellDBDataset::Field(CString name)
{
    int i = Found(name);
    return &m_pFields[i < 0 ? 0 : i];
}

void CVellDBDataset::ClearFields()
{
    // Changes only the values in memory; the stored record stays until a save.
    for (int i = 0; i < m_nFields; ++i)
        m_pFields[i].m_vValue = m_pFields[i].AsColumnType(VARIANT());
}

int CVellDBDataset::SaveDS()
{
    m_bFlush = TRUE;
    // Behind the last row there is no record to overwrite, so a new one is added first; anywhere
    // else the current record is updated. m_bFlush must be set before SetFieldValues, which passes
    // it on.
    if (Eof())
        Insert();
    return SetFieldValues();
}

int CVellDBDataset::SaveDSNoUpdate()
{
    m_bFlush = FALSE;
    if (Eof())
        Insert();
    return SetFieldValues();
}

int CVellDBDataset::SetFieldValues()
{
    if (!m_pRecordset)
        return FALSE;
    std::vector<VARIANT> fields, values;
    fields.reserve(m_nFields);
    values.reserve(m_nFields);
    // Writes the whole column array, changed or not, with array index i as result position i. The
    // open result must therefore have the table's columns in array order.
    for (int i = 0; i < m_nFields; ++i) {
        fields.push_back(VARIANT::FromLong(i));
        values.push_back(m_pFields[i].m_vValue);
    }
    return m_pRecordset->Update(fields, values, m_bFlush);
}

void CVellDBDataset::Delete()
{
    if (m_pRecordset)
        m_pRecordset->Delete();
}

void CVellDBDataset::DeleteTable()
{
    if (m_pRecordset)
        m_pRecordset->Open(L"DROP TABLE " + m_strTable, adOpenKeyset, adLockOptimistic);
}

long CVellDBDataset::RecordCount()
{
    return m_pRecordset ? m_pRecordset->RecordCount() : 0;
}

int CVellDBDataset::DSChanged()
{
    // With no current record there is nothing to compare, so values typed for a new record do not
    // count as a change.
    if (Eof())
        return FALSE;
    for (int i = 0; i < m_nFields; ++i) {
        const CVellDBField& f = m_pFields[i];
        // Stored returns the column's own type, which makes reading lVal or bstrVal below valid.
        VARIANT stored = Stored(i);
        if (f.m_nType == CVellDBField::FT_LONG) {
            if (f.GetLValue() != stored.lVal)
                return TRUE;
        } else if (f.GetBstrValue() != stored.bstrVal) {
            return TRUE;
        }
    }
    return FALSE;
}

CVellDBOwnDataset::CVellDBOwnDataset(const CVellDBDataset& like) : m_columns(like.m_pFields, like.m_pFields + like.m_nFields)
{
    m_strTable = like.m_strTable;
    for (CVellDBField& f : m_columns)
        f.m_pEdit = nullptr; // the screen's edits stay with the screen's columns
    // m_pFields points into the vector's storage, so m_columns must not be resized after this.
    m_pFields = m_columns.data();
    m_nFields = like.m_nFields;
    // The copied columns still carry the other dataset's values. The new dataset has no rows until
    // it is reset.
    ClearFields();
}

void CVellDBDataset::Disconnect()
{
    delete m_pRecordset;
    // The null pointer is what the other methods test, so a disconnected dataset reads as empty
    // and its saves return FALSE.
    m_pRecordset = nullptr;
}

void CVellDBDataset::Connect()
{
    delete m_pRecordset;
    // The new recordset is unopened; the earlier rows and position are gone.
    m_pRecordset = new CVORecordset(g_Connection);
}
