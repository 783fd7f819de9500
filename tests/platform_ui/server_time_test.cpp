// The X server's 32-bit milliseconds widened to 64 bits: a window's age and an input's time
// compare right however long the window has lain on the display and wherever the 32-bit
// clock turns over.
#include "ServerTime.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::ServerTimeLine;

constexpr int64_t kDay = 24LL * 3600 * 1000;
constexpr uint64_t kTurn = uint64_t(1) << 32;

TEST(ServerTimeLine, TheTimeSinceAReadHoldsForAnyAgeWhetherTheServersClockRunsAsTheProgramsOrFaster)
{
    struct Case {
        const char* what;
        uint32_t first;
        int64_t serverMs; // the server's time that passes until the second read
        int64_t steadyMs; // the program's
    } cases[] = {
        {"a second", 1000, 1000, 1000},
        {"across the 32-bit turn", 0xFFFFFF00u, 0x200, 0x200},
        {"30 days, past half a turn", 5000, 30 * kDay, 30 * kDay},
        {"49 days", 0x80000000u, 49 * kDay, 49 * kDay},
        {"60 days, past a whole turn", 77, 60 * kDay, 60 * kDay},
        {"a year", 0xFFFF0000u, 365 * kDay, 365 * kDay},
        {"30 days of a server clock 100 000 times as fast", 123, 30 * kDay, 30 * kDay / 100000},
        {"45 days of it", 0xF0000000u, 45 * kDay, 45 * kDay / 100000},
        {"a second, the program's clock a little ahead", 9, 1000, 1900},
        {"30 days, the program's clock a few hours behind", 9, 30 * kDay, 30 * kDay - 5 * 3600 * 1000},
    };
    for (const Case& c : cases) {
        ServerTimeLine line;
        const uint64_t shown = line.Read(c.first, 1'000'000);
        EXPECT_LT(line.Widen(c.first - 10), shown) << c.what;
        const uint64_t now = line.Read(uint32_t(c.first + uint64_t(c.serverMs)), 1'000'000 + c.steadyMs);
        EXPECT_EQ(now - shown, uint64_t(c.serverMs)) << c.what;
        // A tap made 10 ms before the read that judges it is after the showing; one made
        // 10 ms before the showing is not (judged by the read at the showing).
        EXPECT_GT(line.Widen(uint32_t(c.first + uint64_t(c.serverMs) - 10)), shown) << c.what;
    }
}

TEST(ServerTimeLine, AnInputIsWidenedAroundTheLastReadOnBothSidesOfTheTurn)
{
    ServerTimeLine line;
    const uint64_t now = line.Read(0x00000010u, 0);
    EXPECT_EQ(line.Widen(0xFFFFFFF0u), now - 0x20) << "made just before the turn, read just after it";
    EXPECT_EQ(line.Widen(0x00000030u), now + 0x20);
    const uint64_t later = line.Read(0xFFFFFFF0u, 0xFFFFFFE0);
    EXPECT_EQ(later, now + 0xFFFFFFE0u);
    EXPECT_EQ(line.Widen(0x00000005u), later + 0x15) << "made just after the turn, read just before it";
    EXPECT_GT(later, kTurn) << "the line starts a turn up, so that no time before the first read goes below 0";
}

} // namespace
