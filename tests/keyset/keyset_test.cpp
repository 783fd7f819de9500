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
