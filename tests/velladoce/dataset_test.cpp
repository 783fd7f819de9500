// Datasets against a real database file in a fresh device folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TestDevice.h"
#include "VellADOCEApp.h"
#include "VellDBDataset.h"
#include "Wnd.h"

namespace {

using FT = CVellDBField;

// Every PieceDataset points at this one array, so two datasets in a test share their field values:
// a Read through one replaces what the other's fields hold. Amount has three digits, a point and
// two decimals, so it prints six characters wide.
CVellDBField PieceFields[] = {
    CVellDBField(L"ID", FT::FT_LONG, 6, 0, FF_INDEX),
    CVellDBField(L"Name", FT::FT_BSTR, 8, 0),
    CVellDBField(L"Amount", FT::FT_LONG, 3, 2, 0),
};

class PieceDataset : public CVellDBDataset {
public:
    explicit PieceDataset(const wchar_t* table = L"Pieces")
    {
        m_strTable = table;
        m_pFields = PieceFields;
        m_nFields = 3;
    }
};

// Reads the database file directly, as another program would.
class SqlFile {
public:
    // Opens without the create flag, so looking at a database that the datasets failed to make
    // cannot create it by accident.
    explicit SqlFile(const std::string& path) { sqlite3_open_v2(path.c_str(), &m_h, SQLITE_OPEN_READWRITE, nullptr); }
    ~SqlFile() { sqlite3_close_v2(m_h); }
    // Returns the first column of each row as text, with SQL NULL as "NULL". SQL that does not
    // compile gives a single "error: ..." element, so a failed comparison shows SQLite's message.
    std::vector<std::string> Column(const std::string& sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return {"error: " + std::string(sqlite3_errmsg(m_h))};
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            out.push_back(t ? t : "NULL");
        }
        sqlite3_finalize(st);
        return out;
    }
    bool Exec(const std::string& sql) { return sqlite3_exec(m_h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* m_h = nullptr;
};

using Strings = std::vector<std::string>;

class DatasetTest : public testing::Test {
protected:
    void SetUp() override { g_DBPath = L"\\WDL_CE\\WDL_CE.cdb"; }
    void TearDown() override { g_DBPath = L""; }
    std::string File() const { return dev.path("WDL_CE/WDL_CE.cdb"); }

    // Appends one row. The dataset must stand at the end, since SaveDS on a current row would
    // overwrite it. The saved row becomes current, so the closing MoveNextDS goes back to the end
    // and calls can follow one another.
    static void Add(CVellDBDataset& ds, long id, const wchar_t* name, long amount)
    {
        ds.Field(L"ID")->SetLValue(id);
        ds.Field(L"Name")->SetBstrValue(name);
        ds.Field(L"Amount")->SetLValue(amount);
        ASSERT_TRUE(ds.Eof());
        ASSERT_TRUE(ds.SaveDS());
        ds.MoveNextDS();
    }
    // Names of the rows from the current one to the end.
    static Strings Walk(CVellDBDataset& ds)
    {
        Strings names;
        // Moving only changes the position; Read has to follow before the fields are used. The
        // walk leaves the dataset at the end.
        for (; !ds.Eof(); ds.MoveNextDS()) {
            ds.Read();
            names.push_back(ds.Field(L"Name")->GetBstrValue().ToUtf8());
        }
        return names;
    }

    TestDevice dev;
};

} // namespace

TEST_F(DatasetTest, FirstResetCreatesDatabaseTableAndOneIndexPerTable)
{
    PieceDataset a, b(L"Other");
    // The ORDER BY column is the one marked FF_INDEX in the column array; the same mark gives the
    // table its index, checked below.
    EXPECT_EQ(a.ReadStatement(L"ID = 5").str(), L"SELECT * FROM Pieces WHERE ID = 5 ORDER BY ID");
    // Neither file nor table exists yet, so this read has to make both. The result is empty, which
    // puts the dataset at its beginning and its end at once.
    a.Reset(L"ID = 5");
    b.Reset(L"");
    EXPECT_TRUE(a.Eof());
    EXPECT_TRUE(a.Bof());
    EXPECT_EQ(a.RecordCount(), 0);
    EXPECT_EQ(a.m_pRecordset->GetFieldCount(), 3);

    SqlFile db(File());
    EXPECT_EQ(db.Column("SELECT sql FROM sqlite_master WHERE type='table' ORDER BY name"),
              (Strings{"CREATE TABLE Other (ID INTEGER, Name VARCHAR(8), Amount INTEGER)",
                       "CREATE TABLE Pieces (ID INTEGER, Name VARCHAR(8), Amount INTEGER)"}));
    // The join gives one row for each column of each index, so a single "ID" means exactly one
    // index over one column.
    for (const char* t : {"Other", "Pieces"})
        EXPECT_EQ(db.Column(std::string("SELECT ii.name FROM pragma_index_list('") + t + "') il, pragma_index_info(il.name) ii"),
                  Strings{"ID"}) << t;
}

TEST_F(DatasetTest, SaveAtTheEndAppendsAndMakesTheRowCurrentThenOverwrites)
{
    PieceDataset ds;
    ds.Reset(L"");
    ds.Field(L"ID")->SetLValue(1);
    ds.Field(L"Name")->SetBstrValue(L"Smrek");
    ds.Field(L"Amount")->SetLValue(1250);
    // The empty result stands at its end, so this save inserts. The new row is then current, so
    // the second save updates it and the count stays at 1.
    ASSERT_TRUE(ds.SaveDS());
    EXPECT_FALSE(ds.Eof());
    ds.Field(L"Name")->SetBstrValue(L"Buk");
    ASSERT_TRUE(ds.SaveDS());
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(SqlFile(File()).Column("SELECT ID || '|' || Name || '|' || Amount FROM Pieces"), Strings{"1|Buk|1250"});

    ds.Reset(L"");
    // Emptied first, so the values checked next can only have come from the file through Read.
    ds.ClearFields();
    EXPECT_TRUE(ds.Read());
    EXPECT_EQ(ds.Field(L"Amount")->GetLValue(), 1250);
    // 1250 with two decimals is 12.50, padded to six characters. After the value is set to 0
    // below, the field shows six blanks, because Amount lacks FF_SHOWZERO.
    EXPECT_EQ(ds.LoadFormated(L"Amount").str(), L" 12.50");
    EXPECT_FALSE(ds.DSChanged());
    ds.Field(L"Amount")->SetLValue(0);
    EXPECT_TRUE(ds.DSChanged());
    EXPECT_EQ(ds.Field(L"Amount")->GetFormatedValue().str(), L"      ");
    ds.MoveNextDS();
    EXPECT_FALSE(ds.DSChanged());
}

TEST_F(DatasetTest, CursorEdgesOnOneRecord)
{
    PieceDataset ds;
    ds.Reset(L"");
    Add(ds, 1, L"A", 100);
    ds.Reset(L"");
    // Bof is true on the first record itself, not in front of it, so MovePrevDS there returns
    // false and the record stays current.
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.MovePrevDS());
    EXPECT_FALSE(ds.Eof());
    ds.Read();
    EXPECT_EQ(ds.Field(L"Name")->GetBstrValue().str(), L"A");
    // Stepping from the last record to the end counts as a move and returns true; only a further
    // step returns false.
    EXPECT_TRUE(ds.MoveNextDS());
    EXPECT_TRUE(ds.Eof());
    EXPECT_FALSE(ds.MoveNextDS());
    EXPECT_FALSE(ds.Bof());
    EXPECT_TRUE(ds.MovePrevDS());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.MoveLastDS());
    EXPECT_TRUE(ds.MoveFirstDS());
}

TEST_F(DatasetTest, KeysetKeepsItsMembersInOrder)
{
    PieceDataset ds, other;
    ds.Reset(L"");
    Add(ds, 2, L"B", 500);
    Add(ds, 1, L"C", 600);
    Add(ds, 2, L"A", 700); // same key as B: the earlier row comes first
    Add(ds, 3, L"D", 800);

    // All four amounts exceed 100. The order is by ID, then by insertion: C has 1, B and A have 2,
    // D has 3.
    ds.Reset(L"Amount > 100");
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(Walk(ds), (Strings{"C", "B", "A", "D"}));

    // A row updated out of the filter stays; a row deleted elsewhere is skipped.
    ds.MoveFirstDS();
    ds.Read();
    // C no longer meets "Amount > 100", but the members were fixed by Reset, so the next walk
    // still shows it.
    ds.Field(L"Amount")->SetLValue(0);
    ASSERT_TRUE(ds.SaveDS());
    EXPECT_TRUE(other.ExecSQL(L"DELETE FROM Pieces WHERE Name = 'A'"));
    ds.MoveFirstDS();
    EXPECT_EQ(Walk(ds), (Strings{"C", "B", "D"}));

    // Delete keeps the position on the deleted row until the next move.
    ds.MoveFirstDS();
    // The position is now on B. A, the next member, is already gone from the table, so the move
    // after the delete has to pass over it and land on D.
    ds.MoveNextDS();
    ds.Delete();
    EXPECT_FALSE(ds.Eof());
    EXPECT_TRUE(ds.MoveNextDS());
    ds.Read();
    EXPECT_EQ(ds.Field(L"Name")->GetBstrValue().str(), L"D");
    // C and D are left; neither the row deleted here nor the one deleted through the other dataset
    // is counted.
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.MoveFirstDS();
    EXPECT_EQ(Walk(ds), (Strings{"C", "D"}));

    // A row added through the dataset is appended and current, whatever its key.
    ds.ClearFields();
    ds.Field(L"ID")->SetLValue(0);
    ds.Field(L"Name")->SetBstrValue(L"E");
    ASSERT_TRUE(ds.SaveDS());
    ds.Read();
    EXPECT_EQ(ds.Field(L"Name")->GetBstrValue().str(), L"E");
    EXPECT_TRUE(ds.MoveNextDS());
    EXPECT_TRUE(ds.Eof());
    // Only a new Reset sorts again: E has ID 0 and moves from the end to the front.
    ds.Reset(L"");
    EXPECT_EQ(Walk(ds), (Strings{"E", "C", "D"}));
}

TEST_F(DatasetTest, LongResultsSeeChangesMadeAfterOpenInBothDirections)
{
    PieceDataset ds, other;
    ds.Reset(L"");
    {
        CVellDBTransaction t;
        for (long id = 0; id < 300; ++id) {
            ds.Field(L"ID")->SetLValue(id);
            ds.Field(L"Name")->SetBstrValue(CString::Formatted(L"n%d", int(id)));
            // Each insert makes its row current, so without the MoveNextDS that follows, the next
            // save would overwrite it and one row would remain.
            ASSERT_TRUE(ds.SaveDSNoUpdate());
            ds.MoveNextDS();
        }
        ASSERT_TRUE(t.Commit());
    }
    ds.Reset(L"");
    ds.Read(); // rows ahead are fetched now; the changes below must still show
    // Removes IDs 3, 10, 17 and so on up to 297, which is 43 rows, and leaves 257. ID 250 leaves
    // remainder 5, so it survives to be renamed below.
    ASSERT_TRUE(other.ExecSQL(L"DELETE FROM Pieces WHERE ID % 7 = 3"));
    other.Reset(L"ID = 250");
    other.Read();
    other.Field(L"Name")->SetBstrValue(L"changed");
    ASSERT_TRUE(other.SaveDS());

    Strings expected;
    for (long id = 0; id < 300; ++id)
        if (id % 7 != 3)
            expected.push_back(id == 250 ? "changed" : "n" + std::to_string(id));
    EXPECT_EQ(Walk(ds), expected);
    EXPECT_EQ(ds.RecordCount(), long(expected.size()));

    Strings backwards;
    ASSERT_TRUE(ds.MoveLastDS());
    // The body runs before the move is tested, so the last record is read first, and the first is
    // read before MovePrevDS returns false. Inserting at the front restores ascending order for
    // the comparison.
    do {
        ds.Read();
        backwards.insert(backwards.begin(), ds.Field(L"Name")->GetBstrValue().ToUtf8());
    } while (ds.MovePrevDS());
    EXPECT_EQ(backwards, expected);
}

TEST_F(DatasetTest, DropTableWhileAnotherDatasetIsOpen)
{
    PieceDataset reader, dropper;
    reader.Reset(L"");
    Add(reader, 1, L"A", 100);
    Add(reader, 2, L"B", 200);
    reader.Reset(L"");
    reader.Read();

    // The reader stands on a row with its result still open, which must not stop the table from
    // being dropped.
    dropper.DeleteTable();
    EXPECT_EQ(SqlFile(File()).Column("SELECT count(*) FROM sqlite_master WHERE name = 'Pieces'"), Strings{"0"});

    // The open dataset finds its rows gone, and a save into them fails.
    EXPECT_FALSE(reader.SaveDS());
    // The return value is left unchecked on purpose of the test's promise: what counts is that the
    // dataset reaches its end, so a loop over vanished rows stops.
    reader.MoveNextDS();
    EXPECT_TRUE(reader.Eof());
    EXPECT_FALSE(reader.MoveNextDS());
    // The next read creates the table again, empty.
    reader.Reset(L"");
    EXPECT_TRUE(reader.Eof() && reader.Bof());
}

TEST_F(DatasetTest, SaveReportsAFailedUpdate)
{
    PieceDataset ds, other;
    ds.Reset(L"");
    Add(ds, 1, L"A", 100);
    ds.Reset(L"");
    ASSERT_TRUE(other.ExecSQL(L"DELETE FROM Pieces"));
    // The dataset still stands on the deleted row, so a save is an update that finds no row. It
    // must report failure and not insert the row again, which the count of 0 confirms.
    ds.Read();
    EXPECT_FALSE(ds.SaveDS());
    EXPECT_FALSE(ds.SaveDSNoUpdate());
    EXPECT_EQ(SqlFile(File()).Column("SELECT count(*) FROM Pieces"), Strings{"0"});

    // A dataset whose read failed has nothing to write into, and its loops end.
    ds.Reset(L"NoSuchColumn = 1");
    EXPECT_FALSE(ds.m_pRecordset->IsOpen());
    EXPECT_EQ(ds.m_pRecordset->GetFieldCount(), -1);
    EXPECT_TRUE(ds.Eof() && ds.Bof());
    EXPECT_FALSE(ds.MoveNextDS());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_FALSE(ds.SaveDS());
}

TEST_F(DatasetTest, ValuesReadAsTheColumnsDeclaredType)
{
    {
        // Its only task is to create the table; it is gone before the rows are inserted through
        // the direct connection.
        PieceDataset ds;
        ds.Reset(L"");
    }
    SqlFile db(File());
    ASSERT_TRUE(db.Exec("INSERT INTO Pieces VALUES (1, NULL, NULL)"));
    // SQLite keeps 'abc' as text even in an INTEGER column, so the dataset has to turn it into the
    // number 0 when reading.
    ASSERT_TRUE(db.Exec("INSERT INTO Pieces VALUES (2, 'B', 'abc')"));
    ASSERT_TRUE(db.Exec("CREATE TABLE Old (ID INTEGER)")); // made by an older column array
    ASSERT_TRUE(db.Exec("INSERT INTO Old VALUES (7)"));

    PieceDataset ds, old(L"Old");
    ds.Reset(L"");
    // A leftover value: Read must replace it with an empty string for the NULL column, not leave
    // it standing.
    ds.Field(L"Name")->SetBstrValue(L"keep?");
    ds.Read();
    EXPECT_EQ(ds.Field(L"Name")->m_vValue.vt, VT_BSTR);
    EXPECT_EQ(ds.Field(L"Name")->GetBstrValue().str(), L"");
    EXPECT_EQ(ds.Field(L"Amount")->m_vValue.vt, VT_I4);
    EXPECT_EQ(ds.Field(L"Amount")->GetLValue(), 0);
    ds.MoveNextDS();
    ds.Read();
    EXPECT_EQ(ds.Field(L"Amount")->GetLValue(), 0);
    // Behind the last record there is no record: nothing reads as a "0" text.
    ds.MoveNextDS();
    ASSERT_TRUE(ds.Eof());
    ds.Read();
    EXPECT_EQ(ds.Field(L"Name")->GetBstrValue().str(), L"");
    EXPECT_EQ(ds.Field(L"ID")->GetLValue(), 0);
    EXPECT_EQ(ds.LoadFormated(L"Name").str(), L"        ");

    old.Reset(L"");
    // The count follows the table, which has one column, while Name and Amount exist only in the
    // column array. These two must still read as empty text and a number of their declared types.
    EXPECT_EQ(old.m_pRecordset->GetFieldCount(), 1);
    old.Read();
    EXPECT_EQ(old.Field(L"ID")->GetLValue(), 7);
    EXPECT_EQ(old.Field(L"Name")->m_vValue.vt, VT_BSTR);
    EXPECT_EQ(old.Field(L"Name")->GetBstrValue().str(), L"");
    EXPECT_EQ(old.Load(L"Amount").vt, VT_I4);
    EXPECT_EQ(old.LoadFormated(L"Name").str(), L"        ");
    // An index beyond the last column gives a numeric value and not a failure.
    EXPECT_EQ(old.m_pRecordset->GetFieldValue(5).vt, VT_I4);
}

// The appending form (used on the DAT export's forward pass, straight from the statement)
// gives what LoadFormated gives, whatever the file holds and however the rows are read.
TEST_F(DatasetTest, AppendFormatedGivesWhatLoadFormatedGivesWhateverIsStored)
{
    {
        PieceDataset ds;
        ds.Reset(L"");
    }
    SqlFile db(File());
    // The rows cover NULL, text in a number column, letters outside ASCII, a negative number, a
    // fraction, a blob, a number too wide for its column, an empty string and zero.
    const char* rows = "VALUES (1, NULL, NULL), (2, 'B', 'abc'), (3, 'čučoriedka dlhá', -1234), (4, 12, 1.5), "
                       "(5, x'00ff', 99999), (6, 'ok', 7), (7, '', 0)";
    ASSERT_TRUE(db.Exec(std::string("INSERT INTO Pieces ") + rows));
    // Columns of other declared types than the column array's.
    ASSERT_TRUE(db.Exec("CREATE TABLE Mixed (ID INTEGER, Name INTEGER, Amount VARCHAR(8))"));
    ASSERT_TRUE(db.Exec(std::string("INSERT INTO Mixed ") + rows));

    for (const wchar_t* table : {L"Pieces", L"Mixed"}) {
        for (int pass = 0; pass < 3; ++pass) { // forward, forward with a write meanwhile, keyset
            SCOPED_TRACE(CString(table).ToUtf8() + " pass " + std::to_string(pass));
            PieceDataset ds(table);
            if (pass < 2)
                ds.ResetForward(L"");
            else
                ds.Reset(L"");
            if (pass == 1) { // a write through the same connection: the rest is read in ahead
                PieceDataset other;
                // Sets each ID to itself, so the stored values stay the same, but it is a real
                // write in the middle of the forward read. It writes to Pieces in the Mixed round
                // too.
                ASSERT_TRUE(other.ExecSQL(L"UPDATE Pieces SET ID = ID"));
            }
            int n = 0;
            for (; !ds.Eof(); ds.MoveNextDS(), ++n) {
                // The valid columns are 0 to 2; -1 and 3 check that both forms agree just outside
                // the range as well.
                for (int c = -1; c <= 3; ++c) {
                    // Starts with a character of its own, so the check also fails if the call
                    // replaces the string instead of adding to it.
                    std::wstring appended = L"<";
                    ds.AppendFormated(c, appended);
                    EXPECT_EQ(appended, L"<" + ds.LoadFormated(c).str()) << "row " << n << " column " << c;
                }
            }
            // All seven rows must come through, including those read in ahead when the write
            // interrupts the pass.
            EXPECT_EQ(n, 7);
        }
    }
}

TEST_F(DatasetTest, UnknownColumnNameIsShownAndColumnZeroUsed)
{
    PieceDataset ds;
    Strings shown;
    // Answers each message box with OK and records its caption and text; without it the box would
    // wait for a user.
    platform::SetModalHook([&](HWND box) {
        shown.push_back(platform::LastMessageBoxCaption().ToUtf8() + ": " + platform::LastMessageBoxText().ToUtf8());
        platform::ClickDlgButton(box, IDOK);
    });
    EXPECT_EQ(ds.Field(L"id"), &PieceFields[0]); // names match case and all
    EXPECT_EQ(ds.LoadFormated(L"Nothing").str(), L"");
    platform::SetModalHook(nullptr);
    EXPECT_EQ(shown, (Strings{"Field doesn't exist!: id", "Field doesn't exist!: Nothing"}));
}

TEST_F(DatasetTest, ExecSqlCreatesAMissingTableAndRunsAgain)
{
    PieceDataset ds;
    // Nothing has been opened yet, so the table is missing when the statement is first tried. It
    // succeeds only because the table is then created and the statement repeated.
    EXPECT_TRUE(ds.ExecSQL(L"DELETE FROM Pieces WHERE ID = 3"));
    EXPECT_EQ(SqlFile(File()).Column("SELECT count(*) FROM sqlite_master WHERE name = 'Pieces'"), Strings{"1"});
    // The call returns false and the table is still there afterwards, so the second statement did
    // not run.
    EXPECT_FALSE(ds.ExecSQL(L"DELETE FROM Pieces; DROP TABLE Pieces")); // one statement at a time
    EXPECT_EQ(SqlFile(File()).Column("SELECT count(*) FROM sqlite_master WHERE name = 'Pieces'"), Strings{"1"});
}

TEST_F(DatasetTest, UnflushedSavesAreCommittedByTheNextFlush)
{
    PieceDataset ds;
    ds.Reset(L"");
    for (long id = 1; id <= 3; ++id) {
        ds.Field(L"ID")->SetLValue(id);
        ASSERT_TRUE(ds.SaveDSNoUpdate());
        ds.MoveNextDS();
    }
    SqlFile db(File());
    // Read through a separate connection, which sees only committed rows. The three saves are
    // still pending, and the flush by SaveDS for row 4 brings the count from 0 to 4 in one step.
    EXPECT_EQ(db.Column("SELECT count(*) FROM Pieces"), Strings{"0"}); // still one open batch
    ds.Field(L"ID")->SetLValue(4);
    ASSERT_TRUE(ds.SaveDS());
    EXPECT_EQ(db.Column("SELECT count(*) FROM Pieces"), Strings{"4"});

    // A statement after unflushed saves is committed together with them at once.
    ds.MoveNextDS();
    // The MoveNextDS before this left row 4, so ID 5 is appended and does not overwrite it.
    ds.Field(L"ID")->SetLValue(5);
    ASSERT_TRUE(ds.SaveDSNoUpdate());
    ASSERT_TRUE(ds.ExecSQL(L"DELETE FROM Pieces WHERE ID = 1"));
    EXPECT_EQ(db.Column("SELECT ID FROM Pieces ORDER BY ID"), (Strings{"2", "3", "4", "5"}));
}

TEST_F(DatasetTest, TransactionKeepsAllOrNothing)
{
    PieceDataset pieces, others(L"Other");
    pieces.Reset(L"");
    others.Reset(L"");
    {
        // Leaving this block without Commit undoes everything, including the rows that Add wrote
        // with SaveDS, which outside a transaction commits at once.
        CVellDBTransaction t;
        ASSERT_TRUE(t.IsActive());
        Add(pieces, 1, L"A", 1);
        Add(others, 2, L"B", 2);
        // Issued through the dataset of the other table: the SQL text decides which table is
        // touched, and both datasets work in the same transaction.
        EXPECT_TRUE(others.ExecSQL(L"DELETE FROM Pieces"));
    } // not committed: rolled back
    SqlFile db(File());
    // Both datasets still hold rows that were rolled back. Reading again empties them, which Add
    // below relies on, since it requires the end position.
    pieces.Reset(L"");
    others.Reset(L"");
    EXPECT_EQ(db.Column("SELECT (SELECT count(*) FROM Pieces) || '/' || (SELECT count(*) FROM Other)"), Strings{"0/0"});

    CVellDBTransaction t;
    Add(pieces, 1, L"A", 1);
    Add(others, 2, L"B", 2);
    EXPECT_EQ(db.Column("SELECT count(*) FROM Pieces"), Strings{"0"});
    EXPECT_TRUE(t.Commit());
    EXPECT_EQ(db.Column("SELECT (SELECT count(*) FROM Pieces) || '/' || (SELECT count(*) FROM Other)"), Strings{"1/1"});
}

TEST_F(DatasetTest, DisconnectClosesTheFileSoACopyCanReplaceIt)
{
    PieceDataset ds;
    ds.Reset(L"");
    Add(ds, 1, L"Saved", 1);
    namespace fs = std::filesystem;
    // Copied while the dataset is still connected, so the saved row must already be in the main
    // file and not only in a journal beside it.
    fs::copy_file(File(), dev.path("backup.cdb"));
    Add(ds, 2, L"Later", 2);

    ds.Disconnect();
    EXPECT_TRUE(ds.Eof());
    // Nothing of the database is open any more.
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        // An entry that cannot be read as a link sets the error code and gives an empty path,
        // which never equals the database path, so the loop goes on without throwing.
        std::error_code ec;
        EXPECT_NE(fs::read_symlink(e.path(), ec).string(), File());
    }
    fs::copy_file(dev.path("backup.cdb"), File(), fs::copy_options::overwrite_existing);
    ds.Connect();
    ds.Reset(L"");
    // "Later" was saved after the copy was made, so finding only "Saved" proves that the replaced
    // file is the one being read.
    EXPECT_EQ(Walk(ds), Strings{"Saved"});
}

TEST_F(DatasetTest, SavedRowSurvivesTheProcessBeingKilled)
{
    // The pipe tells the parent that SaveDS has returned, so the kill cannot come before the save.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PieceDataset ds;
        ds.Reset(L"");
        ds.Field(L"ID")->SetLValue(9);
        ds.Field(L"Name")->SetBstrValue(L"Durable");
        char ok = ds.SaveDS() ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        // The child waits here to be killed. It must not return, or it would run destructors and
        // go on with the test run as a second process.
        for (;;)
            pause();
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of blocking for good.
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    // SIGKILL cannot be caught, so the child gets no chance to flush or close. Waiting for it
    // ensures that it is gone before the file is checked.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    EXPECT_EQ(ok, '1');
    EXPECT_EQ(SqlFile(File()).Column("SELECT Name FROM Pieces WHERE ID = 9"), Strings{"Durable"});
}
