#pragma once
// How a statement on one of the program's SQLite files (the database files, the registry)
// waits for a lock that another program holds (an sqlite3 shell left in a transaction):
// it tries again for up to the store's busy time, then fails as busy. During the program's
// start a held store is waited for once (WaitOnceForHeldStores).
struct sqlite3;

namespace platform {

enum class Store { Database, Registry };

// Puts the wait on a connection to a file of the store: 5 s for the database files, 10 s
// for the registry.
void SetBusyWait(sqlite3* connection, Store store);

// While one is open, a store held by another program is waited for once: a statement that
// finds it locked waits its busy time; once that has run out, every later statement that
// finds it locked fails at once, on any connection and thread, until the last one ends.
// So a start with a store held goes on past what it cannot read after one wait, and can
// say what that was. Afterwards every statement waits its full time again.
class WaitOnceForHeldStores {
public:
    WaitOnceForHeldStores();
    ~WaitOnceForHeldStores();
    WaitOnceForHeldStores(const WaitOnceForHeldStores&) = delete;
    WaitOnceForHeldStores& operator=(const WaitOnceForHeldStores&) = delete;
    // Whether a statement gave up waiting for the store while this was open.
    bool Held(Store store) const;
};

// Whether a statement of this thread has given up waiting for the store (held by another
// program) since this was made: what it read meanwhile may be missing, so a value read
// then is not one to keep or to write back.
class WatchForHeldStore {
public:
    explicit WatchForHeldStore(Store store);
    bool Held() const;

private:
    Store m_store;
    unsigned long long m_gaveUp;
};

} // namespace platform
