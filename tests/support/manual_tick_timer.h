// A TickTimer that ticks only when a test calls Tick, on the test's thread.
#pragma once

#include "platform/tick_timer.h"

namespace platform {

class ManualTickTimer final : public TickTimer {
public:
    bool Start(unsigned periodMs, Callback callback) override;
    void Stop() override;
    bool IsRunning() const override { return m_running; }

    // Runs the callback once when the timer is running; returns whether it ran.
    bool Tick();
    // Runs up to `count` ticks, fewer when a callback stops the timer; returns
    // how many ran.
    int Tick(int count);

    // The next Start fails, as when no timer thread can be made.
    void FailNextStart() { m_failNextStart = true; }

    unsigned PeriodMs() const { return m_periodMs; }
    int StartCount() const { return m_startCount; }
    int StopCount() const { return m_stopCount; }

private:
    Callback m_callback;
    unsigned m_periodMs = 0;
    bool m_running = false;
    bool m_failNextStart = false;
    int m_startCount = 0;
    int m_stopCount = 0;
};

}  // namespace platform
