#pragma once
// The X server's clock counts milliseconds in 32 bits and so turns over every 49.7 days; a
// window may lie on the display for longer. Its times are widened here to 64 bits, so that
// a comparison of two of them holds whatever their distance.
#include <cstdint>

namespace platform::ui {

class ServerTimeLine {
public:
    // A read of the server's clock: `now` in its 32 bits, read when the program's own steady
    // clock stood at `steadyMs`. The time since the last read is the 32-bit step between the
    // two, with as many whole turns added as the steady clock saw pass beyond it (none when
    // the server's clock runs faster than the program's).
    uint64_t Read(uint32_t now, int64_t steadyMs)
    {
        if (!m_known) {
            // Started a turn up, so that an input made just before the first read stays above 0.
            m_last = (uint64_t(1) << 32) + now;
            m_known = true;
        } else {
            const uint32_t step = now - uint32_t(m_last);
            int64_t turns = (steadyMs - m_lastSteady - int64_t(step) + (int64_t(1) << 31)) >> 32;
            m_last += step + (uint64_t(turns > 0 ? turns : 0) << 32);
        }
        m_lastSteady = steadyMs;
        return m_last;
    }
    // An input event's time, made at most 24.8 days before or after the last read (it is
    // read just before the input is judged).
    uint64_t Widen(uint32_t t) const { return m_last + int64_t(int32_t(t - uint32_t(m_last))); }
    bool Known() const { return m_known; }

private:
    uint64_t m_last = 0;
    int64_t m_lastSteady = 0;
    bool m_known = false;
};

} // namespace platform::ui
