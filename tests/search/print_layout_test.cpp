// Where a printed picture, its caption line and the free text land on the
// page (0.01 mm from the sheet's top-left corner, y down), and the font
// heights.
#include "viewer/search/PrintLayout.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using printlayout::ComputePageLayout;
using printlayout::kCentre;
using printlayout::kLeft;
using printlayout::kRight;
using printlayout::PageLayout;

TEST(PrintLayoutTest, PictureSizeAndLeftEdge) {
    struct Case {
        int width, height, zoom, align;
        long long w, h, x;
    } cases[] = {
        // The half-height field picture is printed twice as high.
        {704, 240, 100, kCentre, 18304, 12480, 948},
        {352, 240, 100, kCentre, 9152, 6240, 5524},
        {352, 240, 100, kLeft, 9152, 6240, 3000},
        {352, 240, 100, kRight, 9152, 6240, 18000 - 9152},
        {704, 480, 100, kCentre, 18304, 12480, 948},
        {704, 576, 100, kCentre, 18304, 14976, 948},
        {704, 288, 100, kCentre, 18304, 14976, 948},
        {352, 288, 100, kCentre, 9152, 7488, 5524},
        // The gateway picture.
        {360, 243, 100, kCentre, 9360, 6318, 5420},
        // Doubling only for more than 700 columns and 201 to 299 rows.
        {700, 240, 100, kLeft, 18200, 6240, 3000},
        {701, 200, 100, kLeft, 18226, 5200, 3000},
        {701, 201, 100, kLeft, 18226, 10452, 3000},
        {701, 299, 100, kLeft, 18226, 15548, 3000},
        {701, 300, 100, kLeft, 18226, 7800, 3000},
        // Each product is divided by 100 before it is scaled, and the
        // doubled height is doubled before that division.
        {351, 240, 50, kCentre, 175 * 26, 120 * 26, 10100 - 175 * 13},
        {704, 241, 33, kLeft, 232 * 26, 159 * 26, 3000},
        {352, 240, 200, kCentre, 18304, 12480, 948},
        // An odd width's half is rounded towards zero.
        {1, 1, 100, kCentre, 26, 26, 10087},
        // Alignments the dialog never sets count as centred.
        {352, 240, 100, 7, 9152, 6240, 5524},
        // Nothing to print: no picture, or no zoom.
        {352, 240, 0, kCentre, 0, 0, 10100},
        {352, 240, -50, kLeft, 0, 0, 3000},
        {0, 0, 100, kRight, 0, 0, 18000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " zoom " << c.zoom << " align " << c.align);
        const PageLayout l = ComputePageLayout(c.width, c.height, c.zoom, c.align, 10);
        EXPECT_EQ(l.width, c.w);
        EXPECT_EQ(l.height, c.h);
        EXPECT_EQ(l.picture.left, c.x);
        EXPECT_EQ(l.picture.top, 3000);
        EXPECT_EQ(l.picture.Width(), c.w);
        EXPECT_EQ(l.picture.Height(), c.h);
    }
}

TEST(PrintLayoutTest, HugeZoomDoesNotOverflow) {
    const PageLayout l = ComputePageLayout(704, 240, INT_MAX, kLeft, 10);
    EXPECT_EQ(l.width, 704LL * INT_MAX / 100 * 26);
    EXPECT_EQ(l.height, 240LL * INT_MAX * 2 / 100 * 26);
    EXPECT_TRUE(l.text.IsEmpty());
}

TEST(PrintLayoutTest, CaptionAndTextBoxesFollowThePicture) {
    // 352 x 240 centred: the caption 3 to 10 mm below the picture, 10 mm
    // wider on each side; the text from 30 mm below it to 270 mm down.
    const PageLayout l = ComputePageLayout(352, 240, 100, kCentre, 10);
    EXPECT_EQ(l.caption.left, 5524 - 1000);
    EXPECT_EQ(l.caption.right, 5524 + 9152 + 1000);
    EXPECT_EQ(l.caption.top, 3000 + 6240 + 300);
    EXPECT_EQ(l.caption.bottom, 3000 + 6240 + 1000);
    EXPECT_EQ(l.text.left, 3000);
    EXPECT_EQ(l.text.right, 18000);
    EXPECT_EQ(l.text.top, 3000 + 6240 + 3000);
    EXPECT_EQ(l.text.bottom, 27000);
    EXPECT_FALSE(l.text.IsEmpty());

    // A tall picture leaves the text no room at all.
    const PageLayout tall = ComputePageLayout(704, 576, 150, kLeft, 10);
    EXPECT_EQ(tall.height, 864 * 26);
    EXPECT_EQ(tall.text.top, 3000 + 864 * 26 + 3000);
    EXPECT_TRUE(tall.text.IsEmpty());
}

TEST(PrintLayoutTest, FontHeights) {
    struct Case {
        int size;
        int height;
    } cases[] = {{10, -357}, {12, -429}, {14, -500}, {16, -571}, {18, -643}, {20, -714}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const PageLayout l = ComputePageLayout(352, 240, 100, kCentre, c.size);
        EXPECT_EQ(l.textFontHeight, c.height);
        // The caption is always 10 points.
        EXPECT_EQ(l.captionFontHeight, -357);
    }
}

TEST(PrintLayoutTest, MulDivRoundsHalvesAwayFromZeroAndRefusesWhatItCannotGive) {
    struct Case {
        int a, b, c, result;
    } cases[] = {
        {100, 600, 168, 357},
        {160, 600, 168, 571},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {1, -1, 2, -1},
        {3, 1, -2, -2},
        {-3, -1, -2, -2},
        {5, 1, 0, -1},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, 2, 1, -1},
        {INT_MIN, 1, 1, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "*" << c.b << "/" << c.c);
        EXPECT_EQ(printlayout::MulDiv(c.a, c.b, c.c), c.result);
    }
}

}  // namespace
