/*
 * Checks the deadline arithmetic on plain numbers first, then the real timer with its background
 * thread, then the manual timer that ticks on request. Callbacks of the real timer share atomics
 * with the test, which waits for a count to be reached instead of trusting sleeps to produce
 * ticks. Sleeps after a Stop serve the opposite purpose: they give an unwanted late tick time to
 * show itself.
 */
#include "platform/periodic_timer.h"
#include "support/manual_tick_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace {

using platform::PeriodicTimer;
using namespace std::chrono_literals;

// Waits (bounded, so a broken timer fails instead of hanging) until the
// counter reaches `target`.
bool WaitForCount(const std::atomic<int>& counter, int target,
                  std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The counter may run past the target between two looks, so the test is for reaching it, not
    // for equality.
    while (counter.load() < target) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(PeriodicTimer, NextDeadlineKeepsTheGridAndSkipsWholeMissedPeriods) {
    constexpr std::int64_t P = 4000;  // the period, in any unit
    struct Case {
        const char* what;
        std::int64_t deadline;
        std::int64_t now;
        std::int64_t next;
        std::uint64_t skipped;
    };
    // The next deadline is one period on, plus the whole periods missed beyond that. At 17999 the
    // delay of 7999 holds one full period, so nothing is skipped and 14000 stays due; at 18000 it
    // holds two, so one is skipped and the next is 10000 + 2 * 4000 = 18000.
    const Case cases[] = {
        {"on time", 10000, 10050, 14000, 0},
        {"callback ran late but within the period", 10000, 13999, 14000, 0},
        {"next tick already due, less than a period late", 10000, 14000, 14000, 0},
        {"late by just under two periods", 10000, 17999, 14000, 0},
        {"one whole period missed", 10000, 18000, 18000, 1},
        {"stalled for many periods", 10000, 10000 + 100 * P + 123, 10000 + 100 * P, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t skipped = 0;
        const std::int64_t next = PeriodicTimer::NextDeadlineNs(c.deadline, c.now, P, &skipped);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(skipped, c.skipped);
        // Never more than one catch-up tick: the following deadline lies ahead.
        EXPECT_GT(next + P, c.now);
    }
}

TEST(PeriodicTimer, TicksUntilStopAndNeverAfterStopReturns) {
    PeriodicTimer timer;
    std::atomic<int> ticks{0};
    // True only while the callback runs; finding it false right after Stop shows that Stop waited
    // for a call in progress.
    std::atomic<bool> inside{false};
    std::atomic<bool> calledWhileStopped{false};
    std::atomic<bool> stopped{false};
    ASSERT_TRUE(timer.Start(1, [&] {
        inside = true;
        if (stopped.load()) {
            calledWhileStopped = true;
        }
        std::this_thread::sleep_for(300us);  // widen the window for a late call
        ++ticks;
        inside = false;
    }));
    EXPECT_TRUE(timer.IsRunning());
    ASSERT_TRUE(WaitForCount(ticks, 5));
    timer.Stop();
    // Set only once Stop has returned, so calls that began earlier are not counted as late.
    stopped = true;
    EXPECT_FALSE(inside.load());
    EXPECT_FALSE(timer.IsRunning());
    const int atStop = ticks.load();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks.load(), atStop);
    EXPECT_FALSE(calledWhileStopped.load());

    // Restartable, with a new callback.
    std::atomic<int> second{0};
    ASSERT_TRUE(timer.Start(2, [&] { ++second; }));
    ASSERT_TRUE(WaitForCount(second, 3));
    timer.Stop();
    // The count of the first callback has not moved, so the restart replaced it instead of adding
    // a second one.
    EXPECT_EQ(ticks.load(), atStop);
}

TEST(PeriodicTimer, StopDoesNotWaitOutALongPeriod) {
    PeriodicTimer timer;
    std::atomic<int> ticks{0};
    ASSERT_TRUE(timer.Start(60000, [&] { ++ticks; }));
    // Gives the timer's thread time to enter its long wait, which is the state Stop has to
    // interrupt.
    std::this_thread::sleep_for(5ms);
    const auto before = std::chrono::steady_clock::now();
    timer.Stop();
    // A minute-long sleep would show here as a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    // Neither Start nor Stop fires a tick of its own; the first one is due after a full period.
    EXPECT_EQ(ticks.load(), 0);
}

TEST(PeriodicTimer, CallbackMayStopItsOwnTimer) {
    // Declared outside the block so that it outlives the timer and can be read after the
    // destructor has run.
    std::atomic<int> ticks{0};
    {
        PeriodicTimer timer;
        ASSERT_TRUE(timer.Start(1, [&] {
            if (++ticks == 3) {
                timer.Stop();
                EXPECT_FALSE(timer.IsRunning());
                // A timer cannot restart its own thread.
                EXPECT_FALSE(timer.Start(1, [] {}));
            }
        }));
        ASSERT_TRUE(WaitForCount(ticks, 3));
        // The count reaches 3 before the callback gets to Stop, so the wait above can return too
        // early; this pause lets the callback finish and would expose a fourth tick.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(ticks.load(), 3);
        EXPECT_FALSE(timer.IsRunning());
        // The ended thread is joined here; a second Stop is harmless.
        timer.Stop();
    }
    EXPECT_EQ(ticks.load(), 3);
}

TEST(PeriodicTimer, StopFromAnotherThreadWhileStartingAndStoppingIsSafe) {
    PeriodicTimer timer;
    std::atomic<int> ticks{0};
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done.load()) {
            timer.Stop();
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 50; ++i) {
        // The result and the number of ticks depend on how the two threads interleave, so neither
        // is checked here.
        timer.Start(1, [&] { ++ticks; });
        std::this_thread::sleep_for(200us);
    }
    done = true;
    stopper.join();
    // The stopper's last Stop may have come before the last Start, so only this one guarantees an
    // idle timer for the check below.
    timer.Stop();
    const int atStop = ticks.load();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ticks.load(), atStop);
}

TEST(ManualTickTimer, TicksOnlyWhileStartedAndCanFailToStart) {
    platform::ManualTickTimer timer;
    platform::TickTimer& asTimer = timer;
    int ticks = 0;
    EXPECT_FALSE(timer.Tick());  // not started

    // The refusal covers one Start only: the next succeeds, and the failed one is missing from
    // StartCount, which ends at 1.
    timer.FailNextStart();
    EXPECT_FALSE(asTimer.Start(4, [&] { ++ticks; }));
    EXPECT_FALSE(asTimer.IsRunning());
    EXPECT_FALSE(timer.Tick());

    ASSERT_TRUE(asTimer.Start(4, [&] { ++ticks; }));
    EXPECT_EQ(timer.PeriodMs(), 4u);
    // Tick returns how many callbacks it ran, which is 0 for a stopped timer whatever number is
    // asked for.
    EXPECT_EQ(timer.Tick(3), 3);
    EXPECT_EQ(ticks, 3);
    asTimer.Stop();
    EXPECT_EQ(timer.Tick(5), 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(timer.StartCount(), 1);
    EXPECT_EQ(timer.StopCount(), 1);
}

TEST(ManualTickTimer, CallbackStoppingOrRestartingTheTimerIsSafe) {
    platform::ManualTickTimer timer;
    int first = 0;
    int second = 0;
    // The running callback replaces itself through Start, so the timer must keep the old function
    // alive until it returns.
    timer.Start(4, [&] {
        ++first;
        timer.Start(8, [&] {
            ++second;
            timer.Stop();
        });
    });
    // Of five requested ticks the first runs the outer callback, the second runs its replacement,
    // which stops the timer, and the other three find nothing to call.
    EXPECT_EQ(timer.Tick(5), 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.PeriodMs(), 8u);
}

}  // namespace
