#include "BusyWait.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> g_scopes{0};
std::atomic<bool> g_ranOut[2]; // by Store, while a scope is open

// When the current wait began. A wait runs inside one call on one thread, and no statement
// runs inside a wait, so one per thread is enough.
thread_local Clock::time_point t_began;
// How often a statement of this thread gave up waiting, by Store (WatchForHeldStore).
thread_local unsigned long long t_gaveUp[2];

int BusyTimeMs(Store store) { return store == Store::Registry ? 10000 : 5000; }

// Called by SQLite each time a statement finds the file locked (count: the calls so far
// for this lock); non-zero to try again.
int OnBusy(void* arg, int count)
{
    const auto store = Store(reinterpret_cast<intptr_t>(arg));
    std::atomic<bool>& ranOut = g_ranOut[int(store)];
    const auto now = Clock::now();
    // Another statement of the start has waited for this store already.
    if (g_scopes.load() > 0 && ranOut.load()) {
        ++t_gaveUp[int(store)];
        return 0;
    }
    if (count == 0)
        t_began = now;
    const auto left = std::chrono::milliseconds(BusyTimeMs(store)) - (now - t_began);
    if (left <= Clock::duration::zero()) {
        if (g_scopes.load() > 0)
            ranOut = true;
        ++t_gaveUp[int(store)];
        return 0;
    }
    // Short pauses first, as SQLite's own wait makes them, so that a lock held for a moment
    // costs a moment.
    static constexpr int kPausesMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int pause = kPausesMs[std::min<size_t>(size_t(count), std::size(kPausesMs) - 1)];
    std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(pause), left));
    return 1;
}

} // namespace

void SetBusyWait(sqlite3* connection, Store store)
{
    sqlite3_busy_handler(connection, OnBusy, reinterpret_cast<void*>(intptr_t(store)));
}

WaitOnceForHeldStores::WaitOnceForHeldStores()
{
    if (g_scopes.fetch_add(1) == 0)
        for (auto& ranOut : g_ranOut)
            ranOut = false;
}

WaitOnceForHeldStores::~WaitOnceForHeldStores() { g_scopes.fetch_sub(1); }

bool WaitOnceForHeldStores::Held(Store store) const { return g_ranOut[int(store)].load(); }

WatchForHeldStore::WatchForHeldStore(Store store) : m_store(store), m_gaveUp(t_gaveUp[int(store)]) {}

bool WatchForHeldStore::Held() const { return t_gaveUp[int(m_store)] != m_gaveUp; }

} // namespace platform
