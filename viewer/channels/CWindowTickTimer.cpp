/*
 * Passes a QTimer's timeouts to one stored callback, connected once in the constructor. Start
 * swaps the callback and begins a full new period, while Stop ends the ticks but keeps the
 * callback.
 */
#include "viewer/channels/CWindowTickTimer.h"

CWindowTickTimer::CWindowTickTimer() {
    // A coarse timer may fire 5 % early, 150 ms of a 3 s wait.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // An empty callback makes the tick do nothing.
        if (m_callback) {
            m_callback();
        }
    });
}

CWindowTickTimer::~CWindowTickTimer() {
    m_timer.stop();
}

bool CWindowTickTimer::Start(unsigned periodMs, Callback callback) {
    m_timer.stop();
    m_callback = std::move(callback);
    m_timer.start(static_cast<int>(periodMs));
    return true;
}

void CWindowTickTimer::Stop() {
    m_timer.stop();
}
