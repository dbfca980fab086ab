// The pump on its real timer thread, started and stopped a thousand times
// while it ticks and while the GUI thread changes what it reads: once
// StopPump returns no tick is inside a window and none comes later. Run
// under the sanitizers (and TSan where built) this also checks that every
// field the tick reads is safe to change meanwhile.
#include "session/session_fakes.h"
#include "viewer/session/CServerSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace sessiontest;

namespace {

TEST(PumpStopTest, AThousandStartsAndStopsWhileTickingLeaveNoTickInAnyWindow) {
    FakeCalls calls;
    FakeWindowFactory factory;
    CServerSession session(nullptr, 1, &calls);  // its own periodic timer
    session.CreateLiveWindows(factory, QString());
    session.m_byState = CServerSession::kLive;
    std::vector<FakeWindow*> windows;
    for (int i = 0; i < 16; ++i) {
        windows.push_back(factory.At(1, i));
    }
    auto totalChecks = [&] {
        int n = 0;
        for (FakeWindow* w : windows) {
            n += w->checks.load();
        }
        return n;
    };

    int cyclesWithTicks = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        for (FakeWindow* w : windows) {
            w->closed = false;
        }
        ASSERT_TRUE(session.StartPump());
        // Every tenth cycle waits for a tick of the decoding phase, while
        // changing what the tick reads; the others stop at once, often in
        // the middle of the timer's start.
        if (cycle % 10 == 0) {
            const int before = totalChecks();
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (totalChecks() == before && std::chrono::steady_clock::now() < give_up) {
                session.m_wChannelMask = static_cast<std::uint16_t>(cycle & 1 ? 0xFFFF : 0x00FF);
                session.m_nCount = cycle & 2 ? 16 : 8;
                session.m_bHoldDisplay = static_cast<std::uint8_t>(cycle & 1);
                std::this_thread::yield();
            }
            cyclesWithTicks += totalChecks() > before ? 1 : 0;
        }
        session.StopPump();
        for (FakeWindow* w : windows) {
            w->closed = true;
            ASSERT_EQ(w->inside.load(), 0) << "a tick is still inside window " << w->place;
        }
        ASSERT_EQ(session.m_uTimerID, 0u);
    }
    // A last look after a few periods: nothing ran after the final stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int faults = 0;
    for (FakeWindow* w : windows) {
        faults += w->faults.load();
    }
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(cyclesWithTicks, 100);
}

}  // namespace
