#pragma once
// The handheld's FTP calls (WinInet) over libcurl: an internet handle, one FTP
// connection on it (connected and logged in by InternetConnectW, kept for every
// following put), FtpPutFileW, InternetCloseHandle.
//
// - Port 21 (INTERNET_DEFAULT_FTP_PORT) is replaced by the layer setting
//   HKLM\Platform DWORD "FtpPort" when it is there.
// - Passive mode with INTERNET_FLAG_PASSIVE; binary transfers unless
//   FTP_TRANSFER_TYPE_ASCII.
// - The remote name is stored as given (one STOR of the whole name, no CWD).
// - Every wait has a deadline: connecting and each server reply 30 s, a transfer that
//   moves nothing for 60 s is given up (platform::SetFtpDeadlines changes them).
// - Host, user, password and names with control characters are refused. The user and
//   password go to libcurl as options, never into a URL or a log.
// - A put that fails after the server took the file deletes the part stored (DELE,
//   best effort), so that no cut file looks whole.
// Failures leave the handheld's error numbers in GetLastError: 12007 the name was not
// found, 12029 no connection, 12014 login refused, 12002 time-out, else 12003.
#include "CString.h"
#include "winbase.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;
using DWORD_PTR = uintptr_t;

#ifndef INTERNET_OPEN_TYPE_DIRECT
#define INTERNET_OPEN_TYPE_PRECONFIG 0u
#define INTERNET_OPEN_TYPE_DIRECT 1u
#define INTERNET_DEFAULT_FTP_PORT 21
#define INTERNET_SERVICE_FTP 1u
#define INTERNET_FLAG_PASSIVE 0x08000000u
#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_RESYNCHRONIZE 0x00000800u
#define FTP_TRANSFER_TYPE_ASCII 0x00000001u
#define FTP_TRANSFER_TYPE_BINARY 0x00000002u
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_EXTENDED_ERROR 12003L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INCORRECT_PASSWORD 12014L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#endif

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);
HINTERNET InternetConnectW(HINTERNET internet, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context);
BOOL FtpPutFileW(HINTERNET connection, LPCWSTR localFile, LPCWSTR newRemoteFile, DWORD flags, DWORD_PTR context);
// Closes a handle; an internet handle takes its connections along.
BOOL InternetCloseHandle(HINTERNET handle);

namespace platform {

struct FtpDeadlines {
    DWORD connectMs = 30000; // connecting, the greeting and the login
    DWORD replyMs = 30000;   // each reply of the server
    DWORD stallMs = 60000;   // a transfer that moves no byte this long
};
void SetFtpDeadlines(const FtpDeadlines& deadlines);
FtpDeadlines GetFtpDeadlines();

} // namespace platform
