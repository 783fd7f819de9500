#pragma once
// The modem transfer on "COM1:" and the serial-port opener of the program.
//
// The receiving station gets every line of every root DAT file as one frame:
//   SYN SYN SOH <tag: 2 bytes> <line digit> STX <rest of the line> ETX <checksum: 2 hex
//   digits> CR LF DEL NUL
// The line digit is "0" + the line counter (1 for the first line of the transfer, over
// all files) modulo 10; the checksum is the sum of the bytes SOH .. ETX modulo 256.
// The station answers each frame with ACK; EOT ends the transfer.
#include <string>

#include "CString.h"
#include "SerialPort.h"

// The one serial handle of the program; INVALID_HANDLE_VALUE when closed.
extern HANDLE SerialPortHandle;

// Opens a port for reading and writing, exclusively, at the baud rate with 8N1, CTS
// flow and DTR/RTS handshake, reads ending 10 ms after the last byte or after 1 s.
// 1 when open; 0 after the box "Unable to open <port>!" (the handle is then invalid).
int OpenComPort(HANDLE& handle, const CString& port, DWORD baudRate);

namespace modem {

constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, SYN = 0x16, DEL = 0x7F;

// The frame of one line (8-bit, without its line end) with the line counter.
std::string BuildFrame(const std::string& line, unsigned long counter);

// Can the number be dialled: not empty, and only digits, blanks and "+*#,-WPT"?
bool IsDialable(const CString& number);

} // namespace modem
