/*
 * Paints a strip in layers: background, recorded seconds, ticks, then the position marker, each
 * over the one before. The setters store a value, ask for a repaint and return the object so that
 * calls can be chained. TimeBarColumns and its companions turn the second map and the width into
 * pixels, and a 500 ms timer flips the blink phase.
 */
#include "uictrl/CTimeLabel.h"

#include <qdrawutil.h>
#include <QPainter>

#include <algorithm>

using namespace utrix;

CTimeLabel::CTimeLabel(QWidget* parent) : QWidget(parent) {
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_bState = !m_bState;
        update();
    });
}

CTimeLabel::~CTimeLabel() = default;

CTimeLabel& CTimeLabel::SetBkColor(COLORREF crBkgnd, COLORREF crBkgndHigh, int) {
    m_crBkgnd = crBkgnd;
    m_crBkgndHigh = crBkgndHigh;
    update();
    return *this;
}

void CTimeLabel::UpdateFrame() {
    // The frames sit outside the painted area, as the old non-client edges did.
    const int m = (m_bSunken ? 1 : 0) + (m_bBorder ? 1 : 0);
    // Border and sunken edge take one pixel each, so with both the bar is inset by 2.
    setContentsMargins(m, m, m, m);
    update();
}

CTimeLabel& CTimeLabel::SetSunken(bool sunken) {
    m_bSunken = sunken;
    UpdateFrame();
    return *this;
}

CTimeLabel& CTimeLabel::SetBorder(bool border) {
    m_bBorder = border;
    UpdateFrame();
    return *this;
}

CTimeLabel& CTimeLabel::FlashBackground(bool activate) {
    m_timer.stop();
    if (activate) {
        // Each start begins with the first colour.
        m_bState = false;
        m_timer.start();
    }
    update();
    return *this;
}

CTimeLabel& CTimeLabel::SetRecordTime(const std::uint8_t* map) {
    // The caller must supply at least kSecondMapBytes readable bytes; they are copied, so its
    // buffer need not live on.
    std::copy(map, map + kSecondMapBytes, m_map.begin());
    update();
    return *this;
}

CTimeLabel& CTimeLabel::InitRecordTime() {
    m_map.fill(0);
    m_nCurrentPos = -1;
    update();
    return *this;
}

CTimeLabel& CTimeLabel::SetCurrentPos(int pos) {
    m_nCurrentPos = pos;
    update();
    return *this;
}

void CTimeLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int outer = 0;
    if (m_bBorder) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        outer = 1;
    }
    if (m_bSunken) {
        qDrawShadeRect(&p, rect().adjusted(outer, outer, -outer, -outer), palette(), true, 1);
    }
    const QRect area = contentsRect();
    p.translate(area.topLeft());
    const int w = area.width();
    const int h = area.height();
    // A blinking background shows its second colour every other tick.
    if (m_crBkgnd) {
        // m_bState can still be true after the timer stops, so the second colour also needs a
        // running timer.
        const bool high = m_timer.isActive() && m_bState;
        p.fillRect(0, 0, w, h, FromColorRef(high ? m_crBkgndHigh : *m_crBkgnd));
    } else {
        p.fillRect(0, 0, w, h, palette().button());
    }
    const QColor rec = FromColorRef(kRecordColour);
    for (int x : TimeBarColumns(m_map.data(), w)) {
        p.fillRect(x, 0, 1, h, rec);
    }
    const QColor tick = FromColorRef(kTickColour);
    for (int x : TimeBarTicks(w)) {
        p.fillRect(x, 0, 1, h, tick);
    }
    if (m_nCurrentPos != -1) {
        p.fillRect(m_nCurrentPos, 0, 1, h, FromColorRef(kMarkerColour));
        for (const MarkerCap& c : TimeBarMarkerCaps(m_nCurrentPos, h)) {
            // x1 is inclusive: a cap from 3 to 7 is 5 pixels wide.
            p.fillRect(c.x0, c.y, c.x1 - c.x0 + 1, 1, Qt::black);
        }
    }
}
