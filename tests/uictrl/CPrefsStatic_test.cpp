/*
 * Checks two painted labels: a caption with a black-to-blue style band, and a dark strip with
 * green centred text. The caption's band is also available as an image from MakeBands, so its
 * colours can be compared with computed values. Constant text goes into a bitmap made at the first
 * paint, while ordinary text is drawn over the band later.
 */
#include "uictrl/CPrefsStatic.h"
#include "uictrl/CTalvekStatic.h"

#include <gtest/gtest.h>
#include <QImage>

namespace {

TEST(CPrefsStaticTest, BandsOf256PixelsAreTwoWide) {
    const QImage img = CPrefsStatic::MakeBands(256, 20);
    // Band k covers x from 256 - 2k to 258 - 2k with g = 192 - (2k)^2 * 192 / 256^2.
    struct Case {
        int x;
        int g;
    };
    // The division drops the fraction. At x 200 the loss is 56 * 56 * 192 / 65536 = 9, giving 183;
    // at 254 it is 0, so the first bands stay at 192.
    const Case cases[] = {{255, 192},
                          {254, 192},
                          {253, 192},
                          {200, 192 - 56 * 56 * 192 / 65536},
                          {128, 192 - 128 * 128 * 192 / 65536},
                          {3, 192 - 254 * 254 * 192 / 65536},
                          {2, 192 - 254 * 254 * 192 / 65536}};
    for (const Case& c : cases) {
        EXPECT_EQ(img.pixel(c.x, 10), qRgb(c.g, c.g, 255)) << c.x;
    }
    // What the bands leave at the left end is pure blue.
    EXPECT_EQ(img.pixel(0, 10), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(1, 10), qRgb(0, 0, 255));
    // Narrow controls still get bands one pixel wide.
    const QImage narrow = CPrefsStatic::MakeBands(100, 5);
    EXPECT_EQ(narrow.pixel(99, 2), qRgb(192, 192, 255));
    // The loss is 9801 * 192 / 10000 = 188, which leaves 4.
    EXPECT_EQ(narrow.pixel(1, 2), qRgb(4, 4, 255));  // 192 - 99^2 * 192 / 100^2
    EXPECT_EQ(narrow.pixel(0, 2), qRgb(0, 0, 255));
}

TEST(CPrefsStaticTest, ConstantTextOnlyWhenSetBeforeTheFirstPaint) {
    // The band colours all have full blue, so pure yellow can come from the text alone.
    auto yellowPixels = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                n += img.pixel(x, y) == qRgb(255, 255, 0) ? 1 : 0;
            }
        }
        return n;
    };
    CPrefsStatic before;
    before.resize(256, 30);
    before.SetConstantText("KESTRIN");
    before.grab();
    EXPECT_GT(yellowPixels(before.CaptionBitmap()), 10);

    CPrefsStatic after;
    after.resize(256, 30);
    // This first paint builds the bitmap, and the text set afterwards no longer gets into it.
    after.grab();
    after.SetConstantText("KESTRIN");
    after.grab();
    EXPECT_EQ(yellowPixels(after.CaptionBitmap()), 0);
}

TEST(CPrefsStaticTest, EmptyTextPaintsOnlyTheBand) {
    CPrefsStatic caption;
    caption.resize(256, 30);
    const QImage shot = caption.grab().toImage();
    // Images of different formats do not compare equal, hence the conversion.
    EXPECT_EQ(shot, CPrefsStatic::MakeBands(256, 30).convertToFormat(shot.format()));
    caption.setText("알림");
    const QImage withText = caption.grab().toImage();
    EXPECT_NE(withText, shot);
}

TEST(CTalvekStaticTest, DarkBandWithGreenCentredText) {
    CTalvekStatic band;
    band.resize(120, 24);
    QImage shot = band.grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0x32, 0x32, 0x32));
    EXPECT_EQ(shot.pixel(60, 12), qRgb(0x32, 0x32, 0x32));
    band.setText("채널");
    shot = band.grab().toImage();
    int minX = 1000;
    int maxX = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // The threshold lies well above the background's 0x32, so the band itself is not
            // counted.
            if (qGreen(shot.pixel(x, y)) > 0x80) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    ASSERT_GE(maxX, 0) << "no text drawn";
    // The tolerance allows for uneven space at the sides of the glyphs.
    EXPECT_NEAR((minX + maxX) / 2.0, 60, 3);  // centred
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0x32, 0x32, 0x32));
}

}  // namespace
