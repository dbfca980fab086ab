/*
 * Loads the bitmaps listed in the art catalogue by id and checks their size and that they aren't
 * blank, then fits the slider bitmaps to a real CBitmapSlider.
 */
#include "tools/artgen/ArtCatalog.h"
#include "uictrl/CBitmapSlider.h"
#include "uictrl/UtrixSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Art, EveryNamedBitmapIsThereAtItsSize) {
    for (const artgen::ArtItem& a : artgen::kArt) {
        const QImage img = utrix::LoadBitmapResource(a.id);
        // Stops the test at a null image, since the checks below read its pixels.
        ASSERT_FALSE(img.isNull()) << "bitmap " << a.id;
        EXPECT_EQ(img.size(), QSize(a.width, a.height)) << "bitmap " << a.id;
        std::set<QRgb> colours;
        // Every second pixel in both directions is enough to find the three colours asked for.
        for (int y = 0; y < img.height(); y += 2) {
            for (int x = 0; x < img.width(); x += 2) {
                colours.insert(img.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 2u) << "bitmap " << a.id << " is blank";
    }
}

TEST(Art, SliderBitmapsFitTheViewersSliders) {
    // The volume slider: channel 462 with its active part 463 and the thumb
    // 464 cut out by the colour of its top-left pixel.
    CBitmapSlider s;
    ASSERT_TRUE(s.SetBitmapChannel(462, 463));
    ASSERT_TRUE(s.SetBitmapThumb(464, 0, true));
    EXPECT_EQ(s.size(), QSize(106, 12));
    const QImage thumb =
        CBitmapSlider::PrepareMask(utrix::LoadBitmapResource(464), utrix::kColorAuto, 0, 0);
    // The corner must become fully transparent while the centre stays opaque; a centre in the
    // corner's colour would leave a hole in the thumb.
    EXPECT_EQ(qAlpha(thumb.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(thumb.pixel(thumb.width() / 2, thumb.height() / 2)), 255);
}

}  // namespace
