/*
 * Lays out marked-up text and an optional icon, then shows them in a window masked to the shape of
 * the balloon. ShowHelpTooltip hides the old tip, PrepareDisplayToolTip measures, and
 * DisplayToolTip places, shapes and shows; OnDraw later paints from the layout, sizes and regions
 * these steps left in the members, so they must run in that order. Metrics and Painter are the
 * adapters through which the layout measures and draws with Qt. Once Create has installed the
 * application event filter, RelayEvent hides the tip on input, while the hide timer ends it after
 * the delay.
 */
#include "uictrl/CToolTipWnd.h"

#include "uictrl/UtrixSupport.h"
#include "uictrl/markup/TipMarkupParser.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>

#include <algorithm>

namespace {

using tipmarkup::TipFont;
using tipmarkup::TipPicture;
using tipmarkup::TipPictureKind;
using tipmarkup::TipRect;
using tipmarkup::TipSize;

// The largest balloon drawn; the layout is bounded already, this keeps the
// window's own memory bitmap small whatever the text.
constexpr int kMaxBox = 4096;

// Compares the colour bits only and leaves the source's alpha out of it; matching pixels become
// fully transparent. A null image has no rows and comes back null.
QImage WithTransparentColor(const QImage& image, platform::COLORREF key) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = platform::ColorrefToRgb(key) & 0xFFFFFFu;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((row[x] & 0xFFFFFFu) == keyRgb) {
                row[x] = 0;
            }
        }
    }
    return out;
}

}  // namespace

// Answers the layout's questions about size. The base font is read at construction, so a new
// object is made for each measure and each draw.
class CToolTipWnd::Metrics final : public tipmarkup::ITipMetrics {
public:
    explicit Metrics(const CToolTipWnd& tip) : m_tip(tip), m_base(tip.m_font) {}
    int TextHeight() const override { return m_base.height(); }
    int AverageCharWidth() const override { return m_base.averageCharWidth(); }
    TipSize TextExtent(const QString& text, const TipFont& font) const override {
        const QFontMetrics fm(m_tip.FontFor(font));
        return TipSize{fm.horizontalAdvance(text), fm.height()};
    }
    TipSize PictureSize(const TipPicture& picture) const override {
        if (picture.kind == TipPictureKind::ImageList) {
            // Capping the id first keeps the cast from turning a huge unsigned id negative, which
            // would pass the test. An id past the last image takes no space.
            if (static_cast<int>(std::min<unsigned>(picture.id, 1u << 30)) >= m_tip.m_imageCount) {
                return {};
            }
            return TipSize{m_tip.m_imageSize.width(), m_tip.m_imageSize.height()};
        }
        const QImage image = m_tip.LoadPicture(picture);
        return TipSize{image.width(), image.height()};
    }

private:
    const CToolTipWnd& m_tip;
    QFontMetrics m_base;
};

class CToolTipWnd::Painter final : public tipmarkup::ITipPainter {
public:
    Painter(const CToolTipWnd& tip, QPainter& painter) : m_tip(tip), m_painter(painter) {}
    void DrawRun(int x, int y, const QString& text, const TipFont& font,
                 tipmarkup::Colorref textColor, bool opaque,
                 tipmarkup::Colorref backColor) override {
        const QFont qfont = m_tip.FontFor(font);
        const QFontMetrics fm(qfont);
        if (opaque) {
            m_painter.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()),
                               platform::ColorrefToQColor(backColor));
        }
        m_painter.setFont(qfont);
        m_painter.setPen(platform::ColorrefToQColor(textColor));
        // y is the top of the run, while drawText wants the baseline: with y 10 and an ascent of
        // 12 the text is drawn at 22.
        m_painter.drawText(x, y + fm.ascent(), text);
    }
    void DrawHorzLine(int x1, int x2, int y, tipmarkup::Colorref color) override {
        if (x2 > x1) {
            // x2 is exclusive: from 10 to 30 the line covers columns 10 to 29.
            m_painter.fillRect(QRect(x1, y, x2 - x1, 1), platform::ColorrefToQColor(color));
        }
    }
    void DrawPicture(const TipPicture& picture, const TipRect& r) override {
        const QRect target(r.left, r.top, r.Width(), r.Height());
        if (picture.kind == TipPictureKind::ImageList) {
            const QSize size = m_tip.m_imageSize;
            // The strip is one row of equal cells: with 16-pixel cells, id 3 starts at column 48.
            const QRect source(static_cast<int>(picture.id) * size.width(), 0, size.width(),
                               size.height());
            m_painter.drawImage(target, m_tip.m_imageStrip, source);
            return;
        }
        m_painter.drawImage(target, m_tip.LoadPicture(picture));
    }

private:
    const CToolTipWnd& m_tip;
    QPainter& m_painter;
};

// The owner is not made the Qt parent, so it does not delete the tip; the QPointer members go null
// if it dies first. Input is not watched until Create runs.
CToolTipWnd::CToolTipWnd(QWidget* owner)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_owner(owner) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("CToolTipWnd"));
    SetDefaultStyles();
    SetDefaultColors();
    SetDefaultSizes(1);
    SetDefaultFont();
    m_loader = [](TipPictureKind, unsigned id) { return utrix::LoadBitmapResource(id); };
    m_cursorSource = [] { return QCursor::pos(); };
    m_hideTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { OnTimer(kHideTimerId); });
}

CToolTipWnd::~CToolTipWnd() {
    KillTimers();
    if (m_filtering && qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

bool CToolTipWnd::Create(QWidget* owner, int balloon) {
    m_owner = owner;
    SetDefaultFont();
    SetDefaultSizes(balloon);
    // Create may be called again for another owner: the filter goes in once, while font and sizes
    // return to their defaults. Colours, styles and direction are left as they are.
    if (!m_filtering && qApp != nullptr) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    hide();
    return true;
}

void CToolTipWnd::ModifyStyles(std::uint32_t add, std::uint32_t remove) {
    // Removal comes before adding, so a bit named in both ends up set. SetStyles depends on this:
    // it removes every bit and adds the new ones.
    m_styles = add | (m_styles & ~remove);
}

void CToolTipWnd::SetDefaultStyles() {
    m_styles = tipmarkup::kStyleAnchor | tipmarkup::kStyleShadow | tipmarkup::kStyleRounded |
               tipmarkup::kStyleVCenterIcon;
}

void CToolTipWnd::SetColor(int index, platform::COLORREF color) {
    if (index >= 0 && index < tipmarkup::TipLayout::kColorCount) {
        m_colors[static_cast<std::size_t>(index)] = color;
    }
}

platform::COLORREF CToolTipWnd::GetColor(int index) const {
    if (index >= 0 && index < tipmarkup::TipLayout::kColorCount) {
        return m_colors[static_cast<std::size_t>(index)];
    }
    return 0;
}

void CToolTipWnd::SetDefaultColors() {
    static constexpr platform::COLORREF kNamed[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
        0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xC0C0C0, 0xFFFFFF};
    std::copy(std::begin(kNamed), std::end(kNamed), m_colors.begin());
    // Entry 16 has no colour of its own; it stays black.
    m_colors[16] = 0x000000;
    const QPalette palette = QApplication::palette();
    // OnDraw takes the body fill from entry 18, the shadow from 19 and the border from 20. These
    // are copies, so a later change of the application palette needs another call.
    m_colors[17] = platform::QColorToColorref(palette.color(QPalette::ToolTipText));
    m_colors[18] = platform::QColorToColorref(palette.color(QPalette::ToolTipBase));
    m_colors[19] = platform::QColorToColorref(palette.color(QPalette::Dark));
    m_colors[20] = m_colors[17];
}

void CToolTipWnd::SetSize(int index, unsigned value) {
    if (index >= 0 && index < tipmarkup::kSizeCount) {
        m_sizes[static_cast<std::size_t>(index)] = value;
    }
}

unsigned CToolTipWnd::GetSize(int index) const {
    if (index >= 0 && index < tipmarkup::kSizeCount) {
        return m_sizes[static_cast<std::size_t>(index)];
    }
    return 0;
}

void CToolTipWnd::SetDefaultSizes(int balloon) {
    m_sizes = tipmarkup::DefaultTipSizes(balloon != 0);
}

void CToolTipWnd::SetDirection(unsigned direction) {
    if (direction <= tipmarkup::kRightBottom) {
        m_direction = direction;
    }
}

void CToolTipWnd::SetDelayTime(unsigned ms) {
    m_delay = ms;
    // A countdown already under way starts afresh with the new delay. QTimer takes an int, so the
    // cap stops values from 0x80000000 up from turning negative.
    if (m_hideTimer.isActive()) {
        m_hideTimer.start(static_cast<int>(std::min(m_delay, 0x7FFFFFFFu)));
    }
}

bool CToolTipWnd::SetFont(const QFont& font) {
    m_font = font;
    return true;
}

bool CToolTipWnd::SetFont(const QString& faceName, int points, bool underline, bool bold,
                          bool strikeOut, bool italic) {
    QFont font(faceName);
    font.setPointSize(std::max(1, points));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    font.setItalic(italic);
    return SetFont(font);
}

void CToolTipWnd::SetDefaultFont() {
    m_font = QApplication::font("QStatusBar");
}

void CToolTipWnd::SetImageList(const QImage& strip, int cx, int cy, int count,
                               platform::COLORREF mask) {
    // Clearing first means bad arguments leave an empty list, not the old one.
    m_imageStrip = QImage();
    m_imageSize = QSize();
    m_imageCount = 0;
    if (strip.isNull() || cx <= 0 || cy <= 0 || count <= 0) {
        return;
    }
    m_imageStrip = WithTransparentColor(strip, mask);
    m_imageSize = QSize(cx, cy);
    // Only cells that fit whole count: a strip 100 pixels wide with cx 16 gives at most 6 images.
    m_imageCount = std::min(count, strip.width() / cx);
}

void CToolTipWnd::SetImageList(unsigned bitmapId, int cx, int cy, int count,
                               platform::COLORREF mask) {
    SetImageList(utrix::LoadBitmapResource(bitmapId), cx, cy, count, mask);
}

// Family and size come from the tip's font; the mark-up decides weight, slant and lines. Qt
// accepts weights from 1 to 1000, hence the clamp.
QFont CToolTipWnd::FontFor(const TipFont& font) const {
    QFont f = m_font;
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

QImage CToolTipWnd::LoadPicture(const TipPicture& picture) const {
    if (picture.id == 0 || !m_loader) {
        return {};
    }
    QImage image = m_loader(picture.kind, picture.id);
    if (image.isNull()) {
        return {};
    }
    // A zero cx or cy keeps the picture's own measure on that axis alone: a 32 by 32 picture with
    // cx 16 and cy 0 becomes 16 by 32.
    const int cx = picture.cx != 0 ? static_cast<int>(picture.cx) : image.width();
    const int cy = picture.cy != 0 ? static_cast<int>(picture.cy) : image.height();
    if (cx != image.width() || cy != image.height()) {
        // Fast scaling picks existing pixels and blends none, so the mask colour still matches
        // exactly in the step below.
        image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (picture.kind == TipPictureKind::Bitmap && picture.hasMask) {
        image = WithTransparentColor(image, picture.mask);
    }
    return image;
}

void CToolTipWnd::ShowHelpTooltip(const QPoint& point, const QString& markup, const QIcon& icon) {
    // Remembered apart from m_owner, because OnTimer keeps a tip under the pointer only while the
    // owner it was shown for still exists.
    m_ownerAtShow = m_owner;
    m_icon = icon;
    m_text = markup;
    const QPoint spot = m_owner != nullptr ? m_owner->mapToGlobal(point) : point;
    // The show step: stop and hide, then size, place, shape and show.
    KillWnd();
    // With neither text nor icon the old tip stays hidden and no countdown starts.
    if (!PrepareDisplayToolTip(spot)) {
        return;
    }
    if ((m_action & kActionNoHideTimer) == 0) {
        m_hideTimer.start(static_cast<int>(std::min(m_delay, 0x7FFFFFFFu)));
    }
}

void CToolTipWnd::ShowHelpTooltip(const QPoint& point, const QString& markup, unsigned iconId) {
    const QImage image = m_loader ? m_loader(TipPictureKind::Icon, iconId) : QImage();
    ShowHelpTooltip(point, markup, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

QWidget* CToolTipWnd::GetWndFromPoint(const QPoint& ownerPoint, bool includeDisabled) const {
    if (m_owner == nullptr) {
        return nullptr;
    }
    QWidget* top = QApplication::widgetAt(m_owner->mapToGlobal(ownerPoint));
    if (top != nullptr && top->window() != m_owner->window()) {
        return top->window();
    }
    // Within the owner: its direct child at the point.
    for (QObject* object : m_owner->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Children that are windows themselves are skipped: their geometry is in screen
        // coordinates, not the owner's. The first match in children() order wins.
        if (child != nullptr && !child->isWindow() && child->isVisibleTo(m_owner) &&
            child->geometry().contains(ownerPoint) && (includeDisabled || child->isEnabled())) {
            return child;
        }
    }
    return m_owner;
}

bool CToolTipWnd::IsTimerActive(int id) const {
    return id == kHideTimerId && m_hideTimer.isActive();
}

void CToolTipWnd::KillTimers(int id) {
    if (id == 0 || id == kHideTimerId) {
        m_hideTimer.stop();
    }
}

void CToolTipWnd::KillWnd() {
    KillTimers();
    hide();
}

bool CToolTipWnd::IsCursorInToolTip() const {
    if (!isVisible()) {
        return false;
    }
    const QPoint local = mapFromGlobal(m_cursorSource());
    // Testing the mask leaves out the cut-off corners and the space beside the anchor, but counts
    // the shadow as part of the tip.
    const QRegion shape = mask().isEmpty() ? QRegion(rect()) : mask();
    return shape.contains(local);
}

void CToolTipWnd::OnTimer(int id) {
    if (id != kHideTimerId) {
        return;
    }
    // The hide timer repeats, so a tip kept open is tested again after another full delay. It
    // stays only while the pointer is on it and its owner lives.
    const bool stay = (m_action & kActionStayUnderPointer) != 0 && isVisible() &&
                      m_ownerAtShow != nullptr && IsCursorInToolTip();
    if (!stay) {
        KillWnd();
    }
}

QSize CToolTipWnd::GetTooltipSize() {
    // Fills m_layout, which OnDraw later draws without parsing or measuring again.
    m_layout.SetItems(tipmarkup::TipMarkupParser::Parse(m_text));
    m_layout.SetFont(
        TipFont{m_font.weight(), m_font.italic(), m_font.underline(), m_font.strikeOut()});
    m_layout.SetColors(m_colors);
    const Metrics metrics(*this);
    const TipSize size = m_layout.Measure(metrics);
    return QSize(size.cx, size.cy);
}

QSize CToolTipWnd::GetSizeIcon() const {
    if (m_icon.isNull()) {
        return QSize(0, 0);
    }
    const QList<QSize> sizes = m_icon.availableSizes();
    return sizes.isEmpty() ? QSize(32, 32) : sizes.first();
}

bool CToolTipWnd::PrepareDisplayToolTip(const QPoint& screenSpot) {
    if (m_icon.isNull() && m_text.isEmpty()) {
        return false;
    }
    m_textSize = GetTooltipSize();
    m_iconSize = GetSizeIcon();
    const TipSize box =
        tipmarkup::TipBoxSize(TipSize{m_textSize.width(), m_textSize.height()},
                              TipSize{m_iconSize.width(), m_iconSize.height()}, m_sizes, m_styles);
    DisplayToolTip(screenSpot, QSize(std::min(box.cx, kMaxBox), std::min(box.cy, kMaxBox)));
    return true;
}

QRect CToolTipWnd::CalculateInfoBoxRect(const QPoint& screenSpot, const QSize& box) {
    // An invalid size, the default, means the primary screen. Only its width and height go on, not
    // its origin.
    QSize screen = m_screenSize;
    if (!screen.isValid()) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        screen = primary != nullptr ? primary->geometry().size() : QSize(1024, 768);
    }
    const TipRect r = tipmarkup::CalculateInfoBoxRect(
        {screenSpot.x(), screenSpot.y()}, {box.width(), box.height()}, screen.width(),
        screen.height(), m_sizes, m_styles, m_direction);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

void CToolTipWnd::GetWindowRegion(const QSize& box, const QPoint& spotInWindow) {
    const tipmarkup::TipShape shape =
        tipmarkup::GetWindowShape({box.width(), box.height()}, {spotInWindow.x(), spotInWindow.y()},
                                  m_sizes, m_styles, m_direction);
    const QRect body(shape.body.left, shape.body.top, shape.body.Width(), shape.body.Height());
    QRegion region;
    if (shape.rounded) {
        QPainterPath path;
        // The corner sizes are diameters and Qt wants radii: a corner width of 8 gives a radius of
        // 4.
        path.addRoundedRect(QRectF(body), shape.cornerWidth / 2.0, shape.cornerHeight / 2.0);
        region = QRegion(path.toFillPolygon().toPolygon());
    } else {
        region = QRegion(body);
    }
    if (shape.anchor) {
        QPolygon triangle;
        for (const tipmarkup::TipPoint& p : shape.triangle) {
            triangle << QPoint(p.x, p.y);
        }
        region = region.united(QRegion(triangle));
    }
    m_bodyRegion = region;
    // The shadow is the whole body, anchor included, moved by the offset. An empty region tells
    // DisplayToolTip and OnDraw that there is none.
    m_shadowRegion = shape.shadow ? region.translated(shape.shadowX, shape.shadowY) : QRegion();
}

void CToolTipWnd::DisplayToolTip(const QPoint& screenSpot, const QSize& box) {
    const QRect rect = CalculateInfoBoxRect(screenSpot, box);
    // The shape is built in window coordinates: a spot at 500, 300 with the box at 480, 280
    // becomes 20, 20.
    GetWindowRegion(box, screenSpot - rect.topLeft());
    setGeometry(rect.left(), rect.top(), box.width() + 2, box.height() + 2);
    // Position and mask are set before show(), so the tip does not appear first as a plain
    // rectangle.
    setMask(m_shadowRegion.isEmpty() ? m_bodyRegion : m_bodyRegion.united(m_shadowRegion));
    show();
    update();
}

void CToolTipWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    OnDraw(painter, QRect(0, 0, width() - 1, height() - 1));
}

void CToolTipWnd::OnDraw(QPainter& painter, const QRect& client) {
    int left = client.x();
    int top = client.y();
    int right = client.x() + client.width();
    int bottom = client.y() + client.height();
    const bool shadow = (m_styles & tipmarkup::kStyleShadow) != 0;
    if (shadow && !m_shadowRegion.isEmpty()) {
        // The shadow is painted first and the body then covers it, leaving only the part that
        // sticks out. Taking the offsets from right and bottom keeps the content inside the body.
        painter.setClipRegion(m_shadowRegion);
        painter.fillRect(client, platform::ColorrefToQColor(m_colors[19]));
        right -= static_cast<int>(m_sizes[tipmarkup::kShadowX]);
        bottom -= static_cast<int>(m_sizes[tipmarkup::kShadowY]);
    }
    painter.setClipRegion(m_bodyRegion);
    painter.fillRect(QRect(left, top, right - left, bottom - top),
                     platform::ColorrefToQColor(m_colors[18]));
    // The border: what the body loses when it shrinks by the border size.
    const int bw = static_cast<int>(std::min(m_sizes[tipmarkup::kBorderWidth], 64u));
    const int bh = static_cast<int>(std::min(m_sizes[tipmarkup::kBorderHeight], 64u));
    // Four shifted copies are intersected, so the frame follows the rounded corners and the
    // anchor. With a body over columns 0 to 99 and bw 1, the copies share columns 1 to 98, leaving
    // 0 and 99 as border.
    const QRegion inner = m_bodyRegion.translated(bw, 0)
                              .intersected(m_bodyRegion.translated(-bw, 0))
                              .intersected(m_bodyRegion.translated(0, bh))
                              .intersected(m_bodyRegion.translated(0, -bh));
    const QColor border = platform::ColorrefToQColor(m_colors[20]);
    for (const QRect& r : m_bodyRegion.subtracted(inner)) {
        painter.fillRect(r, border);
    }

    left += static_cast<int>(m_sizes[tipmarkup::kMarginHorz]);
    right -= static_cast<int>(m_sizes[tipmarkup::kMarginHorz]);
    top += static_cast<int>(m_sizes[tipmarkup::kMarginVert]);
    bottom -= static_cast<int>(m_sizes[tipmarkup::kMarginVert]);
    const int anchor = static_cast<int>(m_sizes[tipmarkup::kAnchorHeight]);
    // The anchor's height is kept free at the top for the two bottom directions and at the bottom
    // for the others.
    if (m_direction == tipmarkup::kLeftBottom || m_direction == tipmarkup::kRightBottom) {
        top += anchor;
    } else {
        bottom -= anchor;
    }
    if (!m_icon.isNull()) {
        int y = top;
        // Centre wins when both icon bits are set, and it is set by default, so bottom alignment
        // needs that bit removed. With top 10, bottom 50 and a 32-pixel icon, y is 14.
        if ((m_styles & tipmarkup::kStyleVCenterIcon) != 0) {
            y = top + (bottom - top - m_iconSize.height()) / 2;
        } else if ((m_styles & tipmarkup::kStyleBottomIcon) != 0) {
            y = bottom - m_iconSize.height();
        }
        m_icon.paint(&painter, QRect(QPoint(left, y), m_iconSize));
        left += m_iconSize.width() + static_cast<int>(m_sizes[tipmarkup::kMarginHorz]);
    }
    // Here the order is the reverse: bottom wins over centre, and with neither bit the text starts
    // at the top.
    if ((m_styles & tipmarkup::kStyleBottomText) != 0) {
        top = bottom - m_textSize.height();
    } else if ((m_styles & tipmarkup::kStyleVCenterText) != 0) {
        top += (bottom - top - m_textSize.height()) / 2;
    }
    const Metrics metrics(*this);
    Painter tipPainter(*this, painter);
    m_layout.Draw(metrics, tipPainter, TipRect{left, top, right, bottom});
}

void CToolTipWnd::RelayEvent(QObject*, QEvent* event) {
    if (event->isInputEvent()) {
        InputKey key;
        key.type = static_cast<int>(event->type());
        key.stamp = static_cast<QInputEvent*>(event)->timestamp();
        if (event->isPointerEvent()) {
            key.position =
                static_cast<QPointerEvent*>(event)->points().isEmpty()
                    ? QPointF()
                    : static_cast<QPointerEvent*>(event)->points().first().globalPosition();
        } else if (event->type() == QEvent::KeyPress) {
            key.key = static_cast<QKeyEvent*>(event)->key();
        }
        // Qt offers an unhandled input event to the parent widgets in turn, and the application
        // filter sees each delivery. The same type, time, position and key mean a repeat. A stamp
        // of 0 tells nothing, so such events are handled each time.
        if (key == m_lastInput && key.stamp != 0) {
            return;
        }
        m_lastInput = key;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
            if (isVisible() || m_hideTimer.isActive()) {
                KillWnd();
            }
            break;
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const bool follow = (m_styles & tipmarkup::kStyleNoActiveFollow) != 0 ||
                                QApplication::activeWindow() != nullptr;
            // Move events can arrive with the pointer at rest; only a new position counts. Without
            // kStyleNoActiveFollow, moves are ignored while no window of the program is active.
            // With kActionStayUnderPointer, the default, moves leave the tip open.
            if (p != m_lastPoint && follow) {
                m_lastPoint = p;
                if ((m_action & kActionStayUnderPointer) == 0) {
                    KillWnd();
                }
            }
            break;
        }
        case QEvent::ApplicationDeactivate:
            KillWnd();
            break;
        default:
            break;
    }
}

bool CToolTipWnd::eventFilter(QObject* watched, QEvent* event) {
    RelayEvent(watched, event);
    // Returning false lets the event go on to its target; the tip only watches.
    return false;
}

void CToolTipWnd::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        KillWnd();
    }
    QWidget::changeEvent(event);
}
