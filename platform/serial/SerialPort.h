#pragma once
// Serial ports "COM1:" to "COM9:" for the printer, the modem and the scan engine, with the
// handheld's calls over termios.
//
// "COMn:" opens the device that the layer setting HKLM\Platform\Ports, text value "COMn",
// names (for example /dev/ttyUSB0 or one end of a pseudo-terminal pair); without the value
// the open fails as a missing port does (ERROR_FILE_NOT_FOUND). The setting is read at each
// open. A port is always raw 8-bit (no echo, no canonical mode, no CR/LF mapping) and
// exclusive: a second open of the same device fails with ERROR_ACCESS_DENIED.
//
// Writes have a deadline: no byte moved for HKLM\Platform\Ports DWORD "WriteTimeoutMs"
// (30 000 by default) fails the write with ERROR_TIMEOUT (a printer stuck in XOFF, a peer
// that reads nothing). Reads keep the COMMTIMEOUTS rules. The modem-line calls that a
// pseudo-terminal lacks (DTR, RTS, infrared mode) succeed and do nothing.
#include "CString.h"
#include "FileHandles.h"

// DCB values.
#ifndef NOPARITY
#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2
#define DTR_CONTROL_DISABLE 0
#define DTR_CONTROL_ENABLE 1
#define DTR_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_DISABLE 0
#define RTS_CONTROL_ENABLE 1
#define RTS_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_TOGGLE 3
#define CBR_1200 1200
#define CBR_2400 2400
#define CBR_4800 4800
#define CBR_9600 9600
#define CBR_19200 19200
#define CBR_38400 38400
#define CBR_57600 57600
#define CBR_115200 115200
#endif

// PurgeComm flags.
#ifndef PURGE_TXABORT
#define PURGE_TXABORT 0x0001u
#define PURGE_RXABORT 0x0002u
#define PURGE_TXCLEAR 0x0004u
#define PURGE_RXCLEAR 0x0008u
#endif

// EscapeCommFunction functions.
#ifndef SETXOFF
#define SETXOFF 1u
#define SETXON 2u
#define SETRTS 3u
#define CLRRTS 4u
#define SETDTR 5u
#define CLRDTR 6u
#define SETBREAK 8u
#define CLRBREAK 9u
#define SETIR 10u
#define CLRIR 11u
#endif

struct DCB {
    DWORD DCBlength = sizeof(DCB);
    DWORD BaudRate = 9600;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved = 0;
    WORD XonLim = 0;
    WORD XoffLim = 0;
    BYTE ByteSize = 8;
    BYTE Parity = NOPARITY;
    BYTE StopBits = ONESTOPBIT;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    WORD wReserved1 = 0;
    DCB()
        : fBinary(1), fParity(0), fOutxCtsFlow(0), fOutxDsrFlow(0), fDtrControl(DTR_CONTROL_ENABLE),
          fDsrSensitivity(0), fTXContinueOnXoff(0), fOutX(0), fInX(0), fErrorChar(0), fNull(0),
          fRtsControl(RTS_CONTROL_ENABLE), fAbortOnError(0), fDummy2(0)
    {
    }
};
using LPDCB = DCB*;

// Read rules as on the handheld (all values in ms):
// - all zero: ReadFile waits until the whole count arrived;
// - ReadIntervalTimeout MAXDWORD with both read totals zero: returns at once with what is there;
// - otherwise the total time-out is ReadTotalTimeoutMultiplier * count + ReadTotalTimeoutConstant
//   (0 = none), and a pause of more than ReadIntervalTimeout between two bytes (0 = none) ends
//   the read; a read that ends by a time-out succeeds with the bytes it got.
// The write totals are honoured when not zero; the layer's write deadline applies always.
struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

struct COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    DWORD cbInQue = 0;  // bytes received and not read yet
    DWORD cbOutQue = 0; // bytes written and not sent yet
    COMSTAT()
        : fCtsHold(0), fDsrHold(0), fRlsdHold(0), fXoffHold(0), fXoffSent(0), fEof(0), fTxim(0),
          fReserved(0)
    {
    }
};
using LPCOMSTAT = COMSTAT*;

// CreateFileW (FileHandles.h) opens "COMn:" (with or without the colon, any case) as a
// port, always for reading and writing; ReadFile, WriteFile, FlushFileBuffers and
// CloseHandle work on it.

BOOL GetCommState(HANDLE port, LPDCB dcb);
// Baud rate, byte size, parity, stop bits, XON/XOFF output (fOutX -> IXON), input (fInX ->
// IXOFF), CTS flow (fOutxCtsFlow -> CRTSCTS). An unsupported value fails with
// ERROR_INVALID_PARAMETER and leaves the port as it was.
BOOL SetCommState(HANDLE port, LPDCB dcb);
BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
BOOL PurgeComm(HANDLE port, DWORD flags);
BOOL ClearCommError(HANDLE port, LPDWORD errors, LPCOMSTAT stat);
BOOL EscapeCommFunction(HANDLE port, DWORD function);

namespace platform {

// True for "COM1:" .. "COM9:" (colon optional, any case).
bool IsComPortName(LPCWSTR name);
// Opens a port for CreateFileW; INVALID_HANDLE_VALUE and the last error on failure.
HANDLE OpenSerialPort(LPCWSTR name);
// The tty that "COMn:" names now (empty when the setting is missing); for messages and tests.
CString SerialDeviceOf(LPCWSTR portName);

} // namespace platform
