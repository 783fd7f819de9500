#pragma once
// Serial printer ports, for the engine and for the main program's line-print mode.
#include "CString.h"
#include "winbase.h"

namespace vellprint {

// Opens "COM<com>:" for a printer: infrared mode on or off, the baud rate, 8 data bits,
// no parity, one stop bit, XON/XOFF output flow, the rest as the port had it.
// INVALID_HANDLE_VALUE when the port does not open or takes no such settings.
HANDLE OpenSerialPrinter(int com, int baud, bool infrared);
// Writes all bytes (the port's write deadline applies); false on failure.
bool WritePrinterBytes(HANDLE port, const void* data, DWORD count);
// Sends what the port still holds, then closes it; false when the output did not go.
bool ClosePrinterPort(HANDLE port);

} // namespace vellprint
