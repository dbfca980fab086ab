#include "uictrl/BitmapRegion.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QRegion>

namespace {

QImage Solid(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

TEST(BitmapRegion, ShapesTable) {
    QImage rounded = Solid(8, 6, qRgb(30, 60, 90));
    for (QPoint p : {QPoint(0, 0), QPoint(7, 0), QPoint(0, 5), QPoint(7, 5)}) {
        rounded.setPixel(p, qRgb(255, 255, 255));
    }
    const QRegion r = utrix::NonWhiteRegion(rounded);
    EXPECT_FALSE(r.contains(QPoint(0, 0)));
    EXPECT_FALSE(r.contains(QPoint(7, 5)));
    EXPECT_TRUE(r.contains(QPoint(1, 0)));
    EXPECT_TRUE(r.contains(QPoint(0, 1)));
    EXPECT_EQ(r.boundingRect(), QRect(0, 0, 8, 6));

    const QImage full = Solid(5, 4, qRgb(1, 2, 3));
    EXPECT_TRUE(utrix::NonWhiteRegion(full).xored(QRegion(0, 0, 5, 4)).isEmpty());
    EXPECT_TRUE(utrix::NonWhiteRegion(QImage()).isEmpty());
    EXPECT_TRUE(utrix::NonWhiteRegion(Solid(3, 3, qRgb(255, 255, 255))).isEmpty());
}

TEST(BitmapRegion, ToleranceAndChannelOrder) {
    // Pixels with red 10, green 20, blue 200 + i (i = 0..4).
    QImage img(5, 1, QImage::Format_RGB32);
    for (int i = 0; i < 5; ++i) {
        img.setPixel(i, 0, qRgb(10, 20, 200 + i));
    }
    struct Case {
        utrix::COLORREF colour, tolerance;
        int kept;
    };
    // The colour's low byte is held against blue and its high byte against red.
    const Case cases[] = {
        {0x0A14C8, 0, 4},         // low byte 0xC8 = blue 200: one pixel cut
        {0x0A14C8, 0x000002, 2},  // blue 200..202 cut
        {0x0A14C8, 0x0000FF, 0},  // capped at 255: all cut
        {0xC8140A, 0, 5},         // the COLORREF reading (red low) matches nothing
        {0x0A14C9, 0x010000, 4},  // red tolerance does not help blue
    };
    for (const Case& c : cases) {
        const QRegion r = utrix::BitmapToRegion(img, c.colour, c.tolerance);
        int kept = 0;
        for (int i = 0; i < 5; ++i) {
            kept += r.contains(QPoint(i, 0)) ? 1 : 0;
        }
        EXPECT_EQ(kept, c.kept) << std::hex << c.colour << " tol " << c.tolerance;
    }
}

}  // namespace
