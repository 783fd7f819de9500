#include "SqlRecordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "BusyWait.h"
#include "DeviceFiles.h"
#include "Format.h"
#include "RegularFile.h"

namespace platform::db {
namespace {

// ---- device paths --------------------------------------------------------------

// "\A\B" -> <device folder>/A/B; empty for no name or one that would leave the folder.
std::string DeviceFile(const CString& devicePath)
{
    if (devicePath.str().find_first_not_of(L"\\/. ") == std::wstring::npos)
        return {};
    return platform::HostPath(devicePath);
}

// ---- open database files -------------------------------------------------------

struct Db {
    std::string file;
    sqlite3* h = nullptr;
    int refs = 0;
    bool batch = false;      // an implicit transaction of unflushed writes is open
    int depth = 0;           // explicit (nested) transactions
    uint64_t generation = 0; // bumped by every write, so fetched rows are re-read
    // Keyset cursors whose row ids are still to be read: they are read at the cursor's
    // first use, or before anything changes the database, whichever comes first. Forward
    // results still reading are here too: they take in their remaining rows before a write.
    std::unordered_set<void*> pendingKeys;
};

void (*g_readKeys)(void*) = nullptr;

int g_openTransactions = 0; // over every database
std::function<void()> g_transactionsEnded;

void TransactionEnded()
{
    if (--g_openTransactions == 0 && g_transactionsEnded)
        g_transactionsEnded();
}

void ReadPendingKeys(Db* db)
{
    while (!db->pendingKeys.empty())
        g_readKeys(*db->pendingKeys.begin()); // each one leaves the set
}

std::map<std::string, Db*>& Dbs()
{
    static auto* dbs = new std::map<std::string, Db*>; // outlives every static object
    return *dbs;
}

bool Exec(Db* db, const char* sql)
{
    return sqlite3_exec(db->h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool CommitBatch(Db* db)
{
    if (!db->batch)
        return true;
    bool ok = Exec(db, "COMMIT");
    db->batch = !ok && !sqlite3_get_autocommit(db->h);
    return ok;
}

void CommitAllBatches()
{
    for (auto& [file, db] : Dbs())
        if (db->depth == 0)
            CommitBatch(db);
}

// The modes that make every commit durable when it returns; false when the file does
// not take them (journal_mode answers with the mode in force, not with an error).
bool Configure(sqlite3* h)
{
    platform::SetBusyWait(h, platform::Store::Database);
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(h, "PRAGMA journal_mode=DELETE", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)
        && sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete") == 0;
    sqlite3_finalize(st);
    return ok && sqlite3_exec(h, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK;
}

Db* AcquireDb(const std::string& file)
{
    if (file.empty())
        return nullptr;
    auto& dbs = Dbs();
    if (auto it = dbs.find(file); it != dbs.end()) {
        ++it->second->refs;
        return it->second;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return nullptr; // opening never creates: CREATE DATABASE does
    sqlite3* h = nullptr;
    // One thread (the user interface) uses the database: no locking inside SQLite.
    if (sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(h);
        return nullptr;
    }
    if (!Configure(h)) {
        sqlite3_close_v2(h);
        return nullptr;
    }
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        std::atexit(CommitAllBatches);
    }
    auto* db = new Db;
    db->file = file;
    db->h = h;
    db->refs = 1;
    dbs[file] = db;
    return db;
}

void ReleaseDb(Db* db)
{
    if (!db || --db->refs > 0)
        return;
    if (db->depth == 0)
        CommitBatch(db);
    sqlite3_close_v2(db->h); // an unfinished explicit transaction rolls back
    Dbs().erase(db->file);
    delete db;
}

Db* FindDb(const CString& dbPath)
{
    auto& dbs = Dbs();
    auto it = dbs.find(DeviceFile(dbPath));
    return it == dbs.end() ? nullptr : it->second;
}

// A write without flush opens the batch; a flushed one commits it.
void BeforeWrite(Db* db, bool flush)
{
    ReadPendingKeys(db);
    if (!flush && db->depth == 0 && !db->batch)
        db->batch = Exec(db, "BEGIN");
}

bool AfterWrite(Db* db, bool flush)
{
    ++db->generation;
    if (flush && db->depth == 0)
        return CommitBatch(db);
    return true;
}

// ---- statement text ------------------------------------------------------------

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsWordChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

void SkipSpace(std::string_view s, size_t& i)
{
    while (i < s.size() && IsSpace(s[i]))
        ++i;
}

// Reads the keyword kw (case-insensitive, whole word) at i.
bool Keyword(std::string_view s, size_t& i, std::string_view kw)
{
    SkipSpace(s, i);
    if (s.size() - i < kw.size())
        return false;
    for (size_t k = 0; k < kw.size(); ++k)
        if (std::toupper((unsigned char)s[i + k]) != kw[k])
            return false;
    if (i + kw.size() < s.size() && IsWordChar(s[i + kw.size()]))
        return false;
    i += kw.size();
    return true;
}

// Reads a table or index name: plain, "quoted" or [bracketed].
bool Identifier(std::string_view s, size_t& i, std::string& out)
{
    SkipSpace(s, i);
    if (i >= s.size())
        return false;
    size_t start = i;
    if (s[i] == '"' || s[i] == '[' || s[i] == '`') {
        char close = s[i] == '[' ? ']' : s[i];
        size_t j = s.find(close, i + 1);
        if (j == std::string_view::npos || j == i + 1)
            return false;
        i = j + 1;
    } else {
        while (i < s.size() && IsWordChar(s[i]))
            ++i;
        if (i == start)
            return false;
    }
    out = std::string(s.substr(start, i - start));
    return true;
}

std::string Trimmed(const CString& statement)
{
    std::string s = statement.ToUtf8();
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && (IsSpace(s[e - 1]) || s[e - 1] == ';'))
        --e;
    return s.substr(b, e - b);
}

// Position of a top-level keyword (outside quotes and parentheses) in s, or npos.
size_t FindTopLevel(std::string_view s, std::string_view kw)
{
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : c;
            size_t j = s.find(close, i + 1);
            if (j == std::string_view::npos)
                return std::string_view::npos;
            i = j;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (i == 0 || !IsWordChar(s[i - 1]))) {
            size_t k = i;
            if (Keyword(s, k, kw))
                return i;
        }
    }
    return std::string_view::npos;
}

// "SELECT * FROM t <rest>" with rest empty or starting with WHERE / ORDER BY:
// the table and the rest, so that the row ids can be taken in the same order.
bool ParseTableSelect(std::string_view s, std::string& table, std::string& rest)
{
    size_t i = 0;
    if (!Keyword(s, i, "SELECT"))
        return false;
    SkipSpace(s, i);
    if (i >= s.size() || s[i] != '*')
        return false;
    ++i;
    if (!Keyword(s, i, "FROM") || !Identifier(s, i, table))
        return false;
    size_t r = i;
    SkipSpace(s, r);
    size_t k = r;
    if (r < s.size() && !Keyword(s, k, "WHERE") && !Keyword(s, k = r, "ORDER"))
        return false;
    rest = std::string(s.substr(i));
    return true;
}

// The query of a table select for `what` (the row ids, or every column) in the order of
// the select: ORDER BY ties (and an unordered result) go by row id.
std::string OrderedQuery(const std::string& what, const std::string& table, const std::string& rest)
{
    std::string r = rest;
    size_t limit = FindTopLevel(r, "LIMIT");
    std::string tail;
    if (limit != std::string::npos) {
        tail = " " + r.substr(limit);
        r.erase(limit);
    }
    while (!r.empty() && IsSpace(r.back()))
        r.pop_back();
    r += FindTopLevel(r, "ORDER") != std::string::npos ? ", rowid" : " ORDER BY rowid";
    return "SELECT " + what + " FROM " + table + r + tail;
}

// Index names are per table on the device and per database here:
// "CREATE INDEX n ON t ..." becomes "CREATE INDEX n_t ON t ...".
std::string PerTableIndexName(const std::string& s)
{
    size_t i = 0;
    if (!Keyword(s, i, "CREATE"))
        return s;
    size_t k = i;
    if (Keyword(s, k, "UNIQUE"))
        i = k;
    if (!Keyword(s, i, "INDEX"))
        return s;
    k = i;
    if (Keyword(s, k, "IF") && Keyword(s, k, "NOT") && Keyword(s, k, "EXISTS"))
        i = k;
    SkipSpace(s, i);
    size_t nameStart = i;
    std::string name, table;
    if (!Identifier(s, i, name))
        return s;
    size_t nameEnd = i;
    if (!Keyword(s, i, "ON") || !Identifier(s, i, table))
        return s;
    auto plain = [](const std::string& id) {
        return id.front() == '"' || id.front() == '[' || id.front() == '`' ? id.substr(1, id.size() - 2) : id;
    };
    std::string unique = plain(name) + "_" + plain(table);
    std::string quoted = "\"";
    for (char c : unique)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    return s.substr(0, nameStart) + quoted + s.substr(nameEnd);
}

// "CREATE DATABASE '<path>'": the path, or false.
bool ParseCreateDatabase(std::string_view s, std::string& path)
{
    size_t i = 0;
    if (!Keyword(s, i, "CREATE") || !Keyword(s, i, "DATABASE"))
        return false;
    SkipSpace(s, i);
    if (i >= s.size() || s[i] != '\'' || s.back() != '\'' || s.size() - i < 2)
        return false;
    path = std::string(s.substr(i + 1, s.size() - i - 2));
    return true;
}

bool IsIntegerDecl(const char* decl)
{
    if (!decl)
        return false;
    for (const char* p = decl; p[0] && p[1] && p[2]; ++p)
        if (std::toupper((unsigned char)p[0]) == 'I' && std::toupper((unsigned char)p[1]) == 'N'
            && std::toupper((unsigned char)p[2]) == 'T')
            return true;
    return false;
}

std::string QuoteName(const std::string& name)
{
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + '"';
}

} // namespace

// ---- the recordset -------------------------------------------------------------

enum class ColKind { Int, Text, Dynamic };

struct Column {
    std::string name;
    ColKind kind = ColKind::Text;
};

// A stored value as its column's kind gives it: text of a text column (empty when something
// else is stored there), a number of an integer column (0 for anything else), and what is
// stored in a column of no declared kind (a number when it is not text).
static RawField RawValue(ColKind kind, sqlite3_stmt* st, int i)
{
    RawField v;
    const int t = sqlite3_column_type(st, i);
    v.text = kind == ColKind::Text || (kind == ColKind::Dynamic && t == SQLITE_TEXT);
    if (v.text && t == SQLITE_TEXT) {
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        if (s)
            v.utf8 = std::string_view(s, size_t(sqlite3_column_bytes(st, i)));
    } else if (!v.text && (kind == ColKind::Dynamic || t == SQLITE_INTEGER)) {
        v.number = long(LONG(sqlite3_column_int64(st, i)));
    }
    return v;
}

struct SqlRecordset::Impl {
    Db* db = nullptr; // held from the first Open on that file until destruction
    bool open = false;
    bool failed = false; // a read of this result failed: its rows are not all there
    bool keyset = false; // updatable; else a snapshot in rows
    std::string table;   // as written in the statement
    std::vector<Column> cols;
    std::vector<sqlite3_int64> keys;
    sqlite3_int64 maxKey = 0;
    std::vector<std::vector<VARIANT>> rows;
    std::vector<char> gone; // deleted rows, skipped by moves
    long live = 0;
    long pos = 0;           // -1 before the first record, n behind the last
    bool curDeleted = false;
    bool pendingNew = false;
    sqlite3_stmt* fetch = nullptr;
    std::map<std::string, sqlite3_stmt*> writes;

    // Rows fetched together by their ids: positions [winFirst, winFirst + winRows.size()).
    static constexpr int kWindow = 128;
    struct Fetched {
        bool exists = false;
        std::vector<VARIANT> values;
    };
    std::vector<Fetched> winRows;
    long winFirst = 0;
    uint64_t winGen = 0;
    // The row this cursor wrote last (insert or update), there as long as nothing else was
    // written since: a move over it needs no read (the save's "anything before the new
    // record?" steps back over the row just saved).
    long writtenPos = -1;
    uint64_t writtenGen = 0;

    // A forward-only result: the rows come from one statement as the cursor moves, the
    // current one read straight from the statement; before a write the current row and
    // the rows still to come are read in.
    bool forward = false;
    bool forwardEnd = false;          // behind the last row
    bool onStream = false;            // the current row is the statement's
    sqlite3_stmt* stream = nullptr;   // still reading
    std::vector<VARIANT> current;     // the current row once read in
    std::deque<std::vector<VARIANT>> ahead;

    ~Impl()
    {
        Reset();
        ReleaseDb(db);
    }

    long Count() const
    {
        Keys();
        return long(keyset ? keys.size() : rows.size());
    }

    // The row ids of the keyset, read on first need.
    sqlite3_stmt* keyQuery = nullptr;
    void Keys() const
    {
        if (keyQuery)
            const_cast<Impl*>(this)->ReadKeys();
    }
    void ReadKeys()
    {
        if (forward) {
            ReadAhead();
            return;
        }
        sqlite3_stmt* st = keyQuery;
        keyQuery = nullptr;
        db->pendingKeys.erase(this);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            keys.push_back(sqlite3_column_int64(st, 0));
            maxKey = std::max(maxKey, keys.back());
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) { // unreadable (locked, damaged): an empty cursor, said so
            keys.clear();
            failed = true;
        }
        live = long(keys.size());
        gone.assign(keys.size(), 0);
    }

    // Steps the statement to its next row; false at its end or when it failed.
    bool StepStream()
    {
        int rc = sqlite3_step(stream);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            failed = true; // the rows are not all there: said by ReadFailed
        EndStream();
        return false;
    }

    std::vector<VARIANT> StreamRow() const
    {
        std::vector<VARIANT> row(cols.size());
        for (size_t i = 0; i < cols.size(); ++i)
            row[i] = Typed(cols[i].kind, stream, int(i));
        return row;
    }

    void EndStream()
    {
        if (!stream)
            return;
        sqlite3_finalize(stream);
        stream = nullptr;
        db->pendingKeys.erase(this);
    }

    // Reads in the current row and the rows still to come, so that a write cannot change
    // what the result gives.
    void ReadAhead()
    {
        if (onStream) {
            current = StreamRow();
            onStream = false;
        }
        while (stream && StepStream())
            ahead.push_back(StreamRow());
    }

    // Moves a forward result to its next row.
    void StepForward()
    {
        onStream = false;
        current.clear();
        if (!ahead.empty()) {
            current = std::move(ahead.front());
            ahead.pop_front();
        } else if (stream && StepStream()) {
            onStream = true;
        } else {
            forwardEnd = true;
        }
    }

    VARIANT ForwardValue(int column) const
    {
        if (forwardEnd)
            return VARIANT::FromLong(0);
        return onStream ? Typed(cols[size_t(column)].kind, stream, column) : current[size_t(column)];
    }

    void Reset()
    {
        if (keyQuery) {
            sqlite3_finalize(keyQuery);
            keyQuery = nullptr;
            db->pendingKeys.erase(this);
        }
        EndStream();
        forward = forwardEnd = onStream = false;
        current.clear();
        ahead.clear();
        if (fetch)
            sqlite3_finalize(fetch);
        fetch = nullptr;
        for (auto& [sql, st] : writes)
            sqlite3_finalize(st);
        writes.clear();
        open = keyset = failed = false;
        table.clear();
        cols.clear();
        keys.clear();
        maxKey = 0;
        rows.clear();
        gone.clear();
        live = 0;
        pos = 0;
        curDeleted = pendingNew = false;
        winRows.clear();
        writtenPos = -1;
    }

    bool UseFile(const CString& dbPath)
    {
        std::string file = DeviceFile(dbPath);
        if (db && db->file == file)
            return true;
        ReleaseDb(db);
        db = AcquireDb(file);
        return db != nullptr;
    }

    static VARIANT Typed(ColKind kind, sqlite3_stmt* st, int i)
    {
        const RawField v = RawValue(kind, st, i);
        return v.text ? VARIANT::FromText(CString::FromUtf8(v.utf8)) : VARIANT::FromLong(v.number);
    }

    VARIANT Empty(int i) const
    {
        return cols[size_t(i)].kind == ColKind::Text ? VARIANT::FromText(CString()) : VARIANT::FromLong(0);
    }

    // The fetched row at p, or null when it no longer exists. Rows are fetched by id
    // in windows of positions in the direction of travel, and fetched again after
    // any write.
    const Fetched* Fetch(long p)
    {
        if (p < 0 || p >= Count())
            return nullptr;
        if (!keyset)
            return nullptr; // snapshots are read from rows
        long n = Count();
        if (winGen != db->generation || p < winFirst || p >= winFirst + long(winRows.size())) {
            long first = p < winFirst && p > winFirst - kWindow ? std::max(0L, p - kWindow + 1) : p;
            long last = std::min(n, first + kWindow);
            winFirst = first;
            winGen = db->generation;
            winRows.assign(size_t(last - first), Fetched());
            if (!fetch && !PrepareWindow()) { // rows that could not be read are not taken as deleted
                failed = true;
                winRows.clear();
                return nullptr;
            }
            std::unordered_map<sqlite3_int64, size_t> at;
            int param = 1;
            for (long i = first; i < last; ++i)
                if (!gone[size_t(i)]) {
                    at.emplace(keys[size_t(i)], size_t(i - first));
                    sqlite3_bind_int64(fetch, param++, keys[size_t(i)]);
                }
            int ncols = std::min(sqlite3_column_count(fetch) - 1, int(cols.size()));
            int rc;
            while ((rc = sqlite3_step(fetch)) == SQLITE_ROW) {
                auto it = at.find(sqlite3_column_int64(fetch, 0));
                if (it == at.end())
                    continue;
                Fetched& f = winRows[it->second];
                f.exists = true;
                f.values.reserve(size_t(ncols));
                for (int i = 0; i < ncols; ++i)
                    f.values.push_back(Typed(cols[size_t(i)].kind, fetch, i + 1));
            }
            sqlite3_reset(fetch);
            sqlite3_clear_bindings(fetch);
            if (rc != SQLITE_DONE) { // rows that could not be read are not taken as deleted
                failed = true;
                winRows.clear();
                return nullptr;
            }
        }
        const Fetched& f = winRows[size_t(p - winFirst)];
        return f.exists ? &f : nullptr;
    }

    // After this cursor changed row p alone, and the fetched rows were current before:
    // row p is fetched again and the other fetched rows stay.
    void RefetchAfterOwnUpdate(long p)
    {
        winGen = db->generation;
        if (p < winFirst || p >= winFirst + long(winRows.size()))
            return;
        Fetched& f = winRows[size_t(p - winFirst)];
        f = Fetched();
        // One row by its id (the window's statement would build its list of 128 ids for it).
        sqlite3_stmt* one = Prepared(OneRowQuery(table));
        if (!one) {
            winGen = db->generation - 1; // fetched afresh at the next use
            return;
        }
        sqlite3_bind_int64(one, 1, keys[size_t(p)]);
        int ncols = std::min(sqlite3_column_count(one) - 1, int(cols.size()));
        int rc = sqlite3_step(one);
        if (rc == SQLITE_ROW) {
            f.exists = true;
            for (int i = 0; i < ncols; ++i)
                f.values.push_back(Typed(cols[size_t(i)].kind, one, i + 1));
            rc = sqlite3_step(one);
        }
        sqlite3_reset(one);
        if (rc != SQLITE_DONE)
            winGen = db->generation - 1; // fetched afresh at the next use
    }

    bool Usable(long p)
    {
        if (!keyset)
            return true;
        Keys();
        if (gone[size_t(p)])
            return false;
        if (p == writtenPos && writtenGen == db->generation)
            return true;
        if (Fetch(p))
            return true;
        if (failed)
            return false;
        gone[size_t(p)] = 1; // deleted elsewhere
        --live;
        return false;
    }

    // Leaves a pending new record or a deleted current record before a move.
    void LeaveCurrent()
    {
        pendingNew = false;
        curDeleted = false;
    }

    bool AtBOF() const
    {
        if (forward)
            return !open || (forwardEnd && pos == 0);
        Keys();
        return !open || (!pendingNew && !curDeleted && (live == 0 || pos < 0));
    }
    bool AtEOF() const
    {
        if (forward)
            return !open || forwardEnd;
        Keys();
        return !open || (!pendingNew && !curDeleted && (live == 0 || pos >= Count()));
    }

    sqlite3_stmt* Prepared(const std::string& sql)
    {
        if (auto it = writes.find(sql); it != writes.end())
            return it->second;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db->h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return nullptr;
        }
        writes[sql] = st;
        return st;
    }

    void Bind(sqlite3_stmt* st, int index, const Column& col, const VARIANT& v)
    {
        if (col.kind == ColKind::Int) {
            long n = v.vt == VT_I4 ? v.lVal : v.vt == VT_BSTR ? platform::ParseLong(v.bstrVal.str()) : 0;
            sqlite3_bind_int64(st, index, n);
        } else {
            std::string t;
            if (v.vt == VT_BSTR)
                t = v.bstrVal.ToUtf8();
            else if (v.vt == VT_I4)
                t = std::to_string(v.lVal);
            sqlite3_bind_text(st, index, t.data(), int(t.size()), SQLITE_TRANSIENT);
        }
    }

    // One row by its id: the columns of a keyset cursor, and the row read back after its
    // own update.
    static std::string OneRowQuery(const std::string& tableName)
    {
        return "SELECT rowid, * FROM " + tableName + " WHERE rowid = ?1";
    }

    // The window's statement (128 ids) costs several times the one-row statement to
    // prepare, and many cursors are opened without reading a row: it is prepared when the
    // cursor first reads rows.
    bool PrepareWindow()
    {
        std::string fetchSql = "SELECT rowid, * FROM " + table + " WHERE rowid IN (?1";
        for (int i = 2; i <= kWindow; ++i)
            fetchSql += ", ?" + std::to_string(i);
        fetchSql += ")";
        if (sqlite3_prepare_v2(db->h, fetchSql.c_str(), -1, &fetch, nullptr) == SQLITE_OK)
            return true;
        sqlite3_finalize(fetch);
        fetch = nullptr;
        return false;
    }

    bool OpenKeyset(const std::string& tableName, const std::string& rest)
    {
        const std::string oneSql = OneRowQuery(tableName);
        sqlite3_stmt* one = Prepared(oneSql);
        if (!one)
            return false;
        int n = sqlite3_column_count(one);
        for (int i = 1; i < n; ++i) {
            const char* decl = sqlite3_column_decltype(one, i);
            cols.push_back({sqlite3_column_name(one, i), IsIntegerDecl(decl) ? ColKind::Int : ColKind::Text});
        }
        sqlite3_stmt* st = nullptr;
        std::string keySql = OrderedQuery("rowid", tableName, rest);
        bool ok = sqlite3_prepare_v2(db->h, keySql.c_str(), -1, &st, nullptr) == SQLITE_OK;
        if (!ok) {
            sqlite3_finalize(st);
            sqlite3_finalize(one);
            writes.erase(oneSql);
            cols.clear();
            keys.clear();
            return false;
        }
        // A large table's ids are not read until the cursor is used.
        keyQuery = st;
        db->pendingKeys.insert(this);
        keyset = true;
        table = tableName;
        return true;
    }

    bool OpenForwardTable(const std::string& tableName, const std::string& rest)
    {
        std::string sql = OrderedQuery("*", tableName, rest);
        if (sqlite3_prepare_v2(db->h, sql.c_str(), -1, &stream, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stream);
            stream = nullptr;
            return false;
        }
        int n = sqlite3_column_count(stream);
        for (int i = 0; i < n; ++i) {
            const char* decl = sqlite3_column_decltype(stream, i);
            cols.push_back({sqlite3_column_name(stream, i), IsIntegerDecl(decl) ? ColKind::Int : ColKind::Text});
        }
        forward = true;
        table = tableName;
        db->pendingKeys.insert(this);
        StepForward();
        if (failed) { // not even the first row could be read
            cols.clear();
            return false;
        }
        return true;
    }

    // Runs a statement and keeps what it returns as a read-only snapshot.
    bool RunStatement(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db->h, sql.c_str(), -1, &st, &tail) != SQLITE_OK || !st) {
            sqlite3_finalize(st);
            return false;
        }
        if (tail && *tail) { // one statement per call
            std::string_view rest(tail);
            size_t i = 0;
            SkipSpace(rest, i);
            if (i < rest.size()) {
                sqlite3_finalize(st);
                return false;
            }
        }
        bool reads = sqlite3_stmt_readonly(st);
        int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            const char* decl = sqlite3_column_decltype(st, i);
            cols.push_back({sqlite3_column_name(st, i),
                            !decl ? ColKind::Dynamic : IsIntegerDecl(decl) ? ColKind::Int : ColKind::Text});
        }
        if (!reads) {
            BeforeWrite(db, true);
            // A statement outside a transaction is on disk when it returns, so the
            // unflushed saves before it are committed first rather than joined.
            if (db->depth == 0)
                CommitBatch(db);
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::vector<VARIANT> row;
            for (int i = 0; i < n; ++i)
                row.push_back(Typed(cols[size_t(i)].kind, st, i));
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        if (!reads)
            ++db->generation;
        if (rc != SQLITE_DONE) {
            cols.clear();
            rows.clear();
            return false;
        }
        return true;
    }
};

SqlRecordset::SqlRecordset() : d(std::make_unique<Impl>()) {}
SqlRecordset::~SqlRecordset() = default;

bool SqlRecordset::Open(const CString& statement, const CString& dbPath)
{
    g_readKeys = [](void* impl) { static_cast<Impl*>(impl)->ReadKeys(); };
    d->Reset();
    std::string sql = Trimmed(statement);

    std::string created;
    if (ParseCreateDatabase(sql, created)) {
        std::string file = DeviceFile(CString::FromUtf8(created));
        std::error_code ec;
        if (file.empty() || std::filesystem::exists(file, ec))
            return false;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        platform::RemoveLinkAt(file); // the database is made here, not where a link points
        sqlite3* h = nullptr;
        bool ok = sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
        ok = ok && Configure(h) && sqlite3_exec(h, "PRAGMA user_version = 0", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close_v2(h);
        d->open = ok;
        return ok;
    }

    if (!d->UseFile(dbPath))
        return false;

    size_t i = 0;
    bool query = Keyword(sql, i, "SELECT");
    if (query && d->db->depth == 0)
        CommitBatch(d->db); // a query ends the batch of unflushed writes

    std::string table, rest;
    bool ok = (query && ParseTableSelect(sql, table, rest) && d->OpenKeyset(table, rest))
              || d->RunStatement(query ? sql : PerTableIndexName(sql));
    d->open = ok;
    if (!ok)
        d->Reset();
    if (!d->keyQuery) {
        d->live = d->Count();
        d->gone.assign(size_t(d->Count()), 0);
    }
    d->pos = 0;
    return ok;
}

bool SqlRecordset::OpenForward(const CString& statement, const CString& dbPath)
{
    g_readKeys = [](void* impl) { static_cast<Impl*>(impl)->ReadKeys(); };
    d->Reset();
    std::string sql = Trimmed(statement);
    std::string table, rest;
    if (!ParseTableSelect(sql, table, rest))
        return Open(statement, dbPath);
    if (!d->UseFile(dbPath))
        return false;
    if (d->db->depth == 0)
        CommitBatch(d->db); // a query ends the batch of unflushed writes
    d->open = d->OpenForwardTable(table, rest);
    if (!d->open)
        d->Reset();
    d->pos = 0;
    return d->open;
}

void SqlRecordset::Close() { d->Reset(); }
bool SqlRecordset::IsOpen() const { return d->open; }
bool SqlRecordset::ReadFailed() const { return !d->open || d->failed; }
bool SqlRecordset::IsBOF() const { return d->AtBOF(); }
bool SqlRecordset::IsEOF() const { return d->AtEOF(); }

bool SqlRecordset::MoveFirst()
{
    if (!d->open)
        return false;
    if (d->forward)
        return d->pos == 0 && !d->forwardEnd; // only while on the first row
    d->LeaveCurrent();
    long n = d->Count(), p = 0;
    while (p < n && !d->Usable(p))
        ++p;
    d->pos = p;
    return p < n;
}

bool SqlRecordset::MoveLast()
{
    if (!d->open || d->forward)
        return false;
    d->LeaveCurrent();
    long p = d->Count() - 1;
    while (p >= 0 && !d->Usable(p))
        --p;
    d->pos = p >= 0 ? p : d->Count();
    return p >= 0;
}

bool SqlRecordset::MoveNext()
{
    if (d->AtEOF())
        return false;
    if (d->forward) {
        d->StepForward();
        ++d->pos;
        return true;
    }
    d->LeaveCurrent();
    long n = d->Count(), p = d->pos + 1;
    if (p > n)
        return false;
    while (p < n && !d->Usable(p))
        ++p;
    d->pos = p;
    return true;
}

bool SqlRecordset::MovePrevious()
{
    if (d->AtBOF() || d->forward)
        return false;
    d->LeaveCurrent();
    long p = std::min(d->pos, d->Count()) - 1;
    while (p >= 0 && !d->Usable(p))
        --p;
    d->pos = p;
    return true;
}

long SqlRecordset::FieldCount() const { return d->open ? long(d->cols.size()) : -1; }

CString SqlRecordset::FieldName(int column) const
{
    if (!d->open || column < 0 || size_t(column) >= d->cols.size())
        return CString();
    return CString::FromUtf8(d->cols[size_t(column)].name);
}

bool SqlRecordset::ForwardField(int column, RawField& value) const
{
    const Impl& r = *d;
    if (!r.open || !r.forward || !r.onStream || column < 0 || size_t(column) >= r.cols.size())
        return false;
    value = RawValue(r.cols[size_t(column)].kind, r.stream, column); // as Typed gives it
    return true;
}

VARIANT SqlRecordset::FieldValue(int column) const
{
    if (!d->open || column < 0 || size_t(column) >= d->cols.size())
        return VARIANT::FromLong(0);
    if (d->forward)
        return d->ForwardValue(column);
    if (d->pendingNew || d->curDeleted)
        return d->Empty(column);
    long n = d->Count();
    if (d->pos < 0 || d->pos >= n)
        return VARIANT::FromLong(0);
    if (!d->keyset) {
        const auto& row = d->rows[size_t(d->pos)];
        return size_t(column) < row.size() ? row[size_t(column)] : d->Empty(column);
    }
    const Impl::Fetched* f = d->Fetch(d->pos);
    if (!f || size_t(column) >= f->values.size())
        return d->Empty(column);
    return f->values[size_t(column)];
}

bool SqlRecordset::AddNew()
{
    if (!d->open || !d->keyset)
        return false;
    d->curDeleted = false;
    d->pendingNew = true;
    return true;
}

bool SqlRecordset::Update(const std::vector<int>& columns, const std::vector<VARIANT>& values, bool flush)
{
    Impl& r = *d;
    r.Keys();
    if (!r.open || !r.keyset || columns.size() != values.size() || r.curDeleted)
        return false;
    if (!r.pendingNew && (r.pos < 0 || r.pos >= r.Count()))
        return false;
    for (int c : columns)
        if (c < 0 || size_t(c) >= r.cols.size())
            return false;

    std::string sql;
    if (r.pendingNew) {
        if (columns.empty()) {
            sql = "INSERT INTO " + r.table + " DEFAULT VALUES";
        } else {
            sql = "INSERT INTO " + r.table + " (";
            std::string marks;
            for (size_t i = 0; i < columns.size(); ++i) {
                sql += (i ? ", " : "") + QuoteName(r.cols[size_t(columns[i])].name);
                marks += (i ? ", ?" : "?") + std::to_string(i + 1);
            }
            sql += ") VALUES (" + marks + ")";
        }
    } else {
        if (columns.empty())
            return true;
        sql = "UPDATE " + r.table + " SET ";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", " : "") + QuoteName(r.cols[size_t(columns[i])].name) + " = ?" + std::to_string(i + 1);
        sql += " WHERE rowid = ?" + std::to_string(columns.size() + 1);
    }
    sqlite3_stmt* st = r.Prepared(sql);
    if (!st)
        return false;
    for (size_t i = 0; i < columns.size(); ++i)
        r.Bind(st, int(i + 1), r.cols[size_t(columns[i])], values[i]);
    if (!r.pendingNew)
        sqlite3_bind_int64(st, int(columns.size() + 1), r.keys[size_t(r.pos)]);

    BeforeWrite(r.db, flush);
    // An update changes this row alone: the other fetched rows need not be fetched again.
    const bool keepWindow = !r.pendingNew && r.fetch && r.winGen == r.db->generation;
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (ok && r.pendingNew) {
        sqlite3_int64 key = sqlite3_last_insert_rowid(r.db->h);
        if (!r.keys.empty() && key <= r.maxKey) {
            // The id of a row that was deleted or rolled back, used again.
            for (size_t i = 0; i < r.keys.size(); ++i)
                if (r.keys[i] == key && !r.gone[i]) {
                    r.gone[i] = 1;
                    --r.live;
                }
        }
        r.maxKey = std::max(r.maxKey, key);
        r.keys.push_back(key);
        r.gone.push_back(0);
        ++r.live;
        r.pos = r.Count() - 1;
        r.pendingNew = false;
    } else if (ok) {
        ok = sqlite3_changes(r.db->h) == 1; // 0: deleted elsewhere
    }
    ok = AfterWrite(r.db, flush) && ok;
    if (keepWindow && r.winGen + 1 == r.db->generation)
        r.RefetchAfterOwnUpdate(r.pos);
    r.writtenPos = ok ? r.pos : -1;
    r.writtenGen = r.db->generation;
    return ok;
}

bool SqlRecordset::Delete()
{
    Impl& r = *d;
    if (!r.open || !r.keyset || r.pendingNew || r.curDeleted || r.pos < 0 || r.pos >= r.Count())
        return false;
    sqlite3_stmt* st = r.Prepared("DELETE FROM " + r.table + " WHERE rowid = ?1");
    if (!st)
        return false;
    sqlite3_bind_int64(st, 1, r.keys[size_t(r.pos)]);
    ReadPendingKeys(r.db);
    const bool ran = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    ++r.db->generation;
    if (!ran)
        return false; // refused (a full disk, a lock): the row stays, and stays current
    if (!r.gone[size_t(r.pos)]) {
        r.gone[size_t(r.pos)] = 1;
        --r.live;
    }
    r.curDeleted = true;
    return true; // gone, also when it had been deleted elsewhere
}

long SqlRecordset::RecordCount() const
{
    if (d->forward)
        return -1;
    d->Keys();
    return d->open ? d->live : 0;
}

bool SqlRecordset::BeginTransaction(const CString& dbPath)
{
    Db* db = AcquireDb(DeviceFile(dbPath)); // held until the transaction ends
    if (!db)
        return false;
    if (db->depth == 0 && !CommitBatch(db)) {
        ReleaseDb(db);
        return false;
    }
    std::string sql = "SAVEPOINT wdl_t" + std::to_string(db->depth + 1);
    if (!Exec(db, sql.c_str())) {
        ReleaseDb(db);
        return false;
    }
    ++db->depth;
    ++g_openTransactions;
    return true;
}

bool SqlRecordset::CommitTransaction(const CString& dbPath)
{
    Db* db = FindDb(dbPath);
    if (!db || db->depth == 0)
        return false;
    ReadPendingKeys(db);
    std::string sql = "RELEASE wdl_t" + std::to_string(db->depth);
    if (!Exec(db, sql.c_str()))
        return false; // still open: the caller may roll back
    --db->depth;
    ++db->generation;
    ReleaseDb(db);
    TransactionEnded();
    return true;
}

bool SqlRecordset::RollbackTransaction(const CString& dbPath)
{
    Db* db = FindDb(dbPath);
    if (!db || db->depth == 0)
        return false;
    ReadPendingKeys(db);
    std::string n = std::to_string(db->depth);
    // The outermost one ends with a plain ROLLBACK: releasing its savepoint would be a
    // commit, which fails again where the commit failed (a reader holds the file) and
    // would leave the transaction and its lock open.
    bool ok = db->depth == 1 ? Exec(db, "ROLLBACK")
                             : Exec(db, ("ROLLBACK TO wdl_t" + n).c_str()) && Exec(db, ("RELEASE wdl_t" + n).c_str());
    --db->depth;
    ++db->generation;
    ReleaseDb(db);
    TransactionEnded();
    return ok;
}

bool SqlRecordset::InTransaction() { return g_openTransactions > 0; }

void SqlRecordset::SetTransactionsEndedHook(std::function<void()> hook) { g_transactionsEnded = std::move(hook); }

bool SqlRecordset::DatabaseExists(const CString& dbPath)
{
    std::string file = DeviceFile(dbPath);
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

bool SqlRecordset::DatabaseIsOpen(const CString& dbPath) { return FindDb(dbPath) != nullptr; }

bool SqlRecordset::IsDatabaseWithTable(const CString& dbPath, const CString& table)
{
    std::string file = DeviceFile(dbPath);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0)
        return false;
    sqlite3* h = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    auto single = [h](const char* sql, const std::string& arg) {
        sqlite3_stmt* st = nullptr;
        std::string answer;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
            if (!arg.empty())
                sqlite3_bind_text(st, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        return answer;
    };
    ok = ok && single("PRAGMA quick_check", {}) == "ok" &&
         single("SELECT 'yes' FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", table.ToUtf8()) == "yes";
    sqlite3_close_v2(h);
    return ok;
}

std::optional<bool> SqlRecordset::QueryHasRow(const CString& dbPath, const std::string& sql)
{
    const std::string file = DeviceFile(dbPath);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    sqlite3* h = nullptr;
    std::optional<bool> answer;
    if (sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW || rc == SQLITE_DONE)
                answer = rc == SQLITE_ROW;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    return answer;
}

} // namespace platform::db
