#include "SsiPacket.h"

#include <array>

namespace wandlink {

uint16_t Checksum(const uint8_t* bytes, size_t count)
{
    uint16_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = uint16_t(sum + bytes[i]);
    return uint16_t((sum ^ 0xFFFF) + 1);
}

Bytes WithChecksum(Bytes body)
{
    const uint16_t sum = Checksum(body.data(), body.size());
    body.push_back(uint8_t(sum >> 8));
    body.push_back(uint8_t(sum & 0xFF));
    return body;
}

const Bytes& CommandPacket(Command c)
{
    // Source 0x04 (the host); status 0x08 on the parameter packet makes the change permanent.
    static const std::array<Bytes, kCommandCount> packets = {
        WithChecksum({0x07, 0xC6, 0x04, 0x08, 0xFF, 0xEE, 0x01}), // beep none, 0xEE = 1: decode data as packets
        WithChecksum({0x04, 0xC8, 0x04, 0x00}),                   // parameter defaults
        // The engine's time-out in units of 100 ms stays as it is; the library's own budget
        // is what ends a decode wait.
        WithChecksum({0x06, 0x88, 0x04, 0x00, 0x07, 0x07}),
        WithChecksum({0x04, 0xE9, 0x04, 0x00}), // scan enable
        WithChecksum({0x04, 0xEA, 0x04, 0x00}), // scan disable
        WithChecksum({0x04, 0xE4, 0x04, 0x00}), // start decode
        WithChecksum({0x04, 0xE5, 0x04, 0x00}), // stop decode
        WithChecksum({0x04, kOpAck, 0x04, 0x00}),
    };
    return packets[c];
}

void PacketCollector::Add(const uint8_t* bytes, size_t count) { m_bytes.insert(m_bytes.end(), bytes, bytes + count); }

std::optional<Bytes> PacketCollector::Next()
{
    while (!m_bytes.empty()) {
        const size_t length = m_bytes.front();
        if (length < kHeaderSize) {
            m_bytes.pop_front();
            continue;
        }
        if (m_bytes.size() < length + 2)
            return std::nullopt;
        Bytes packet(m_bytes.begin(), m_bytes.begin() + std::ptrdiff_t(length + 2));
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + std::ptrdiff_t(length + 2));
        const uint16_t sum = Checksum(packet.data(), length);
        if (packet[length] == (sum >> 8) && packet[length + 1] == (sum & 0xFF))
            return packet;
    }
    return std::nullopt;
}

} // namespace wandlink
