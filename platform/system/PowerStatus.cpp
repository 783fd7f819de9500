/*
 * Builds the power status by reading small text files, one folder per supply, afresh at each call.
 * One pass over the supplies gathers the mains state and the first usable battery; the line status
 * is decided after it, because it depends on both. The folder can be changed at run time, under
 * g_mutex.
 */
#include "PowerStatus.h"
#include "Format.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
std::string g_folder;

std::string Folder()
{
    std::lock_guard lock(g_mutex);
    // A folder set by the program wins over the environment variable, which wins over the system
    // folder.
    if (!g_folder.empty())
        return g_folder;
    const char* e = std::getenv("WDL_POWER_SUPPLY_DIR");
    return (e && *e) ? e : "/sys/class/power_supply";
}

std::string ReadLine(const std::string& path)
{
    std::ifstream f(path);
    std::string s;
    std::getline(f, s);
    while (!s.empty() && (s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

namespace platform {
void SetPowerSupplyFolder(const std::string& folder)
{
    std::lock_guard lock(g_mutex);
    g_folder = folder;
}
} // namespace platform

BOOL GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, BOOL)
{
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *status = SYSTEM_POWER_STATUS_EX{};
    std::string dir = Folder();
    std::vector<std::string> supplies;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                supplies.push_back(e->d_name);
        ::closedir(d);
    }
    // readdir gives no fixed order; sorting makes the choice among several batteries stable, so
    // BAT0 is taken before BAT1.
    std::sort(supplies.begin(), supplies.end());
    bool haveMains = false, mainsOnline = false, haveBattery = false;
    std::string batteryState;
    for (const auto& s : supplies) {
        std::string base = dir + "/" + s + "/";
        std::string type = ReadLine(base + "type");
        if (type == "Mains" || type == "USB") {
            haveMains = true;
            // One supply online is enough; a later one that is offline does not clear the flag.
            if (ReadLine(base + "online") == "1")
                mainsOnline = true;
        } else if (type == "Battery" && !haveBattery) {
            // A battery that is absent or reports no capacity is passed over before haveBattery is
            // set, so a later one can still be used.
            if (ReadLine(base + "present") == "0")
                continue;
            std::string cap = ReadLine(base + "capacity");
            if (cap.empty())
                continue;
            haveBattery = true;
            // Kept within 0 to 100 so that the value fits the BYTE and cannot be mistaken for 255,
            // the unknown level.
            long pct = std::clamp(platform::ParseLong(std::string_view(cap)), 0L, 100L);
            status->BatteryLifePercent = BYTE(pct);
            std::string st = ReadLine(base + "status");
            // 67 and above is high, 6 to 66 is low, 5 and below is critical; the charging bit is
            // added on top of the level.
            BYTE flag = pct > 66 ? BATTERY_FLAG_HIGH : pct > 5 ? BATTERY_FLAG_LOW : BATTERY_FLAG_CRITICAL;
            if (st == "Charging")
                flag |= BATTERY_FLAG_CHARGING;
            status->BatteryFlag = flag;
            batteryState = st;
        }
    }
    if (!haveBattery) {
        status->BatteryFlag = BATTERY_FLAG_NO_BATTERY;
        status->BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
        status->ACLineStatus = AC_LINE_ONLINE;
    } else {
        // With no mains entry the battery's own state decides: every state but "Discharging", such
        // as "Full" or an empty one, counts as online.
        bool online = haveMains ? mainsOnline : batteryState != "Discharging";
        status->ACLineStatus = online ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
    }
    return TRUE;
}
