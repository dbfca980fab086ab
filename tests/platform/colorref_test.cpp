/*
 * Checks colours that hold red in the lowest byte, then green, then blue, against Qt's QRgb and
 * QColor. In a QRgb red is above green and blue is lowest, so a conversion swaps the outer two and
 * leaves green where it is. The table runs each conversion in both directions.
 */
#include "platform/colorref.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Compile-time use, as colour constants of the programs need it.
static_assert(MakeColorref(255, 255, 0) == 65535u);
// Green keeps its byte; the 0xFF added on top is the opaque alpha of a QRgb.
static_assert(ColorrefToRgb(0x0000FF00u) == 0xFF00FF00u);
// The alpha 0x80 is dropped, and red 0x12 and blue 0x56 change places.
static_assert(RgbToColorref(0x80123456u) == 0x00563412u);

TEST(Colorref, ConvertsBothWaysWithRedInTheLowByte) {
    struct Case {
        COLORREF colorref;
        int r, g, b;
    };
    const Case cases[] = {
        {65535, 255, 255, 0},  // yellow: the selection frame's default
        {65280, 0, 255, 0},    // green: recording
        {255, 255, 0, 0},      // red: event
        {0x00FF0000u, 0, 0, 255},
        {0x00123456u, 0x56, 0x34, 0x12},
        {0, 0, 0, 0},
        {0x00FFFFFFu, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorref);
        EXPECT_EQ(MakeColorref(c.r, c.g, c.b), c.colorref);
        EXPECT_EQ(ColorrefRed(c.colorref), c.r);
        EXPECT_EQ(ColorrefGreen(c.colorref), c.g);
        EXPECT_EQ(ColorrefBlue(c.colorref), c.b);
        const QColor q = ColorrefToQColor(c.colorref);
        EXPECT_EQ(q, QColor(c.r, c.g, c.b));
        EXPECT_EQ(QColorToColorref(q), c.colorref);
        EXPECT_EQ(ColorrefToRgb(c.colorref), qRgb(c.r, c.g, c.b));
        EXPECT_EQ(RgbToColorref(qRgb(c.r, c.g, c.b)), c.colorref);
    }
}

TEST(Colorref, HighByteIsIgnoredAndResultIsOpaque) {
    EXPECT_EQ(ColorrefToRgb(0x01123456u), qRgb(0x56, 0x34, 0x12));
    EXPECT_EQ(ColorrefToQColor(0x02000000u).alpha(), 255);
    // An alpha of 0 does not blank the colour: the three channels pass through unchanged.
    EXPECT_EQ(QColorToColorref(QColor(1, 2, 3, 0)), MakeColorref(1, 2, 3));
}

}  // namespace
