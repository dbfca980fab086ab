/*
 * Checks the geometry of a tooltip window: its outer size, its place beside a spot on the screen,
 * and the outline with anchor and shadow. The expected values are plain arithmetic on the default
 * sizes. The direction is a number from 0 to 3 that the placement call both reads and updates, so
 * one tip's result feeds the next.
 */
#include "uictrl/markup/TipPlacement.h"

#include <gtest/gtest.h>

#include <string>

namespace tipmarkup {
namespace {

// These styles together give rounded corners, an anchor and a shadow, as ShapeBodyAnchorAndShadow
// checks.
constexpr std::uint32_t kDefaultStyles = 0x27;

TEST(TipPlacementTest, BoxSizeWithAndWithoutIcon) {
    const TipSizes balloon = DefaultTipSizes(true);
    // 2 margins of 12, shadow 4; height adds the 16-pixel anchor.
    EXPECT_EQ(TipBoxSize({100, 40}, {}, balloon, kDefaultStyles), (TipSize{128, 84}));
    // The icon adds its 32 pixels and a gap of 12 to the width, 128 + 44 = 172. The taller of text
    // and icon sets the height: 48 + 24 + 4 + 16 = 92.
    EXPECT_EQ(TipBoxSize({100, 40}, {32, 48}, balloon, kDefaultStyles), (TipSize{172, 92}));
    // An icon alone takes no margin for the text.
    EXPECT_EQ(TipBoxSize({0, 0}, {32, 32}, balloon, 0), (TipSize{56, 72}));
    EXPECT_EQ(TipBoxSize({50, 10}, {}, DefaultTipSizes(false), 0), (TipSize{56, 12}));
}

struct PlaceCase {
    const char* name;
    TipPoint spot;
    unsigned direction;
    std::uint32_t styles;
    TipRect box;
    unsigned directionAfter;
};

class PlacementTable : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacementTable, BoxAndDirection) {
    const PlaceCase& c = GetParam();
    // A copy, because the call writes the new direction back and the parameter is const.
    unsigned direction = c.direction;
    const TipRect box = CalculateInfoBoxRect(c.spot, TipSize{200, 100}, 1024, 768,
                                             DefaultTipSizes(true), c.styles, direction);
    EXPECT_EQ(box, c.box) << c.name;
    EXPECT_EQ(direction, c.directionAfter) << c.name;
}

// In a direction, bit 0 means rightward and bit 1 means below. A rightward box starts 16 left of
// the spot, a leftward one ends 16 right of it. From x = 1000 a rightward box would end at 1184,
// past 1024, so it turns left and spans 816 to 1016. After turning, it is clamped to the screen: a
// start at 5 - 16 = -11 becomes 0. With a shadow, a leftward box moves 4 right and 4 down.
const PlaceCase kPlace[] = {
    {"below_right_fits", {100, 100}, 3, 0, {84, 100, 284, 200}, 3},
    {"right_edge_turns_left", {1000, 100}, 3, 0, {816, 100, 1016, 200}, 2},
    {"left_edge_turns_right", {100, 100}, 2, 0, {84, 100, 284, 200}, 3},
    {"bottom_edge_turns_up", {500, 700}, 3, 0, {484, 600, 684, 700}, 1},
    {"corner_turns_both", {1000, 700}, 3, 0, {816, 600, 1016, 700}, 0},
    {"top_edge_turns_down", {500, 50}, 1, 0, {484, 50, 684, 150}, 3},
    {"spot_near_left_edge_clamps", {5, 100}, 3, 0, {0, 100, 200, 200}, 3},
    {"spot_near_right_clamps_to_screen", {1020, 100}, 2, 0, {824, 100, 1024, 200}, 2},
    {"shadow_moves_leftward_box", {1000, 100}, 3, kDefaultStyles, {820, 104, 1020, 204}, 2},
    {"shadow_keeps_rightward_box", {100, 100}, 3, kDefaultStyles, {84, 100, 284, 200}, 3},
    {"out_of_range_direction_masked", {100, 100}, 7, 0, {84, 100, 284, 200}, 3},
};

INSTANTIATE_TEST_SUITE_P(ScreenEdges, PlacementTable, ::testing::ValuesIn(kPlace),
                         [](const ::testing::TestParamInfo<PlaceCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(TipPlacementTest, SwitchedDirectionStaysForTheNextTip) {
    unsigned direction = 3;
    const TipSizes sizes = DefaultTipSizes(true);
    CalculateInfoBoxRect({1000, 100}, {200, 100}, 1024, 768, sizes, 0, direction);
    ASSERT_EQ(direction, 2u);
    // The next tip in the middle of the screen still opens to the left.
    const TipRect box =
        CalculateInfoBoxRect({500, 100}, {200, 100}, 1024, 768, sizes, 0, direction);
    EXPECT_EQ(box, (TipRect{316, 100, 516, 200}));
    EXPECT_EQ(direction, 2u);
}

TEST(TipPlacementTest, ShapeBodyAnchorAndShadow) {
    const TipSizes sizes = DefaultTipSizes(true);
    // Below and to the right: the anchor takes the top 16 rows.
    TipShape s = GetWindowShape({200, 100}, {16, 0}, sizes, kDefaultStyles, 3);
    // Right and bottom lie one past the body: 200 - 4 + 1 = 197 and 100 - 4 + 1 = 97.
    EXPECT_EQ(s.body, (TipRect{0, 16, 197, 97}));
    EXPECT_TRUE(s.rounded);
    EXPECT_TRUE(s.anchor);
    EXPECT_TRUE(s.shadow);
    EXPECT_EQ(s.shadowX, 4);
    EXPECT_EQ(s.triangle[0], (TipPoint{16, 0}));
    EXPECT_EQ(s.triangle[1], (TipPoint{16, 16}));
    EXPECT_EQ(s.triangle[2], (TipPoint{28, 16}));

    // Above and to the left, no shadow, square body: the anchor hangs below.
    s = GetWindowShape({200, 100}, {184, 100}, sizes, 0x01, 0);
    EXPECT_EQ(s.body, (TipRect{0, 0, 201, 85}));
    EXPECT_FALSE(s.rounded);
    EXPECT_FALSE(s.shadow);
    // The base is 16 above the tip and runs 12 to the left, mirroring the rightward case.
    EXPECT_EQ(s.triangle[1], (TipPoint{184, 84}));
    EXPECT_EQ(s.triangle[2], (TipPoint{172, 84}));

    s = GetWindowShape({200, 100}, {0, 0}, sizes, 0x04, 3);
    EXPECT_FALSE(s.anchor);
}

TEST(TipPlacementTest, NextDirections) {
    // The horizontal step flips bit 0 and the vertical one bit 1, each leaving the other alone.
    EXPECT_EQ(GetNextHorizDirection(0), 1u);
    EXPECT_EQ(GetNextHorizDirection(3), 2u);
    EXPECT_EQ(GetNextVertDirection(0), 2u);
    EXPECT_EQ(GetNextVertDirection(3), 1u);
}

}  // namespace
}  // namespace tipmarkup
