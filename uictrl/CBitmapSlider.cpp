/*
 * Draws a slider from a channel bitmap and a thumb bitmap and turns mouse and key input into a
 * position within a range. Both bitmaps are loaded and prepared through the same slot functions,
 * and the channel, when there is one, sets the size of the control. Painting and dragging convert
 * between position and pixel through the same axis description, so the thumb is drawn where the
 * mouse code expects it. The parent hears of user input through posted notices, one kind during a
 * drag and another when it ends or a key was used; a position set from code posts nothing.
 */
#include "uictrl/CBitmapSlider.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CBitmapSlider::CBitmapSlider(QWidget* parent) : QWidget(parent) {
    // Key events arrive only with the focus, which this policy grants by Tab as well as by click.
    setFocusPolicy(Qt::StrongFocus);
}

CBitmapSlider::~CBitmapSlider() = default;

// The minimum is set without a redraw, so a call asks for one repaint at most. The current
// position is not touched; SetPos is what brings it into the range.
void CBitmapSlider::SetRange(int min, int max, bool redraw) {
    SetRangeMin(min, false);
    SetRangeMax(max, redraw);
}

void CBitmapSlider::SetRangeMin(int min, bool redraw) {
    m_nMin = min;
    if (redraw) {
        update();
    }
}

void CBitmapSlider::SetRangeMax(int max, bool redraw) {
    m_nMax = max;
    if (redraw) {
        update();
    }
}

void CBitmapSlider::GetRange(int& min, int& max) const {
    min = m_nMin;
    max = m_nMax;
}

// With a range of 0 to 100, a position of 130 becomes 100. No notice is posted from here, so a
// caller that wants one must post it afterwards, as keyPressEvent does.
void CBitmapSlider::SetPos(int pos) {
    // Minimum first: with min > max the position lands on the maximum.
    m_nPos = std::min(std::max(pos, m_nMin), m_nMax);
    update();
}

int CBitmapSlider::SetPageSize(int size) {
    const int old = m_nPage;
    m_nPage = size;
    return old;
}

// No repaint is requested, so new margins show with the next one.
void CBitmapSlider::SetMargin(int left, int top, int right, int bottom) {
    m_nMarginLeft = left;
    m_nMarginTop = top;
    m_nMarginRight = right;
    m_nMarginBottom = bottom;
}

void CBitmapSlider::Enable(bool enable) {
    m_bEnable = enable;
    // Disabling during a drag ends the drag. The later button release is then ignored, so no moved
    // notice follows.
    if (!m_bEnable && m_bLButtonDown) {
        m_bLButtonDown = false;
        releaseMouse();
    }
    update();
}

void CBitmapSlider::DrawFocusRect(bool draw, bool redraw) {
    m_bDrawFocusRect = draw;
    if (redraw) {
        update();
    }
}

// Returns a copy in which each pixel of the key colour is fully transparent. With kColorAuto the
// key is the colour found at (x, y), and a point outside the image leaves the copy without a mask;
// with any other colour x and y are not used.
QImage CBitmapSlider::PrepareMask(const QImage& image, utrix::COLORREF clrTrans, int x, int y) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    QRgb key;
    if (clrTrans == utrix::kColorAuto) {
        if (!out.rect().contains(x, y)) {
            return out;
        }
        // The alpha byte is dropped on both sides of the comparison, so only the colour decides.
        key = out.pixel(x, y) & 0x00FFFFFFU;
    } else {
        key = utrix::FromColorRef(clrTrans).rgb() & 0x00FFFFFFU;
    }
    for (int row = 0; row < out.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int col = 0; col < out.width(); ++col) {
            if ((line[col] & 0x00FFFFFFU) == key) {
                line[col] = 0;
            }
        }
    }
    return out;
}

// The channel and the thumb are each a bitmap with an optional active twin;
// loading and preparing them is the same for both.
struct CBitmapSlider::BitmapSlot {
    // These are references to the slider's own members, so writing through a const slot changes
    // the slider. A slot must not outlive it.
    QImage& image;
    QImage& active;
    bool& has;
    bool& hasActive;
    bool& transparent;
};

CBitmapSlider::BitmapSlot CBitmapSlider::ChannelSlot() {
    // The members are bound by position, so the order must follow the struct: two swapped bools
    // would still compile.
    return {m_bmChannel, m_bmChannelActive, m_bChannel, m_bChannelActive, m_bTransparentChannel};
}

CBitmapSlider::BitmapSlot CBitmapSlider::ThumbSlot() {
    return {m_bmThumb, m_bmThumbActive, m_bThumb, m_bThumbActive, m_bTransparentThumb};
}

// 1: loaded into image/active; 0: id 0 cleared the slot; -1: a bitmap is
// missing (a missing active bitmap also clears the slot's main one).
int CBitmapSlider::LoadSlot(const BitmapSlot& slot, unsigned id, unsigned activeId, QImage& image,
                            QImage& active) {
    if (id == 0) {
        slot.image = QImage();
        slot.active = QImage();
        slot.has = false;
        slot.hasActive = false;
        return 0;
    }
    // Loaded into the caller's image and not the slot, so a missing main bitmap leaves the current
    // one in use.
    image = utrix::LoadBitmapResource(id);
    if (image.isNull()) {
        return -1;
    }
    if (activeId != 0) {
        active = utrix::LoadBitmapResource(activeId);
        if (active.isNull()) {
            slot.image = QImage();
            slot.has = false;
            return -1;
        }
    }
    return 1;
}

void CBitmapSlider::FillSlot(const BitmapSlot& slot, const QImage& image, const QImage& active,
                             bool transparent, utrix::COLORREF clrTrans, int x, int y) {
    const auto prepare = [&](const QImage& source) {
        return transparent ? PrepareMask(source, clrTrans, x, y)
                           : source.convertToFormat(QImage::Format_ARGB32);
    };
    slot.transparent = transparent;
    slot.image = prepare(image);
    slot.has = true;
    // The active twin is optional: a null image switches it off, and the main bitmap then serves
    // both states.
    slot.hasActive = !active.isNull();
    slot.active = slot.hasActive ? prepare(active) : QImage();
}

bool CBitmapSlider::SetBitmapChannel(unsigned id, unsigned activeId, bool transparent,
                                     utrix::COLORREF clrTrans, int x, int y) {
    QImage channel;
    QImage active;
    const int loaded = LoadSlot(ChannelSlot(), id, activeId, channel, active);
    // Clearing with id 0 counts as success and a missing bitmap as failure. Only a real load goes
    // on to the shared setter.
    if (loaded <= 0) {
        return loaded == 0;
    }
    return SetChannelImages(channel, active, transparent, clrTrans, x, y);
}

bool CBitmapSlider::SetChannelImages(const QImage& channel, const QImage& active, bool transparent,
                                     utrix::COLORREF clrTrans, int x, int y) {
    if (channel.isNull()) {
        return false;
    }
    FillSlot(ChannelSlot(), channel, active, transparent, clrTrans, x, y);
    // These two lengths, not the widget's current size, are what Axis works with, so they must
    // follow the channel bitmap.
    m_nWidth = m_bmChannel.width();
    m_nHeight = m_bmChannel.height();
    resize(m_nWidth, m_nHeight);
    update();
    return true;
}

bool CBitmapSlider::SetBitmapThumb(unsigned id, unsigned activeId, bool transparent,
                                   utrix::COLORREF clrTrans, int x, int y) {
    QImage thumb;
    QImage active;
    const int loaded = LoadSlot(ThumbSlot(), id, activeId, thumb, active);
    if (loaded <= 0) {
        return loaded == 0;
    }
    return SetThumbImages(thumb, active, transparent, clrTrans, x, y);
}

bool CBitmapSlider::SetThumbImages(const QImage& thumb, const QImage& active, bool transparent,
                                   utrix::COLORREF clrTrans, int x, int y) {
    if (thumb.isNull()) {
        return false;
    }
    FillSlot(ThumbSlot(), thumb, active, transparent, clrTrans, x, y);
    m_nThumbWidth = m_bmThumb.width();
    m_nThumbHeight = m_bmThumb.height();
    // Without a channel bitmap the track length is the widget's size at this moment, so the widget
    // should have its size before the thumb is set.
    if (!m_bChannel) {
        m_nWidth = width();
        m_nHeight = height();
    }
    update();
    return true;
}

// Describes the slider along its direction of travel: track length, thumb length, and the margins
// before and after. The conversions need no knowledge of the orientation because of this.
utrix::SliderAxis CBitmapSlider::Axis() const {
    if (m_bVertical) {
        return {m_nHeight, m_nThumbHeight, m_nMarginTop, m_nMarginBottom};
    }
    return {m_nWidth, m_nThumbWidth, m_nMarginLeft, m_nMarginRight};
}

// The result is where the centre of the thumb goes, not its edge; paintEvent takes off half the
// thumb's length.
int CBitmapSlider::Pos2Pixel(int pos) const {
    return utrix::SliderPos2Pixel(Axis(), m_nMin, m_nMax, pos);
}

int CBitmapSlider::Pixel2Pos(int pixel) const {
    return utrix::SliderPixel2Pos(Axis(), m_nMin, m_nMax, pixel);
}

void CBitmapSlider::DrawBitmap(QPainter& p, QPoint at, const QImage& image, QRect source) {
    p.drawImage(at, image, source.isNull() ? image.rect() : source);
}

void CBitmapSlider::DrawTransparentBitmap(QPainter& p, QPoint at, const QImage& image,
                                          QRect source) {
    const QPainter::CompositionMode old = p.compositionMode();
    // Source-over leaves the background visible where PrepareMask set the alpha to 0. The previous
    // mode is put back for later drawing.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    DrawBitmap(p, at, image, source);
    p.setCompositionMode(old);
}

void CBitmapSlider::Post(unsigned message) {
    platform::PostNotice(parentWidget(), message,
                         static_cast<platform::WPARAM>(utrix::ControlId(this)), m_nPos);
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A transparent channel lets the parent's face show; otherwise the
    // control's own background is filled first.
    if (!m_bChannel || !m_bTransparentChannel) {
        p.fillRect(rect(), palette().window());
    }
    const int centre = Pos2Pixel(m_nPos);
    if (m_bChannel) {
        if (m_bChannelActive && m_bEnable) {
            const int w = m_bmChannel.width();
            const int h = m_bmChannel.height();
            if (m_bVertical) {
                const int c = std::clamp(centre, 0, h);
                DrawBitmap(p, QPoint(0, 0), m_bmChannelActive, QRect(0, 0, w, c));
                DrawBitmap(p, QPoint(0, c), m_bmChannel, QRect(0, c, w, h - c));
            } else {
                // The active bitmap covers the part before the thumb's centre and the plain one
                // the rest: with a width of 200 and the centre at 80, columns 0 to 79 are active.
                // The clamp keeps either part from getting a negative width.
                const int c = std::clamp(centre, 0, w);
                DrawBitmap(p, QPoint(0, 0), m_bmChannelActive, QRect(0, 0, c, h));
                DrawBitmap(p, QPoint(c, 0), m_bmChannel, QRect(c, 0, w - c, h));
            }
        } else {
            DrawBitmap(p, QPoint(0, 0), m_bmChannel);
        }
    }
    // A disabled slider shows its channel only, without a thumb.
    if (m_bThumb && m_bEnable) {
        const QImage& thumb = m_bLButtonDown && m_bThumbActive ? m_bmThumbActive : m_bmThumb;
        // The thumb is centred along the axis and placed at the margin across it: 11 pixels wide
        // with the centre at 80, it starts at x 75.
        const QPoint at = m_bVertical ? QPoint(m_nMarginLeft, centre - m_nThumbHeight / 2)
                                      : QPoint(centre - m_nThumbWidth / 2, m_nMarginTop);
        if (m_bTransparentThumb) {
            DrawTransparentBitmap(p, at, thumb);
        } else {
            DrawBitmap(p, at, thumb);
        }
    }
    if (m_bDrawFocusRect && hasFocus() && m_bEnable) {
        QPen pen(Qt::DotLine);
        pen.setColor(palette().color(QPalette::WindowText));
        p.setPen(pen);
        // drawRect puts its right and bottom lines one pixel beyond the given size, so the
        // rectangle is shrunk to keep them inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* e) {
    if (!m_bEnable || e->button() != Qt::LeftButton) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_bLButtonDown = true;
    const int pointer = AxisCoord(e->position().toPoint());
    // The offset is taken once per press and subtracted in MoveTo for the whole drag. It must be
    // set before the MoveTo below, which would otherwise use the one from the last drag.
    m_nDragOffset = utrix::SliderDragOffset(Axis(), Pos2Pixel(m_nPos), pointer);
    MoveTo(pointer);
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!m_bEnable || !m_bLButtonDown) {
        return;
    }
    MoveTo(AxisCoord(e->position().toPoint()));
}

void CBitmapSlider::MoveTo(int pointer) {
    const int pixel = utrix::SliderClampPixel(Axis(), pointer - m_nDragOffset);
    // Compared as pixels, not positions. When several positions share a pixel, a press that does
    // not shift the thumb keeps the exact position and posts nothing.
    if (pixel == Pos2Pixel(m_nPos)) {
        return;
    }
    m_nPos = std::min(std::max(Pixel2Pos(pixel), m_nMin), m_nMax);
    update();
    Post(WM_SLIDER_MOVING);
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_bEnable || !m_bLButtonDown || e->button() != Qt::LeftButton) {
        return;
    }
    m_bLButtonDown = false;
    update();
    // Posted for each drag that ends here, even if the position did not change, so the parent can
    // rely on it as the end of the drag.
    Post(WM_SLIDER_MOVED);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* e) {
    if (!m_bEnable) {
        return;
    }
    int pos;
    switch (e->key()) {
        case Qt::Key_PageUp:
            pos = m_nPos - m_nPage;
            break;
        case Qt::Key_PageDown:
            pos = m_nPos + m_nPage;
            break;
        case Qt::Key_End:
            pos = m_nMax;
            break;
        case Qt::Key_Home:
            pos = m_nMin;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            pos = m_nPos + 1;
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            pos = m_nPos - 1;
            break;
        default:
            QWidget::keyPressEvent(e);
            return;
    }
    // The steps above may leave the range, and SetPos brings them back: from 95 with a page of 10
    // and a maximum of 100, Page Down lands on 100. It must run before Post, which sends the
    // stored position.
    SetPos(pos);
    Post(WM_SLIDER_MOVED);
}

void CBitmapSlider::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The focus rectangle depends on hasFocus(), so gaining or losing the focus needs a repaint.
    update();
}

void CBitmapSlider::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}
