/*
 * Paints a push button as a flat box with an outline, an optional status frame just inside it and
 * centred text, where one flag shared by all instances picks the colour of status 1.
 */
#include "uictrl/CButtonCol.h"

#include <QPainter>

#include <atomic>

namespace {
std::atomic<bool> g_backupColours{false};
}

CButtonCol::CButtonCol(QWidget* parent)
    : QPushButton(parent),
      m_colBkg(utrix::ToColorRef(palette().color(QPalette::Button))),
      m_colText(utrix::ToColorRef(palette().color(QPalette::ButtonText))) {}

CButtonCol::~CButtonCol() = default;

// Requests no repaint: a button already on screen takes the new colour at its next paint.
void CButtonCol::SetBackupColours(bool backup) {
    g_backupColours = backup;
}

// Colours hold red in the lowest byte, so 0x0000FF is red and 0x7D7DFF a light red.
std::optional<utrix::COLORREF> CButtonCol::StatusColour(int status, bool backup) {
    switch (status) {
        case 0:
            return std::nullopt;
        case 1:
            return backup ? 0x00FF00U : 0x0000FFU;
        case 2:
            return 0x9CFF9CU;
        case 3:
            return 0x7D7DFFU;
        default:
            return 0x000000U;
    }
}

void CButtonCol::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.setPen(Qt::black);
    p.setBrush(utrix::FromColorRef(m_colBkg));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (const auto frame = StatusColour(m_nStatus, g_backupColours)) {
        p.setPen(utrix::FromColorRef(*frame));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
    p.setPen(utrix::FromColorRef(m_colText));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}
