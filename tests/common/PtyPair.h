#pragma once
// A pseudo-terminal pair made by socat: the program opens device() as its serial port
// (point a "COMn" setting at it with UsePort), the test plays the peer on the far end.
// Both ends are held open for the pair's life, so a port that the program opens and
// closes again does not end socat.
#include <string>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return m_peer >= 0; }
    const std::string& device() const { return m_device; }
    // Makes "COMn:" open this pair's device (the layer setting HKLM\Platform\Ports).
    void UsePort(int comNumber) const;

    void Write(const std::string& bytes) const;
    // Reads until `count` bytes came or `timeoutMs` passed since the call.
    std::string Read(size_t count, int timeoutMs) const;
    // Reads until nothing came for `quietMs` (or `timeoutMs` passed since the call).
    std::string ReadUntilQuiet(int quietMs, int timeoutMs = 10000) const;
    int peerFd() const { return m_peer; }
    // The pair's own hold on the program's end (non-blocking), as a second opener sees it.
    int deviceFd() const { return m_keepDevice; }
    // Stops and resumes socat, so that nothing passes between the ends: a stalled cable.
    void Stall() const;
    void Resume() const;

private:
    std::string m_dir;
    std::string m_device;
    int m_pid = -1;
    int m_peer = -1;
    int m_keepDevice = -1;
};
