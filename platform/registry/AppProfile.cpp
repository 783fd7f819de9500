/*
 * Turns section and entry names into registry paths below HKEY_CURRENT_USER and reads, writes or
 * deletes there. The company and application names are process-wide state behind one mutex; every
 * access builds its path from them anew, so a name set later redirects the calls that follow. The
 * registry functions are called only after that mutex has been released.
 */
#include "AppProfile.h"
#include "Registry.h"

#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_mutex;
CString g_company;
bool g_haveApp = false;
CString g_app;

CString ExeName()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return CString(L"WDL_CE");
    std::string p(buf, size_t(n));
    // readlink writes no terminator, so the string takes its length from n. Only the part after
    // the last slash stays: "/opt/bin/app" gives "app".
    return CString::FromUtf8(p.substr(p.find_last_of('/') + 1));
}

CString SectionKey(const CString& section) { return Profile::ProfileKey() + L"\\" + section; }

} // namespace

void Profile::SetRegistryKey(const CString& company)
{
    std::lock_guard lock(g_mutex);
    g_company = company;
}

CString Profile::RegistryKey()
{
    std::lock_guard lock(g_mutex);
    return g_company;
}

void Profile::SetAppName(const CString& name)
{
    std::lock_guard lock(g_mutex);
    g_app = name;
    g_haveApp = true;
}

CString Profile::AppName()
{
    std::lock_guard lock(g_mutex);
    if (!g_haveApp) {
        g_app = ExeName();
        g_haveApp = true;
    }
    return g_app;
}

CString Profile::ProfileKey()
{
    // RegistryKey and AppName each take g_mutex, which is not recursive, so this method must not
    // hold it while calling them.
    CString company = RegistryKey();
    CString key = L"Software";
    if (!company.IsEmpty())
        key += L"\\" + company;
    return key + L"\\" + AppName();
}

UINT Profile::GetProfileInt(const CString& section, const CString& entry, int defaultValue)
{
    DWORD v;
    if (RegReadDword(HKEY_CURRENT_USER, SectionKey(section), entry, v))
        return UINT(v);
    return UINT(defaultValue);
}

CString Profile::GetProfileString(const CString& section, const CString& entry, const CString& defaultValue)
{
    CString v;
    if (RegReadString(HKEY_CURRENT_USER, SectionKey(section), entry, v))
        return v;
    return defaultValue;
}

BOOL Profile::WriteProfileInt(const CString& section, const CString& entry, int value)
{
    return RegWriteDword(HKEY_CURRENT_USER, SectionKey(section), entry, DWORD(value)) ? TRUE : FALSE;
}

BOOL Profile::WriteProfileString(const CString& section, LPCWSTR entry, LPCWSTR value)
{
    // Both deletions open an existing key and create none. A section missing below an existing
    // profile key counts as deleted; a missing entry gives FALSE.
    if (!entry) {
        HKEY k;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, ProfileKey(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS)
            return FALSE;
        LONG r = RegDeleteKey(k, section);
        RegCloseKey(k);
        return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    if (!value) {
        HKEY k;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, SectionKey(section), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS)
            return FALSE;
        LONG r = RegDeleteValue(k, entry);
        RegCloseKey(k);
        return r == ERROR_SUCCESS;
    }
    return RegWriteString(HKEY_CURRENT_USER, SectionKey(section), CString(entry), CString(value)) ? TRUE : FALSE;
}

} // namespace platform
