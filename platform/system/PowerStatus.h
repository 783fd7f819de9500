#pragma once
// Power status from Linux's power supply class (/sys/class/power_supply, or the
// folder set by SetPowerSupplyFolder / the environment variable WDL_POWER_SUPPLY_DIR).
// Without a battery the level is unknown (255) and the device is on mains power.
#include "winbase.h"

#include <string>

#ifndef AC_LINE_OFFLINE
#define AC_LINE_OFFLINE 0
#define AC_LINE_ONLINE 1
#define AC_LINE_UNKNOWN 0xFF
#define BATTERY_FLAG_HIGH 0x01
#define BATTERY_FLAG_LOW 0x02
#define BATTERY_FLAG_CRITICAL 0x04
#define BATTERY_FLAG_CHARGING 0x08
#define BATTERY_FLAG_NO_BATTERY 0x80
#define BATTERY_FLAG_UNKNOWN 0xFF
#define BATTERY_PERCENTAGE_UNKNOWN 0xFF
#define BATTERY_LIFE_UNKNOWN 0xFFFFFFFFu
#endif

struct SYSTEM_POWER_STATUS_EX {
    BYTE ACLineStatus = AC_LINE_UNKNOWN;
    BYTE BatteryFlag = BATTERY_FLAG_UNKNOWN;
    BYTE BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    BYTE Reserved1 = 0;
    DWORD BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    DWORD BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    BYTE Reserved2 = 0;
    BYTE BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
    BYTE BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    BYTE Reserved3 = 0;
    DWORD BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    DWORD BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
};
using PSYSTEM_POWER_STATUS_EX = SYSTEM_POWER_STATUS_EX*;

BOOL GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, BOOL update);

namespace platform {
// "" returns to the default (environment variable, else /sys/class/power_supply).
void SetPowerSupplyFolder(const std::string& folder);
} // namespace platform
