// Keyset cursors: the members are the rows there when the cursor was opened, whatever
// this program writes, commits or rolls back before the cursor is first used.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SqlRecordset.h"
#include "TestDevice.h"

using platform::db::SqlRecordset;

namespace {

const CString kDb = L"\\K\\k.cdb";

bool Exec(const CString& sql)
{
    SqlRecordset r;
    return r.Open(sql, kDb);
}

// Names from the first record to the end.
std::vector<std::string> Walk(SqlRecordset& r)
{
    std::vector<std::string> out;
    for (r.MoveFirst(); !r.IsEOF(); r.MoveNext())
        out.push_back(CString(r.FieldValue(1).bstrVal).ToUtf8());
    return out;
}

void MakeTable()
{
    SqlRecordset create;
    ASSERT_TRUE(create.Open(L"CREATE DATABASE '" + kDb + L"'", L""));
    ASSERT_TRUE(Exec(L"CREATE TABLE T (ID INTEGER, Name VARCHAR(8))"));
    ASSERT_TRUE(Exec(L"INSERT INTO T VALUES (1, 'a')"));
    ASSERT_TRUE(Exec(L"INSERT INTO T VALUES (2, 'b')"));
    ASSERT_TRUE(Exec(L"INSERT INTO T VALUES (3, 'c')"));
}

} // namespace

TEST(Keyset, MembersAreTheRowsAtOpenWhateverIsWrittenBeforeTheFirstUse)
{
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        long count;                     // RecordCount at the first use
        std::vector<std::string> walk;  // then the rows met
    } cases[] = {
        {"row inserted by a statement", [] { ASSERT_TRUE(Exec(L"INSERT INTO T VALUES (0, 'z')")); }, 3, {"a", "b", "c"}},
        {"row added through another cursor", [] {
             SqlRecordset w;
             ASSERT_TRUE(w.Open(L"SELECT * FROM T", kDb));
             ASSERT_TRUE(w.AddNew());
             ASSERT_TRUE(w.Update({0, 1}, {VARIANT::FromLong(0), VARIANT::FromText(L"z")}, false));
         }, 3, {"a", "b", "c"}},
        {"row deleted through another cursor", [] {
             SqlRecordset w;
             ASSERT_TRUE(w.Open(L"SELECT * FROM T ORDER BY ID", kDb));
             ASSERT_TRUE(w.MoveNext());
             ASSERT_TRUE(w.Delete());
         }, 3, {"a", "c"}},
        {"row changed out of the order", [] { ASSERT_TRUE(Exec(L"UPDATE T SET ID = 9 WHERE Name = 'a'")); }, 3, {"a", "b", "c"}},
        {"insert committed in a transaction", [] {
             ASSERT_TRUE(SqlRecordset::BeginTransaction(kDb));
             ASSERT_TRUE(Exec(L"INSERT INTO T VALUES (0, 'z')"));
             ASSERT_TRUE(SqlRecordset::CommitTransaction(kDb));
         }, 3, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDevice dev;
        MakeTable();
        SqlRecordset r;
        ASSERT_TRUE(r.Open(L"SELECT * FROM T ORDER BY ID", kDb));
        c.meanwhile();
        EXPECT_EQ(r.RecordCount(), c.count);
        EXPECT_EQ(Walk(r), c.walk);
    }
}

TEST(Keyset, ACursorOpenedInATransactionKeepsARolledBackRowAsGone)
{
    TestDevice dev;
    MakeTable();
    ASSERT_TRUE(SqlRecordset::BeginTransaction(kDb));
    ASSERT_TRUE(Exec(L"INSERT INTO T VALUES (0, 'z')"));
    SqlRecordset r;
    ASSERT_TRUE(r.Open(L"SELECT * FROM T ORDER BY ID", kDb));
    ASSERT_TRUE(SqlRecordset::RollbackTransaction(kDb));
    EXPECT_EQ(r.RecordCount(), 4); // counted until a move finds it gone
    EXPECT_EQ(Walk(r), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(r.RecordCount(), 3);
    ASSERT_TRUE(Exec(L"INSERT INTO T VALUES (5, 'e')"));
    EXPECT_EQ(Walk(r), (std::vector<std::string>{"a", "b", "c"}));
}

// Forward-only results: one pass in the keyset cursor's order, the rows of the moment of Open.
TEST(Forward, GivesTheKeysetOrderOneRowAtATime)
{
    TestDevice dev;
    MakeTable();
    ASSERT_TRUE(Exec(L"INSERT INTO T VALUES (2, 'd')")); // a tie in ID: row id order
    ASSERT_TRUE(Exec(L"INSERT INTO T VALUES (0, 'z')"));
    for (const wchar_t* sql : {L"SELECT * FROM T ORDER BY ID", L"SELECT * FROM T WHERE ID >= 1 ORDER BY ID", L"SELECT * FROM T"}) {
        SCOPED_TRACE(CString(sql).ToUtf8());
        SqlRecordset keyset, forward;
        ASSERT_TRUE(keyset.Open(sql, kDb));
        ASSERT_TRUE(forward.OpenForward(sql, kDb));
        EXPECT_FALSE(forward.IsBOF());
        EXPECT_EQ(forward.RecordCount(), -1);
        EXPECT_EQ(forward.FieldValue(0).vt, VT_I4);
        EXPECT_EQ(Walk(forward), Walk(keyset));
        EXPECT_TRUE(forward.IsEOF());
        EXPECT_FALSE(forward.MovePrevious());
        EXPECT_FALSE(forward.MoveFirst());
        EXPECT_FALSE(forward.ReadFailed());
    }
    SqlRecordset forward;
    ASSERT_TRUE(forward.OpenForward(L"SELECT * FROM T ORDER BY ID", kDb));
    EXPECT_FALSE(forward.AddNew());
    EXPECT_FALSE(forward.Update({1}, {VARIANT::FromText(L"w")}, true));
    EXPECT_FALSE(forward.Delete());
    ASSERT_TRUE(forward.OpenForward(L"SELECT * FROM T WHERE ID > 5", kDb));
    EXPECT_TRUE(forward.IsEOF());
    EXPECT_TRUE(forward.IsBOF());
    EXPECT_FALSE(forward.ReadFailed());
}

TEST(Forward, WritesWhileItIsOpenLeaveItTheRowsOfItsOpen)
{
    TestDevice dev;
    MakeTable();
    SqlRecordset forward;
    ASSERT_TRUE(forward.OpenForward(L"SELECT * FROM T ORDER BY ID", kDb));
    EXPECT_EQ(CString(forward.FieldValue(1).bstrVal).ToUtf8(), "a");
    ASSERT_TRUE(Exec(L"INSERT INTO T VALUES (9, 'z')"));
    ASSERT_TRUE(Exec(L"UPDATE T SET Name = 'B' WHERE ID = 2"));
    ASSERT_TRUE(Exec(L"DELETE FROM T WHERE ID = 3"));
    std::vector<std::string> rest;
    for (; !forward.IsEOF(); forward.MoveNext())
        rest.push_back(CString(forward.FieldValue(1).bstrVal).ToUtf8());
    EXPECT_EQ(rest, (std::vector<std::string>{"a", "b", "c"}));
}

// A keyset cursor that writes a row keeps the rows it fetched around it, and reads its own
// write back; a write from elsewhere still makes it fetch afresh.
TEST(Keyset, AnUpdateThroughTheCursorIsReadBackWithTheRowsAroundIt)
{
    TestDevice dev;
    MakeTable();
    SqlRecordset r;
    ASSERT_TRUE(r.Open(L"SELECT * FROM T ORDER BY ID", kDb));
    ASSERT_TRUE(r.MoveFirst());
    ASSERT_TRUE(r.Update({1}, {VARIANT::FromText(L"A")}, true));
    ASSERT_TRUE(r.MoveNext());
    ASSERT_TRUE(Exec(L"UPDATE T SET Name = 'C' WHERE ID = 3")); // from elsewhere
    ASSERT_TRUE(r.Update({1}, {VARIANT::FromText(L"B")}, true));
    EXPECT_EQ(CString(r.FieldValue(1).bstrVal).ToUtf8(), "B");
    EXPECT_EQ(Walk(r), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_TRUE(SqlRecordset::BeginTransaction(kDb));
    ASSERT_TRUE(r.MoveFirst());
    ASSERT_TRUE(r.Update({0, 1}, {VARIANT::FromLong(7), VARIANT::FromText(L"x")}, false));
    EXPECT_EQ(r.FieldValue(0).lVal, 7);
    ASSERT_TRUE(SqlRecordset::RollbackTransaction(kDb));
    EXPECT_EQ(Walk(r), (std::vector<std::string>{"A", "B", "C"}));
    SqlRecordset other;
    ASSERT_TRUE(other.Open(L"SELECT * FROM T ORDER BY ID", kDb));
    EXPECT_EQ(Walk(other), (std::vector<std::string>{"A", "B", "C"}));
}

// The save's steps: a row added through the cursor, a step behind it and one back stand on
// it again with its values; a row rolled back or deleted since is stepped over.
TEST(Keyset, AStepBackFromTheEndAfterAnAddStandsOnTheAddedRowWhileItIsThere)
{
    struct Case {
        const char* what;
        bool inTransaction;                // the add joins a transaction...
        std::function<void()> afterAdd;    // ...and this runs after it
        std::string back;                  // the row a step back from the end stands on
        long count;
    } cases[] = {
        {"added and committed", false, [] {}, "d", 4},
        {"a write from elsewhere since", false, [] { ASSERT_TRUE(Exec(L"UPDATE T SET Name = 'D' WHERE ID = 4")); }, "D", 4},
        {"deleted through another cursor", false, [] {
             SqlRecordset w;
             ASSERT_TRUE(w.Open(L"SELECT * FROM T ORDER BY ID", kDb));
             ASSERT_TRUE(w.MoveLast());
             ASSERT_TRUE(w.Delete());
         }, "c", 3},
        {"rolled back", true, [] { ASSERT_TRUE(SqlRecordset::RollbackTransaction(kDb)); }, "c", 3},
        {"committed in its transaction", true, [] { ASSERT_TRUE(SqlRecordset::CommitTransaction(kDb)); }, "d", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDevice dev;
        MakeTable();
        SqlRecordset r;
        ASSERT_TRUE(r.Open(L"SELECT * FROM T ORDER BY ID", kDb));
        ASSERT_TRUE(r.MoveLast());
        ASSERT_TRUE(r.MoveNext());
        ASSERT_TRUE(r.IsEOF());
        if (c.inTransaction) {
            ASSERT_TRUE(SqlRecordset::BeginTransaction(kDb));
        }
        ASSERT_TRUE(r.AddNew());
        ASSERT_TRUE(r.Update({0, 1}, {VARIANT::FromLong(4), VARIANT::FromText(L"d")}, !c.inTransaction));
        ASSERT_FALSE(r.IsEOF());
        ASSERT_TRUE(r.MoveNext());
        ASSERT_TRUE(r.IsEOF());
        c.afterAdd();
        ASSERT_TRUE(r.MovePrevious());
        ASSERT_FALSE(r.IsBOF());
        EXPECT_EQ(CString(r.FieldValue(1).bstrVal).ToUtf8(), c.back);
        ASSERT_TRUE(r.MoveNext());
        EXPECT_TRUE(r.IsEOF());
        EXPECT_EQ(r.RecordCount(), c.count);
        std::vector<std::string> walk{"a", "b", "c"};
        if (c.count == 4)
            walk.push_back(c.back);
        EXPECT_EQ(Walk(r), walk);
    }
}

// The rows of a cursor whose ids were read but whose values cannot be read any more are a
// failed read: none of them is taken as deleted.
TEST(Keyset, RowsThatCannotBeReadAfterTheirIdsAreAFailedReadNotDeletedRows)
{
    TestDevice dev;
    MakeTable();
    SqlRecordset r;
    ASSERT_TRUE(r.Open(L"SELECT * FROM T ORDER BY ID", kDb));
    ASSERT_EQ(r.RecordCount(), 3); // the ids are read, no value yet
    EXPECT_FALSE(r.ReadFailed());
    ASSERT_TRUE(Exec(L"DROP TABLE T"));
    r.MoveFirst();
    EXPECT_TRUE(r.ReadFailed());
    EXPECT_EQ(r.RecordCount(), 3);
}
