#pragma once
// A scan engine on the far end of a socat pseudo-terminal pair (PtyPair): the registry's
// Ports\COM3 names our end. It records every byte it gets and answers each command packet by script.
#include "PtyPair.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Packets as the engine sends them (source 0x00, the decoder), checksum appended.
Bytes EnginePacket(Bytes body);
Bytes EngineAck();
Bytes DecodePacket(uint8_t codeType, const std::string& label);
Bytes Join(std::initializer_list<Bytes> parts);

class FakeEngine {
public:
    struct Step {
        int afterMs; // after the command came
        Bytes bytes;
    };

    FakeEngine();
    ~FakeEngine();
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    bool Ready() const { return m_pair.ok(); }
    // Our end of the pair, for the registry.
    const std::string& PortPath() const { return m_pair.device(); }

    // What the engine does each time a packet of this opcode comes; none: it stays silent.
    void On(uint8_t opcode, std::vector<Step> steps);
    // Sends packets of this kind without end after the next packet of the opcode, until
    // the engine is destroyed or StopFlood.
    void FloodAfter(uint8_t opcode, Bytes packet);
    void StopFlood();

    // Stops and resumes the link between the two ends (socat), as a cable that stalls.
    void StallLink();
    void ResumeLink();
    // Fills our end's output queue while the link stalls, so that our next write waits.
    void FillOurOutput();

    // Every byte the engine has received, and the packets among them (wake bytes left out).
    Bytes Received();
    std::vector<Bytes> Packets();
    void ClearReceived();
    // Waits until every scripted answer has gone out.
    bool WaitIdle(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Waits until at least n bytes wait in our end's receive queue.
    bool WaitQueuedAtPort(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Waits until at least n packets have come.
    bool WaitForPackets(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Waits until the last packet that came has this opcode.
    bool WaitForLast(uint8_t opcode, std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    void Run();

    PtyPair m_pair; // the engine is the pair's peer
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::map<uint8_t, std::vector<Step>> m_script;
    uint8_t m_floodOpcode = 0;
    Bytes m_floodPacket;
    bool m_flooding = false;
    Bytes m_received;
    Bytes m_pending;
    std::vector<Bytes> m_packets;
    std::vector<std::pair<std::chrono::steady_clock::time_point, Bytes>> m_outbox;
};
