#pragma once
// Named mutex: an advisory lock (flock) on a file in the device folder
// (<root>/.locks/<name>.lock). The lock belongs to the handle that got it and goes
// with it, also when the process dies (kill -9). As on the device, CreateMutex gives
// a handle in both cases and GetLastError() tells ERROR_ALREADY_EXISTS when another
// handle (of this or another process) holds the name.
#include "winbase.h"

HANDLE CreateMutex(void* securityAttributes, BOOL initialOwner, LPCWSTR name);
inline HANDLE CreateMutexW(void* sa, BOOL owner, LPCWSTR name) { return CreateMutex(sa, owner, name); }
BOOL ReleaseMutex(HANDLE mutex);
