// Draws the viewer's own pictures into res/viewer (run by hand):
//   viewer_art <output folder>
// 128.png the program icon (64 x 64), and the main window's frame pictures
// frame_<control>.png at their sizes on a 1024 x 768 screen (the window
// stretches them for larger screens): 1103-1111 around the video area and
// the right-hand column, 1112, 1132 and 1114 under the control bar; and
// kvx_logo.jpg, the picture of an idle cell, which the build copies into the
// program folder (a file there, not a resource: the panes load it by path).
#include "ArtFolder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

const QColor kDeep(0x0b, 0x16, 0x29);
const QColor kPanelTop(0x1f, 0x3a, 0x5f);
const QColor kPanelBottom(0x10, 0x22, 0x3d);
const QColor kEdge(0x4f, 0x8c, 0xcf);
const QColor kInk(0xd2, 0xe6, 0xfa);
const QColor kAmber(0xf2, 0xb2, 0x3a);

struct Frame {
    int id;
    int w;
    int h;
    bool vertical;  // the gradient runs across the width
};

// Sizes on a 1024 x 768 screen.
constexpr Frame kFrames[] = {
    {1103, 14, 17, false},   {1104, 14, 592, true},   {1105, 14, 160, true},
    {1106, 779, 17, false},  {1107, 231, 323, false}, {1108, 29, 140, true},
    {1109, 231, 305, false}, {1110, 998, 12, false},  {1111, 29, 140, true},
    {1112, 604, 95, false},  {1132, 64, 95, false},   {1114, 174, 95, false},
};

QImage Plate(const Frame& f) {
    QImage img(f.w, f.h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, f.vertical ? f.w : 0, f.vertical ? 0 : f.h);
    g.setColorAt(0, kPanelTop);
    g.setColorAt(1, kPanelBottom);
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    if (f.vertical) {
        p.drawLine(0, 0, 0, f.h - 1);
    } else {
        p.drawLine(0, 0, f.w - 1, 0);
    }
    p.setPen(QPen(kDeep, 1));
    if (f.vertical) {
        p.drawLine(f.w - 1, 0, f.w - 1, f.h - 1);
    } else {
        p.drawLine(0, f.h - 1, f.w - 1, f.h - 1);
    }
    return img;
}

// A sunken groove where controls sit.
void Groove(QPainter& p, QRectF r) {
    p.setPen(QPen(kDeep, 1));
    p.setBrush(QColor(0x0e, 0x1d, 0x33));
    p.drawRoundedRect(r, 5, 5);
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.drawLine(r.bottomLeft() + QPointF(5, 1), r.bottomRight() + QPointF(-5, 1));
}

void Wordmark(QPainter& p, QRectF r) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KESTRIN"));
    p.setPen(QPen(kAmber, 2));
    p.drawLine(QPointF(r.left(), r.bottom() - 2), QPointF(r.left() + 48, r.bottom() - 2));
}

QImage Draw(const Frame& f) {
    QImage img = Plate(f);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (f.id) {
        case 1107:
            // The clock sits at (21, 85), the tool buttons from (27, 136).
            Wordmark(p, QRectF(24, 24, 190, 40));
            Groove(p, QRectF(18.5, 82.5, 195, 32));
            Groove(p, QRectF(22.5, 131.5, 186, 163));
            break;
        case 1109:
            // The panels' place from y 23, the labels' column.
            Groove(p, QRectF(18.5, 20.5, 195, 267));
            break;
        case 1112:
            // The grid buttons at y 13, the tabs at y 57.
            Groove(p, QRectF(10.5, 9.5, 400, 40));
            Groove(p, QRectF(3.5, 53.5, 612, 41));
            break;
        case 1114:
            // Speaker, talk, the three sliders and the disk button.
            Groove(p, QRectF(10.5, 4.5, 160, 86));
            break;
        default:
            break;
    }
    return img;
}

QImage Icon() {
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, QColor(0x35, 0x5a, 0x85));
    g.setColorAt(1, QColor(0x1b, 0x34, 0x56));
    p.setPen(QPen(kEdge, 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 12, 12);
    // A lens with an amber iris: the camera's eye.
    QRadialGradient lens(QPointF(30, 30), 20);
    lens.setColorAt(0, QColor(0x23, 0x52, 0x8c));
    lens.setColorAt(1, kDeep);
    p.setPen(QPen(kInk, 3));
    p.setBrush(lens);
    p.drawEllipse(QPointF(32, 32), 19, 19);
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawEllipse(QPointF(32, 32), 8, 8);
    p.setBrush(kDeep);
    p.drawEllipse(QPointF(32, 32), 3.5, 3.5);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(26, 25), 3, 3);
    return img;
}

// The idle cell's picture, 4:3 like the cells of the grids: the lens of the
// icon, large, over the wordmark, on the video area's deep blue.
QImage Logo() {
    constexpr int kW = 640;
    constexpr int kH = 480;
    QImage img(kW, kH, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient back(QPointF(kW / 2.0, kH * 0.42), kW * 0.62);
    back.setColorAt(0, QColor(0x17, 0x2c, 0x4a));
    back.setColorAt(1, kDeep);
    p.fillRect(img.rect(), back);
    const QPointF centre(kW / 2.0, 190);
    // The lens: a ring, the glass, the amber iris and a highlight.
    p.setPen(QPen(QColor(0x4f, 0x8c, 0xcf, 90), 10));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 112, 112);
    QRadialGradient glass(centre - QPointF(18, 18), 100);
    glass.setColorAt(0, QColor(0x2a, 0x5c, 0x98));
    glass.setColorAt(1, QColor(0x08, 0x12, 0x22));
    p.setPen(QPen(kInk, 6));
    p.setBrush(glass);
    p.drawEllipse(centre, 96, 96);
    QRadialGradient iris(centre, 44);
    iris.setColorAt(0, QColor(0xff, 0xd0, 0x6a));
    iris.setColorAt(1, kAmber.darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(iris);
    p.drawEllipse(centre, 42, 42);
    p.setBrush(kDeep);
    p.drawEllipse(centre, 17, 17);
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawEllipse(centre + QPointF(-34, -38), 13, 13);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(centre + QPointF(-14, -52), 6, 6);
    // The wordmark under it.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(54);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    p.setFont(font);
    p.setPen(kInk);
    const QRectF word(0, 330, kW, 70);
    p.drawText(word, Qt::AlignCenter, QStringLiteral("KESTRIN"));
    p.setPen(QPen(kAmber, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(kW / 2.0 - 60, 408), QPointF(kW / 2.0 + 60, 408));
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    ArtFolder out(argc, argv, "viewer_art", "/viewer");
    if (out.Ended()) {
        return out.Status();
    }
    if (!out.Save(Icon(), QStringLiteral("128.png"))) {
        return 1;
    }
    for (const Frame& f : kFrames) {
        if (!out.Save(Draw(f), QStringLiteral("frame_%1.png").arg(f.id))) {
            return 1;
        }
    }
    if (!out.WriteQrc(QStringLiteral("viewer.qrc"))) {
        return 1;
    }
    if (!Logo().save(out.Dir().filePath(QStringLiteral("kvx_logo.jpg")), "JPEG", 90)) {
        std::fprintf(stderr, "viewer_art: cannot write kvx_logo.jpg\n");
        return 1;
    }
    std::printf("viewer_art: icon, %zu frame pictures and the logo written to %s\n",
                std::size(kFrames), argv[1]);
    return 0;
}
