#pragma once
// Recordset over the device's database file, with the behaviour of the handheld's
// database engine: a keyset cursor, BOF/EOF, AddNew/Update/Delete and a flush that
// makes a write durable.
//
// A database is named by its device path ("\WDL_CE\WDL_CE.cdb"); every recordset on
// the same path shares one open file, which is closed when the last recordset that
// used it is destroyed (so that the file may then be copied).
//
// Results of "SELECT * FROM <table> ..." are keyset cursors: the ordered row ids are
// those at Open (ties in ORDER BY broken by row id), read at the cursor's first use or
// before this program's next write to the file, whichever comes first, so that a large
// table opens at once; values are fetched by row id. Membership is fixed: a changed row stays, a row
// deleted elsewhere is skipped, a row added through the recordset is appended and
// becomes current. Other queries give a read-only snapshot.
//
// Writes: Update with flush is durable when it returns. Writes without flush join
// one batch transaction, committed by the next flush, the next query opened, a
// transaction begun, or the file's close. Begin/Commit/RollbackTransaction group
// several statements into one durable transaction (they nest).
#include <functional>
#include <optional>
#include <memory>
#include <string_view>
#include <vector>

#include "CString.h"
#include "OleVariant.h"

namespace platform::db {

// A column's value as FieldValue types it, without a VARIANT: text (UTF-8, valid until
// the next move) or a number.
struct RawField {
    bool text = false;
    long number = 0;
    std::string_view utf8;
};

class SqlRecordset {
public:
    SqlRecordset();
    ~SqlRecordset();
    SqlRecordset(const SqlRecordset&) = delete;
    SqlRecordset& operator=(const SqlRecordset&) = delete;

    // Runs a statement on the database at dbPath. "CREATE DATABASE '<path>'" creates
    // an empty database file (dbPath may then be empty). TRUE when it ran; a statement
    // that returns no rows leaves an open, empty result.
    bool Open(const CString& statement, const CString& dbPath);
    // The same statement read forward only, for one pass over many rows: a
    // "SELECT * FROM <table> ..." gives its rows in the keyset cursor's order, one at a
    // time from one statement, keeping only the current row. Only MoveNext moves (and
    // MoveFirst while on the first row); nothing is written through it; RecordCount is -1.
    // A write to the database while it is open first reads in the rows still to come,
    // so that the result is the rows at Open. Any other statement opens as with Open.
    bool OpenForward(const CString& statement, const CString& dbPath);
    void Close();
    bool IsOpen() const;
    // TRUE when the result is not whole: its Open failed, or reading its rows failed
    // later (the file locked by another program, damaged...). An empty result that was
    // read in full is FALSE: "no rows" and "could not read" are told apart here.
    bool ReadFailed() const;

    // Both TRUE for an empty, failed or closed result.
    bool IsBOF() const;
    bool IsEOF() const;
    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool MovePrevious();

    // Columns of the open result; -1 when the last Open failed or nothing is open.
    long FieldCount() const;
    CString FieldName(int column) const;
    // Value of a column of the current record, typed by the column's declared type
    // (INTEGER: VT_I4, else VT_BSTR); NULL or a wrongly typed value reads as 0 or "".
    // Outside the columns, or with no current record, VT_I4 0.
    VARIANT FieldValue(int column) const;
    // The same for the current row of a forward result while it is read straight from
    // its statement; false otherwise (FieldValue then), and outside the columns.
    bool ForwardField(int column, RawField& value) const;

    // Starts a new record; the next Update inserts it and makes it current.
    bool AddNew();
    // Writes the given columns of the current (or new) record in one statement, values
    // bound as parameters and converted to each column's declared type.
    bool Update(const std::vector<int>& columns, const std::vector<VARIANT>& values, bool flush);
    // Deletes the current record; the position stays on it until the next move. False
    // when the statement was refused: the record is still there and still current.
    bool Delete();
    long RecordCount() const;

    static bool BeginTransaction(const CString& dbPath);
    static bool CommitTransaction(const CString& dbPath);
    static bool RollbackTransaction(const CString& dbPath);
    // TRUE while a transaction begun with BeginTransaction is open on any database.
    static bool InTransaction();
    // Called each time the last open transaction has ended (committed or rolled back).
    static void SetTransactionsEndedHook(std::function<void()> hook);
    static bool DatabaseExists(const CString& dbPath);
    // True while a recordset of this process holds the database file open.
    static bool DatabaseIsOpen(const CString& dbPath);
    // True when the file opens read-only as an intact database that has this table
    // (a text file, an empty or a damaged file is none).
    static bool IsDatabaseWithTable(const CString& dbPath, const CString& table);
    // Whether a query gives a row, asked through a read-only connection of its own (which
    // any thread may do while no other connection writes the file); nothing when it cannot
    // be told (no database, no such table or column, the file busy).
    static std::optional<bool> QueryHasRow(const CString& dbPath, const std::string& sql);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::db
