// A static that composes the date and time from digit bitmaps over a
// background bitmap, refreshed once a second by a GUI-thread timer that
// stops with the control. Until started it paints as a plain static.
#pragma once

#include "uictrl/UtrixExport.h"

#include <QDateTime>
#include <QImage>
#include <QLabel>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class TickTimer;
}

class UTRIX_API CClockST : public QLabel {
    Q_OBJECT

public:
    using TimeSource = std::function<QDateTime()>;

    explicit CClockST(QWidget* parent = nullptr);
    ~CClockST() override;

    // 0 when already running or on success, 1 when a bitmap is missing
    // (nothing kept). dateOrder 1: month first, otherwise day first.
    std::uint32_t Start(unsigned backgroundId, unsigned bigDigitsId, unsigned smallDigitsId,
                        int dateOrder);
    std::uint32_t Start(const QImage& background, const QImage& bigDigits,
                        const QImage& smallDigits, int dateOrder);
    bool IsRunning() const;
    // The once-a-second timer: a GUI-thread timer by default, a timer ticked
    // by hand in tests (not owned: it must outlive the clock).
    void SetTimer(platform::TickTimer* timer);

    static int GetVersionI() { return 13; }
    static const char* GetVersionC() { return "1.3"; }

    void SetTimeSource(TimeSource source) { m_now = std::move(source); }

    // Reads the time into the 14 digits (8 of the date, 6 of the time).
    void Refresh();
    const std::array<int, 14>& Digits() const { return m_digits; }
    // The background with the digits copied in, as the next paint shows it.
    QImage Compose() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void Clean();

private:
    std::unique_ptr<platform::TickTimer> m_ownTimer;
    platform::TickTimer* m_timer = nullptr;
    QImage m_background;
    QImage m_bigDigits;
    QImage m_smallDigits;
    int m_dateOrder = 0;
    std::array<int, 14> m_digits{};
    TimeSource m_now;
};
