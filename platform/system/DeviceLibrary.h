#pragma once
// Device libraries ("\Windows\BarcodeDll.dll") loaded as Linux shared objects from
// the device folder. A name without a folder is looked for in "\Windows\". A missing
// library gives NULL, as on the device. A library that other users may change
// (group- or world-writable, or owned by another user than us or root) is refused.
#include "CString.h"
#include "winbase.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
// void (*)() casts to any function type without a warning.
using FARPROC = void (*)();

HMODULE LoadLibrary(LPCWSTR devicePath);
inline HMODULE LoadLibraryW(LPCWSTR p) { return LoadLibrary(p); }
// By name; NULL when the library has no such entry point.
FARPROC GetProcAddress(HMODULE module, LPCWSTR procName);
FARPROC GetProcAddress(HMODULE module, const char* procName);
inline FARPROC GetProcAddressW(HMODULE m, LPCWSTR n) { return GetProcAddress(m, n); }
BOOL FreeLibrary(HMODULE module);
