/*
 * Covers the window-free part of a colour picker: the colour table, keyboard movement between
 * cells, lookup of the cell for a colour, and placement of the popup. The cells are a grid of 5
 * rows by 8 columns numbered 0 to 39, plus optional default and custom text cells with special
 * indices. Navigation and lookup both take flags saying which text cells are present.
 */
#include "uictrl/ColourPopupLogic.h"

#include <gtest/gtest.h>
#include <QColor>

namespace {

using namespace utrix;

constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kRed = 0x0000FF;
constexpr int kD = kCellDefault;
constexpr int kC = kCellCustom;

TEST(ColourTable, ValuesAndNamesAsListed) {
    EXPECT_EQ(ColourEntry(0).crColour, 0x000000U);
    EXPECT_STREQ(ColourEntry(13).szName, "Blue");
    EXPECT_EQ(ColourEntry(13).crColour, kBlue);
    EXPECT_EQ(FromColorRef(ColourEntry(16).crColour), QColor(255, 0, 0));
    EXPECT_STREQ(ColourEntry(16).szName, "Red");
    EXPECT_STREQ(ColourEntry(35).szName, "Pale green ");
    // Red and blue are equal here, so the value reads the same in either byte order.
    EXPECT_EQ(ColourEntry(35).crColour, 0x98FB98U);
    EXPECT_STREQ(ColourEntry(39).szName, "White");
}

TEST(ColourNavigation, FromEveryEdgeCell) {
    struct Case {
        int from;
        NavKey key;
        bool def, custom;
        int to;
    };
    // The cells form a ring: default, grid, custom, then default again. A text cell that is absent
    // is skipped, so Left from 0 goes to default, else custom, else 39. Up and Down move by eight
    // and enter the same ring when they leave the grid: 34 + 8 = 42 lies past the last cell.
    const Case cases[] = {
        // Inside the grid: reading order and rows.
        {7, NavKey::Right, true, true, 8},
        {8, NavKey::Left, true, true, 7},
        {3, NavKey::Down, true, true, 11},
        {11, NavKey::Up, true, true, 3},
        // Before the first cell / above the first row.
        {0, NavKey::Left, true, true, kD},
        {0, NavKey::Left, false, true, kC},
        {0, NavKey::Left, false, false, 39},
        {5, NavKey::Up, true, true, kD},
        {5, NavKey::Up, false, true, kC},
        {5, NavKey::Up, false, false, 39},
        // After the last cell / below the last row.
        {39, NavKey::Right, true, true, kC},
        {39, NavKey::Right, true, false, kD},
        {39, NavKey::Right, false, false, 0},
        {34, NavKey::Down, true, true, kC},
        {34, NavKey::Down, true, false, kD},
        {34, NavKey::Down, false, false, 0},
        // From the text cells.
        {kD, NavKey::Right, true, true, 0},
        {kD, NavKey::Down, true, false, 0},
        {kD, NavKey::Left, true, true, kC},
        {kD, NavKey::Up, true, false, 39},
        {kC, NavKey::Left, true, true, 39},
        {kC, NavKey::Up, false, true, 39},
        {kC, NavKey::Right, true, true, kD},
        {kC, NavKey::Down, false, true, 0},
        // No current cell.
        {kCellNone, NavKey::Right, true, true, 0},
        {kCellNone, NavKey::Up, true, true, 39},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColourNavigate(c.from, c.key, c.def, c.custom), c.to)
            << "from " << c.from << " key " << int(c.key) << " def " << c.def << " custom "
            << c.custom;
    }
}

TEST(ColourNavigation, ChosenCellAndGridIndex) {
    // The automatic colour prefers the default cell and falls back to the custom one. A colour
    // missing from the table can only be shown by the custom cell.
    EXPECT_EQ(ColourCellFor(kColorAuto, true, true), kD);
    EXPECT_EQ(ColourCellFor(kColorAuto, false, true), kC);
    EXPECT_EQ(ColourCellFor(kColorAuto, false, false), kCellNone);
    EXPECT_EQ(ColourCellFor(kRed, true, true), 16);
    EXPECT_EQ(ColourCellFor(0x123456, true, true), kC);
    EXPECT_EQ(ColourCellFor(0x123456, true, false), kCellNone);
    EXPECT_EQ(ColourGridIndex(0, 0), 0);
    EXPECT_EQ(ColourGridIndex(4, 7), 39);
    EXPECT_EQ(ColourGridIndex(5, 0), kCellNone);
    // Column 8 has to be refused explicitly, because 0 * 8 + 8 would name the first cell of the
    // second row.
    EXPECT_EQ(ColourGridIndex(0, 8), kCellNone);
    EXPECT_EQ(ColourGridIndex(-2, 1), kCellNone);
}

TEST(ColourPopupPlacement, StaysOnScreen) {
    const QRect screen(0, 0, 1024, 768);
    const QSize size(148, 140);
    struct Case {
        QPoint anchor;
        int pickerTop;
        QPoint at;
    };
    // The right limit is 1024 - 148 = 876. At the bottom 700 + 140 passes 768, so the popup goes
    // above the picker, at 680 - 140 = 540.
    const Case cases[] = {
        {{100, 200}, 180, {100, 200}},
        {{950, 200}, 180, {876, 200}},  // pulled back from the right edge
        {{-20, 200}, 180, {0, 200}},    // and from the left
        {{100, 700}, 680, {100, 540}},  // above the picker near the bottom
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceColourPopup(c.anchor, size, screen, c.pickerTop), c.at);
    }
}

}  // namespace
