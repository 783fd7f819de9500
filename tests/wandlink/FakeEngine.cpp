/*
 * Plays the engine's side of a serial link from a background thread. The thread collects incoming
 * bytes, cuts them into packets, and for each packet queues the answers scripted for its opcode,
 * to be written once they are due. The test thread sets the script and reads the records; one
 * mutex guards this shared state, and a condition variable wakes the waiting calls. A script has
 * to be in place before its command arrives, because the answers are copied into the queue at that
 * moment.
 */
#include "FakeEngine.h"

#include <cerrno>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

// The caller puts the length byte first in the body; it counts the body including itself, but not
// the two checksum bytes added here.
Bytes EnginePacket(Bytes body)
{
    uint16_t sum = 0;
    for (uint8_t b : body)
        sum = uint16_t(sum + b);
    // Two's complement of the byte sum, high byte first. For the body 04 D0 00 00 the sum is
    // 0x00D4, so FF 2C is appended; sum and checksum add up to 0 in 16 bits.
    sum = uint16_t((sum ^ 0xFFFF) + 1);
    body.push_back(uint8_t(sum >> 8));
    body.push_back(uint8_t(sum & 0xFF));
    return body;
}

Bytes EngineAck() { return EnginePacket({0x04, 0xD0, 0x00, 0x00}); }

Bytes DecodePacket(uint8_t codeType, const std::string& label)
{
    // Five header bytes precede the label. The length is a single byte, so 250 characters (5 + 250
    // = 255) are the most that fit; 251 would wrap to 0.
    Bytes body = {uint8_t(5 + label.size()), 0xF3, 0x00, 0x00, codeType};
    body.insert(body.end(), label.begin(), label.end());
    return EnginePacket(body);
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

FakeEngine::FakeEngine()
{
    // Started in the constructor body because Run uses members declared after m_thread, which
    // exist only by now. Without a pair there is no thread, hence the joinable test in the
    // destructor.
    if (m_pair.ok())
        m_thread = std::thread([this] { Run(); });
}

FakeEngine::~FakeEngine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    if (m_thread.joinable())
        m_thread.join();
}

void FakeEngine::On(uint8_t opcode, std::vector<Step> steps)
{
    std::lock_guard lock(m_mutex);
    m_script[opcode] = std::move(steps);
}

void FakeEngine::FloodAfter(uint8_t opcode, Bytes packet)
{
    std::lock_guard lock(m_mutex);
    m_floodOpcode = opcode;
    m_floodPacket = std::move(packet);
}

void FakeEngine::StopFlood()
{
    std::lock_guard lock(m_mutex);
    // Clearing the packet as well keeps the next matching opcode from starting the flood again.
    m_floodPacket.clear();
    m_flooding = false;
}

void FakeEngine::StallLink() { m_pair.Stall(); }

void FakeEngine::ResumeLink() { m_pair.Resume(); }

void FakeEngine::FillOurOutput()
{
    // The pair holds our end open without blocking. The kernel moves queued bytes on towards
    // the stalled side in its own time, which frees room again after a first "full": write
    // until the queue has taken nothing for a while.
    const Bytes zeros(256, 0x00); // skipped by the engine as bytes that start no packet
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    auto lastTaken = Clock::now();
    while (Clock::now() - lastTaken < std::chrono::milliseconds(300) && Clock::now() < deadline) {
        if (write(m_pair.deviceFd(), zeros.data(), zeros.size()) > 0)
            lastTaken = Clock::now();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Bytes FakeEngine::Received()
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<Bytes> FakeEngine::Packets()
{
    std::lock_guard lock(m_mutex);
    return m_packets;
}

void FakeEngine::ClearReceived()
{
    std::lock_guard lock(m_mutex);
    // m_pending stays, so a packet that has come in half is still completed and recorded
    // afterwards.
    m_received.clear();
    m_packets.clear();
}

bool FakeEngine::WaitIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // Returns true at once if nothing has been queued yet, so it says something about an answer
    // only after the engine has taken in the command.
    return m_changed.wait_for(lock, limit, [this] { return m_outbox.empty(); });
}

bool FakeEngine::WaitForPackets(size_t n, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_packets.size() >= n; });
}

bool FakeEngine::WaitQueuedAtPort(size_t n, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int queued = 0;
        // FIONREAD counts the waiting bytes without taking them from the library. The kernel does
        // not signal m_changed, hence the polling.
        if (ioctl(m_pair.deviceFd(), FIONREAD, &queued) == 0 && size_t(queued) >= n)
            return true;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool FakeEngine::WaitForLast(uint8_t opcode, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return !m_packets.empty() && m_packets.back()[1] == opcode; });
}

void FakeEngine::Run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_stop)
                return;
            // Scripted answers that are due.
            const auto now = Clock::now();
            for (auto it = m_outbox.begin(); it != m_outbox.end();) {
                if (it->first <= now) {
                    if (write(m_pair.peerFd(), it->second.data(), it->second.size()) < 0 && errno != EAGAIN)
                        return;
                    it = m_outbox.erase(it);
                } else {
                    ++it;
                }
            }
            if (m_flooding && !m_floodPacket.empty())
                (void)!write(m_pair.peerFd(), m_floodPacket.data(), m_floodPacket.size());
            m_changed.notify_all();
        }
        pollfd p {m_pair.peerFd(), POLLIN, 0};
        // The mutex is free during this wait, which lets the test thread in. The 2 ms limit also
        // sets how late a due answer may go out on a quiet line.
        poll(&p, 1, 2);
        uint8_t buf[512];
        const ssize_t n = read(m_pair.peerFd(), buf, sizeof buf);
        if (n <= 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_received.insert(m_received.end(), buf, buf + n);
        m_pending.insert(m_pending.end(), buf, buf + n);
        // Whole packets; the wake byte 0x00 (and anything that starts no packet) is skipped.
        while (!m_pending.empty()) {
            const size_t length = m_pending[0];
            if (length < 4) {
                m_pending.erase(m_pending.begin());
                continue;
            }
            // The length leaves out the checksum, so a packet starting with 0x07 needs 9 bytes. An
            // incomplete one waits in m_pending for the next read.
            if (m_pending.size() < length + 2)
                break;
            Bytes packet(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(length + 2));
            m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(length + 2));
            const uint8_t opcode = packet[1];
            m_packets.push_back(std::move(packet));
            // Each delay counts from the arrival of the command, not from the step before: steps
            // at 0 and 30 ms send the second answer 30 ms after the command.
            auto script = m_script.find(opcode);
            if (script != m_script.end())
                for (const Step& s : script->second)
                    m_outbox.emplace_back(Clock::now() + std::chrono::milliseconds(s.afterMs), s.bytes);
            if (opcode == m_floodOpcode && !m_floodPacket.empty())
                m_flooding = true;
        }
        m_changed.notify_all();
    }
}
