// Builds the stock list of the database in the device folder (WDL_DEVICE_ROOT) and
// ends. With WDL_KILL_AFTER_MOVES=n it kills itself (SIGKILL) in the middle of the n-th
// log moved into the stock list; its database connection then keeps only a few pages in
// memory, so that by that moment the build has written into the database file itself.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sqlite3.h>

#include "StockList.h"
#include "WdlApp.h"

// The application object names the database file.
CWdlApp* volatile application = &theApp;

namespace {

long g_killAfter = 0;
long g_moved = 0;

void OnRowChanged(void*, int op, const char*, const char* table, sqlite3_int64)
{
    if (op == SQLITE_UPDATE && std::strcmp(table, "WDL_Vyrezy") == 0 && ++g_moved == g_killAfter)
        std::raise(SIGKILL);
}

int OnOpen(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_exec(db, "PRAGMA cache_size = 8", nullptr, nullptr, nullptr);
    sqlite3_update_hook(db, OnRowChanged, nullptr);
    return SQLITE_OK;
}

} // namespace

int main()
{
    if (const char* n = std::getenv("WDL_KILL_AFTER_MOVES")) {
        g_killAfter = std::atol(n);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(OnOpen));
    }
    return application && stock::BuildStock() ? 0 : 1;
}
