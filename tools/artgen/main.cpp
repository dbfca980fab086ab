// Draws the suite's numbered bitmaps in one flat, dark-blue style and writes
// them with their resource list:  artgen <output folder>  (res/uictrl).
#include "ArtFolder.h"

#include "tools/artgen/ArtCatalog.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

using namespace artgen;

namespace {

// The colours of one button state: top and bottom feed the vertical gradient, edge the one-pixel
// outline, and ink the glyph drawn on the plate.
struct Palette {
    QColor top, bottom, edge, ink;
};

// Looks the colours up by state. Normal shares the default branch, so a value without a case gets
// the plain blue set instead of an empty palette. Lit keeps a blue face and changes to amber edge
// and ink, while Pressed brightens the face itself.
Palette PaletteFor(Look look) {
    switch (look) {
        case Look::Pressed:
            return {QColor(0x4f, 0x8c, 0xcf), QColor(0x23, 0x52, 0x8c), QColor(0x9c, 0xcc, 0xf5),
                    QColor(0xff, 0xff, 0xff)};
        case Look::Disabled:
            return {QColor(0x5b, 0x62, 0x6d), QColor(0x42, 0x48, 0x50), QColor(0x33, 0x38, 0x3f),
                    QColor(0x8c, 0x93, 0x9e)};
        case Look::Lit:
            return {QColor(0x5a, 0x8a, 0xbf), QColor(0x2a, 0x4f, 0x7e), QColor(0xff, 0xc2, 0x4a),
                    QColor(0xff, 0xd0, 0x66)};
        case Look::Normal:
        default:
            return {QColor(0x35, 0x5a, 0x85), QColor(0x1b, 0x34, 0x56), QColor(0x0b, 0x1a, 0x30),
                    QColor(0xd2, 0xe6, 0xfa)};
    }
}

// DrawGlyph uses this for the record dot and the strokes that cross out the microphone and
// speaker, and falls back to the ink colour when the item is disabled.
const QColor kRecordRed(0xff, 0x4d, 0x4d);
// Opaque ground for the slider parts and the captions, which have no transparent areas of their
// own.
const QColor kBackdrop(0x10, 0x22, 0x3d);

// Paints the face of a button: gradient and outline first, then the highlight over them. The glyph
// has to be drawn afterwards, because the plate covers the whole of r.
void Plate(QPainter& p, QRectF r, Look look, qreal radius) {
    const Palette pal = PaletteFor(look);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, pal.top);
    g.setColorAt(1, pal.bottom);
    p.setPen(QPen(pal.edge, 1));
    p.setBrush(g);
    // The half-pixel inset puts the one-pixel pen on pixel centres. For a 32-pixel width the
    // outline runs from 0.5 to 31.5 and fills columns 0 and 31 sharply, where whole coordinates
    // would smear it over two columns and cut off half.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // A thin highlight along the top edge gives the plate its depth.
    p.setPen(QPen(QColor(255, 255, 255, look == Look::Disabled ? 25 : 55), 1));
    // At 1.5 below the top the line fills the second pixel row, just inside the edge. It stops one
    // radius short of both sides so that it does not run out over the rounded corners.
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5),
               QPointF(r.right() - radius, r.top() + 1.5));
}

// Glyphs are drawn on a 24 x 24 grid centred in the box.
class Pen {
public:
    // Maps the 24-unit grid onto the box. Both axes use the scale of the shorter side, so nothing
    // is stretched: a 30 x 18 box gives 18 / 24 = 0.75 and an 18-pixel square in its middle. The
    // box needs a positive size, since Stroke divides by the scale.
    Pen(QPainter& p, QRectF box, QColor ink) : p_(p), ink_(ink) {
        const qreal s = std::min(box.width(), box.height()) / 24.0;
        // Paired with the restore in the destructor. Any save made while this object lives must be
        // restored before it goes, or the wrong state comes back.
        p_.save();
        p_.translate(box.center());
        p_.scale(s, s);
        // The last transform set is the first applied to a point: grid centre 12,12 goes to the
        // origin, is scaled there, and then moves to the box centre.
        p_.translate(-12, -12);
        // Must be set before Stroke runs, which reads it to work out the thinnest allowed line.
        scale_ = s;
        Stroke();
    }
    ~Pen() { p_.restore(); }

    // Switches to outlines with round ends and no fill. The width is in grid units but never falls
    // below 1.2 device pixels, so small buttons keep visible lines: at scale 0.5 the limit is 1.2
    // / 0.5 = 2.4 units, which replaces the default 2.0. The setting holds until the next call
    // that changes the pen or brush.
    void Stroke(qreal width = 2.0) {
        QPen pen(ink_, std::max(width, 1.2 / scale_));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
    }
    // Switches to solid shapes. Without a pen a shape covers just its own geometry and does not
    // grow by half a line width. Lines and arcs need Stroke again before they show.
    void Fill(QColor c) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(c);
    }
    void Fill() { Fill(ink_); }
    void Poly(std::initializer_list<QPointF> pts) { p_.drawPolygon(QPolygonF(pts)); }
    void Line(qreal x1, qreal y1, qreal x2, qreal y2) {
        p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void Rect(qreal x, qreal y, qreal w, qreal h) { p_.drawRect(QRectF(x, y, w, h)); }
    void Round(qreal x, qreal y, qreal w, qreal h, qreal r) {
        p_.drawRoundedRect(QRectF(x, y, w, h), r, r);
    }
    void Ellipse(qreal cx, qreal cy, qreal rx, qreal ry) {
        p_.drawEllipse(QPointF(cx, cy), rx, ry);
    }
    // Angles are whole degrees here and sixteenths of a degree in Qt. Zero lies at three o'clock
    // and positive values run counter-clockwise; the rectangle bounds the full ellipse, not just
    // the visible arc.
    void Arc(qreal x, qreal y, qreal w, qreal h, int a, int span) {
        p_.drawArc(QRectF(x, y, w, h), a * 16, span * 16);
    }
    // The size is in grid units, since the painter's scale applies to text too. Qt takes whole
    // pixel sizes only, so 9.5 is rounded to 10, and the lower limit of 1 keeps the value valid.
    // The pen is left as a plain ink pen, so call Stroke before drawing more lines.
    void Text(const QString& s, qreal px, QRectF r = QRectF(0, 0, 24, 24)) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(std::max(1, int(std::lround(px))));
        p_.setFont(f);
        p_.setPen(ink_);
        p_.drawText(r, Qt::AlignCenter, s);
    }
    // Direct access for transforms and special pens. A pen set this way does not get the minimum
    // width that Stroke applies.
    QPainter& raw() { return p_; }
    QColor ink() const { return ink_; }

private:
    QPainter& p_;
    QColor ink_;
    qreal scale_ = 1;
};

// Draws an arrow that points up at angle 0 and turns clockwise, because y grows downwards: 90
// points right, -45 up and left. Size scales it about the grid centre. The save and restore also
// bring back the caller's pen and brush, so the Fill in here does not last.
void Arrow(Pen& g, qreal angleDeg, qreal size = 1.0) {
    QPainter& p = g.raw();
    p.save();
    p.translate(12, 12);
    p.rotate(angleDeg);
    p.scale(size, size);
    g.Fill();
    g.Poly({{0, -8}, {7, 1}, {2.5, 1}, {2.5, 8}, {-2.5, 8}, {-2.5, 1}, {-7, 1}});
    p.restore();
}

// Divides the 16-unit square from 4 to 20 into n by n cells. Each outline is inset by 0.8, half
// the 1.6 line, so its outer side ends on the cell border: with n = 4 a cell is 4 units and its
// rectangle 2.4. An n of 10 or more would leave no size for the rectangles.
void Grid(Pen& g, int n) {
    g.Stroke(1.6);
    const qreal cell = 16.0 / n;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            g.Rect(4 + c * cell + 0.8, 4 + r * cell + 0.8, cell - 1.6, cell - 1.6);
        }
    }
}

// Draws the item's symbol in grid coordinates, whatever the button's size. The local Pen holds the
// transform and undoes it on return. Each case picks Stroke or Fill before its shapes, and shapes
// that come later lie on top. Look matters here only for the red parts; the other state colours
// arrive through ink.
void DrawGlyph(QPainter& p, const ArtItem& a, QRectF box, QColor ink, Look look) {
    Pen g(p, box, ink);
    const QColor red = look == Look::Disabled ? ink : kRecordRed;
    switch (a.glyph) {
        case Glyph::Manager:  // a device list
            g.Stroke(1.8);
            // The rows start at 4, 10 and 16 and are 4.5 high, which leaves 1.5 units between
            // them.
            for (int i = 0; i < 3; ++i) {
                g.Round(4, 4 + i * 6, 16, 4.5, 1);
                g.Line(7, 6.2 + i * 6, 9, 6.2 + i * 6);
            }
            break;
        case Glyph::Backup:  // a disc with an arrow into it
            g.Stroke(1.8);
            g.Round(4, 12, 16, 8, 1.5);
            g.Line(15, 16, 17, 16);
            g.Line(12, 3, 12, 11);
            g.Line(8.5, 7.5, 12, 11);
            g.Line(15.5, 7.5, 12, 11);
            break;
        case Glyph::Search:
            g.Stroke(2.2);
            g.Ellipse(10, 10, 6, 6);
            g.Line(14.5, 14.5, 20, 20);
            break;
        case Glyph::Connect:  // two plug halves
            g.Stroke(2);
            g.Line(3, 12, 8, 12);
            g.Round(8, 8, 4, 8, 1);
            g.Line(12, 10, 14, 10);
            g.Line(12, 14, 14, 14);
            g.Round(15, 7, 3, 10, 1);
            g.Line(18, 12, 21, 12);
            break;
        case Glyph::Lock:
            g.Stroke(2);
            // The upper half of an ellipse ten units high starting at 4, so its ends lie at y = 9,
            // where the two short lines carry the shackle down to the body at 11.
            g.Arc(8, 4, 8, 10, 0, 180);
            g.Line(8, 9, 8, 11);
            g.Line(16, 9, 16, 11);
            g.Fill();
            g.Round(5.5, 11, 13, 9, 1.5);
            break;
        case Glyph::Settings: {
            g.Fill();
            QPainterPath gear;
            // Turns one tooth about the grid centre in 45-degree steps and merges the copies. A
            // tooth reaches from y = 2.5 to 7.5 and the ring's top is at 5, so they overlap and
            // join into one outline.
            for (int i = 0; i < 8; ++i) {
                QPainterPath tooth;
                tooth.addRect(QRectF(10.5, 2.5, 3, 5));
                QTransform t;
                t.translate(12, 12);
                t.rotate(45 * i);
                t.translate(-12, -12);
                gear = gear.united(t.map(tooth));
            }
            QPainterPath ring;
            ring.addEllipse(QPointF(12, 12), 7, 7);
            gear = gear.united(ring);
            QPainterPath hole;
            hole.addEllipse(QPointF(12, 12), 3, 3);
            // The hole is cut out of the path instead of painted over, so the plate's gradient
            // shows through it.
            g.raw().drawPath(gear.subtracted(hole));
            break;
        }
        case Glyph::Log:
            g.Stroke(1.8);
            g.Round(5, 3, 14, 18, 1.5);
            for (int i = 0; i < 4; ++i) {
                g.Line(8, 8 + i * 3.3, 16, 8 + i * 3.3);
            }
            break;
        case Glyph::Exit:
            g.Stroke(2.2);
            // Starts at 120 degrees and sweeps 300, ending at 420, which is 60. The open 60
            // degrees are centred on the top, where the upright line goes.
            g.Arc(5, 5, 14, 14, 120, 300);
            g.Line(12, 3, 12, 11);
            break;
        case Glyph::Mic:
        case Glyph::MicOff:
            g.Fill();
            g.Round(9, 3, 6, 11, 3);
            g.Stroke(1.8);
            // The lower half of the ellipse, whose lowest point is y = 6 + 11 = 17, where the
            // stand begins.
            g.Arc(6, 6, 12, 11, 180, 180);
            g.Line(12, 17, 12, 21);
            g.Line(9, 21, 15, 21);
            if (a.glyph == Glyph::MicOff) {
                g.Stroke(2.2);
                // Replaces the ink pen from Stroke, of which only the empty brush remains in use.
                // The crossing line is therefore 2.4 grid units wide at any scale.
                g.raw().setPen(QPen(red, 2.4, Qt::SolidLine, Qt::RoundCap));
                g.Line(4, 4, 20, 20);
            }
            break;
        case Glyph::Speaker:
        case Glyph::SpeakerOff:
            g.Fill();
            g.Poly({{3, 9}, {7, 9}, {12, 4}, {12, 20}, {7, 15}, {3, 15}});
            g.Stroke(1.8);
            if (a.glyph == Glyph::Speaker) {
                // Both waves run from -60 to 60 degrees, so they bulge to the right, away from the
                // cone.
                g.Arc(10, 7, 6, 10, -60, 120);
                g.Arc(9, 4, 11, 16, -60, 120);
            } else {
                g.raw().setPen(QPen(red, 2.2, Qt::SolidLine, Qt::RoundCap));
                g.Line(15, 9, 21, 15);
                g.Line(21, 9, 15, 15);
            }
            break;
        case Glyph::Disk:
            g.Stroke(1.8);
            g.Round(3, 7, 18, 10, 2);
            g.Fill();
            g.Ellipse(17, 12, 1.5, 1.5);
            g.Rect(6, 11, 6, 2);
            break;
        case Glyph::PagePrev:
        case Glyph::PageNext: {
            g.Stroke(2.6);
            // Mirrors the chevron about x = 12. Next runs from x = 9 to a point at 16, previous
            // from 15 to a point at 8.
            const qreal d = a.glyph == Glyph::PagePrev ? -1 : 1;
            g.Line(12 - 3 * d, 5, 12 + 4 * d, 12);
            g.Line(12 + 4 * d, 12, 12 - 3 * d, 19);
            break;
        }
        case Glyph::Split1:
            Grid(g, 1);
            break;
        case Glyph::Split2:
            Grid(g, 2);
            break;
        case Glyph::Split3:
            Grid(g, 3);
            break;
        case Glyph::Split4:
            Grid(g, 4);
            break;
        case Glyph::FullScreen:
            g.Stroke(2);
            g.Line(4, 9, 4, 4);
            g.Line(4, 4, 9, 4);
            g.Line(15, 4, 20, 4);
            g.Line(20, 4, 20, 9);
            g.Line(20, 15, 20, 20);
            g.Line(20, 20, 15, 20);
            g.Line(9, 20, 4, 20);
            g.Line(4, 20, 4, 15);
            g.Stroke(1.2);
            g.Rect(8, 8, 8, 8);
            break;
        case Glyph::Sequence:
            g.Stroke(2);
            // Two arcs of 150 degrees leave gaps from 0 to 30 and from 180 to 210, and the
            // arrowheads below sit by these gaps.
            g.Arc(5, 5, 14, 14, 30, 150);
            g.Arc(5, 5, 14, 14, 210, 150);
            g.Fill();
            g.Poly({{19.5, 8}, {20, 13.5}, {15, 11}});
            g.Poly({{4.5, 16}, {4, 10.5}, {9, 13}});
            break;
        case Glyph::Record:
            // When disabled, red is already the ink colour, so dot and ring both turn grey.
            g.Fill(red);
            g.Ellipse(12, 12, 6.5, 6.5);
            g.Stroke(1.2);
            g.Ellipse(12, 12, 8.5, 8.5);
            break;
        case Glyph::Play:
            g.Fill();
            g.Poly({{8, 5}, {19, 12}, {8, 19}});
            break;
        case Glyph::PlayBack:
            g.Fill();
            g.Poly({{16, 5}, {5, 12}, {16, 19}});
            break;
        case Glyph::Pause:
            g.Fill();
            g.Rect(7, 5, 3.5, 14);
            g.Rect(13.5, 5, 3.5, 14);
            break;
        case Glyph::Stop:
            g.Fill();
            g.Rect(6.5, 6.5, 11, 11);
            break;
        case Glyph::StepBack:
            g.Fill();
            g.Rect(5, 6, 2.5, 12);
            g.Poly({{18, 6}, {9, 12}, {18, 18}});
            break;
        case Glyph::StepForward:
            g.Fill();
            g.Rect(16.5, 6, 2.5, 12);
            g.Poly({{6, 6}, {15, 12}, {6, 18}});
            break;
        case Glyph::DoubleSize:
            g.Stroke(1.4);
            g.Rect(4, 10, 8, 8);
            g.Stroke(2);
            g.Rect(4, 4, 16, 16);
            g.Line(13, 11, 17, 7);
            g.Line(14, 7, 17, 7);
            g.Line(17, 7, 17, 10);
            break;
        case Glyph::Snapshot:
            g.Stroke(1.8);
            g.Round(3, 7, 18, 12, 2);
            g.Ellipse(12, 13, 3.5, 3.5);
            g.Fill();
            g.Rect(8, 4.5, 6, 3);
            break;
        case Glyph::Print:
            g.Stroke(1.8);
            g.Rect(7, 3, 10, 6);
            g.Round(3, 9, 18, 8, 1.5);
            g.Fill();
            g.Rect(7, 14, 10, 7);
            break;
        case Glyph::Invert: {
            QPainter& r = g.raw();
            r.save();
            // Arrow draws about the centre of the current coordinates, so the shift has to be made
            // on the painter beforehand. Each shift gets its own save and restore, as the second
            // would otherwise add to the first.
            r.translate(-4.5, -4);
            Arrow(g, 0, 0.55);
            r.restore();
            r.save();
            r.translate(4.5, 4);
            Arrow(g, 180, 0.55);
            r.restore();
            break;
        }
        case Glyph::Info:
            g.Stroke(1.8);
            g.Ellipse(12, 12, 9, 9);
            g.Fill();
            g.Ellipse(12, 7.5, 1.5, 1.5);
            g.Rect(10.8, 10.5, 2.4, 7.5);
            break;
        case Glyph::KeyFrame:
            g.Stroke(1.8);
            g.Round(3, 5, 18, 14, 2);
            g.Text(QStringLiteral("I"), 11);
            break;
        case Glyph::Ptz:
            for (int i = 0; i < 4; ++i) {
                g.raw().save();
                g.raw().translate(12, 12);
                g.raw().rotate(90 * i);
                g.raw().translate(-12, -12);
                // Repeated in each round because the restore below brings back the old pen and
                // brush together with the rotation.
                g.Fill();
                g.Poly({{12, 2}, {16, 7}, {8, 7}});
                g.raw().restore();
            }
            g.Stroke(1.6);
            g.Ellipse(12, 12, 3, 3);
            break;
        case Glyph::CameraMenu:
            g.Stroke(2);
            g.Line(5, 7, 19, 7);
            g.Line(5, 12, 19, 12);
            g.Line(5, 17, 19, 17);
            break;
        case Glyph::Enter:
            g.Stroke(2);
            g.Line(18, 5, 18, 14);
            g.Line(18, 14, 7, 14);
            g.Fill();
            g.Poly({{4, 14}, {9, 10}, {9, 18}});
            break;
        case Glyph::Escape:
            g.Stroke(2);
            g.Arc(6, 6, 13, 12, -90, 270);
            g.Fill();
            g.Poly({{5, 6}, {11, 3}, {11, 9}});
            break;
        case Glyph::Close:
        case Glyph::Remove:
            g.Stroke(2.6);
            g.Line(6, 6, 18, 18);
            g.Line(18, 6, 6, 18);
            break;
        case Glyph::Up:
            Arrow(g, 0);
            break;
        case Glyph::Down:
            Arrow(g, 180);
            break;
        case Glyph::Left:
            Arrow(g, -90);
            break;
        case Glyph::Right:
            Arrow(g, 90);
            break;
        case Glyph::UpLeft:
            Arrow(g, -45);
            break;
        case Glyph::UpRight:
            Arrow(g, 45);
            break;
        case Glyph::DownLeft:
            Arrow(g, -135);
            break;
        case Glyph::DownRight:
            Arrow(g, 135);
            break;
        case Glyph::MoveUp:
            Arrow(g, 0, 0.9);
            break;
        case Glyph::MoveDown:
            Arrow(g, 180, 0.9);
            break;
        case Glyph::ZoomIn:
        case Glyph::ZoomOut:
            g.Stroke(2);
            g.Ellipse(10.5, 10.5, 6.5, 6.5);
            g.Line(15.5, 15.5, 20.5, 20.5);
            g.Line(7.5, 10.5, 13.5, 10.5);
            // Both glyphs share the lens and its horizontal bar; the upright added here turns the
            // minus into a plus.
            if (a.glyph == Glyph::ZoomIn) {
                g.Line(10.5, 7.5, 10.5, 13.5);
            }
            break;
        case Glyph::FocusNear:
        case Glyph::FocusFar:
            g.Stroke(1.6);
            g.Ellipse(8, 12, 5, 5);
            g.Ellipse(8, 12, 1.8, 1.8);
            g.Stroke(2.2);
            g.Line(15, 12, 21, 12);
            // Near gets a plus beside the lens and far keeps the minus, in the same way as the
            // zoom pair.
            if (a.glyph == Glyph::FocusNear) {
                g.Line(18, 9, 18, 15);
            }
            break;
        case Glyph::PanTiltMode:
            g.Text(QStringLiteral("P/T"), 9);
            break;
        case Glyph::ZoomFocusMode:
            g.Text(QStringLiteral("Z/F"), 9);
            break;
        case Glyph::PtzSpeed:
            // The number comes from the catalog entry, so one glyph kind serves several buttons.
            // The same goes for the play speeds and the relays.
            g.Text(QString::number(a.arg), 15);
            break;
        case Glyph::PlaySpeed:
            g.Text(QStringLiteral("x%1").arg(a.arg), 11);
            break;
        case Glyph::Relay:
            g.Stroke(1.6);
            g.Ellipse(12, 12, 9, 9);
            g.Text(QStringLiteral("R%1").arg(a.arg), 9.5);
            break;
        case Glyph::Channel:
        case Glyph::ChannelAll:
            g.Stroke(1.8);
            g.Round(4, 7, 12, 10, 1.5);
            g.Fill();
            g.Poly({{16, 10}, {21, 7}, {21, 17}, {16, 14}});
            if (a.glyph == Glyph::ChannelAll) {
                // A fixed amber, so the dot that marks the all-channels button keeps its colour in
                // each look.
                g.Fill(QColor(0xff, 0xc2, 0x4a));
                g.Ellipse(10, 12, 2.5, 2.5);
            }
            break;
        // A glyph without a case leaves the plate empty and reports nothing, so a new kind needs a
        // case here or its own painter in Draw.
        default:
            break;
    }
}

// Builds the usual button: clear canvas, plate, then glyph. The canvas starts transparent so that
// the area outside the rounded corners stays clear.
QImage Button(const ArtItem& a) {
    QImage img(a.width, a.height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, a.width, a.height);
    const qreal radius = std::min(a.width, a.height) >= 24 ? 4 : 2.5;
    Plate(p, r, a.look, radius);
    const Palette pal = PaletteFor(a.look);
    // A fifth of the shorter side is kept free all round. A 32 x 32 button has an inset of 6.4, a
    // box of 19.2 and so a glyph scale of 0.8.
    const qreal inset = std::min(a.width, a.height) * 0.2;
    QRectF box = r.adjusted(inset, inset, -inset, -inset);
    if (a.look == Look::Pressed) {
        // Only the glyph moves, half a pixel right and down, which makes the button look pushed
        // in.
        box.translate(0.5, 0.5);
    }
    DrawGlyph(p, a, box, pal.ink, a.look);
    return img;
}

// Draws a tab with two round upper corners on a clear canvas. The item's glyph is not drawn here;
// only size and look count.
QImage Tab(const ArtItem& a) {
    QImage img(a.width, a.height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette pal = PaletteFor(a.look);
    QPainterPath path;
    const qreal w = a.width;
    const qreal h = a.height;
    // The path goes up the left side, across and down the right, and is left open. Filling closes
    // it by itself, but the outline does not, so no line separates the tab from what lies below
    // it.
    path.moveTo(0.5, h);
    path.lineTo(0.5, 8);
    path.quadTo(0.5, 0.5, 8, 0.5);
    path.lineTo(w - 8, 0.5);
    path.quadTo(w - 0.5, 0.5, w - 0.5, 8);
    path.lineTo(w - 0.5, h);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, pal.top);
    g.setColorAt(1, pal.bottom);
    p.setPen(QPen(pal.edge, 1));
    p.setBrush(g);
    p.drawPath(path);
    if (a.look == Look::Pressed) {
        // The current tab carries an accent bar under its caption.
        p.fillRect(QRectF(10, h - 5, w - 20, 2), QColor(0xff, 0xc2, 0x4a));
    }
    return img;
}

// Draws a slider's empty track or its filled part with the same outline, so the two match when
// they have the same size. The backdrop fill remains visible in the corners outside the rounded
// groove.
QImage SliderPart(const ArtItem& a) {
    QImage img(a.width, a.height, QImage::Format_ARGB32_Premultiplied);
    img.fill(kBackdrop);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF groove(0.5, 0.5, a.width - 1, a.height - 1);
    QLinearGradient g(0, 0, 0, a.height);
    if (a.glyph == Glyph::SliderFill) {
        // The disk gauge's used part is amber, the volumes' filled part blue.
        const QColor top = a.arg == 1 ? QColor(0xff, 0xcf, 0x6b) : QColor(0x7c, 0xc4, 0xff);
        const QColor bottom = a.arg == 1 ? QColor(0xd9, 0x8a, 0x1c) : QColor(0x2f, 0x7f, 0xd0);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
    } else {
        // Dark above and lighter below, the reverse of the filled part, which makes the track look
        // sunken.
        g.setColorAt(0, QColor(0x0a, 0x15, 0x26));
        g.setColorAt(1, QColor(0x22, 0x38, 0x55));
    }
    p.setPen(QPen(QColor(0x5d, 0x80, 0xa8), 1));
    p.setBrush(g);
    p.drawRoundedRect(groove, 3, 3);
    return img;
}

QImage Thumb(const ArtItem& a) {
    // The top-left pixel names the transparent colour: magenta around the knob.
    QImage img(a.width, a.height, QImage::Format_RGB32);
    img.fill(QColor(0xff, 0x00, 0xff));
    // Antialiasing stays off on purpose: edge pixels blended with magenta would no longer equal
    // the transparent colour and would show as a pink fringe.
    QPainter p(&img);
    QLinearGradient g(0, 0, a.width, 0);
    g.setColorAt(0, QColor(0xf4, 0xf8, 0xff));
    g.setColorAt(1, QColor(0xa9, 0xbf, 0xd8));
    p.setPen(QColor(0x24, 0x3b, 0x5c));
    p.setBrush(g);
    // With a one-pixel pen Qt draws one column and one row more than the rectangle's size. At
    // width 12 this covers columns 1 to 10, so columns 0 and 11 stay magenta, and with them the
    // top-left pixel that must carry the key colour.
    p.drawRect(QRect(1, 0, a.width - 3, a.height - 1));
    p.setPen(QColor(0x6d, 0x86, 0xa6));
    p.drawLine(a.width / 2, 3, a.width / 2, a.height - 4);
    return img;
}

// Draws the item's number centred on the opaque backdrop. Only Disabled changes the text colour;
// the other looks share the light one.
QImage Caption(const ArtItem& a) {
    QImage img(a.width, a.height, QImage::Format_RGB32);
    img.fill(kBackdrop);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(a.look == Look::Disabled ? QColor(0x5e, 0x6a, 0x7a) : QColor(0xd2, 0xe6, 0xfa));
    p.drawText(QRect(0, 0, a.width, a.height), Qt::AlignCenter, QString::number(a.arg));
    return img;
}

QImage Panel(const ArtItem& a) {
    QImage img(a.width, a.height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, a.height);
    g.setColorAt(0, QColor(0x27, 0x44, 0x6a));
    g.setColorAt(1, QColor(0x12, 0x24, 0x3f));
    // A new QImage holds undefined pixels, so this fill has to cover the whole area before
    // anything else is drawn.
    p.fillRect(img.rect(), g);
    p.setPen(QColor(0x5d, 0x80, 0xa8));
    p.drawRect(QRectF(0.5, 0.5, a.width - 1, a.height - 1));
    // The clock face needs just the gradient, the border and a dark line under the top edge, so it
    // leaves before the title and pad are drawn.
    if (a.glyph == Glyph::ClockFace) {
        p.setPen(QColor(0x0b, 0x1a, 0x30));
        p.drawLine(1, 1, a.width - 2, 1);
        return img;
    }
    // The title strip behind the close key and a pad under the direction keys.
    p.fillRect(QRectF(1, 1, a.width - 2, 40), QColor(0x1b, 0x34, 0x56));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xd2, 0xe6, 0xfa));
    p.drawText(QRect(8, 2, 140, 16), Qt::AlignLeft | Qt::AlignVCenter,
               a.glyph == Glyph::PtzFace ? QStringLiteral("PTZ") : QStringLiteral("MENU"));
    p.setPen(QPen(QColor(0x5d, 0x80, 0xa8), 2));
    p.setBrush(QColor(0x0e, 0x1d, 0x33));
    if (a.glyph == Glyph::PtzFace) {
        // Covers x from 26 to 166 and y from 16 to 156. A changed panel size does not move it, so
        // these numbers must be adjusted by hand.
        p.drawEllipse(QPointF(96, 86), 70, 70);
    } else {
        p.drawRoundedRect(QRectF(24, 14, 146, 146), 10, 10);
    }
    return img;
}

// Draws one small picture in its cell, independent of the item's look. With one pixel free on each
// side a 19 x 18 cell leaves 17 x 16, so the grid scale is 16 / 24, about 0.67. The index is the
// picture's place in the tree strip; 6 and anything unlisted becomes the channel screen.
void TreeIcon(QPainter& p, int index, QRectF cell) {
    Pen g(p, cell.adjusted(1, 1, -1, -1), QColor(0xd2, 0xe6, 0xfa));
    const QColor accent(0xff, 0xc2, 0x4a);
    switch (index) {
        case 0:  // group: a folder
            g.Fill(accent);
            g.Poly({{2, 6}, {9, 6}, {11, 8}, {22, 8}, {22, 20}, {2, 20}});
            break;
        case 1:  // server not yet known: a grey box
            g.Fill(QColor(0x8c, 0x93, 0x9e));
            g.Round(3, 5, 18, 14, 2);
            break;
        case 2:  // DVR or gateway
            g.Fill(QColor(0x6f, 0xb0, 0xf0));
            g.Round(2, 7, 20, 10, 1.5);
            g.Fill(QColor(0x40, 0xff, 0x40));
            g.Ellipse(18, 12, 1.5, 1.5);
            break;
        case 3:  // network video server
            g.Fill(QColor(0x6f, 0xd0, 0xc0));
            g.Round(4, 4, 16, 16, 2);
            g.Fill(QColor(0x10, 0x22, 0x3d));
            g.Rect(7, 8, 10, 2);
            g.Rect(7, 13, 10, 2);
            break;
        case 4:  // network camera
            g.Fill(QColor(0xd2, 0xe6, 0xfa));
            g.Round(3, 8, 13, 9, 1.5);
            g.Poly({{16, 10}, {21, 7}, {21, 18}, {16, 15}});
            break;
        case 5:  // virtual server: stacked boxes
            g.Fill(QColor(0xb0, 0x90, 0xf0));
            g.Round(6, 3, 15, 10, 1.5);
            // Drawn second and in a darker shade, so the front box overlaps the rear one between y
            // = 11 and 13 and both can be told apart.
            g.Fill(QColor(0x80, 0x60, 0xd0));
            g.Round(3, 11, 15, 10, 1.5);
            break;
        default:  // channel: a small screen
            g.Stroke(2);
            g.Rect(4, 5, 16, 12);
            g.Line(9, 20, 15, 20);
            break;
    }
}

// Puts a.arg pictures side by side into one image. The catalog's width must allow 19 pixels for
// each, so seven pictures need 133; anything beyond the edge is cut off.
QImage Strip(const ArtItem& a) {
    // Black is the strip's mask colour.
    QImage img(a.width, a.height, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    // Smoothed edges would mix with the black ground into dark shades that no longer match the
    // mask and would stay visible as a rim.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < a.arg; ++i) {
        const QRectF cell(19 * i, 0, 19, 18);
        if (a.glyph == Glyph::BackupIcons) {
            // The backup strip takes two of the tree's pictures: the DVR in its first cell and the
            // channel screen in the rest.
            TreeIcon(p, i == 0 ? 2 : 6, cell);
        } else {
            TreeIcon(p, i, cell);
        }
    }
    return img;
}

// Chooses the painter by glyph. Kinds that need their own canvas or shape are listed, and
// everything else becomes a plate with a symbol from DrawGlyph.
QImage Draw(const ArtItem& a) {
    switch (a.glyph) {
        case Glyph::Tab:
            return Tab(a);
        case Glyph::SliderTrack:
        case Glyph::SliderFill:
            return SliderPart(a);
        case Glyph::SliderThumb:
            return Thumb(a);
        case Glyph::Caption:
            return Caption(a);
        case Glyph::ClockFace:
        case Glyph::PtzFace:
        case Glyph::MenuFace:
            return Panel(a);
        case Glyph::TreeIcons:
        case Glyph::BackupIcons:
            return Strip(a);
        default:
            return Button(a);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ArtFolder out(argc, argv, "artgen", "/bmp");
    // The folder object may settle the run by itself; its status then becomes the exit code and
    // nothing is drawn.
    if (out.Ended()) {
        return out.Status();
    }
    std::set<unsigned> seen;
    for (const ArtItem& a : kArt) {
        // Files are named after the id, so a repeated id would give two pictures the same file
        // name. The insert reports the repeat before the second one is drawn, and the run ends
        // with an error.
        if (!seen.insert(a.id).second) {
            std::fprintf(stderr, "artgen: bitmap %u listed twice\n", unsigned(a.id));
            return 1;
        }
        QImage img = Draw(a);
        // Painting uses premultiplied colours while PNG stores straight alpha, so such images are
        // converted first. The RGB32 ones have no alpha channel and go through unchanged.
        if (img.hasAlphaChannel()) {
            img = img.convertToFormat(QImage::Format_ARGB32);
        }
        if (!out.Save(img, QStringLiteral("%1.png").arg(a.id))) {
            return 1;
        }
    }
    // Comes after the loop, so the resource list is asked for only when each bitmap has been
    // saved.
    if (!out.WriteQrc(QStringLiteral("uictrl.qrc"))) {
        return 1;
    }
    // The set's size equals the number of catalog entries, because a duplicate would have ended
    // the run earlier.
    std::printf("artgen: %zu bitmaps written to %s\n", seen.size(), argv[1]);
    return 0;
}
