#pragma once
// The library's link to the scan engine: the serial port, command packets with their
// acknowledgement, and the packets the engine sends.
#include "SsiPacket.h"
#include "winbase.h"

#include <chrono>
#include <deque>
#include <optional>

namespace wandlink {

using Clock = std::chrono::steady_clock;

class ScanLink {
public:
    // How long a command waits for the engine's acknowledgement.
    static constexpr std::chrono::milliseconds kAckWait{500};
    // A write that has not gone within this time fails its command.
    static constexpr unsigned kWriteTimeoutMs = 1000;

    ScanLink() = default;
    ~ScanLink() { Close(); }
    ScanLink(const ScanLink&) = delete;
    ScanLink& operator=(const ScanLink&) = delete;

    // Opens "COM<port>:" at the baud rate, 8N1, no flow control; true at once when open.
    bool Open(int port, unsigned baud);
    void Close();
    bool IsOpen() const { return m_port != INVALID_HANDLE_VALUE; }

    // Wakes the engine (0x00, then 100 ms), drops what came before, and writes the packet;
    // with waitAck, true only when the engine acknowledges it within kAckWait. Packets that
    // arrive meanwhile are kept for ReadPacket.
    bool SendCommand(Command command, bool waitAck);

    // The next whole packet (kept ones first), or none when the deadline passes first.
    std::optional<Bytes> ReadPacket(Clock::time_point deadline);

private:
    bool Write(const uint8_t* bytes, size_t count);
    // Moves what has arrived (or the first byte to come, within the read time-out) into
    // the collector; false when the port fails.
    bool Receive();

    HANDLE m_port = INVALID_HANDLE_VALUE;
    PacketCollector m_in;
    std::deque<Bytes> m_kept;
};

} // namespace wandlink
