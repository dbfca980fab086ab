#include "support/manual_tick_timer.h"

#include <utility>

namespace platform {

bool ManualTickTimer::Start(unsigned periodMs, Callback callback) {
    Stop();
    if (m_failNextStart) {
        m_failNextStart = false;
        return false;
    }
    m_callback = std::move(callback);
    m_periodMs = periodMs;
    m_running = true;
    ++m_startCount;
    return true;
}

void ManualTickTimer::Stop() {
    if (m_running) {
        ++m_stopCount;
    }
    m_running = false;
}

bool ManualTickTimer::Tick() {
    if (!m_running || !m_callback) {
        return false;
    }
    // A copy, so a callback that restarts the timer with another callback
    // does not destroy the one that is running.
    Callback callback = m_callback;
    callback();
    return true;
}

int ManualTickTimer::Tick(int count) {
    int ran = 0;
    while (ran < count && Tick()) {
        ++ran;
    }
    return ran;
}

}  // namespace platform
