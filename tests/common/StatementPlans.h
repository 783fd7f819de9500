#pragma once
// The statements that a program runs on its database, as SQLite runs them, and how SQLite
// finds their rows. For tests that link SQLite.
#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// Records the statements of every database connection opened while it lives (through
// SQLite's statement trace). A connection that is closed again is forgotten, so what is
// left are the statements of connections still open: a running program's, not those of
// the short-lived connections of the test's own queries.
class StatementRecorder {
public:
    StatementRecorder()
    {
        Instance() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&OnOpen));
    }
    ~StatementRecorder()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&OnOpen));
        Instance() = nullptr;
    }
    StatementRecorder(const StatementRecorder&) = delete;
    StatementRecorder& operator=(const StatementRecorder&) = delete;

    // Statements of the connections still open, each once.
    std::set<std::string> Statements() const
    {
        std::set<std::string> all;
        for (const auto& [db, statements] : m_byConnection)
            all.insert(statements.begin(), statements.end());
        return all;
    }

private:
    static StatementRecorder*& Instance()
    {
        static StatementRecorder* instance = nullptr;
        return instance;
    }
    static int OnOpen(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, &OnTrace, nullptr);
        return SQLITE_OK;
    }
    static int OnTrace(unsigned type, void*, void* p, void* x)
    {
        StatementRecorder* self = Instance();
        if (!self)
            return 0;
        if (type == SQLITE_TRACE_CLOSE) {
            self->m_byConnection.erase(static_cast<sqlite3*>(p));
        } else if (type == SQLITE_TRACE_STMT) {
            const char* sql = static_cast<const char*>(x);
            if (sql && sql[0] != '-') // "-- ..." marks a trigger's statements
                self->m_byConnection[sqlite3_db_handle(static_cast<sqlite3_stmt*>(p))].insert(sql);
        }
        return 0;
    }

    std::map<sqlite3*, std::set<std::string>> m_byConnection;
};

// The lines of EXPLAIN QUERY PLAN for a statement ("SEARCH WDL_Vyrezy USING INDEX ..."),
// from a read-only connection of its own; one line with the error when it cannot be planned.
inline std::vector<std::string> QueryPlan(const std::string& dbFile, const std::string& sql)
{
    std::vector<std::string> lines;
    sqlite3* h = nullptr;
    sqlite3_open_v2(dbFile.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    } else {
        lines.push_back(std::string("error: ") + sqlite3_errmsg(h));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(h);
    return lines;
}
