#pragma once
// The device clock: the Linux clock plus an offset that setting the time changes.
// The offset is kept in the registry (HKEY_LOCAL_MACHINE\Platform\Clock, "OffsetMs",
// REG_QWORD), so it lasts across runs; the Linux clock itself is never set.
#include "winbase.h"

#include <chrono>
#include <cstdint>
#include <optional>

struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};
using LPSYSTEMTIME = SYSTEMTIME*;

void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);
// FALSE (and nothing changes) for a time that does not exist (month 13, 30 February...).
BOOL SetLocalTime(const SYSTEMTIME* time);
BOOL SetSystemTime(const SYSTEMTIME* time);

namespace platform {

using DeviceTimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

// The device's current time (Linux clock + offset).
DeviceTimePoint DeviceNow();
int64_t ClockOffsetMs();
// Tests: freeze the Linux clock at a point (nullopt lets it run again).
void SetBaseClockForTest(std::optional<DeviceTimePoint> fixed);

} // namespace platform
