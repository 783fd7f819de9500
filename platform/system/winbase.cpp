/*
 * Keeps the set of live kernel objects and checks a handle against it before following it. A
 * KernelObject enters the set in its constructor and leaves it in its destructor, so CloseHandle
 * only looks the object up and deletes it. The last error is kept per thread, while the sleep
 * scale and hook are shared under g_sleepMutex.
 */
#include "winbase.h"
#include "PlatformSleep.h"
#include "Format.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace {

thread_local DWORD t_lastError = 0;

std::mutex& HandleMutex()
{
    static std::mutex m;
    return m;
}
std::unordered_set<platform::KernelObject*>& Handles()
{
    // Allocated and not freed, so objects destroyed during static teardown can still take
    // themselves out of the set.
    static auto* s = new std::unordered_set<platform::KernelObject*>;
    return *s;
}

std::mutex g_sleepMutex;
double g_sleepScale = [] {
    const char* s = std::getenv("WDL_SLEEP_SCALE");
    if (!s || !*s)
        return 1.0;
    double v = platform::ParseDouble(std::string_view(s));
    return v < 0 ? 0.0 : v;
}();
std::function<void(DWORD)> g_sleepHook;

} // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

namespace platform {

KernelObject::KernelObject()
{
    std::lock_guard lock(HandleMutex());
    Handles().insert(this);
}

KernelObject::~KernelObject()
{
    std::lock_guard lock(HandleMutex());
    Handles().erase(this);
}

DWORD KernelObject::Wait(DWORD) { return WAIT_FAILED; }

KernelObject* LookupHandle(HANDLE h)
{
    if (!h || h == INVALID_HANDLE_VALUE)
        return nullptr;
    std::lock_guard lock(HandleMutex());
    auto* p = static_cast<KernelObject*>(h);
    return Handles().count(p) ? p : nullptr;
}

void Sleep(DWORD milliseconds)
{
    std::function<void(DWORD)> hook;
    double scale;
    {
        std::lock_guard lock(g_sleepMutex);
        hook = g_sleepHook;
        scale = g_sleepScale;
    }
    // Called on a copy, outside the lock, so the hook may itself call SetSleepHook or
    // SetSleepScale. It gets the unscaled time.
    if (hook)
        hook(milliseconds);
    double ms = double(milliseconds) * scale;
    // 100 ms at scale 0.25 sleeps 25000 microseconds; 10 ms at scale 0.01 is 0.1 ms and returns
    // without sleeping.
    if (ms >= 0.5)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(ms * 1000.0)));
}

void SetSleepScale(double scale)
{
    std::lock_guard lock(g_sleepMutex);
    g_sleepScale = scale < 0 ? 0.0 : scale;
}

double SleepScale()
{
    std::lock_guard lock(g_sleepMutex);
    return g_sleepScale;
}

void SetSleepHook(std::function<void(DWORD)> hook)
{
    std::lock_guard lock(g_sleepMutex);
    g_sleepHook = std::move(hook);
}

} // namespace platform

BOOL CloseHandle(HANDLE h)
{
    platform::KernelObject* obj = platform::LookupHandle(h);
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete obj;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds)
{
    platform::KernelObject* obj = platform::LookupHandle(h);
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return obj->Wait(milliseconds);
}

void Sleep(DWORD milliseconds) { platform::Sleep(milliseconds); }

DWORD GetTickCount()
{
    using namespace std::chrono;
    // Unsigned subtraction stays right across the wrap: from 0xFFFFFFF0 to 0x10 gives 0x20, or 32
    // ms.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
