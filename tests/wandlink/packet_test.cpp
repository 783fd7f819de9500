// The engine's packets: checksums, the library's commands byte for byte, and how received
// bytes are cut into packets.
#include "SsiPacket.h"

#include <gtest/gtest.h>

using namespace wandlink;

namespace {

// Hands the bytes over in one Add, then takes packets until Next has none. The 0xAA after each
// packet makes a wrong cut show even where the joined bytes would be equal; the received samples
// hold no 0xAA of their own. Bytes of an unfinished packet stay in c for a further call.
Bytes Collect(PacketCollector& c, const Bytes& in)
{
    c.Add(in.data(), in.size());
    Bytes out;
    while (std::optional<Bytes> p = c.Next()) {
        out.insert(out.end(), p->begin(), p->end());
        out.push_back(0xAA); // marks the end of a packet
    }
    return out;
}

} // namespace

TEST(SsiPacket, CommandsAreSentByteForByte)
{
    // The first byte counts the packet without its two checksum bytes, which hold the negated
    // 16-bit sum, high byte first. For cmdAck: 0x04 + 0xD0 + 0x04 + 0x00 = 0xD8, and 0x10000 -
    // 0xD8 = 0xFF28.
    const std::pair<Command, Bytes> cases[] = {
        {cmdInit, {0x07, 0xC6, 0x04, 0x08, 0xFF, 0xEE, 0x01, 0xFD, 0x39}},
        {cmdDefaults, {0x04, 0xC8, 0x04, 0x00, 0xFF, 0x30}},
        {cmdTimeout, {0x06, 0x88, 0x04, 0x00, 0x07, 0x07, 0xFF, 0x60}},
        {cmdScanEnable, {0x04, 0xE9, 0x04, 0x00, 0xFF, 0x0F}},
        {cmdScanDisable, {0x04, 0xEA, 0x04, 0x00, 0xFF, 0x0E}},
        {cmdStartDecode, {0x04, 0xE4, 0x04, 0x00, 0xFF, 0x14}},
        {cmdStopDecode, {0x04, 0xE5, 0x04, 0x00, 0xFF, 0x13}},
        {cmdAck, {0x04, 0xD0, 0x04, 0x00, 0xFF, 0x28}},
    };
    for (const auto& [command, bytes] : cases)
        EXPECT_EQ(CommandPacket(command), bytes) << "command " << command;
    // The sum wraps at 16 bits: 0x10000 - 0xFF * 300 mod 0x10000.
    const Bytes many(300, 0xFF);
    // 0xFF * 300 = 0x12AD4, of which 0x2AD4 is left after the wrap, so 0xD52C is expected.
    EXPECT_EQ(Checksum(many.data(), many.size()), uint16_t(0x10000 - (0xFF * 300) % 0x10000));
}

TEST(SsiPacket, ReceivedBytesAreCutIntoWholePacketsWithGoodChecksums)
{
    const Bytes ack = {0x04, 0xD0, 0x00, 0x00, 0xFF, 0x2C};
    const Bytes label = {0x09, 0xF3, 0x00, 0x00, 0x0B, 0x31, 0x32, 0x33, 0x34, 0xFE, 0x2F};
    Bytes badLabel = label;
    // Turns the last checksum byte from 0x2F into 0x2E; the length stays right, so only the sum
    // can reject the packet.
    badLabel[10] ^= 0x01;
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    auto marked = [&](std::initializer_list<Bytes> packets) {
        Bytes all;
        for (const Bytes& p : packets) {
            all.insert(all.end(), p.begin(), p.end());
            all.push_back(0xAA);
        }
        return all;
    };
    struct Case {
        const char* what;
        Bytes in;
        Bytes out;
    };
    // In the last case length 5 calls for 7 bytes with the checksum, but only 5 come, so nothing
    // may come out.
    const Case cases[] = {
        {"ack and label in one read", join({ack, label}), marked({ack, label})},
        {"bad checksum dropped, the next packet taken", join({badLabel, label}), marked({label})},
        {"bytes that start no packet skipped", join({{0x00, 0x03, 0x01}, label}), marked({label})},
        {"a data byte 0xD0 is no ack", {0x05, 0xF3, 0x00, 0x00, 0xD0}, {}},
    };
    for (const Case& c : cases) {
        PacketCollector collector;
        EXPECT_EQ(Collect(collector, c.in), c.out) << c.what;
    }
}

TEST(SsiPacket, APacketSplitAcrossReadsIsCollectedUntilWhole)
{
    const Bytes label = {0x09, 0xF3, 0x00, 0x00, 0x0B, 0x31, 0x32, 0x33, 0x34, 0xFE, 0x2F};
    for (size_t cut = 1; cut < label.size(); ++cut) {
        PacketCollector c;
        EXPECT_EQ(Collect(c, Bytes(label.begin(), label.begin() + std::ptrdiff_t(cut))), Bytes{}) << cut;
        // No byte of the first part may be dropped or taken early, whichever of the cuts 1 to 10
        // is tried.
        EXPECT_EQ(c.Pending(), cut);
        Bytes whole = label;
        whole.push_back(0xAA);
        EXPECT_EQ(Collect(c, Bytes(label.begin() + std::ptrdiff_t(cut), label.end())), whole) << cut;
        EXPECT_EQ(c.Pending(), 0u);
    }
}
