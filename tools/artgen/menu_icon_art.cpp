// Draws the viewer's pane menu icons 442-459 into a folder (run by hand):
//   menu_icon_art <output folder>        (res/viewer/menu)
// 32 x 32 pictures with a transparent background, drawn as simple line
// glyphs in one blue ink with an amber accent, and menu_icons.qrc, which
// files them under :/bmp/<number>.png.
#include "ArtFolder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor kInk(0x1f, 0x4e, 0x8c);
const QColor kAccent(0xe8, 0x8a, 0x1a);
const QColor kRed(0xd8, 0x32, 0x32);
const QColor kFill(0xd6, 0xe6, 0xf7);

using Glyph = std::function<void(QPainter&)>;

// Splits the square from 4 to 28 into n by n cells, n being at least 1. With n = 3 a cell is 8
// wide and the columns start at 4, 12 and 20. Neighbours share an edge, so the inner lines are
// drawn twice in the same place and stay as thin as the outer ones.
void Grid(QPainter& p, int n) {
    const qreal cell = 24.0 / n;
    p.setBrush(kFill);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            p.drawRect(QRectF(4 + c * cell, 4 + r * cell, cell, cell));
        }
    }
}

// Draws an open chevron in whatever pen is set, its point at x 22 for right and x 10 for left.
void Arrow(QPainter& p, bool right) {
    QPainterPath path;
    if (right) {
        path.moveTo(10, 6);
        path.lineTo(22, 16);
        path.lineTo(10, 26);
    } else {
        path.moveTo(22, 6);
        path.lineTo(10, 16);
        path.lineTo(22, 26);
    }
    // A brush would fill the area between the path's ends as if it were closed, turning the
    // chevron into a solid triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The id becomes the file name, so two entries must not share one. A glyph draws in the 32 x 32
// space that Draw() sets up and starts with its ink pen and no brush.
const struct {
    int id;
    Glyph draw;
} kIcons[] = {
    {442, [](QPainter& p) { Grid(p, 1); }},
    {443,
     [](QPainter& p) {
         p.setBrush(kRed);
         p.drawEllipse(QRectF(7, 7, 18, 18));
     }},
    {444,
     [](QPainter& p) {
         p.setBrush(kFill);
         p.drawRect(QRectF(4, 4, 24, 24));
         // Painted second so that the amber square covers the top left of the pale one, leaving an
         // L of pale fill on the right and below.
         p.setBrush(kAccent);
         p.drawRect(QRectF(4, 4, 16, 16));
     }},
    {445, [](QPainter& p) { Grid(p, 2); }},
    {446, [](QPainter& p) { Grid(p, 3); }},
    {447,  // connect: two plugs meeting
     [](QPainter& p) {
         p.drawLine(QPointF(4, 16), QPointF(12, 16));
         p.drawLine(QPointF(20, 16), QPointF(28, 16));
         // The plugs go over the cable ends at 12 and 20. Their facing edges are at 15 and 17, and
         // the 2 wide pen reaches 1 beyond each, so the outlines just touch at 16.
         p.setBrush(kFill);
         p.drawRect(QRectF(10, 10, 5, 12));
         p.drawRect(QRectF(17, 10, 5, 12));
     }},
    {448,  // full screen: four corners
     [](QPainter& p) {
         for (const QPointF& c : {QPointF(4, 4), QPointF(28, 4), QPointF(4, 28), QPointF(28, 28)}) {
             // The arms point inwards from each corner: (28, 4) gets dx -8 and dy 8, so its lines
             // end at (20, 4) and (28, 12).
             const qreal dx = c.x() < 16 ? 8 : -8;
             const qreal dy = c.y() < 16 ? 8 : -8;
             p.drawLine(c, c + QPointF(dx, 0));
             p.drawLine(c, c + QPointF(0, dy));
         }
         p.setBrush(kFill);
         p.drawRect(QRectF(10, 10, 12, 12));
     }},
    {449,  // information
     [](QPainter& p) {
         p.setBrush(kFill);
         p.drawEllipse(QRectF(4, 4, 24, 24));
         p.drawLine(QPointF(16, 14), QPointF(16, 23));
         p.setBrush(kInk);
         p.drawEllipse(QRectF(14.5, 8.5, 3, 3));
     }},
    {450,  // snapshot: a camera
     [](QPainter& p) {
         p.setBrush(kFill);
         p.drawRoundedRect(QRectF(4, 9, 24, 17), 3, 3);
         p.drawRect(QRectF(11, 6, 10, 3));
         p.setBrush(kAccent);
         p.drawEllipse(QRectF(11, 12, 10, 10));
     }},
    {451, [](QPainter& p) { Arrow(p, true); }},
    {452,  // pause
     [](QPainter& p) {
         p.setBrush(kInk);
         p.drawRect(QRectF(9, 7, 5, 18));
         p.drawRect(QRectF(18, 7, 5, 18));
     }},
    {453, [](QPainter& p) { Arrow(p, false); }},
    {454,  // print: a printer with a sheet
     [](QPainter& p) {
         p.setBrush(Qt::white);
         p.drawRect(QRectF(10, 4, 12, 10));
         p.setBrush(kFill);
         p.drawRoundedRect(QRectF(4, 13, 24, 11), 2, 2);
         // The lower sheet comes after the body, whose bottom edge at y 24 it has to cover, and
         // sticks out to y 28.
         p.setBrush(Qt::white);
         p.drawRect(QRectF(9, 20, 14, 8));
     }},
    {455,  // line: a cable with a break
     [](QPainter& p) {
         p.drawLine(QPointF(4, 16), QPointF(13, 16));
         p.drawLine(QPointF(19, 16), QPointF(28, 16));
         // Changing the pen here cannot leak into the next icon, because each one gets a new
         // painter.
         p.setPen(QPen(kAccent, 2.5));
         p.drawLine(QPointF(13, 10), QPointF(19, 22));
     }},
    {456,  // key frames: a filmstrip with one frame lit
     [](QPainter& p) {
         p.setBrush(kFill);
         p.drawRect(QRectF(4, 8, 24, 16));
         p.setBrush(kAccent);
         p.drawRect(QRectF(13, 11, 6, 10));
     }},
    {457,  // close
     [](QPainter& p) {
         p.setPen(QPen(kRed, 3.0, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(8, 8), QPointF(24, 24));
         p.drawLine(QPointF(24, 8), QPointF(8, 24));
     }},
    {458,  // sequence: a circular arrow
     [](QPainter& p) {
         p.setBrush(Qt::NoBrush);
         // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
         // arc runs from 30 to 310 degrees and leaves an 80 degree gap on the right; the head
         // below sits on its 30 degree end, near (24.7, 11).
         p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 280 * 16);
         p.setBrush(kInk);
         QPainterPath head;
         head.moveTo(24, 4);
         head.lineTo(27, 12);
         head.lineTo(19, 11);
         head.closeSubpath();
         p.drawPath(head);
     }},
    {459, [](QPainter& p) { Grid(p, 4); }},
};

QImage Draw(const Glyph& glyph) {
    QImage img(32, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the transparent background has to be filled in
    // before anything is drawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    glyph(p);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    ArtFolder out(argc, argv, "menu_icon_art", "/bmp");
    if (out.Ended()) {
        return out.Status();
    }
    for (const auto& icon : kIcons) {
        // The first picture that fails to save ends the run with status 1, before the resource
        // list is written.
        if (!out.Save(Draw(icon.draw), QStringLiteral("%1.png").arg(icon.id))) {
            return 1;
        }
    }
    if (!out.WriteQrc(QStringLiteral("menu_icons.qrc"))) {
        return 1;
    }
    std::printf("menu_icon_art: %zu icons written to %s\n", std::size(kIcons), argv[1]);
    return 0;
}
