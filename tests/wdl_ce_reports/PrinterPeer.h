#pragma once
// The printer on the far end of a pseudo-terminal pair: everything the program sends to
// "COMn:" is collected on a thread of its own, so that a long job never fills the pair.
#include "PtyPair.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class PrinterPeer {
public:
    explicit PrinterPeer(int comNumber);
    ~PrinterPeer();
    bool ok() const { return m_pty.ok(); }
    // The bytes received so far, after waiting until nothing came for a moment.
    std::string Received();

private:
    PtyPair m_pty;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_bytes;
    std::thread m_thread;
};

// Compares bytes with the golden file tests/wdl_ce_reports/golden/<name>; with
// WDL_UPDATE_GOLDEN set in the environment the file is written instead. A mismatch keeps
// the bytes received as an artefact and names the first line that differs.
void ExpectGolden(const std::string& name, const std::string& bytes);
