#pragma once
// An Xvfb display of the benchmark's own, watched from outside the programs that draw on
// it: the X DAMAGE extension reports every change of the screen's pixels, and at each
// report the pixels of one rectangle are read back from the server (GetImage). What a
// program shows is thus what the X server holds, whatever the program believes it drew.
#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// The pixels of a rectangle of the screen, 0x00RRGGBB each, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    bool Empty() const { return rgb.empty(); }
    // Equal from row `fromRow` down (the rows above are left out: a clock, a battery bar).
    bool SameAs(const Pixels& other, int fromRow) const;
    // Writes a binary PPM (for looking at what was compared).
    void Save(const std::string& path) const;
};

class XDisplay {
public:
    XDisplay() = default;
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay();

    // Starts Xvfb on a free display and watches its root window; empty when it worked,
    // else why not.
    std::string Start();
    // ":N", for DISPLAY.
    const std::string& Name() const { return m_name; }

    // The rectangle at the screen's origin (where a window without a window manager lies).
    Pixels Grab(int width, int height);
    // Forgets the changes reported so far.
    void Drain();
    // Waits until a change is reported (true) or the deadline passes (false); `at` gets
    // the moment the report arrived.
    bool WaitForChange(Clock::time_point deadline, Clock::time_point* at = nullptr);
    // Waits until the pixels at the origin equal `want` from row `fromRow` on, reading them
    // back at every reported change; gives the moment of the report after which they did.
    std::optional<Clock::time_point> WaitForPixels(const Pixels& want, int fromRow, Clock::time_point deadline);
    // Waits until the pixels there differ from `want` (a program's window has gone).
    bool WaitUntilNot(const Pixels& want, int fromRow, Clock::time_point deadline);
    // Waits until no change has been reported for `quiet` (at most until the deadline).
    void WaitForQuiet(Clock::duration quiet, Clock::time_point deadline);

private:
    pid_t m_xvfb = -1;
    std::string m_name;
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_damageEvent = 0;
};

// A program started with extra environment entries ("NAME=value" replaces NAME), its
// output thrown away.
pid_t Spawn(const std::string& program, const std::vector<std::string>& env);
// Ends it at once (SIGKILL) and gives its peak resident memory in kB.
long Kill(pid_t pid);

} // namespace bench
