#pragma once
// Packets of the scan engine's serial interface, in both directions:
//   length (the bytes before the checksum, itself included), opcode, source, status, data,
//   checksum (two's complement of the byte sum, 16 bits, high byte first).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace wandlink {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kOpAck = 0xD0;
constexpr uint8_t kOpNak = 0xD1;
constexpr uint8_t kOpDecodeData = 0xF3;
constexpr size_t kHeaderSize = 4; // length, opcode, source, status

uint16_t Checksum(const uint8_t* bytes, size_t count);
// The packet with its checksum appended.
Bytes WithChecksum(Bytes body);

// The library's commands, in the order they are built.
enum Command { cmdInit, cmdDefaults, cmdTimeout, cmdScanEnable, cmdScanDisable, cmdStartDecode, cmdStopDecode,
               cmdAck, kCommandCount };
// The command packet, checksum included.
const Bytes& CommandPacket(Command c);

// Collects received bytes into whole packets. A byte that cannot start a packet (a length
// below the header's size) is skipped; a packet with a wrong checksum is dropped whole.
class PacketCollector {
public:
    void Add(const uint8_t* bytes, size_t count);
    // The next whole packet with a good checksum; none while the next one is incomplete.
    std::optional<Bytes> Next();
    void Clear() { m_bytes.clear(); }
    size_t Pending() const { return m_bytes.size(); }

private:
    std::deque<uint8_t> m_bytes;
};

} // namespace wandlink
