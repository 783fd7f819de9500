#pragma once
// One table of the database: its name, its column array and a recordset on the
// shared connection. Creates the table and its indexes when it cannot be read.
#include <vector>

#include "CString.h"
#include "OleVariant.h"
#include "VORecordset.h"
#include "VellDBField.h"
#include "wintypes.h"

class CVellDBDataset {
public:
    CVellDBDataset();
    virtual ~CVellDBDataset();
    CVellDBDataset(const CVellDBDataset&) = delete;
    CVellDBDataset& operator=(const CVellDBDataset&) = delete;

    void Reset(CString filter);
    // Reset for one pass from the first row to the end (MoveNextDS, Load...), read
    // forward only: many rows are read without a cursor kept over them. Nothing may be
    // saved through it. A table that cannot be read is made and opened as Reset does.
    // order: the columns of its ORDER BY, in place of the index columns.
    void ResetForward(const CString& filter, const CString& order = CString());
    int ExecSQL(CString statement);
    void Close();
    int Eof();
    int Bof();
    int MoveNextDS();
    int MovePrevDS();
    int MoveFirstDS();
    int MoveLastDS();
    void Insert();
    int Read();
    VARIANT GetFieldValue(int column);
    VARIANT Load(CString name);
    VARIANT Load(int column);
    CString LoadFormated(CString name);
    CString LoadFormated(int column);
    // LoadFormated(column) appended to out; on a forward pass the value is taken straight
    // from the statement, without a temporary.
    void AppendFormated(int column, std::wstring& out);
    int LoadIsEmpty(CString name);
    int LoadIsEmpty(int column);
    CVellDBField* Field(CString name);
    void ClearFields();
    // TRUE when the record was written (SaveDS: and is durable on disk).
    int SaveDS();
    int SaveDSNoUpdate();
    int SetFieldValues();
    void Delete();
    void DeleteTable();
    long RecordCount();
    // TRUE when the rows of the last Reset could not all be read (the database locked
    // or unreadable): the end of the rows then means nothing.
    int ReadFailed() const;
    int DSChanged();
    void Disconnect();
    void Connect();

    // The statement that Reset(filter) opens; with order, the one of ResetForward(filter, order).
    CString ReadStatement(const CString& filter, const CString& order = CString()) const;
    // The column's position, or -1.
    int FindField(const CString& name) const;

    CString m_strTable;
    CVellDBField* m_pFields = nullptr;
    BYTE m_nFields = 0;
    CVORecordset* m_pRecordset;
    BOOL m_bFlush = TRUE;

private:
    int Found(const CString& name);
    VARIANT Stored(int column);
};

// A dataset of its own over the table of another: the same table, columns and
// connection, with its own column values, filter and position. Work that must leave
// a screen's dataset as it was (outside requests, transfers) runs on one of these.
class CVellDBOwnDataset : public CVellDBDataset {
public:
    explicit CVellDBOwnDataset(const CVellDBDataset& like);

private:
    std::vector<CVellDBField> m_columns;
};

// Shows a column name that the table lacks (caption "Field doesn't exist!").
using MissingFieldHandler = void (*)(const CString& name);
// Replaces the handler (tests); returns the previous one.
MissingFieldHandler SetMissingFieldHandler(MissingFieldHandler handler);
