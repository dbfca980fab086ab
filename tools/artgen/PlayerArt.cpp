// Draws Plavio Player's pictures in the suite's flat dark-blue style and
// writes them with their resource list:  artgen_player <output folder>
// (res/player). Buttons come as normal, roll-over and (for buttons that show
// a state) active pictures; the skin pieces at the sizes of a 1083 x 750
// window (stretched when the window grows); the row images of the list; the
// position slider; the program icon.
#include "ArtFolder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

enum class Look { Normal, Over, Active };

// top and bottom are the ends of the button's vertical gradient, edge is its outline, and ink both
// strokes and fills the glyph.
struct Palette {
    QColor top, bottom, edge, ink;
};

Palette PaletteFor(Look look) {
    switch (look) {
        case Look::Over:
            return {QColor(0x4a, 0x7c, 0xb4), QColor(0x26, 0x4c, 0x7c), QColor(0x9c, 0xcc, 0xf5),
                    QColor(0xff, 0xff, 0xff)};
        case Look::Active:
            return {QColor(0x4f, 0x8c, 0xcf), QColor(0x23, 0x52, 0x8c), QColor(0xff, 0xc2, 0x4a),
                    QColor(0xff, 0xd0, 0x66)};
        case Look::Normal:
        default:
            return {QColor(0x35, 0x5a, 0x85), QColor(0x1b, 0x34, 0x56), QColor(0x0b, 0x1a, 0x30),
                    QColor(0xd8, 0xe6, 0xf5)};
    }
}

// A glyph drawn on a 24 x 24 grid, scaled into the button.
using Glyph = std::function<void(QPainter&)>;

// Uses whatever pen and brush the painter holds, so the caller decides on fill and outline.
// Closing the path joins the outline at the first corner too.
void Tri(QPainter& p, QPointF a, QPointF b, QPointF c) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.drawPath(path);
}

// The size is in units of the 24-unit grid, because Button has scaled the painter by then: 10 on a
// 32-pixel button comes out about 13 pixels high (10 * 32 / 24). The cast drops any fraction.
void Text(QPainter& p, const QString& text, qreal size) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(static_cast<int>(size));
    p.setFont(f);
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, text);
}

// Paints in two coordinate systems: the plate in real pixels, then the glyph on the 24-unit grid.
// One glyph therefore serves all looks and sizes, and only the palette differs.
QImage Button(int w, int h, Look look, const Glyph& glyph) {
    const Palette c = PaletteFor(look);
    QImage img(w, h, QImage::Format_RGB32);
    // RGB32 has no transparency, so this colour shows outside the rounded corners. It equals the
    // lower end of Panel's gradient.
    img.fill(QColor(0x26, 0x6c, 0xa6));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, c.top);
    g.setColorAt(1, c.bottom);
    p.setBrush(g);
    p.setPen(QPen(c.edge, 1.2));
    // The inset of 0.6 is half the 1.2 pen, which keeps the whole outline inside the picture.
    p.drawRoundedRect(QRectF(0.6, 0.6, w - 1.2, h - 1.2), 4, 4);
    // Scaling comes after the plate so that its edge and corner radius stay in pixels. From here
    // pen widths scale too: 1.6 becomes about 2.1 on a 32-pixel button. A 22 x 23 button scales a
    // little differently in each direction.
    p.scale(w / 24.0, h / 24.0);
    p.setPen(QPen(c.ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Glyphs start with a solid ink brush, so a hollow shape has to switch it off itself. Each
    // button has its own painter, so a glyph need not put anything back.
    p.setBrush(c.ink);
    glyph(p);
    return img;
}

// The id becomes the file name, and active decides whether a third picture, with the _on suffix,
// is made.
struct ButtonArt {
    int id;
    int w, h;
    bool active;
    Glyph glyph;
};

std::vector<ButtonArt> Buttons() {
    const auto play = [](QPainter& p) { Tri(p, {8, 5}, {19, 12}, {8, 19}); };
    const auto speed = [](const char* t) {
        // Captures only the pointer, which outlives this call because each text passed in is a
        // string literal. A temporary buffer would not do here.
        return [t](QPainter& p) { Text(p, QString::fromLatin1(t), 10); };
    };
    return {
        {1101, 22, 23, false, [](QPainter& p) { p.drawLine(QPointF(6, 17), QPointF(18, 17)); }},
        {1102, 22, 23, false,
         [](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(6, 6, 12, 11));
         }},
        {1103, 22, 23, false,
         [](QPainter& p) {
             p.drawLine(QPointF(7, 7), QPointF(17, 17));
             p.drawLine(QPointF(17, 7), QPointF(7, 17));
         }},
        {1004, 22, 18, false,
         [](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(4, 8, 16, 10));
             p.drawLine(QPointF(4, 8), QPointF(8, 5));
             p.drawLine(QPointF(8, 5), QPointF(12, 8));
         }},
        {1104, 32, 32, true,
         [](QPainter& p) {
             // Three ticked rows, 5 units apart: the short lines lie at y 8, 13 and 18.
             for (int i = 0; i < 3; ++i) {
                 p.drawLine(QPointF(5, 7 + 5 * i), QPointF(8, 10 + 5 * i));
                 p.drawLine(QPointF(8, 10 + 5 * i), QPointF(12, 5 + 5 * i));
                 p.drawLine(QPointF(14, 8 + 5 * i), QPointF(20, 8 + 5 * i));
             }
         }},
        {1105, 32, 32, false,
         [](QPainter& p) {
             p.drawLine(QPointF(5, 12), QPointF(10, 17));
             p.drawLine(QPointF(10, 17), QPointF(19, 6));
         }},
        {1106, 32, 32, false,
         [](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(6, 6, 12, 12));
         }},
        {1107, 32, 32, false, play},
        {1108, 32, 32, false, [](QPainter& p) { p.drawRect(QRectF(7, 7, 10, 10)); }},
        {1109, 32, 32, true, speed("1X")},
        {1110, 32, 32, true, speed("2X")},
        {1111, 32, 32, true, speed("4X")},
        {1112, 32, 32, true, speed("8X")},
        {1113, 32, 32, false,
         [](QPainter& p) {
             p.drawRect(QRectF(5, 6, 2.5, 12));
             Tri(p, {18, 6}, {9, 12}, {18, 18});
         }},
        {1114, 32, 32, true,
         [](QPainter& p) {
             Tri(p, {16, 5}, {5, 12}, {16, 19});
         }},
        {1115, 32, 32, true,
         [](QPainter& p) {
             p.drawRect(QRectF(7, 5, 3.5, 14));
             p.drawRect(QRectF(13.5, 5, 3.5, 14));
         }},
        {1116, 32, 32, true, play},
        {1117, 32, 32, false,
         [](QPainter& p) {
             Tri(p, {6, 6}, {15, 12}, {6, 18});
             p.drawRect(QRectF(16.5, 6, 2.5, 12));
         }},
        {1031, 32, 32, true, speed("x1")},
        {1033, 32, 32, true, speed("x2")},
        {1032, 32, 32, true,
         [](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(4, 6, 16, 12));
             p.drawLine(QPointF(7, 12), QPointF(17, 12));
             p.drawLine(QPointF(12, 8), QPointF(12, 16));
         }},
        {1035, 32, 32, false,
         [](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(4, 8, 16, 11), 2, 2);
             p.drawEllipse(QPointF(12, 13.5), 3.2, 3.2);
             p.drawLine(QPointF(8, 8), QPointF(9.5, 5.5));
             p.drawLine(QPointF(9.5, 5.5), QPointF(14.5, 5.5));
             p.drawLine(QPointF(14.5, 5.5), QPointF(16, 8));
         }},
        {1036, 32, 32, true,
         [](QPainter& p) {
             Tri(p, {12, 3}, {7, 9}, {17, 9});
             Tri(p, {12, 21}, {7, 15}, {17, 15});
             p.drawLine(QPointF(12, 9), QPointF(12, 15));
         }},
        {1155, 32, 32, true,
         [](QPainter& p) {
             p.drawRect(QRectF(4, 9, 4, 6));
             // The two triangles share the edge at x 13 and overlap, forming a cone that widens
             // away from the small box.
             Tri(p, {8, 9}, {13, 5}, {13, 19});
             Tri(p, {8, 15}, {13, 5}, {13, 19});
             p.setBrush(Qt::NoBrush);
             // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock,
             // so this runs from 60 degrees below the horizontal to 60 above, on the right-hand
             // side.
             p.drawArc(QRectF(11, 7, 8, 10), -60 * 16, 120 * 16);
         }},
    };
}

// The list's six row images, 18 x 18 each on magenta: played, playing
// forward, waiting, paused, playing backward, not checked.
QImage RowImages() {
    // One strip of 108 x 18 pixels, where the cell index alone tells the images apart, so their
    // order matters.
    QImage img(6 * 18, 18, QImage::Format_RGB32);
    img.fill(QColor(0xff, 0x00, 0xff));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x1b, 0x34, 0x56);
    for (int i = 0; i < 6; ++i) {
        // Saving and restoring undoes the shift as well as the pen and brush. Without it the
        // shifts would add up, and cell 2 would start at 54 instead of 36.
        p.save();
        p.translate(18 * i, 0);
        p.setPen(QPen(ink, 1.4));
        switch (i) {
            case 0:  // played: a tick
                p.setPen(QPen(QColor(0x2e, 0x8b, 0x57), 2.2));
                p.drawLine(QPointF(4, 9), QPointF(8, 13));
                p.drawLine(QPointF(8, 13), QPointF(14, 5));
                break;
            case 1:
                p.setBrush(QColor(0x2a, 0x9d, 0x3a));
                Tri(p, {5, 4}, {14, 9}, {5, 14});
                break;
            case 2:  // waiting: a hollow dot
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QPointF(9, 9), 4, 4);
                break;
            case 3:
                p.setBrush(QColor(0xd9, 0x8c, 0x1a));
                // Without an outline the bars stay exactly 3 pixels wide with a 2-pixel gap.
                p.setPen(Qt::NoPen);
                p.drawRect(QRectF(5, 4, 3, 10));
                p.drawRect(QRectF(10, 4, 3, 10));
                break;
            case 4:
                p.setBrush(QColor(0x2a, 0x9d, 0x3a));
                // The triangle of case 1 mirrored within the cell: x becomes 18 - x, so 5 turns
                // into 13 and 14 into 4.
                Tri(p, {13, 4}, {4, 9}, {13, 14});
                break;
            default:  // not checked: nothing
                break;
        }
        p.restore();
    }
    return img;
}

// The gradient depends on the height alone, so pieces of equal height match in colour at every row
// when set side by side, whatever their widths.
QImage Panel(int w, int h, bool edge) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x2f, 0x7a, 0xb8));
    g.setColorAt(1, QColor(0x26, 0x6c, 0xa6));
    p.fillRect(img.rect(), g);
    if (edge) {
        p.setPen(QColor(0x16, 0x3f, 0x66));
        // A one-pixel outline covers one pixel more than the given width and height, so the 1 is
        // taken off to keep the right and bottom edges inside.
        p.drawRect(0, 0, w - 1, h - 1);
    }
    return img;
}

// Panel only supplies the image here, as the second gradient covers all of it. That gradient ends
// in the same colour as Panel's own.
QImage TitleBar(int w) {
    QImage img = Panel(w, 44, false);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 44);
    g.setColorAt(0, QColor(0x1b, 0x34, 0x56));
    g.setColorAt(1, QColor(0x26, 0x6c, 0xa6));
    p.fillRect(img.rect(), g);
    return img;
}

QImage SliderChannel(bool active) {
    QImage img(703, 16, QImage::Format_RGB32);
    img.fill(QColor(0x26, 0x6c, 0xa6));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x0b, 0x1a, 0x30));
    p.setBrush(active ? QColor(0x4f, 0x8c, 0xcf) : QColor(0x1b, 0x34, 0x56));
    // The groove is centred, with 2 pixels free at each end and 5 above and below. A radius of 3
    // is half its height, which makes the ends fully round.
    p.drawRoundedRect(QRectF(2, 5, 699, 6), 3, 3);
    return img;
}

QImage SliderThumb(bool active) {
    QImage img(11, 16, QImage::Format_RGB32);
    img.fill(QColor(0xff, 0x00, 0xff));  // the top-left pixel is the transparent colour
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x0b, 0x1a, 0x30));
    p.setBrush(active ? QColor(0xff, 0xd0, 0x66) : QColor(0xd8, 0xe6, 0xf5));
    // The margin and the rounded corners keep the outline off the top-left pixel, which has to
    // stay magenta to serve as the transparent colour. The height of 16 matches the channel.
    p.drawRoundedRect(QRectF(1, 1, 9, 14), 2, 2);
    return img;
}

// Drawn on a 32-unit grid, so every size has the same proportions: at 48 the scale is 1.5 and the
// 30 x 24 body becomes 45 x 36 pixels.
QImage Icon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before the shape is drawn, or the
    // area around the body would not be transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, QColor(0x4f, 0x8c, 0xcf));
    g.setColorAt(1, QColor(0x1b, 0x34, 0x56));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x0b, 0x1a, 0x30), 1));
    p.drawRoundedRect(QRectF(1, 4, 30, 24), 5, 5);
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.setPen(Qt::NoPen);
    Tri(p, {12, 10}, {23, 16}, {12, 22});
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before any drawing, since it owns the QGuiApplication that Qt needs for fonts
    // and text.
    ArtFolder out(argc, argv, "artgen_player", "/player");
    if (out.Ended()) {
        return out.Status();
    }
    std::vector<std::pair<QString, QImage>> pictures;
    // A button without a state gives two files, such as 1101.png and 1101_over.png; one with a
    // state adds a third, such as 1104_on.png.
    for (const ButtonArt& b : Buttons()) {
        pictures.emplace_back(QStringLiteral("%1.png").arg(b.id),
                              Button(b.w, b.h, Look::Normal, b.glyph));
        pictures.emplace_back(QStringLiteral("%1_over.png").arg(b.id),
                              Button(b.w, b.h, Look::Over, b.glyph));
        if (b.active) {
            pictures.emplace_back(QStringLiteral("%1_on.png").arg(b.id),
                                  Button(b.w, b.h, Look::Active, b.glyph));
        }
    }
    pictures.emplace_back(QStringLiteral("139.png"), RowImages());
    pictures.emplace_back(QStringLiteral("128.png"), Icon(32));
    pictures.emplace_back(QStringLiteral("128_48.png"), Icon(48));
    // Skin pieces of a 1083 x 750 window.
    pictures.emplace_back(QStringLiteral("1030.png"), TitleBar(14));
    // The three title pieces fill the window's width: 14 + 1058 + 11 = 1083.
    pictures.emplace_back(QStringLiteral("1034.png"), TitleBar(1058));
    pictures.emplace_back(QStringLiteral("1041.png"), TitleBar(11));
    for (int id : {1037, 1040, 1042}) {
        // Title, sides and bottom fill the window's height: 44 + 690 + 16 = 750. The 15-pixel
        // width matches that of 1043.png below.
        pictures.emplace_back(QStringLiteral("%1.png").arg(id),
                              Panel(id == 1042 ? 15 : 12, 690, false));
    }
    pictures.emplace_back(QStringLiteral("1038.png"), Panel(12, 16, false));
    // The bottom row fills the width as well: 12 + 1056 + 15 = 1083. A change to one piece has to
    // be balanced in its neighbours.
    pictures.emplace_back(QStringLiteral("1039.png"), Panel(1056, 16, false));
    pictures.emplace_back(QStringLiteral("1043.png"), Panel(15, 16, false));
    pictures.emplace_back(QStringLiteral("1046.png"), Panel(1056, 114, true));
    pictures.emplace_back(QStringLiteral("1048.png"), Panel(835, 114, true));
    pictures.emplace_back(QStringLiteral("slider.png"), SliderChannel(false));
    pictures.emplace_back(QStringLiteral("slider_on.png"), SliderChannel(true));
    pictures.emplace_back(QStringLiteral("thumb.png"), SliderThumb(false));
    pictures.emplace_back(QStringLiteral("thumb_on.png"), SliderThumb(true));

    // Every picture is drawn before the first is saved. A failed save has already printed its
    // message and ends the run; earlier pictures stay in the folder, but no new resource list is
    // written.
    for (const auto& [name, img] : pictures) {
        if (!out.Save(img, name)) {
            return 1;
        }
    }
    if (!out.WriteQrc(QStringLiteral("player.qrc"))) {
        return 1;
    }
    // argv[1] is present here, because ArtFolder ends the run unless exactly one folder is given.
    std::printf("artgen_player: %zu pictures written to %s\n", pictures.size(), argv[1]);
    return 0;
}
