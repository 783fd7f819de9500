// The byte ports of the printer engine: the serial ports and the RTF print file.
#include "VellMFCApp.h"
#include "VellPrinterPort.h"
#include "VellPrinterState.h"

#include "SerialPort.h"

using vellprint::Engine;

namespace vellprint {

HANDLE OpenSerialPrinter(int com, int baud, bool infrared)
{
    HANDLE port = CreateFileW(CString::Formatted(L"COM%d:", com), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    DCB dcb;
    bool ok = EscapeCommFunction(port, infrared ? SETIR : CLRIR) && GetCommState(port, &dcb);
    if (ok) {
        dcb.BaudRate = DWORD(baud);
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fOutX = 1;
        ok = SetCommState(port, &dcb);
    }
    if (!ok) {
        CloseHandle(port);
        return INVALID_HANDLE_VALUE;
    }
    return port;
}

bool WritePrinterBytes(HANDLE port, const void* data, DWORD count)
{
    DWORD written = 0;
    return port && port != INVALID_HANDLE_VALUE && WriteFile(port, data, count, &written, nullptr) &&
           written == count;
}

bool ClosePrinterPort(HANDLE port)
{
    if (!port || port == INVALID_HANDLE_VALUE)
        return false;
    bool ok = FlushFileBuffers(port);
    return CloseHandle(port) && ok;
}

} // namespace vellprint

namespace {

// The serial port of a port setting during the job (after 8 -> 9, 3 -> 8): 1, 2, 4, 5
// are COM1, COM2, COM4, COM5; 8 is COM8; 9 is COM7; 0 for a setting without one.
int ComNumberOf(int setting)
{
    switch (setting) {
    case 1: case 2: case 4: case 5: return setting;
    case 8: return 8;
    case 9: return 7;
    default: return 0;
    }
}

} // namespace

BOOL CVellMFCApp::OpenEnginePort(int nBaud)
{
    auto& e = Engine();
    e.filePort = false;
    if (m_nPort == 6) {
        m_strJob.Empty();
        return TRUE;
    }
    if (m_nPort == 7) {
        if (!e.file.Open(vellprint::kTempRtf, "wb"))
            return FALSE;
        e.filePort = true;
        return TRUE;
    }
    int com = ComNumberOf(m_nPort);
    HANDLE port = com ? vellprint::OpenSerialPrinter(com, nBaud, m_nPort == 5) : INVALID_HANDLE_VALUE;
    if (port == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hPort = port;
    return TRUE;
}

void CVellMFCApp::CloseEnginePort()
{
    auto& e = Engine();
    if (e.filePort) {
        if (!e.file.Close(true))
            m_bPrintFailed = TRUE;
        e.filePort = false;
        return;
    }
    if (m_hPort && m_hPort != INVALID_HANDLE_VALUE) {
        // What the port still holds goes out before it closes, within the write deadline.
        if (m_bPrintFailed)
            CloseHandle(m_hPort);
        else if (!vellprint::ClosePrinterPort(m_hPort))
            m_bPrintFailed = TRUE;
    }
    m_hPort = nullptr;
}

BOOL CVellMFCApp::WritePrinterPort(BYTE b)
{
    auto& e = Engine();
    if (e.filePort)
        return std::fputc(b, e.file.get()) != EOF;
    return vellprint::WritePrinterBytes(m_hPort, &b, 1);
}
