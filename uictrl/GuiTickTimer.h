// A TickTimer that ticks on the GUI thread (a QTimer), for controls whose
// periodic work touches widgets; it stops with its owner.
#pragma once

#include "uictrl/UtrixExport.h"

#include "platform/tick_timer.h"

#include <QTimer>

class UTRIX_API GuiTickTimer final : public platform::TickTimer {
public:
    GuiTickTimer();
    ~GuiTickTimer() override;
    GuiTickTimer(const GuiTickTimer&) = delete;
    GuiTickTimer& operator=(const GuiTickTimer&) = delete;

    bool Start(unsigned periodMs, Callback callback) override;
    void Stop() override;
    bool IsRunning() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    Callback m_callback;
};
