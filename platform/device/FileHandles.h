#pragma once
// File handles of the handheld's CreateFileW / ReadFile / WriteFile, for device files
// ("\temp.rtf", "\WDL_CE\x.dat") and for the serial ports "COMn:" (SerialPort.h).
// A device path maps into the device folder as every other device path does.
// CloseHandle (winbase.h) closes either kind.
#include "CString.h"
#include "DeviceFiles.h"
#include "winbase.h"

using LPCVOID = const void*;

#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#endif

// Opens or creates a device file, or opens a serial port ("COM1:" .. "COM9:").
// INVALID_HANDLE_VALUE and GetLastError on failure.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, void* security, DWORD creation,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD count, LPDWORD read, void* overlapped);
// A file write is all or nothing from the caller's view: FALSE when not every byte went.
BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD written, void* overlapped);
// Files: the data on disk (fsync). Ports: waits until the output queue is sent.
BOOL FlushFileBuffers(HANDLE h);

namespace platform {

// What a handle of CreateFileW is: a byte stream that reads and writes.
class StreamObject : public KernelObject {
public:
    virtual BOOL Read(void* buffer, DWORD count, DWORD* read) = 0;
    virtual BOOL Write(const void* buffer, DWORD count, DWORD* written) = 0;
    virtual BOOL Flush() = 0;
};

} // namespace platform
