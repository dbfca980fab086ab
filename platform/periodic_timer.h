// The periodic timer of the frame pump and the keep-alive: one thread per
// timer, sleeping to absolute CLOCK_MONOTONIC deadlines so that the period
// does not drift with the callback's run time or the scheduler's delays.
#pragma once

#include "platform/tick_timer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace platform {

class PeriodicTimer final : public TickTimer {
public:
    PeriodicTimer() = default;
    // Stops the timer. Must not run on the timer's own thread.
    ~PeriodicTimer() override;

    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // The callback runs on the timer's thread and must not throw. A period of
    // 0 counts as 1 ms. Fails when the thread cannot be created, or when
    // called from the callback (a timer cannot restart its own thread).
    bool Start(unsigned periodMs, Callback callback) override;

    // Joins the timer thread, so no callback runs once it returns; a Stop
    // from any thread waits for a running callback to finish. Called from the
    // callback itself it only asks the thread to end after that callback
    // (nothing further is called back), and the thread is joined by the next
    // Start, Stop or the destructor.
    void Stop() override;

    bool IsRunning() const override { return m_running.load(std::memory_order_acquire); }

    // Ticks dropped because the callback or the scheduler fell a whole
    // period or more behind, since the last Start.
    std::uint64_t SkippedTicks() const { return m_skipped.load(std::memory_order_relaxed); }

    // The deadline that follows the tick due at `deadline`, when the tick's
    // callback returned at `now` (all in ns of one monotonic clock). Normally
    // `deadline + period`; a tick that is late by less than a period still
    // runs at once, but when whole periods were missed they are dropped
    // (added to `*skipped`) and the grid resumes at the latest due point, so
    // a stall never causes a burst of catch-up callbacks.
    static std::int64_t NextDeadlineNs(std::int64_t deadline, std::int64_t now, std::int64_t period,
                                       std::uint64_t* skipped);

private:
    void Run(std::int64_t periodNs, Callback callback);
    bool OnTimerThread() const;
    void JoinLocked();

    std::mutex m_control;  // serialises Start and Stop from other threads
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<std::uint64_t> m_skipped{0};
};

}  // namespace platform
