// What the record-time bar paints, as plain column lists: the recorded
// seconds of a ten-minute file, the tick marks and the position marker.
#pragma once

#include "uictrl/UtrixExport.h"

#include <cstdint>
#include <vector>

namespace utrix {

constexpr int kSecondMapBytes = 75;

// Second s (0..599) is bit 7 - s % 8 of byte s / 8.
UTRIX_API bool SecondRecorded(const std::uint8_t* map, int second);

// Columns painted as recorded. Above 500 pixels each bit is a column (8 a
// byte), else each pair of bits (4 a byte); a zero byte only moves on.
UTRIX_API std::vector<int> TimeBarColumns(const std::uint8_t* map, int width);

// The 20 tick columns: k * (w / 10) and w / 20 + k * (w / 10), k = 0..9.
UTRIX_API std::vector<int> TimeBarTicks(int width);

// One row segment of the position marker's caps: columns [x0, x1] of row y.
struct MarkerCap {
    int y;
    int x0;
    int x1;
    bool operator==(const MarkerCap&) const = default;
};

// The caps around a marker at x: 5 pixels on the top and bottom rows, 3 on
// the second and second-last rows.
UTRIX_API std::vector<MarkerCap> TimeBarMarkerCaps(int x, int height);

}  // namespace utrix
