/*
 * Loads shared objects by device path and counts the loads of each handle in g_loaded, under
 * g_mutex. That map decides which handles are valid: symbol lookup and freeing refuse a handle
 * that is not in it, so a stale or foreign value does not reach dlsym or dlclose.
 */
#include "DeviceLibrary.h"
#include "DeviceFiles.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
std::map<void*, int> g_loaded; // dlopen handle -> loads not yet freed

} // namespace

HMODULE LoadLibrary(LPCWSTR devicePath)
{
    if (!devicePath || !*devicePath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CString path(devicePath);
    // Only a bare name gets the folder; "Sub\\A.dll" already has a separator and is mapped as it
    // stands.
    if (path.FindOneOf(L"\\/") < 0)
        path = L"\\Windows\\" + path;
    std::string host;
    struct stat st;
    if (!platform::MapDevicePath(path, host) || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Checked before dlopen, because loading already runs the library's initialisers.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) || (st.st_uid != ::getuid() && st.st_uid != 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    void* h = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    // dlopen gives the same handle again for a library that is already loaded, so a second load
    // raises the count to 2.
    ++g_loaded[h];
    return static_cast<HMODULE>(h);
}

FARPROC GetProcAddress(HMODULE module, const char* procName)
{
    {
        std::lock_guard lock(g_mutex);
        if (!module || !g_loaded.count(module)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    if (!procName)
        return nullptr;
    void* p = ::dlsym(module, procName);
    if (!p)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(p);
}

FARPROC GetProcAddress(HMODULE module, LPCWSTR procName)
{
    if (!procName)
        return nullptr;
    return GetProcAddress(module, CString(procName).ToUtf8().c_str());
}

BOOL FreeLibrary(HMODULE module)
{
    std::lock_guard lock(g_mutex);
    auto it = g_loaded.find(module);
    if (it == g_loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The entry goes with the last load, while dlclose runs once per call to match each dlopen.
    if (--it->second == 0)
        g_loaded.erase(it);
    ::dlclose(module);
    return TRUE;
}
