/*
 * Draws a button from images, one per state, while QAbstractButton handles the clicks. The setters
 * and the mouse events only store state and ask for a repaint; paintEvent then chooses the image
 * from the state of that moment. Images are drawn unscaled at the top left corner.
 */
#include "uictrl/CSkinButton.h"

#include "uictrl/BitmapRegion.h"

#include <QEnterEvent>
#include <QPainter>

CSkinButton::CSkinButton(QWidget* parent) : QAbstractButton(parent) {
    // Both Tab and a click give the focus, which the focus image depends on.
    setFocusPolicy(Qt::StrongFocus);
}

CSkinButton::~CSkinButton() = default;

bool CSkinButton::LoadBitmaps(unsigned normal, unsigned selected, unsigned focus,
                              unsigned disabled) {
    const auto load = [](unsigned id) {
        return id == 0 ? QImage() : utrix::LoadBitmapResource(id);
    };
    SetImages(load(normal), load(selected), load(focus), load(disabled));
    // Only the normal image is required, since paintEvent falls back to it for the others.
    return !m_bmNormal.isNull();
}

void CSkinButton::SetImages(const QImage& normal, const QImage& selected, const QImage& focus,
                            const QImage& disabled) {
    m_bmNormal = normal;
    m_bmSelected = selected;
    m_bmFocus = focus;
    m_bmDisabled = disabled;
    update();
}

void CSkinButton::SetRollOver(unsigned id) {
    SetRollOverImage(utrix::LoadBitmapResource(id));
}

void CSkinButton::SetRollOverImage(const QImage& image) {
    // Lets enterEvent switch the hover display on; a mouse already inside has to enter again
    // first.
    m_bRollOver = true;
    m_bmRollOver = image;
    update();
}

void CSkinButton::SetWindowRgnBitmap(unsigned id) {
    const QImage img = utrix::LoadBitmapResource(id);
    // If the bitmap cannot be loaded, the current mask stays. Otherwise white, matched with
    // tolerance 0, is the transparent colour.
    if (!img.isNull()) {
        setMask(BitmapToRegion(img, 0xFFFFFF, 0));
    }
}

QRegion CSkinButton::BitmapToRegion(const QImage& image, utrix::COLORREF transparent,
                                    utrix::COLORREF tolerance) {
    return utrix::BitmapToRegion(image, transparent, tolerance);
}

QSize CSkinButton::sizeHint() const {
    return m_bmNormal.isNull() ? QSize(32, 32) : m_bmNormal.size();
}

void CSkinButton::DrawRollOver(QPainter& p) {
    p.drawImage(QPoint(0, 0), m_bmRollOver);
}

void CSkinButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Hover wins over the focus image, but not over the pressed or disabled state.
    if (m_bShowRollOver && !isDown() && isEnabled() && !m_bmRollOver.isNull()) {
        DrawRollOver(p);
        return;
    }
    const QImage* img = &m_bmNormal;
    // The order sets the priority: disabled, pressed, focused, normal. A state without an image
    // falls through to the next test.
    if (!isEnabled() && !m_bmDisabled.isNull()) {
        img = &m_bmDisabled;
    } else if (isDown() && !m_bmSelected.isNull()) {
        img = &m_bmSelected;
    } else if (hasFocus() && !m_bmFocus.isNull()) {
        img = &m_bmFocus;
    }
    // The other images were tested before being chosen, so a null one here is the normal image.
    if (img->isNull()) {
        p.fillRect(rect(), palette().button());
        return;
    }
    p.drawImage(QPoint(0, 0), *img);
}

void CSkinButton::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    if (m_bRollOver) {
        m_bShowRollOver = true;
        update();
    }
}

void CSkinButton::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    if (m_bShowRollOver) {
        m_bShowRollOver = false;
        update();
    }
}
