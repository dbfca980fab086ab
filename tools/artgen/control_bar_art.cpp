// Draws the control bar's background picture into res/viewer (run by hand):
//   control_bar_art <output folder>
// bar_1115.png, 2560 x 53: a dark plate with a lit top edge, a recess under
// the channel keys and their captions, and one under the relay keys, so the
// buttons drawn by artgen sit in wells. The keys keep their places at any
// bar width, so the bar shows the picture unscaled from its left edge, as
// wide as the bar is (up to a 2805-pixel screen). Also writes
// control_bar.qrc.
#include "ArtFolder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 53;

const QColor kPlateTop(0x22, 0x3f, 0x66);
const QColor kPlateBottom(0x0d, 0x1d, 0x35);
const QColor kWell(0x08, 0x12, 0x22);
const QColor kWellEdge(0x3c, 0x6c, 0xa4);
const QColor kShine(255, 255, 255, 40);

// A rounded recess the keys sit in.
void Well(QPainter& p, const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kWell);
    g.setColorAt(1, kPlateBottom.darker(120));
    p.setPen(QPen(kWellEdge, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 5, 5);
    p.setPen(QPen(kShine, 1));
    p.drawLine(r.bottomLeft() + QPointF(5, 1), r.bottomRight() + QPointF(-5, 1));
}

QImage Background() {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, kHeight);
    g.setColorAt(0, kPlateTop);
    g.setColorAt(1, kPlateBottom);
    p.fillRect(img.rect(), g);
    p.setPen(QPen(kShine, 1));
    p.drawLine(0, 0, kWidth - 1, 0);
    p.setPen(QPen(kWell, 1));
    p.drawLine(0, kHeight - 1, kWidth - 1, kHeight - 1);
    // Channel keys 76..501 at y 12..32, captions at y 37..48.
    Well(p, QRectF(70.5, 7.5, 437, 44));
    // Relay keys 602..763 at y 11..46.
    Well(p, QRectF(597.5, 6.5, 171, 44));
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    ArtFolder out(argc, argv, "control_bar_art", "/viewer");
    if (out.Ended()) {
        return out.Status();
    }
    if (!out.Save(Background(), QStringLiteral("bar_1115.png")) ||
        !out.WriteQrc(QStringLiteral("control_bar.qrc"))) {
        return 1;
    }
    std::printf("control_bar_art: bar_1115.png written to %s\n", argv[1]);
    return 0;
}
