// A static that shows the local date and time as text over a background
// bitmap, refreshed once a second by a GUI-thread timer that stops with the
// control. Until started it paints as a plain static.
#pragma once

#include "uictrl/UtrixExport.h"

#include <QDateTime>
#include <QImage>
#include <QLabel>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class TickTimer;
}

class UTRIX_API CTextClockST : public QLabel {
    Q_OBJECT

public:
    using TimeSource = std::function<QDateTime()>;

    explicit CTextClockST(QWidget* parent = nullptr);
    ~CTextClockST() override;

    // 0 when already running or on success; the control takes the bitmap's
    // size (a bitmap that can't be loaded is not reported).
    std::uint32_t Start(unsigned bitmapId, int flag = 0);
    std::uint32_t Start(const QImage& background, int flag = 0);
    bool IsRunning() const;
    // The once-a-second timer: a GUI-thread timer by default, a timer ticked
    // by hand in tests (not owned: it must outlive the clock).
    void SetTimer(platform::TickTimer* timer);

    // Where "now" comes from; the local clock by default.
    void SetTimeSource(TimeSource source) { m_now = std::move(source); }

    // Reads the time into the text and repaints; the timer calls it.
    void Refresh();
    const QString& ClockText() const { return m_text; }

    static QString FormatTime(const QDateTime& t);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<platform::TickTimer> m_ownTimer;
    platform::TickTimer* m_timer = nullptr;
    QImage m_background;
    QString m_text;
    int m_flag = 0;
    TimeSource m_now;
};
