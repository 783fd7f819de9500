/*
 * Sends the exported data files to a station over a dial-up modem on COM1. ModemTransfer checks
 * the number, opens the port, exports the files, dials and waits for the station's ENQ. SendFile
 * then turns each line of a file into a frame with BuildFrame and goes on only after an ACK. An
 * EOT ends the session, and the lists whose files went through completely are marked as
 * transferred. The open port is kept in the global SerialPortHandle, which is set back to
 * INVALID_HANDLE_VALUE whenever the port is closed.
 */
#include "ModemTransfer.h"

#include <cstdio>
#include <cwctype>
#include <vector>

#include "CodePage.h"
#include "DeviceFiles.h"
#include "ExchangeFiles.h"
#include "PlatformSleep.h"
#include "Settings.h"
#include "WdlApp.h"

HANDLE SerialPortHandle = INVALID_HANDLE_VALUE;

// Opens the port for exclusive use with 8 data bits, no parity, one stop bit and hardware
// handshake. Returns 1 on success. If any step fails, the handle is closed and reset, a message is
// shown and 0 is returned, so the caller has nothing to clean up.
int OpenComPort(HANDLE& handle, const CString& port, DWORD baudRate)
{
    handle = CreateFileW(port, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DCB dcb;
    bool ok = handle != INVALID_HANDLE_VALUE && GetCommState(handle, &dcb);
    if (ok) {
        dcb.BaudRate = baudRate;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fOutxCtsFlow = 1;
        dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
        // The read multiplier stays 0: a read ends 1 s after it began when nothing comes.
        COMMTIMEOUTS timeouts{10, 0, 1000, 10, 2000};
        // Once bytes have begun to arrive, a gap of more than 10 ms ends the read. A write may
        // take 2000 ms plus 10 ms per byte, so 50 bytes get 2.5 s.
        ok = SetCommState(handle, &dcb) && SetCommTimeouts(handle, &timeouts);
    }
    if (ok)
        return 1;
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    AfxMessageBox(L"Unable to open " + port + L"!", MB_OK);
    return 0;
}

namespace modem {

// Frame layout: SYN SYN SOH, two characters of the line, a counter digit, STX, the rest of the
// line, ETX, two checksum digits, CR LF, DEL, NUL. A line shorter than two characters is padded
// with spaces, and counter 12 gives the digit '2'.
std::string BuildFrame(const std::string& line, unsigned long counter)
{
    std::string body;
    body += SOH;
    body += line.size() >= 2 ? line.substr(0, 2) : (line + "  ").substr(0, 2);
    body += char('0' + counter % 10);
    body += STX;
    if (line.size() > 2)
        body += line.substr(2);
    body += ETX;
    // The checksum is the low byte of the sum from SOH to ETX, without the SYNs. For the line
    // "01AB" with counter 1 the ASCII codes add up to 283, or hex 11B, so "1B" is sent. Adding as
    // unsigned char keeps bytes above 127 from counting as negative.
    unsigned sum = 0;
    for (unsigned char c : body)
        sum += c;
    static const char hex[] = "0123456789ABCDEF";
    std::string frame = {SYN, SYN};
    frame += body;
    frame += hex[(sum >> 4) & 15];
    frame += hex[sum & 15];
    frame += "\r\n";
    frame += DEL;
    // Appended as a single character, because a zero inside a string literal would end the literal
    // and be lost.
    frame += '\0';
    return frame;
}

// The number becomes part of the ATD command, so only digits and dialling characters pass. A
// carriage return, for one, would end the command early. An empty number is refused.
bool IsDialable(const CString& number)
{
    if (number.IsEmpty())
        return false;
    for (int i = 0; i < number.GetLength(); ++i) {
        wchar_t c = number[i];
        if (!(c >= L'0' && c <= L'9') && !std::wcschr(L" +*#,-WPTwpt", c))
            return false;
    }
    return true;
}

} // namespace modem

namespace {

// One read of up to 300 bytes, as the port's time-outs let it end.
std::string ReadSome(HANDLE port)
{
    char buffer[300];
    DWORD got = 0;
    if (!ReadFile(port, buffer, sizeof buffer, &got, nullptr))
        return std::string();
    return std::string(buffer, got);
}

// A write that times out can report success with fewer bytes written, so the count is compared
// too.
bool WriteAll(HANDLE port, const std::string& bytes)
{
    DWORD written = 0;
    return WriteFile(port, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
}

// Up to `attempts` of a pause and one read; true at the first read that holds `what`.
// rest: bytes that came behind an earlier match in the same read, looked at first, and
// on a match the bytes behind this one (so an ENQ that comes together with CONNECT
// counts).
bool WaitFor(HANDLE port, int attempts, DWORD pauseMs, const std::string& what, std::string* rest = nullptr)
{
    // If one read brought CONNECT and the ENQ together, the wait for "CO" leaves "NNECT" and
    // everything after it here, and the next call finds the ENQ without reading the port.
    if (rest && !rest->empty()) {
        size_t at = rest->find(what);
        std::string behind = at == std::string::npos ? std::string() : rest->substr(at + what.size());
        rest->clear();
        if (at != std::string::npos) {
            *rest = behind;
            return true;
        }
    }
    // On a silent line each round takes the pause plus about 1 s of reading: roughly 11 s for an
    // ACK (10 rounds of 100 ms), 33 s for "CO" and 20 s for the ENQ.
    for (int i = 0; i < attempts; ++i) {
        platform::Sleep(pauseMs);
        std::string got = ReadSome(port);
        size_t at = got.find(what);
        if (at != std::string::npos) {
            if (rest)
                *rest = got.substr(at + what.size());
            return true;
        }
    }
    return false;
}

// The lines of a file without their line ends; false when it cannot be read whole.
bool ReadLines(const CString& path, std::vector<std::string>& lines)
{
    platform::DeviceFile f;
    if (!f.Open(path, "rb"))
        return false;
    std::string all;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0)
        all.append(buffer, n);
    if (std::ferror(f.get()) || !f.Close(false))
        return false;
    // Splits at LF and drops one CR before it, so "A\r\nB" gives "A" and "B". A line end at the
    // very end of the file adds no empty line, but a blank line in between is kept and sent as a
    // frame.
    size_t pos = 0;
    while (pos < all.size()) {
        size_t nl = all.find('\n', pos);
        size_t end = nl == std::string::npos ? all.size() : nl;
        std::string line = all.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return true;
}

// Sends the frames of one file; true when every line was acknowledged.
bool SendFile(HANDLE port, const CString& name, unsigned long& counter)
{
    std::vector<std::string> lines;
    if (!ReadLines(L"\\" + name, lines))
        return false;
    for (const std::string& line : lines) {
        // One frame is under way at a time. A failed write or a missing ACK gives up the rest of
        // this file.
        if (!WriteAll(port, modem::BuildFrame(line, counter)) ||
            !WaitFor(port, 10, 100, std::string(1, modem::ACK)))
            return false;
        theApp.ShowStatus(SW_SHOW, CString::Formatted(L"Riadok: %lu", counter));
        // The counter belongs to the caller and runs on from file to file. It moves only after an
        // ACK, so the number of an unacknowledged line is used again by the next file's first
        // frame.
        ++counter;
    }
    return true;
}

} // namespace

int CWdlApp::ModemTransfer()
{
    const CString number = settings::GetModemNumber();
    if (!modem::IsDialable(number)) {
        ShowWarning(L"Chyba!", L"Neplatné telefónne číslo", L"modemu!");
        return 1;
    }
    if (!OpenComPort(SerialPortHandle, L"COM1:", CBR_38400)) {
        HideStatus();
        return 1;
    }
    HANDLE port = SerialPortHandle;
    // The export runs only once the port is open, so a port that cannot be opened costs no export.
    DatFile::ExportResult exported = ExportDatFiles();
    if (exported.failed) { // nothing written; the export has said why
        CloseHandle(SerialPortHandle);
        SerialPortHandle = INVALID_HANDLE_VALUE;
        HideStatus();
        return 1;
    }
    ShowStatus(SW_SHOW, L"Prenos...");
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));

    // Reset, dial, wait for the connection and the station's enquiry.
    bool connected = false;
    ShowStatus(SW_SHOW, L"ATX3");
    // The length 6 takes in the literal's closing zero: five characters up to the carriage return,
    // then the NUL.
    if (WriteAll(port, std::string("ATX3\r", 6))) {
        platform::Sleep(1000);
        if (ReadSome(port).find("OK") != std::string::npos) {
            // A dialling setting of 1 selects pulse dialling (ATDP), any other value tone dialling
            // (ATDT).
            CString dial = CString::Formatted(settings::GetModemDialing() == 1 ? L"ATDP%s\r" : L"ATDT%s\r", number);
            ShowStatus(SW_SHOW, dial);
            std::string rest;
            connected = WriteAll(port, platform::ToCodePage(dial)) && WaitFor(port, 30, 100, "CO", &rest) &&
                        WaitFor(port, 10, 1000, std::string(1, modem::ENQ), &rest);
        }
    }

    bool allSent = true;
    std::vector<long> sent;
    if (connected) {
        unsigned long counter = 1;
        // A file that fails does not hold up the others; it only clears allSent and keeps its list
        // out of `sent`.
        for (const CString& name : exchange::RootDatFiles()) {
            if (!SendFile(port, name, counter)) {
                allSent = false;
                continue;
            }
            // A negative result means that no list belongs to the file: it has been sent, but
            // there is nothing to mark.
            if (long id = exchange::ListOfFile(exported, name); id >= 0)
                sent.push_back(id);
        }
        WriteAll(port, std::string(1, modem::EOT));
        MarkTransferred(sent);
        FillListSelection();
    }

    // The port is closed and the status display hidden before the result is reported, so the line
    // is not held while the message waits for the user.
    CloseHandle(port);
    SerialPortHandle = INVALID_HANDLE_VALUE;
    SetCursor(nullptr);
    HideStatus();
    if (!connected)
        ShowWarning(L"Chyba!", L"Spojenie zlyhalo!");
    else if (!allSent)
        ShowWarning(L"Chyba!", L"Prenos nebol úspešne", L"ukončený.");
    else
        ShowWarning(L"Prenos bol úspešne", L"ukončený.");
    return 1;
}
