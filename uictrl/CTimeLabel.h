// The record-time bar: for the ten minutes of one recording file, which
// seconds hold video, with tick marks and a marker at the current position.
#pragma once

#include "uictrl/TimeBarGeometry.h"
#include "uictrl/UtrixExport.h"
#include "uictrl/UtrixSupport.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

class UTRIX_API CTimeLabel : public QWidget {
    Q_OBJECT

public:
    explicit CTimeLabel(QWidget* parent = nullptr);
    ~CTimeLabel() override;

    // The background is a solid colour 1 whatever the mode.
    CTimeLabel& SetBkColor(utrix::COLORREF crBkgnd, utrix::COLORREF crBkgndHigh = 0, int mode = 0);
    CTimeLabel& SetSunken(bool sunken);
    CTimeLabel& SetBorder(bool border);
    CTimeLabel& FlashBackground(bool activate);
    // Copies the 75-byte second map.
    CTimeLabel& SetRecordTime(const std::uint8_t* map);
    CTimeLabel& InitRecordTime();
    // The marker's column in pixels from the left; -1 hides it.
    CTimeLabel& SetCurrentPos(int pos);

    int GetCurrentPos() const { return m_nCurrentPos; }
    bool IsFlashing() const { return m_timer.isActive(); }
    bool BlinkPhase() const { return m_bState; }

    static constexpr utrix::COLORREF kRecordColour = 0x40FF40;
    static constexpr utrix::COLORREF kTickColour = 0xFAFAFA;
    static constexpr utrix::COLORREF kMarkerColour = 0xFF4040;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void UpdateFrame();

    std::array<std::uint8_t, utrix::kSecondMapBytes> m_map{};
    int m_nCurrentPos = -1;
    std::optional<utrix::COLORREF> m_crBkgnd;
    utrix::COLORREF m_crBkgndHigh = 0;
    bool m_bSunken = false;
    bool m_bBorder = false;
    bool m_bState = false;
    QTimer m_timer;
};
