/*
 * Keeps a Windows-style registry in a SQLite file of the device root: one table holds the key
 * tree, a second the values. Each Reg call locks the one recursive mutex, turns its handle into a
 * connection and a key id through Resolve, and runs cached statements on them. Changes raise a
 * generation counter that callers can compare. The helpers in namespace platform wrap open, access
 * and close into one call, and RegistryBatch holds the mutex and one transaction across many
 * calls.
 */
#include "Registry.h"
#include "BusyWait.h"
#include "DeviceFiles.h"
#include "RegularFile.h"

#include <QString>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

// What an opened key points to: the database path and the row id in reg_keys. The path ties the
// handle to its device root, since the same id means another key in another database.
struct HKEY__ {
    std::string db;
    int64_t id;
};

namespace {

constexpr int64_t kRootIds[3] = {1, 2, 3}; // classes root, current user, local machine

// Recursive because the platform helpers and a batch hold it while they call Reg functions that
// lock it again.
std::recursive_mutex g_mutex;
// Atomic so that RegistryGeneration can read it without waiting for a batch that holds the mutex.
std::atomic<uint64_t> g_generation{0};
// The handles now open. A handle is looked up here before it is dereferenced, so a closed or
// foreign pointer gives an error code.
std::unordered_set<HKEY__*> g_handles;

struct Db {
    // Statements prepared once per connection, by their SQL text.
    std::unordered_map<std::string, sqlite3_stmt*> statements;
    std::string path;
    sqlite3* db = nullptr;
    // Device and inode of the open file; Conn compares them to notice that another file has taken
    // the same path.
    dev_t dev = 0;
    ino_t ino = 0;
} g_db;

// The connection whose open transaction is this thread's batch (RegistryBatch), and
// how deep the batches nest; both under g_mutex, which a batch holds.
sqlite3* g_batchDb = nullptr;
int g_batchDepth = 0;

// The form in which names are compared and made unique: "Vella" and "VELLA" both fold to "vella".
// The name column beside it keeps the spelling for enumeration.
std::string Fold(std::wstring_view s)
{
    return QString::fromWCharArray(s.data(), qsizetype(s.size())).toCaseFolded().toStdString();
}
std::string Utf8(std::wstring_view s) { return QString::fromWCharArray(s.data(), qsizetype(s.size())).toStdString(); }
std::wstring Wide(const void* utf8, int bytes)
{
    return QString::fromUtf8(static_cast<const char*>(utf8), bytes).toStdWString();
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// journal_mode answers with the mode in force rather than with an error.
bool JournalModeDelete(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA journal_mode=DELETE", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)
        && sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete") == 0;
    sqlite3_finalize(st);
    return ok;
}

void CloseConnection()
{
    if (g_batchDb == g_db.db)
        g_batchDb = nullptr; // closing rolls the batch's transaction back
    // The cached statements belong to this connection. They are finalized first, because
    // sqlite3_close_v2 keeps a connection alive while statements on it remain.
    for (auto& [sql, st] : g_db.statements)
        sqlite3_finalize(st);
    g_db.statements.clear();
    sqlite3_close_v2(g_db.db);
    g_db.db = nullptr;
}

// The connection of the current device root, opened (and the schema made) on first use.
sqlite3* Conn()
{
    if (g_batchDb)
        return g_batchDb; // a batch keeps its connection to its end
    // The root is asked for on each call, so a changed device root leads to a new connection
    // without a call to CloseRegistry.
    std::string root = platform::DeviceRoot();
    std::string path = root + "/registry.db";
    struct stat st;
    // stat follows links, so a link whose target is missing counts as not existing and is removed
    // further down before SQLite creates the file.
    bool exists = ::stat(path.c_str(), &st) == 0;
    // SQLite would open a FIFO (or a device) in its place, and wait on it when it may only read.
    if (exists && !S_ISREG(st.st_mode)) {
        if (g_db.db)
            CloseConnection();
        return nullptr;
    }
    // The same file as before (a folder removed and made again gets a new file).
    if (g_db.db && g_db.path == path && exists && st.st_dev == g_db.dev && st.st_ino == g_db.ino)
        return g_db.db;
    if (g_db.db)
        CloseConnection();
    std::error_code ec;
    // The error code is not looked at here: without the folder the open below fails and the call
    // returns nullptr.
    std::filesystem::create_directories(root, ec);
    if (!exists)
        platform::RemoveLinkAt(path); // the registry is made here, not where a link points
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection object even when opening fails, and it has to be
        // closed as well.
        sqlite3_close_v2(db);
        return nullptr;
    }
    platform::SetBusyWait(db, platform::Store::Registry);
    // secure_delete: a value that is removed (an old clear password) leaves no bytes behind.
    bool ok = JournalModeDelete(db) && Exec(db, "PRAGMA synchronous=FULL")
        && Exec(db, "PRAGMA secure_delete=ON")
        && Exec(db,
                "CREATE TABLE IF NOT EXISTS reg_keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
                " name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold));"
                "CREATE TABLE IF NOT EXISTS reg_values(key INTEGER NOT NULL, name TEXT NOT NULL,"
                " fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB, UNIQUE(key, fold));"
                "INSERT OR IGNORE INTO reg_keys(id, parent, name, fold) VALUES"
                " (1, 0, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),"
                " (2, 0, 'HKEY_CURRENT_USER', 'hkey_current_user'),"
                " (3, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine');");
    if (!ok) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    g_db.db = db;
    g_db.path = path;
    // Taken after the schema is written, when a new file is sure to exist; the earlier stat found
    // nothing in that case.
    if (::stat(path.c_str(), &st) == 0) {
        g_db.dev = st.st_dev;
        g_db.ino = st.st_ino;
    }
    // Another file may hold other values, so whatever was read under the old generation has to
    // count as stale.
    ++g_generation;
    return db;
}

// One use of a statement of the connection, prepared on first use and kept.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql)
    {
        // A reference into the map, so the prepared statement lands in the cache directly. A
        // failed prepare leaves a null there and is tried again at the next use. As the text is
        // the key, two live Stmt objects with the same SQL would share one cursor and its
        // bindings; each must end before the next begins.
        auto& cached = g_db.statements[sql];
        if (!cached && db == g_db.db)
            sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &cached, nullptr);
        m_s = cached;
    }
    ~Stmt()
    {
        if (m_s) {
            // The reset ends the statement's read and lets go of its lock on the file; without it
            // a SELECT left on its first row would stay open in the cache.
            sqlite3_reset(m_s);
            sqlite3_clear_bindings(m_s);
        }
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return m_s != nullptr; }
    // Parameters count from 1, result columns from 0. SQLITE_TRANSIENT in the overloads below
    // makes SQLite copy the bytes, so a temporary such as Fold(name) may be passed.
    Stmt& bind(int i, int64_t v) { sqlite3_bind_int64(m_s, i, v); return *this; }
    Stmt& bind(int i, const std::string& v) { sqlite3_bind_text(m_s, i, v.data(), int(v.size()), SQLITE_TRANSIENT); return *this; }
    // A null pointer would bind SQL NULL; the empty literal makes a value of no bytes an empty
    // blob.
    Stmt& blob(int i, const void* p, int n) { sqlite3_bind_blob(m_s, i, n ? p : "", n, SQLITE_TRANSIENT); return *this; }
    // A statement that could not be prepared reports an error here, so callers need only check the
    // step result.
    int step() { return m_s ? sqlite3_step(m_s) : SQLITE_ERROR; }
    int64_t i64(int c) { return sqlite3_column_int64(m_s, c); }
    std::string text(int c)
    {
        // The text is fetched before its length: sqlite3_column_text may convert the column, and
        // sqlite3_column_bytes then counts the converted form.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_s, c));
        return p ? std::string(p, size_t(sqlite3_column_bytes(m_s, c))) : std::string();
    }
    std::string bytes(int c)
    {
        auto* p = static_cast<const char*>(sqlite3_column_blob(m_s, c));
        return p ? std::string(p, size_t(sqlite3_column_bytes(m_s, c))) : std::string();
    }

private:
    sqlite3_stmt* m_s = nullptr;
};

// A write that is one transaction (taken at once, so that two processes never
// deadlock on a lock upgrade); inside a batch, a savepoint of the batch's transaction.
class Tx {
public:
    explicit Tx(sqlite3* db) : m_db(db), m_nested(db == g_batchDb)
    {
        // IMMEDIATE takes the write lock before anything is read. A failure leaves m_ok false, and
        // the destructor then has nothing to undo.
        m_ok = Exec(db, m_nested ? "SAVEPOINT reg_call" : "BEGIN IMMEDIATE");
    }
    // Every early return between construction and commit ends here and undoes the work. Statements
    // used in the transaction are declared after it, so they are reset before this runs.
    ~Tx() { if (m_ok && !m_done) Rollback(); }
    bool ok() const { return m_ok; }
    bool commit()
    {
        // Set before the attempt: a failed commit rolls back right here, and the destructor must
        // not do so a second time.
        m_done = true;
        bool ok = Exec(m_db, m_nested ? "RELEASE reg_call" : "COMMIT");
        if (!ok)
            Rollback();
        else
            ++g_generation;
        return ok;
    }

private:
    // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; the RELEASE takes
    // it off, and the batch's transaction goes on.
    void Rollback() { Exec(m_db, m_nested ? "ROLLBACK TO reg_call; RELEASE reg_call" : "ROLLBACK"); }

    sqlite3* m_db;
    bool m_nested;
    bool m_ok = false;
    bool m_done = false;
};

bool KeyExists(sqlite3* db, int64_t id)
{
    Stmt s(db, "SELECT 1 FROM reg_keys WHERE id = ?");
    return s.bind(1, id).step() == SQLITE_ROW;
}

// Resolves a handle to (connection, key id). ERROR_SUCCESS or an error code.
LONG Resolve(HKEY key, sqlite3*& db, int64_t& id)
{
    // Comes first because Conn may switch databases, and the handle check below compares with the
    // path that is then current.
    db = Conn();
    if (!db)
        return ERROR_ACCESS_DENIED;
    auto v = reinterpret_cast<uintptr_t>(key);
    if (v >= 0x80000000u && v <= 0x80000002u) {
        // The predefined handles are numbers, not pointers, and are never dereferenced. 0x80000001
        // gives index 1 and so row 2, the current user; the rows were inserted with these ids when
        // the schema was made.
        id = kRootIds[v - 0x80000000u];
        return ERROR_SUCCESS;
    }
    // The order matters: key->db may be read only after the set has shown that the handle is
    // alive. A handle opened under another device root is refused, and becomes valid again when
    // that root returns.
    if (!g_handles.count(key) || key->db != g_db.path)
        return ERROR_INVALID_HANDLE;
    id = key->id;
    // A handle outlives its key when RegDeleteKey removes the key or a parent of it, so the row is
    // checked on each use.
    if (!KeyExists(db, id))
        return ERROR_KEY_DELETED;
    return ERROR_SUCCESS;
}

std::vector<std::wstring> SplitKeyPath(LPCWSTR subKey)
{
    std::vector<std::wstring> parts;
    std::wstring cur;
    // Empty parts are dropped, so leading, doubled and trailing backslashes do not matter:
    // "\Software\\App\" gives "Software" and "App". A null or empty path gives no parts and means
    // the key itself.
    for (const wchar_t* p = subKey ? subKey : L""; *p; ++p) {
        if (*p == L'\\') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

// The parent comes by value and id is written only on success, so callers can pass one variable
// for both while they walk down a path.
bool FindChild(sqlite3* db, int64_t parent, const std::wstring& name, int64_t& id)
{
    Stmt s(db, "SELECT id FROM reg_keys WHERE parent = ? AND fold = ?");
    if (s.bind(1, parent).bind(2, Fold(name)).step() != SQLITE_ROW)
        return false;
    id = s.i64(0);
    return true;
}

HKEY NewHandle(int64_t id)
{
    // The caller owns the handle and gives it back with RegCloseKey. Two opens of one key give two
    // separate handles with the same id.
    auto* h = new HKEY__{g_db.path, id};
    g_handles.insert(h);
    return h;
}

// A null name and an empty one both mean the key's default value, stored under an empty fold.
std::string ValueFold(LPCWSTR name) { return Fold(name ? std::wstring_view(name) : std::wstring_view()); }

bool IsStringType(DWORD t) { return t == REG_SZ || t == REG_EXPAND_SZ || t == REG_MULTI_SZ; }

// The bytes a caller receives for a stored value.
std::string OutBytes(DWORD type, const std::string& stored)
{
    if (!IsStringType(type))
        return stored;
    // Text is stored as UTF-8 without the terminator and handed out as wchar_t with one. With
    // four-byte wchar_t, "AB" is 2 bytes in the table and 12 for the caller. A multi-string that
    // already ends in zero gets no further one.
    std::wstring w = Wide(stored.data(), int(stored.size()));
    if (type != REG_MULTI_SZ || w.empty() || w.back() != 0)
        w.push_back(0);
    return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
}

// Follows the two-call pattern: without a buffer only the size is reported. A buffer that is too
// small receives nothing but the size needed, for example 12 when 8 were offered, with
// ERROR_MORE_DATA.
LONG CopyOut(const std::string& bytes, LPBYTE data, LPDWORD cbData)
{
    if (!cbData)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    DWORD need = DWORD(bytes.size());
    if (!data) {
        *cbData = need;
        return ERROR_SUCCESS;
    }
    if (*cbData < need) {
        *cbData = need;
        return ERROR_MORE_DATA;
    }
    if (need)
        std::memcpy(data, bytes.data(), need);
    *cbData = need;
    return ERROR_SUCCESS;
}

LONG CopyName(const std::wstring& name, LPWSTR out, LPDWORD cch)
{
    if (!out || !cch)
        return ERROR_INVALID_PARAMETER;
    // On entry the count includes the terminator, on return it does not: "Temp" needs room for 5
    // and reports 4. With too little room neither buffer nor count is changed.
    if (*cch < name.size() + 1) {
        return ERROR_MORE_DATA;
    }
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    *cch = DWORD(name.size());
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard lock(g_mutex);
    sqlite3* db;
    int64_t id;
    if (LONG r = Resolve(key, db, id))
        return r;
    // Each part is looked up below the key found before it, so the first missing one ends the walk
    // and nothing is created.
    for (const auto& part : SplitKeyPath(subKey))
        if (!FindChild(db, id, part, id))
            return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(id);
    return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY key, LPCWSTR subKey, PHKEY result) { return RegOpenKeyEx(key, subKey, 0, KEY_ALL_ACCESS, result); }

LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, void*, PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard lock(g_mutex);
    sqlite3* db;
    int64_t id;
    if (LONG r = Resolve(key, db, id))
        return r;
    // Begun before the lookups, so that no other process can add the same key between FindChild
    // and the INSERT.
    Tx tx(db);
    if (!tx.ok())
        return ERROR_ACCESS_DENIED;
    bool created = false;
    // Existing parts are walked through and only missing ones inserted. If any insert fails, the
    // whole path is rolled back, so no half of it remains.
    for (const auto& part : SplitKeyPath(subKey)) {
        int64_t child;
        if (FindChild(db, id, part, child)) {
            id = child;
            continue;
        }
        Stmt ins(db, "INSERT INTO reg_keys(parent, name, fold) VALUES (?, ?, ?)");
        if (ins.bind(1, id).bind(2, Utf8(part)).bind(3, Fold(part)).step() != SQLITE_DONE)
            return ERROR_ACCESS_DENIED;
        // id is the table's INTEGER PRIMARY KEY, so the last row id is the new key's id and the
        // parent of the next part.
        id = sqlite3_last_insert_rowid(db);
        created = true;
    }
    // When every part existed there is nothing to commit: the transaction is rolled back empty by
    // its destructor and the generation stays as it was.
    if (created && !tx.commit())
        return ERROR_ACCESS_DENIED;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(id);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    std::lock_guard lock(g_mutex);
    auto v = reinterpret_cast<uintptr_t>(key);
    if (v >= 0x80000000u && v <= 0x80000002u)
        return ERROR_SUCCESS;
    // Does not go through Resolve, so a handle can be closed even when its key is deleted or the
    // database cannot be opened. The erase doubles as the check against closing twice.
    if (!g_handles.erase(key))
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD cbData)
{
    std::lock_guard lock(g_mutex);
    sqlite3* db;
    int64_t id;
    if (LONG r = Resolve(key, db, id))
        return r;
    Stmt s(db, "SELECT type, data FROM reg_values WHERE key = ? AND fold = ?");
    if (s.bind(1, id).bind(2, ValueFold(valueName)).step() != SQLITE_ROW)
        return ERROR_FILE_NOT_FOUND;
    DWORD t = DWORD(s.i64(0));
    if (type)
        *type = t;
    // The type has been set by now, also when the buffer turns out too small or only the size was
    // asked for.
    return CopyOut(OutBytes(t, s.bytes(1)), data, cbData);
}

LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD cbData)
{
    if (!data && cbData)
        return ERROR_INVALID_PARAMETER;
    std::string stored;
    if (IsStringType(type)) {
        // cbData counts bytes, and a remainder smaller than one character is dropped: 14 bytes
        // give 3 characters of four. The copy by memcpy works for a byte pointer of any alignment.
        std::wstring w(cbData / sizeof(wchar_t), L'\0');
        if (!w.empty())
            std::memcpy(w.data(), data, w.size() * sizeof(wchar_t));
        // A single string ends at its first zero, whatever the caller's count says; a multi-string
        // keeps its zeros, as they separate its parts.
        if (type != REG_MULTI_SZ) {
            size_t z = w.find(L'\0');
            if (z != std::wstring::npos)
                w.resize(z);
        }
        stored = Utf8(w);
    } else if (cbData) {
        stored.assign(reinterpret_cast<const char*>(data), cbData);
    }
    if (type == REG_DWORD && cbData != 4)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    sqlite3* db;
    int64_t id;
    if (LONG r = Resolve(key, db, id))
        return r;
    std::wstring name = valueName ? valueName : L"";
    // Insert and replace are one statement, hence atomic without a Tx. A replaced value gets the
    // new type and data but keeps the spelling of its name and its place in the enumeration.
    Stmt s(db, "INSERT INTO reg_values(key, name, fold, type, data) VALUES (?, ?, ?, ?, ?)"
               " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    s.bind(1, id).bind(2, Utf8(name)).bind(3, Fold(name)).bind(4, int64_t(type)).blob(5, stored.data(), int(stored.size()));
    if (s.step() != SQLITE_DONE)
        return ERROR_ACCESS_DENIED;
    // Tx raises the generation on commit; a single statement run without one has to do it itself.
    ++g_generation;
    return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, LPCWSTR valueName)
{
    std::lock_guard lock(g_mutex);
    sqlite3* db;
    int64_t id;
    if (LONG r = Resolve(key, db, id))
        return r;
    Stmt s(db, "DELETE FROM reg_values WHERE key = ? AND fold = ?");
    if (s.bind(1, id).bind(2, ValueFold(valueName)).step() != SQLITE_DONE)
        return ERROR_ACCESS_DENIED;
    // The DELETE succeeds without matching a row, so the change count tells a missing value from a
    // removed one.
    if (sqlite3_changes(db) == 0)
        return ERROR_FILE_NOT_FOUND;
    ++g_generation;
    return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY key, LPCWSTR subKey)
{
    std::lock_guard lock(g_mutex);
    sqlite3* db;
    int64_t id;
    if (LONG r = Resolve(key, db, id))
        return r;
    auto parts = SplitKeyPath(subKey);
    if (parts.empty())
        return ERROR_INVALID_PARAMETER; // a root or the key itself is not deleted this way
    for (const auto& part : parts)
        if (!FindChild(db, id, part, id))
            return ERROR_FILE_NOT_FOUND;
    Tx tx(db);
    if (!tx.ok())
        return ERROR_ACCESS_DENIED;
    // Starts at the bound id and adds the children of each key found, so t holds the key and all
    // its descendants.
    const char* tree = "WITH RECURSIVE t(id) AS (SELECT ? UNION ALL SELECT k.id FROM reg_keys k JOIN t ON k.parent = t.id) ";
    Stmt dv(db, (std::string(tree) + "DELETE FROM reg_values WHERE key IN (SELECT id FROM t)").c_str());
    Stmt dk(db, (std::string(tree) + "DELETE FROM reg_keys WHERE id IN (SELECT id FROM t)").c_str());
    // Values go first: both statements find the tree through reg_keys, and once the keys were
    // deleted the values of the subkeys could no longer be found.
    if (dv.bind(1, id).step() != SQLITE_DONE || dk.bind(1, id).step() != SQLITE_DONE)
        return ERROR_ACCESS_DENIED;
    return tx.commit() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegEnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD cbData)
{
    std::lock_guard lock(g_mutex);
    sqlite3* db;
    int64_t id;
    if (LONG r = Resolve(key, db, id))
        return r;
    // Ordered by rowid, so the index follows the order of insertion as long as nothing is deleted.
    // Deleting value 0 moves value 1 to index 0, so a loop that deletes should keep asking for the
    // same index.
    Stmt s(db, "SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY rowid LIMIT 1 OFFSET ?");
    if (s.bind(1, id).bind(2, int64_t(index)).step() != SQLITE_ROW)
        return ERROR_NO_MORE_ITEMS;
    std::string n = s.text(0);
    // The name is copied first; if it does not fit, type and data are left untouched.
    if (LONG r = CopyName(Wide(n.data(), int(n.size())), name, cchName))
        return r;
    DWORD t = DWORD(s.i64(1));
    if (type)
        *type = t;
    return CopyOut(OutBytes(t, s.bytes(2)), data, cbData);
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD, LPWSTR keyClass, LPDWORD cchClass, void*)
{
    std::lock_guard lock(g_mutex);
    sqlite3* db;
    int64_t id;
    if (LONG r = Resolve(key, db, id))
        return r;
    Stmt s(db, "SELECT name FROM reg_keys WHERE parent = ? ORDER BY id LIMIT 1 OFFSET ?");
    if (s.bind(1, id).bind(2, int64_t(index)).step() != SQLITE_ROW)
        return ERROR_NO_MORE_ITEMS;
    std::string n = s.text(0);
    if (keyClass && cchClass && *cchClass) {
        // The tables hold no class for a key, so a caller who asks gets an empty one.
        keyClass[0] = 0;
        *cchClass = 0;
    }
    return CopyName(Wide(n.data(), int(n.size())), name, cchName);
}

LONG RegQueryValue(HKEY key, LPCWSTR subKey, LPWSTR value, PLONG cbValue)
{
    HKEY k;
    if (LONG r = RegOpenKeyEx(key, subKey, 0, KEY_READ, &k))
        return r;
    DWORD type = 0;
    // The caller's count is a signed LONG; zero or less is passed on as a buffer without room,
    // which yields the needed size.
    DWORD cb = cbValue && *cbValue > 0 ? DWORD(*cbValue) : 0;
    LONG r = RegQueryValueEx(k, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), cbValue ? &cb : nullptr);
    RegCloseKey(k);
    // This call can only return text and has no way to report a type, so a default value of
    // another type counts as missing.
    if (r == ERROR_SUCCESS && !IsStringType(type))
        r = ERROR_FILE_NOT_FOUND;
    // The size also goes back on ERROR_MORE_DATA, so that the caller can retry with a large enough
    // buffer.
    if (cbValue && (r == ERROR_SUCCESS || r == ERROR_MORE_DATA))
        *cbValue = LONG(cb);
    return r;
}

namespace platform {

namespace {

// Holds a key open for one scope. Both calls clear h before they can fail past their argument
// check, so the destructor closes only what was really opened.
struct OpenKey {
    HKEY h = nullptr;
    LONG r;
    OpenKey(HKEY root, const CString& key, bool create)
    {
        r = create ? RegCreateKeyEx(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr)
                   : RegOpenKeyEx(root, key, 0, KEY_ALL_ACCESS, &h);
    }
    ~OpenKey() { if (h) RegCloseKey(h); }
    bool ok() const { return r == ERROR_SUCCESS; }
};

bool ReadRaw(HKEY root, const CString& key, const CString& name, DWORD& type, std::string& bytes)
{
    // Held over both queries, so no other thread can change the value between asking for its size
    // and reading it. If another process makes it longer in between, the second query fails and
    // the result is false.
    std::lock_guard lock(g_mutex);
    OpenKey k(root, key, false);
    if (!k.ok())
        return false;
    DWORD cb = 0;
    if (RegQueryValueEx(k.h, name, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS)
        return false;
    bytes.assign(cb, '\0');
    return RegQueryValueEx(k.h, name, nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()), &cb) == ERROR_SUCCESS;
}

} // namespace

bool RegReadString(HKEY root, const CString& key, const CString& name, CString& value)
{
    DWORD type;
    std::string b;
    if (!ReadRaw(root, key, name, type, b) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    std::wstring w(b.size() / sizeof(wchar_t), L'\0');
    std::memcpy(w.data(), b.data(), w.size() * sizeof(wchar_t));
    // The stored bytes come back with their terminator, which must not become part of the CString.
    size_t z = w.find(L'\0');
    if (z != std::wstring::npos)
        w.resize(z);
    value = CString(w);
    return true;
}

bool RegReadDword(HKEY root, const CString& key, const CString& name, DWORD& value)
{
    DWORD type;
    std::string b;
    if (!ReadRaw(root, key, name, type, b))
        return false;
    if (type == REG_DWORD && b.size() == 4) {
        std::memcpy(&value, b.data(), 4);
        return true;
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        CString s;
        if (!RegReadString(root, key, name, s))
            return false;
        s.Trim();
        // Blank text counts as no number, so that a caller can fall back to its default.
        if (s.IsEmpty())
            return false;
        // The cast keeps the bits of a negative number: -1 becomes 0xFFFFFFFF, and a caller that
        // casts back to int gets -1 again.
        value = DWORD(ParseLong(s.str()));
        return true;
    }
    return false;
}

bool RegReadBinary(HKEY root, const CString& key, const CString& name, std::vector<uint8_t>& value)
{
    DWORD type;
    std::string b;
    if (!ReadRaw(root, key, name, type, b))
        return false;
    // The type is not checked. A string value therefore arrives as its wchar_t bytes including the
    // terminator.
    value.assign(b.begin(), b.end());
    return true;
}

bool RegWriteString(HKEY root, const CString& key, const CString& name, const CString& value)
{
    std::lock_guard lock(g_mutex);
    // Creates missing keys on the way. Outside a batch that is a transaction of its own, so the
    // key stays even if writing the value then fails.
    OpenKey k(root, key, true);
    return k.ok()
        && RegSetValueEx(k.h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         DWORD((value.GetLength() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool RegWriteDword(HKEY root, const CString& key, const CString& name, DWORD value)
{
    std::lock_guard lock(g_mutex);
    OpenKey k(root, key, true);
    return k.ok() && RegSetValueEx(k.h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS;
}

bool RegWriteBinary(HKEY root, const CString& key, const CString& name, const std::vector<uint8_t>& value, DWORD type)
{
    std::lock_guard lock(g_mutex);
    OpenKey k(root, key, true);
    // The type decides how the bytes are treated: with a string type they are read as wchar_t
    // text, and REG_DWORD demands exactly four. An empty vector is accepted with the other types,
    // as a null pointer is allowed with a count of 0.
    return k.ok() && RegSetValueEx(k.h, name, 0, type, value.data(), DWORD(value.size())) == ERROR_SUCCESS;
}

bool RegRemoveValue(HKEY root, const CString& key, const CString& name)
{
    std::lock_guard lock(g_mutex);
    OpenKey k(root, key, false);
    // False as well when the key or the value was not there, so the result says whether something
    // was removed.
    return k.ok() && RegDeleteValue(k.h, name) == ERROR_SUCCESS;
}

bool RegKeyExists(HKEY root, const CString& key)
{
    std::lock_guard lock(g_mutex);
    // The temporary closes its handle at the end of this statement, before the lock is released.
    return OpenKey(root, key, false).ok();
}

std::vector<CString> RegValueNames(HKEY root, const CString& key)
{
    std::lock_guard lock(g_mutex);
    std::vector<CString> out;
    OpenKey k(root, key, false);
    if (!k.ok())
        return out;
    std::vector<wchar_t> buf(1024);
    for (DWORD i = 0;; ++i) {
        // Set anew in each round, because the call replaces the capacity with the length of the
        // name it returned.
        DWORD cch = DWORD(buf.size());
        if (RegEnumValue(k.h, i, buf.data(), &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out.emplace_back(buf.data(), int(cch));
    }
    return out;
}

std::vector<CString> RegSubkeyNames(HKEY root, const CString& key)
{
    // Held for the whole loop, so that no other thread can shift the indexes between two calls.
    std::lock_guard lock(g_mutex);
    std::vector<CString> out;
    OpenKey k(root, key, false);
    if (!k.ok())
        return out;
    std::vector<wchar_t> buf(1024);
    for (DWORD i = 0;; ++i) {
        DWORD cch = DWORD(buf.size());
        if (RegEnumKeyEx(k.h, i, buf.data(), &cch, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out.emplace_back(buf.data(), int(cch));
    }
    return out;
}

RegistryBatch::RegistryBatch()
{
    // Stays locked until Commit, so other threads wait at their registry calls. The batch has to
    // end on the thread that began it.
    g_mutex.lock();
    m_open = true;
    // Only the outermost batch opens a transaction; inner ones merely count, and their writes join
    // it.
    if (g_batchDepth++ > 0)
        return;
    // Without a connection or its write lock the calls run one by one, as outside a batch.
    sqlite3* db = Conn();
    if (db && Exec(db, "BEGIN IMMEDIATE"))
        g_batchDb = db;
}

RegistryBatch::~RegistryBatch() { Commit(); }

bool RegistryBatch::Commit()
{
    // A second call, such as the destructor's after an explicit Commit, must not unlock or count
    // down again.
    if (!m_open)
        return true;
    m_open = false;
    bool ok = true;
    // An inner batch returns true without writing anything to the file; only the outermost result
    // tells whether the changes were kept.
    if (--g_batchDepth == 0 && g_batchDb) {
        ok = Exec(g_batchDb, "COMMIT");
        // A COMMIT that fails can leave the transaction open, and the next BEGIN on this
        // connection would then fail.
        if (!ok)
            Exec(g_batchDb, "ROLLBACK");
        g_batchDb = nullptr;
        // Raised after a rollback too, since values read during the batch may have just been
        // undone.
        ++g_generation;
    }
    g_mutex.unlock();
    return ok;
}

uint64_t RegistryGeneration() { return g_generation.load(); }

void CloseRegistry()
{
    std::lock_guard lock(g_mutex);
    if (g_db.db)
        CloseConnection();
    // Handles stay in the set but match no path until the next call opens a database; those of the
    // same path then work again.
    g_db.path.clear();
    ++g_generation;
}

std::vector<CString> RegKeyPathParts(const CString& keyPath)
{
    std::vector<CString> parts;
    for (const std::wstring& part : SplitKeyPath(keyPath.c_str()))
        parts.emplace_back(part);
    return parts;
}

bool RegSameName(const CString& a, const CString& b)
{
    // Uses the folding of the stored names, so two names are equal here exactly when they would
    // reach the same key or value.
    return Fold(a.c_str()) == Fold(b.c_str());
}

} // namespace platform
