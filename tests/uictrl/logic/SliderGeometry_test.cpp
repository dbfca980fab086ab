/*
 * Checks the conversion between slider positions and pixels in both directions, then clamping and
 * the grip offset of a drag. An axis is given as channel size, thumb size, near margin and far
 * margin, and pixels refer to the middle of the thumb.
 */
#include "uictrl/SliderGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using utrix::SliderAxis;

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

TEST(SliderGeometry, PositionToPixelTable) {
    struct Case {
        SliderAxis axis;
        int min, max, pos, pixel;
    };
    // The travel is size less thumb and margins, here 110 - 10 = 100. Position 50 of 0 to 100
    // lands at 50 plus half the thumb, 55.
    const Case cases[] = {
        {{110, 10, 0, 0}, 0, 100, 50, 55},
        {{110, 10, 0, 0}, 0, 100, 0, 5},
        {{110, 10, 0, 0}, 0, 100, 100, 105},
        {{106, 8, 1, 1}, 0, 100, 50, 1 + 48 + 4},
        {{106, 8, 1, 1}, 0, 100, 33, 1 + 31 + 4},  // 96 * 33 / 100 = 31.68 truncated
        {{110, 10, 0, 0}, -50, 50, 0, 55},
        {{110, 10, 0, 0}, 7, 7, 7, 5},         // empty range: the near end, no division
        {{110, 10, 3, 0}, 7, 7, 100, 8},       // ... after the near margin
        {{110, 10, 0, 0}, kMin, kMax, 0, 55},  // the widest range does not overflow
        {{110, 10, 0, 0}, kMin, kMax, kMax, 105},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utrix::SliderPos2Pixel(c.axis, c.min, c.max, c.pos), c.pixel)
            << c.axis.size << " " << c.min << ".." << c.max << " @" << c.pos;
    }
}

TEST(SliderGeometry, PixelToPositionTable) {
    struct Case {
        SliderAxis axis;
        int min, max, pixel, pos;
    };
    // The fraction is dropped after the minimum is added. On the widest range pixel 55 gives
    // 2147483647.5 - 2147483648 = -0.5, hence 0; dropping it earlier would give -1. Without
    // positive travel the result is the minimum.
    const Case cases[] = {
        {{110, 10, 0, 0}, 0, 100, 55, 50},
        {{110, 10, 0, 0}, 0, 100, 5, 0},
        {{110, 10, 0, 0}, 0, 100, 105, 100},
        {{110, 10, 0, 0}, 0, 100, 7, 2},
        {{110, 10, 0, 0}, 0, 50, 4, 0},  // -0.5 truncates towards zero
        {{106, 8, 1, 1}, 0, 100, 53, 50},
        {{10, 10, 0, 0}, 0, 100, 5, 0},  // thumb fills the channel: no travel
        {{10, 12, 0, 0}, 3, 9, 5, 3},    // negative travel
        {{110, 10, 0, 0}, kMin, kMax, 5, kMin},
        {{110, 10, 0, 0}, kMin, kMax, 105, kMax},
        {{110, 10, 0, 0}, kMin, kMax, 55, 0},  // -0.5 truncates towards zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utrix::SliderPixel2Pos(c.axis, c.min, c.max, c.pixel), c.pos)
            << c.axis.size << " " << c.min << ".." << c.max << " @" << c.pixel;
    }
}

TEST(SliderGeometry, ClampAndGrip) {
    const SliderAxis a{110, 10, 2, 3};
    // The middle of the thumb stays between 2 + 5 = 7 and 110 - 3 - 5 = 102.
    EXPECT_EQ(utrix::SliderClampPixel(a, -40), 7);
    EXPECT_EQ(utrix::SliderClampPixel(a, 50), 50);
    EXPECT_EQ(utrix::SliderClampPixel(a, 500), 102);
    // A press on the thumb keeps its distance from the middle, 57 - 55 = 2, so the thumb does not
    // jump; a press beside it gives 0.
    EXPECT_EQ(utrix::SliderDragOffset(a, 55, 57), 2);
    EXPECT_EQ(utrix::SliderDragOffset(a, 55, 50), -5);
    EXPECT_EQ(utrix::SliderDragOffset(a, 55, 61), 0);
    EXPECT_EQ(utrix::SliderDragOffset(a, 55, 49), 0);
}

}  // namespace
