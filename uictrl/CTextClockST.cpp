/*
 * Draws a cached time string over an optional image while a one-second timer runs. Start stores
 * the image, formats the time and arms the timer; its tick calls Refresh, which renews the string
 * and asks for a repaint. The timer's running state decides whether paintEvent draws the clock or
 * leaves it to QLabel.
 */
#include "uictrl/CTextClockST.h"

#include "uictrl/GuiTickTimer.h"
#include "uictrl/UtrixSupport.h"

#include <QPainter>
#include <QPalette>

CTextClockST::CTextClockST(QWidget* parent) : QLabel(parent) {
    m_now = [] { return QDateTime::currentDateTime(); };
    m_ownTimer = std::make_unique<GuiTickTimer>();
    m_timer = m_ownTimer.get();
}

bool CTextClockST::IsRunning() const {
    return m_timer->IsRunning();
}

void CTextClockST::SetTimer(platform::TickTimer* timer) {
    const bool running = IsRunning();
    // The old timer stops before the swap; if it was running, the new one starts with a full
    // second to go.
    m_timer->Stop();
    m_timer = timer != nullptr ? timer : m_ownTimer.get();
    if (running) {
        m_timer->Start(1000, [this] { Refresh(); });
    }
}

CTextClockST::~CTextClockST() {
    // The tick captures this, and a timer given to SetTimer can outlive the clock.
    m_timer->Stop();
}

QString CTextClockST::FormatTime(const QDateTime& t) {
    const QDate d = t.date();
    const QTime c = t.time();
    return QString::asprintf("%04d-%02d-%02d  %02d:%02d:%02d", d.year(), d.month(), d.day(),
                             c.hour(), c.minute(), c.second());
}

std::uint32_t CTextClockST::Start(unsigned bitmapId, int flag) {
    if (IsRunning()) {
        return 0;
    }
    return Start(utrix::LoadBitmapResource(bitmapId), flag);
}

std::uint32_t CTextClockST::Start(const QImage& background, int flag) {
    if (IsRunning()) {
        return 0;
    }
    m_background = background;
    m_flag = flag;
    if (!m_background.isNull()) {
        resize(m_background.size());
    }
    // Formats the time now, as the first tick comes a second later.
    Refresh();
    m_timer->Start(1000, [this] { Refresh(); });
    return 0;
}

void CTextClockST::Refresh() {
    m_text = FormatTime(m_now());
    update();
}

void CTextClockST::paintEvent(QPaintEvent* event) {
    if (!IsRunning()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!m_background.isNull()) {
        painter.drawImage(0, 0, m_background);
    }
    painter.setPen(palette().color(QPalette::Light));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
