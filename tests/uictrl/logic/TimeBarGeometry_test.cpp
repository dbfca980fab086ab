/*
 * Pins down the time bar's arithmetic with plain numbers, so no widget is needed. A map of 600
 * seconds, one bit each with the highest bit first, goes in, and the columns to paint come out.
 * The width picks the scale: up to 500 a column holds two seconds, from 501 on it holds one.
 */
#include "uictrl/TimeBarGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

using namespace utrix;

std::vector<int> Range(int from, int to) {
    std::vector<int> v(std::size_t(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}

TEST(TimeBar, ColumnsForTheExamples) {
    std::uint8_t map[kSecondMapBytes] = {};
    map[0] = 0x80;  // second 0
    EXPECT_EQ(TimeBarColumns(map, 602), std::vector<int>{0});
    EXPECT_EQ(TimeBarColumns(map, 302), std::vector<int>{0});
    std::fill(std::begin(map), std::end(map), 0);
    // Byte 74 starts at second 592 and its lowest bit adds 7; halved, 599 lands in column 299.
    map[74] = 0x01;  // second 599
    EXPECT_TRUE(SecondRecorded(map, 599));
    EXPECT_EQ(TimeBarColumns(map, 602), std::vector<int>{599});
    EXPECT_EQ(TimeBarColumns(map, 452), std::vector<int>{299});
    EXPECT_EQ(TimeBarColumns(map, 500), std::vector<int>{299});  // 500 is still narrow
    EXPECT_EQ(TimeBarColumns(map, 501), std::vector<int>{599});

    std::fill(std::begin(map), std::end(map), 0xFF);
    EXPECT_EQ(TimeBarColumns(map, 300), Range(0, 299));
    EXPECT_EQ(TimeBarColumns(map, 602), Range(0, 599));

    // Every other byte empty: groups of 4 columns, 4 pixels apart.
    for (int i = 0; i < kSecondMapBytes; ++i) {
        // Byte 2 covers seconds 16 to 23, so its group starts at column 8 after four empty
        // columns.
        map[i] = i % 2 == 0 ? 0xFF : 0x00;
    }
    const std::vector<int> cols = TimeBarColumns(map, 300);
    ASSERT_GE(cols.size(), 8u);
    EXPECT_EQ(std::vector<int>(cols.begin(), cols.begin() + 8),
              (std::vector<int>{0, 1, 2, 3, 8, 9, 10, 11}));

    // Two seconds a column when narrow: either bit of a pair paints it.
    std::fill(std::begin(map), std::end(map), 0);
    map[1] = 0x40 | 0x08 | 0x01;  // seconds 9, 12, 15
    EXPECT_EQ(TimeBarColumns(map, 300), (std::vector<int>{4, 6, 7}));
    EXPECT_EQ(TimeBarColumns(map, 602), (std::vector<int>{9, 12, 15}));
}

TEST(TimeBar, TicksAndMarkerCaps) {
    const std::vector<int> t602 = TimeBarTicks(602);
    ASSERT_EQ(t602.size(), 20u);
    EXPECT_EQ(t602[0], 0);
    EXPECT_EQ(t602[1], 30);
    EXPECT_EQ(t602[2], 60);
    EXPECT_EQ(t602[19], 570);
    const std::vector<int> t452 = TimeBarTicks(452);
    // 450 / 20 is 22.5 and is cut only after multiplying: 18 steps give 405, not 18 * 22 = 396.
    EXPECT_EQ(t452[1], 22);
    EXPECT_EQ(t452[18], 405);
    // Around 100 the reach is 2 at 0 and 29, then 1 at 1 and 28.
    EXPECT_EQ(TimeBarMarkerCaps(100, 30),
              (std::vector<MarkerCap>{{0, 98, 102}, {29, 98, 102}, {1, 99, 101}, {28, 99, 101}}));
}

}  // namespace
