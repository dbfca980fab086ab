/*
 * Checks millisecond times held in 32 bits, which wrap to 0 after about 49.7 days. The static
 * helpers get pairs of times from both sides of the wrap; a hand-driven clock and the system clock
 * are then read through the same Clock interface.
 */
#include "platform/clock.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

using platform::Clock;

TEST(Clock, ElapsedAndOrderHoldAcrossTheWrap) {
    struct Case {
        std::uint32_t since;
        std::uint32_t now;
        std::uint32_t elapsed;
    };
    // In the third row 0x10 - 0xFFFFFFF0 modulo 2^32 is 0x20: 16 ms up to the wrap and 16 after
    // it. The last row crosses the sign bit, where comparing the values as signed numbers would
    // turn the order round.
    const Case cases[] = {
        {0, 0, 0},
        {100, 3600, 3500},
        {0xFFFFFFF0u, 0x00000010u, 0x20},  // wrapped in between
        {0xFFFFFFFFu, 0, 1},
        {0x7FFFFFFFu, 0x80000000u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since);
        EXPECT_EQ(Clock::ElapsedMs(c.since, c.now), c.elapsed);
        EXPECT_TRUE(Clock::IsAtOrAfter(c.now, c.since));
        // Each time is at or after the other only when the two are equal.
        EXPECT_EQ(Clock::IsAtOrAfter(c.since, c.now), c.elapsed == 0);
    }
}

TEST(Clock, FakeClockMovesOnlyWhenToldAndWraps) {
    platform::FakeClock clock(0xFFFFFF00u);
    const Clock& asClock = clock;
    EXPECT_EQ(asClock.NowMs(), 0xFFFFFF00u);
    // 0xFFFFFF00 + 0x100 is exactly 2^32, so the clock lands on 0.
    clock.AdvanceMs(0x100);
    EXPECT_EQ(asClock.NowMs(), 0u);
    clock.AdvanceMs(3500);
    EXPECT_EQ(Clock::ElapsedMs(0xFFFFFF00u, asClock.NowMs()), 0x100u + 3500u);
    clock.SetMs(42);
    EXPECT_EQ(asClock.NowMs(), 42u);
}

TEST(Clock, SystemClockIsMonotonicAndCountsMilliseconds) {
    const Clock& clock = Clock::System();
    const std::uint32_t a = clock.NowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::uint32_t b = clock.NowMs();
    // Loose bounds: a busy machine may oversleep, never undersleep.
    EXPECT_GE(Clock::ElapsedMs(a, b), 30u);
    EXPECT_LT(Clock::ElapsedMs(a, b), 30000u);
}

}  // namespace
