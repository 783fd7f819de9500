#pragma once
// The real program WDL_CE as a process of its own, in a run that ends after its start
// (WDL_EXIT_AFTER_START): bounded, its output kept, and, when it has not ended by its
// bound, what it was doing looked at before it is killed, so that a failure says why.
#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// What is left of a test's ctest time, less what looking at a program that did not end
// and the clean-up take. Each start of a test is bounded by it, so that a test whose
// starts do not end fails within its own time and says why, instead of being killed.
class TestTime {
public:
    TestTime();
    int LeftMs() const;

private:
    std::chrono::steady_clock::time_point m_end;
};

struct StartRun {
    std::string what; // the case, for the messages
    bool started = false;
    bool ended = false; // by itself, within its bound
    bool crashed = false;
    int exitCode = -1;
    int boundMs = 0;
    std::string output; // stdout and stderr, as written
    std::string doing;  // of a program that did not end: where its threads were
    bool EndedWell() const { return ended && !crashed && exitCode == 0; }
};
// How the run went, its output and, when it did not end, what it was doing.
std::ostream& operator<<(std::ostream& os, const StartRun& run);

struct StartOptions {
    std::string what;
    std::vector<std::pair<std::string, std::string>> env; // more settings, or others
    // As user 65534 when the test runs as root (root may write anything), with copies of
    // the tables (and of the sanitizers' suppression files) that it can read wherever the
    // checkout lies.
    bool asAnotherUser = false;
    int boundMs = 0;
    std::string program = WDL_BIN_DIR "/WDL_CE";
};
StartRun RunTheStart(const std::string& root, const StartOptions& options);

// Has setpriv, which the runs as another user need when the test runs as root.
bool CanRunAsAnotherUser();
