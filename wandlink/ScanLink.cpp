#include "ScanLink.h"

#include "PlatformSleep.h"
#include "SerialPort.h"

#include <algorithm>
#include <string>

namespace wandlink {

namespace {

// Packets kept from an acknowledgement wait for the decode wait; an engine that sends more
// than this meanwhile loses the later ones.
constexpr size_t kMaxKept = 8;

} // namespace

bool ScanLink::Open(int port, unsigned baud)
{
    if (IsOpen())
        return true;
    const std::wstring name = L"COM" + std::to_wstring(port) + L":";
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DCB dcb;
    bool ok = GetCommState(h, &dcb);
    if (ok) {
        dcb.BaudRate = baud;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        dcb.fOutxCtsFlow = 0;
        // The packets are binary: XON and XOFF are data bytes here.
        dcb.fOutX = 0;
        dcb.fInX = 0;
        ok = SetCommState(h, &dcb);
    }
    if (ok) {
        COMMTIMEOUTS t;
        t.ReadIntervalTimeout = 100;
        t.ReadTotalTimeoutMultiplier = 1;
        t.ReadTotalTimeoutConstant = 100;
        t.WriteTotalTimeoutConstant = kWriteTimeoutMs;
        ok = SetCommTimeouts(h, &t);
    }
    if (!ok) {
        CloseHandle(h);
        return false;
    }
    m_port = h;
    return true;
}

void ScanLink::Close()
{
    if (IsOpen())
        CloseHandle(m_port);
    m_port = INVALID_HANDLE_VALUE;
    m_in.Clear();
    m_kept.clear();
}

bool ScanLink::Write(const uint8_t* bytes, size_t count)
{
    DWORD written = 0;
    return IsOpen() && WriteFile(m_port, bytes, DWORD(count), &written, nullptr) && written == count;
}

bool ScanLink::Receive()
{
    DWORD errors = 0;
    COMSTAT stat;
    if (!ClearCommError(m_port, &errors, &stat))
        return false;
    uint8_t buffer[512];
    // What is queued comes at once; with nothing queued the read waits for one byte, at most
    // the read time-out.
    const DWORD want = stat.cbInQue ? std::min<DWORD>(stat.cbInQue, sizeof buffer) : 1;
    DWORD got = 0;
    if (!ReadFile(m_port, buffer, want, &got, nullptr))
        return false;
    m_in.Add(buffer, got);
    return true;
}

bool ScanLink::SendCommand(Command command, bool waitAck)
{
    const uint8_t wake = 0x00;
    if (!Write(&wake, 1))
        return false;
    platform::Sleep(100);
    // Whatever came before the command (a label late for an earlier trigger) is stale.
    PurgeComm(m_port, PURGE_RXCLEAR);
    m_in.Clear();
    m_kept.clear();
    const Bytes& packet = CommandPacket(command);
    if (!Write(packet.data(), packet.size()))
        return false;
    if (!waitAck)
        return true;
    const auto deadline = Clock::now() + kAckWait;
    for (;;) {
        std::optional<Bytes> p = m_in.Next();
        if (!p) {
            if (Clock::now() >= deadline || !Receive())
                return false;
            continue;
        }
        if ((*p)[1] == kOpAck)
            return true;
        if ((*p)[1] == kOpNak)
            return false;
        if (m_kept.size() < kMaxKept)
            m_kept.push_back(std::move(*p));
    }
}

std::optional<Bytes> ScanLink::ReadPacket(Clock::time_point deadline)
{
    if (!m_kept.empty()) {
        Bytes p = std::move(m_kept.front());
        m_kept.pop_front();
        return p;
    }
    for (;;) {
        if (std::optional<Bytes> p = m_in.Next())
            return p;
        if (!IsOpen() || Clock::now() >= deadline || !Receive())
            return std::nullopt;
    }
}

} // namespace wandlink
