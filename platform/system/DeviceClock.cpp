/*
 * Computes device time as a base clock plus a stored offset in milliseconds. A getter adds the
 * offset to the base and breaks the sum down into fields, in local time or UTC; a setter checks
 * the fields, turns them back into milliseconds and stores the difference from the base. The base
 * is the system clock, or a fixed point held under g_mutex. The offset is read from the registry
 * at each call, so no copy in memory can go stale.
 */
#include "DeviceClock.h"
#include "Registry.h"

#include <cstring>
#include <ctime>
#include <mutex>

namespace {

const CString kClockKey = CString(platform::kLayerKey) + L"\\Clock";
std::mutex g_mutex;
std::optional<platform::DeviceTimePoint> g_fixed;

platform::DeviceTimePoint BaseNow()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_fixed)
            return *g_fixed;
    }
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

void ToSystemTime(platform::DeviceTimePoint t, bool local, SYSTEMTIME* out)
{
    int64_t ms = t.time_since_epoch().count();
    // Rounds down, also before 1970, so that the millisecond part stays within 0 to 999: ms = -1
    // gives secs = -1 and msPart = 999, where plain division would give 0 and -1.
    int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    int msPart = int(ms - secs * 1000);
    time_t tt = time_t(secs);
    struct tm tm {};
    if (local)
        localtime_r(&tt, &tm);
    else
        gmtime_r(&tt, &tm);
    out->wYear = WORD(tm.tm_year + 1900);
    out->wMonth = WORD(tm.tm_mon + 1);
    out->wDayOfWeek = WORD(tm.tm_wday);
    out->wDay = WORD(tm.tm_mday);
    out->wHour = WORD(tm.tm_hour);
    out->wMinute = WORD(tm.tm_min);
    out->wSecond = WORD(tm.tm_sec);
    out->wMilliseconds = WORD(msPart);
}

bool Valid(const SYSTEMTIME& s)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (s.wYear < 1601 || s.wYear > 30827 || s.wMonth < 1 || s.wMonth > 12 || s.wDay < 1)
        return false;
    // Century years are leap years only when 400 divides them: 2000 has a 29 February, 1900 has
    // not.
    bool leap = (s.wYear % 4 == 0 && s.wYear % 100 != 0) || s.wYear % 400 == 0;
    int dim = days[s.wMonth - 1] + (s.wMonth == 2 && leap ? 1 : 0);
    return s.wDay <= dim && s.wHour < 24 && s.wMinute < 60 && s.wSecond < 60 && s.wMilliseconds < 1000;
}

// Milliseconds since 1970 of a broken-down time, read as local time or UTC.
bool FromSystemTime(const SYSTEMTIME& s, bool local, int64_t& ms)
{
    if (!Valid(s))
        return false;
    struct tm tm {};
    tm.tm_year = s.wYear - 1900;
    tm.tm_mon = s.wMonth - 1;
    tm.tm_mday = s.wDay;
    tm.tm_hour = s.wHour;
    tm.tm_min = s.wMinute;
    tm.tm_sec = s.wSecond;
    // A negative value lets mktime work out itself whether summer time applies on that date.
    tm.tm_isdst = -1;
    time_t t = local ? mktime(&tm) : timegm(&tm);
    // -1 is mktime's error value but also the real second before 1970 began in UTC, which local
    // time can place in either year; only in those two years is it taken as a time.
    if (t == time_t(-1) && !(s.wYear == 1969 || s.wYear == 1970))
        return false;
    ms = int64_t(t) * 1000 + s.wMilliseconds;
    return true;
}

bool SetOffset(int64_t offset)
{
    std::vector<uint8_t> b(8);
    // Lowest byte first, whatever the byte order of the machine; ClockOffsetMs puts the bytes
    // together in the same order.
    for (int i = 0; i < 8; ++i)
        b[size_t(i)] = uint8_t(uint64_t(offset) >> (8 * i));
    return platform::RegWriteBinary(HKEY_LOCAL_MACHINE, kClockKey, L"OffsetMs", b, REG_QWORD);
}

BOOL SetTime(const SYSTEMTIME* time, bool local)
{
    int64_t target;
    if (!time || !FromSystemTime(*time, local, target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Measured from the base without the present offset, so a new setting replaces the old one
    // instead of adding to it: base 2000 and target 5000 store 3000, whatever was stored before.
    int64_t base = BaseNow().time_since_epoch().count();
    return SetOffset(target - base) ? TRUE : FALSE;
}

} // namespace

namespace platform {

int64_t ClockOffsetMs()
{
    std::vector<uint8_t> b;
    // A missing value or one of another size counts as no offset, so the device then shows the
    // base time.
    if (!RegReadBinary(HKEY_LOCAL_MACHINE, kClockKey, L"OffsetMs", b) || b.size() != 8)
        return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(b[size_t(i)]) << (8 * i);
    return int64_t(v);
}

DeviceTimePoint DeviceNow() { return BaseNow() + std::chrono::milliseconds(ClockOffsetMs()); }

void SetBaseClockForTest(std::optional<DeviceTimePoint> fixed)
{
    std::lock_guard lock(g_mutex);
    g_fixed = fixed;
}

} // namespace platform

void GetLocalTime(SYSTEMTIME* time)
{
    if (time)
        ToSystemTime(platform::DeviceNow(), true, time);
}

void GetSystemTime(SYSTEMTIME* time)
{
    if (time)
        ToSystemTime(platform::DeviceNow(), false, time);
}

BOOL SetLocalTime(const SYSTEMTIME* time) { return SetTime(time, true); }
BOOL SetSystemTime(const SYSTEMTIME* time) { return SetTime(time, false); }
