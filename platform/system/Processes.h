#pragma once
// Processes. A device program ("\WDL_CE\Slave.exe") runs as a Linux program:
//  1. the command that the layer setting HKEY_LOCAL_MACHINE\Platform\Programs names
//     for the device path (value name: the device path, any case) or for its file
//     name ("Slave.exe"); the value is the Linux path of a program;
//  2. else the program of the same name without ".exe" beside the running program
//     ("Slave" next to WDL_CE).
// No shell is involved: the command line is split into arguments at blanks (double
// quotes group). A program that cannot be started gives FALSE.
#include "CString.h"
#include "winbase.h"

#include <string>
#include <vector>

struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    HANDLE hThread = nullptr; // not used here: always NULL
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

BOOL CreateProcess(LPCWSTR imageName, LPCWSTR commandLine, void* processAttributes, void* threadAttributes,
                   BOOL inheritHandles, DWORD creationFlags, void* environment, LPCWSTR currentDirectory,
                   void* startupInfo, PROCESS_INFORMATION* info);
inline BOOL CreateProcessW(LPCWSTR image, LPCWSTR cmd, void* pa, void* ta, BOOL inh, DWORD fl, void* env,
                           LPCWSTR dir, void* si, PROCESS_INFORMATION* info)
{
    return CreateProcess(image, cmd, pa, ta, inh, fl, env, dir, si, info);
}
// Ends the process at once (SIGKILL); the exit code reads as given.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// STILL_ACTIVE while it runs.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Run-at-event registrations, kept in the registry (HKEY_LOCAL_MACHINE\Platform\RunAtEvent\<event>).
// Event 0 removes every registration of the application.
#ifndef NOTIFICATION_EVENT_NONE
#define NOTIFICATION_EVENT_NONE 0
#define NOTIFICATION_EVENT_TIME_CHANGE 1
#define NOTIFICATION_EVENT_SYNC_END 2
#define NOTIFICATION_EVENT_ON_AC_POWER 3
#define NOTIFICATION_EVENT_OFF_AC_POWER 4
#define NOTIFICATION_EVENT_NET_CONNECT 5
#define NOTIFICATION_EVENT_NET_DISCONNECT 6
#define NOTIFICATION_EVENT_DEVICE_CHANGE 7
#define NOTIFICATION_EVENT_RS232_DETECTED 9
#define NOTIFICATION_EVENT_RESTORE_END 10
#define NOTIFICATION_EVENT_WAKEUP 11
#endif
BOOL CeRunAppAtEvent(LPCWSTR appName, LONG event);

namespace platform {

// The Linux program for a device program path; "" when there is none.
std::string ProgramFor(const CString& devicePath);
// Sets (or with an empty command removes) the layer setting for a device program.
bool SetProgram(const CString& devicePath, const std::string& hostProgram);

// Splits a command line into arguments: blanks separate, double quotes group.
std::vector<std::string> SplitCommandLine(const CString& commandLine);

// Applications registered for an event, in registration order.
std::vector<CString> AppsRunAtEvent(LONG event);
// Starts every application registered for the event, as the system would, with the
// command line "AppRunAtEvent <event>". Returns how many started.
int RunAppsAtEvent(LONG event);

} // namespace platform
