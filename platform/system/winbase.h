#pragma once
// Kernel handles, error codes and the few base services that every area shares:
// GetLastError/SetLastError, CloseHandle, WaitForSingleObject, Sleep, GetTickCount.
// Error codes are macros with the handheld's values (guarded, as the platform's
// own headers define them), so code compares them with LONG and DWORD alike.
#include "wintypes.h"

#include <cstdint>

using HANDLE = void*;
using LPVOID = void*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using PLONG = LONG*;

#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#endif
#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif
#ifndef WAIT_OBJECT_0
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#endif
#ifndef STILL_ACTIVE
#define STILL_ACTIVE 259u
#endif

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_KEY_DELETED 1018L
#define ERROR_TIMEOUT 1460L
#endif

DWORD GetLastError();
void SetLastError(DWORD code);

// Closes any handle of the layer (file search, mutex, process, ...).
// An unknown or already closed handle gives FALSE and ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE h);

// Waits for a process to end (WAIT_OBJECT_0) or the time to run out (WAIT_TIMEOUT).
// A mutex handle is signalled at once (it is held for the life of its handle).
DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);

// Every sleep of the system goes through platform::Sleep (see PlatformSleep.h).
void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start, wrapping at 2^32 as on the device.
DWORD GetTickCount();

namespace platform {

// Base of every object that a HANDLE stands for. CloseHandle deletes it.
class KernelObject {
public:
    KernelObject();
    virtual ~KernelObject();
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    virtual DWORD Wait(DWORD milliseconds);
    HANDLE handle() { return static_cast<HANDLE>(this); }
};

// The live object behind a handle, or nullptr for an unknown/closed one.
KernelObject* LookupHandle(HANDLE h);
template <class T>
T* HandleAs(HANDLE h) { return dynamic_cast<T*>(LookupHandle(h)); }

} // namespace platform
