// The stock list: built from the receipt lists through the function menu's stock page,
// its dispatched pieces deleted; and a build killed half-way.
#include "ExchangeTest.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <sys/wait.h>

#include <sqlite3.h>

#include "Keyboards.h"
#include "StockList.h"

extern char** environ;

namespace {

using Row = std::vector<std::string>;

class Stock : public ExchangeApp {
protected:
    std::vector<std::string> Headers()
    {
        std::vector<std::string> v;
        for (auto& r : Query("SELECT ID_File, Riadok28 FROM WDL_Hlavicka ORDER BY ID_File"))
            v.push_back(r[0] + ":" + r[1]);
        return v;
    }
};

TEST_F(Stock, FirstBuildMovesEveryUndispatchedPieceIntoANewStockList)
{
    Start();
    AddList(1, "PRVY", " ", 0, 3);
    AddList(2, "DRUHY", " ", 1, 3, {2}); // its second log went out already
    AddList(3, "VYDAJ", "V", 0, 2);
    Build();
    EXPECT_EQ(boxTexts, (Strings{L"Vytvoriť zásobník a", L"vymazať zoznamy?", L"Zoznamy príjmu budú", L"vymazané!",
                                 L"Pokračovať?"}));

    auto stock = Query("SELECT ID_File, Riadok28, Datum, Riadok29, Prenos, Typ, Riadok1 FROM WDL_Hlavicka "
                       "WHERE ID_File = 0");
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_EQ(stock[0], (Row{"0", "Zasobnik  ", "03.02.2024", "03.02.2024 09:05", "0", "", ""}));
    EXPECT_EQ(Headers(), (std::vector<std::string>{"0:Zasobnik  ", "3:VYDAJ"}));
    // Logs in the order of the lists and of their ID, numbered from 0.
    EXPECT_EQ(Pieces("WDL_Vyrezy"), (Rows{{"0", "0", "1001"}, {"0", "1", "1002"}, {"0", "2", "1003"},
                                          {"0", "3", "2001"}, {"0", "4", "2003"},
                                          {"3", "0", "3001"}, {"3", "1", "3002"}}));
    // Poles move too, with a numbering of their own.
    EXPECT_EQ(Pieces("WDL_Tyce"), (Rows{{"0", "0", "1502"}, {"0", "1", "2502"}, {"3", "0", "3502"}}));
    EXPECT_EQ(Pieces("WDL_Rovnacka"), (Rows{{"0", "0", "1501"}, {"0", "1", "2501"}, {"3", "0", "3501"}}));
    EXPECT_EQ(Pieces("WDL_Rezivo"), (Rows{{"0", "0", "1503"}, {"0", "1", "2503"}, {"3", "0", "3503"}}));
    // Values other than the list and the number move unchanged.
    EXPECT_EQ(Query("SELECT Drevina, Dlzka, Priemer, Kubatura, Vyber FROM WDL_Vyrezy WHERE Cislo = 2003"),
              (Rows{{"SM", "400", "23", "13", "0"}}));
}

TEST_F(Stock, LaterBuildsContinueTheNumberingAndTakeEveryReceiptList)
{
    Start();
    AddList(1, "PRVY", " ", 0, 2);
    Build();
    // A receipt list in any transfer state (the model list too), and a user list
    // named like the stock list: all are receipts.
    AddList(4, "MODEL", " ", 9, 1);
    AddList(5, "Zasobnik", " ", 2, 2);
    AddList(6, "VSETKO", " ", 1, 2, {1, 2}); // every log went out
    AddList(7, "CISLA", "C", 0, 1);
    Build();
    EXPECT_EQ(Headers(), (std::vector<std::string>{"0:Zasobnik  ", "7:CISLA"}));
    EXPECT_EQ(Pieces("WDL_Vyrezy"), (Rows{{"0", "0", "1001"}, {"0", "1", "1002"}, {"0", "2", "4001"},
                                          {"0", "3", "5001"}, {"0", "4", "5002"}, {"7", "0", "7001"}}));
    EXPECT_EQ(Pieces("WDL_Tyce"),
              (Rows{{"0", "0", "1502"}, {"0", "1", "4502"}, {"0", "2", "5502"}, {"0", "3", "6502"}, {"7", "0", "7502"}}));
    // Nothing is left under a list that is gone.
    for (const char* t : {"WDL_Vyrezy", "WDL_Rovnacka", "WDL_Tyce", "WDL_Rezivo"})
        EXPECT_TRUE(Query(std::string("SELECT ID FROM ") + t + " WHERE ID_File NOT IN (0, 7)").empty()) << t;

    // "Nie" changes nothing.
    AddList(8, "NOVY", " ", 0, 1);
    for (std::deque<int> no : {std::deque<int>{IDC_BOX_NO}, std::deque<int>{IDC_BOX_YES, IDC_BOX_NO}}) {
        answers = no;
        Build();
        EXPECT_EQ(Headers().size(), 3u);
    }
}

TEST_F(Stock, AListThatCannotBeMovedStaysWholeAndTheListsBeforeItAreMoved)
{
    Start();
    AddList(1, "PRVY", " ", 0, 2);
    AddList(2, "DRUHY", " ", 0, 2);
    AddList(3, "TRETI", " ", 0, 2);
    // The header of list 2 cannot be deleted: its moves are undone and the build stops.
    Exec("CREATE TRIGGER keep2 BEFORE DELETE ON WDL_Hlavicka WHEN old.ID_File = 2 BEGIN SELECT RAISE(ABORT, 'x'); END");
    Build();
    EXPECT_EQ(Headers(), (std::vector<std::string>{"0:Zasobnik  ", "2:DRUHY", "3:TRETI"}));
    EXPECT_EQ(Pieces("WDL_Vyrezy"), (Rows{{"0", "0", "1001"}, {"0", "1", "1002"}, {"2", "0", "2001"}, {"2", "1", "2002"},
                                          {"3", "0", "3001"}, {"3", "1", "3002"}}));
    EXPECT_EQ(Pieces("WDL_Tyce"), (Rows{{"0", "0", "1502"}, {"2", "0", "2502"}, {"3", "0", "3502"}}));

    // Once the cause is gone, the next build numbers on after what was moved.
    Exec("DROP TRIGGER keep2");
    Build();
    EXPECT_EQ(Headers(), (std::vector<std::string>{"0:Zasobnik  "}));
    EXPECT_EQ(Pieces("WDL_Vyrezy"), (Rows{{"0", "0", "1001"}, {"0", "1", "1002"}, {"0", "2", "2001"}, {"0", "3", "2002"},
                                          {"0", "4", "3001"}, {"0", "5", "3002"}}));
}

TEST_F(Stock, DeleteDispatchedTouchesOnlyTheStockList)
{
    Start();
    AddList(1, "PRVY", " ", 0, 3);
    AddList(2, "VYDAJ", "V", 0, 2, {1});
    // No stock list: nothing happens.
    DeleteDispatched();
    EXPECT_EQ(boxTexts, (Strings{L"Vymazať odvezené kusy", L"zo zásobníka?"}));
    EXPECT_EQ(Query("SELECT ID FROM WDL_Vyrezy").size(), 5u);

    Build();
    Exec("UPDATE WDL_Vyrezy SET Vyber = 1 WHERE Cislo IN (1001, 1003)");
    Exec("UPDATE WDL_Tyce SET Vyber = 1 WHERE ID_File = 0");
    answers = {IDC_BOX_NO};
    DeleteDispatched();
    EXPECT_EQ(Query("SELECT ID FROM WDL_Vyrezy").size(), 5u);
    DeleteDispatched();
    EXPECT_EQ(Pieces("WDL_Vyrezy"), (Rows{{"0", "1", "1002"}, {"2", "0", "2001"}, {"2", "1", "2002"}}));
    EXPECT_EQ(Pieces("WDL_Tyce"), (Rows{{"2", "0", "2502"}}));
}

// Counts of what a half-done build must keep: every undispatched piece once, either in
// its own list (when the list is still there, whole) or in the stock list.
void CheckNothingLostOrTwice(sqlite3* db, int lists, int logs)
{
    auto rows = [&](const std::string& sql) {
        Rows out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row r;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                r.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            out.push_back(r);
        }
        sqlite3_finalize(st);
        return out;
    };
    std::set<int> remaining;
    for (auto& r : rows("SELECT ID_File FROM WDL_Hlavicka WHERE ID_File <> 0"))
        remaining.insert(std::stoi(r[0]));
    for (const char* table : {"WDL_Vyrezy", "WDL_Rovnacka", "WDL_Tyce", "WDL_Rezivo"}) {
        SCOPED_TRACE(table);
        const int perList = std::string(table) == "WDL_Vyrezy" ? logs : 1;
        std::multiset<std::string> seen;
        std::set<std::string> stockIds;
        for (auto& r : rows(std::string("SELECT ID_File, ID, Cislo FROM ") + table)) {
            seen.insert(r[2]);
            if (r[0] == "0")
                EXPECT_TRUE(stockIds.insert(r[1]).second) << "stock ID twice: " << r[1];
            else
                EXPECT_TRUE(remaining.count(std::stoi(r[0]))) << "piece of a deleted list: " << r[2];
        }
        for (int list = 1; list <= lists; ++list) {
            for (int n = 1; n <= perList; ++n) {
                // Log 1 of every list was dispatched: it stays with its list or goes with it.
                const bool dispatched = perList > 1 && n == 1;
                const int cislo = perList > 1 ? list * 1000 + n : list * 1000 + 500 + (table[4] == 'R' && table[6] == 'v' ? 1 : std::string(table) == "WDL_Tyce" ? 2 : 3);
                const size_t count = seen.count(std::to_string(cislo));
                if (dispatched)
                    EXPECT_EQ(count, remaining.count(list)) << cislo;
                else
                    EXPECT_EQ(count, 1u) << cislo;
            }
        }
    }
}

TEST_F(Stock, ABuildKilledHalfWayLosesAndDuplicatesNothing)
{
    Start();
    const int lists = 200, logs = 6;
    std::string sql = "BEGIN;";
    for (int id = 1; id <= lists; ++id)
        sql += AddListSql(id, "L" + std::to_string(id), " ", 0, logs, {1});
    Exec(sql + "COMMIT;");
    theApp.ExitInstance();
    started = false;
    const std::string before = ReadBytes(Db());

    // The build runs in a program of its own, which is killed in the middle of moving
    // the logs of list 100, after it has written part of its work into the file.
    const std::string child = std::string(WDL_BIN_DIR) + "/stock_build_child";
    char* argv[] = {const_cast<char*>(child.c_str()), nullptr};
    setenv("WDL_KILL_AFTER_MOVES", std::to_string(99 * (logs - 1) + 3).c_str(), 1);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, child.c_str(), nullptr, nullptr, argv, environ);
    unsetenv("WDL_KILL_AFTER_MOVES");
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_NE(ReadBytes(Db()), before);
    EXPECT_TRUE(std::filesystem::exists(Db() + "-journal"));

    // The next use of the file finds every list as it was before the build.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Db().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    CheckNothingLostOrTwice(db, lists, logs);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM WDL_Hlavicka"), (Rows{{std::to_string(lists)}}));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM WDL_Vyrezy WHERE ID_File = 0"), (Rows{{"0"}}));

    // A second build does the work and still loses nothing.
    Start();
    ASSERT_TRUE(stock::BuildStock());
    CheckNothingLostOrTwice(db, lists, logs);
    sqlite3_close(db);
    EXPECT_EQ(Query("SELECT ID_File FROM WDL_Hlavicka").size(), 1u);
    EXPECT_EQ(Query("SELECT DISTINCT ID FROM WDL_Vyrezy").size(), size_t(lists * (logs - 1)));
}

} // namespace
