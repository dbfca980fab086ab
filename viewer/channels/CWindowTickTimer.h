// A TickTimer on a QTimer: its ticks come on the thread that owns it, as a
// window timer's WM_TIMER does, so its work may touch the windows.
#pragma once

#include "platform/tick_timer.h"

#include <QTimer>

class CWindowTickTimer final : public platform::TickTimer {
public:
    CWindowTickTimer();
    ~CWindowTickTimer() override;
    CWindowTickTimer(const CWindowTickTimer&) = delete;
    CWindowTickTimer& operator=(const CWindowTickTimer&) = delete;

    bool Start(unsigned periodMs, Callback callback) override;
    void Stop() override;
    bool IsRunning() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    Callback m_callback;
};
