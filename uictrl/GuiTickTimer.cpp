/*
 * Runs a stored callback on each timeout of a repeating QTimer; starting again replaces both
 * callback and period.
 */
#include "uictrl/GuiTickTimer.h"

#include <algorithm>

GuiTickTimer::GuiTickTimer() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // A copy: the callback may stop or restart this timer.
        const Callback callback = m_callback;
        if (callback) {
            callback();
        }
    });
}

GuiTickTimer::~GuiTickTimer() {
    m_timer.stop();
}

bool GuiTickTimer::Start(unsigned periodMs, Callback callback) {
    m_timer.stop();
    m_callback = std::move(callback);
    // QTimer takes an int, so longer periods are capped at its maximum instead of turning
    // negative.
    m_timer.start(static_cast<int>(std::min(periodMs, 0x7FFFFFFFu)));
    return true;
}

void GuiTickTimer::Stop() {
    m_timer.stop();
}
