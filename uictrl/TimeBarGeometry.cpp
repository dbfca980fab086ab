/*
 * Turns a map of recorded seconds, a bar width or a marker position into plain lists for painting,
 * with no state kept between calls; both readers of the map take the highest bit of a byte as its
 * earliest second.
 */
#include "uictrl/TimeBarGeometry.h"

namespace utrix {

bool SecondRecorded(const std::uint8_t* map, int second) {
    if (second < 0 || second >= kSecondMapBytes * 8) {
        return false;
    }
    // Second 10 is byte 1, bit 7 - 2 = 5.
    return ((map[second / 8] >> (7 - second % 8)) & 1U) != 0;
}

std::vector<int> TimeBarColumns(const std::uint8_t* map, int width) {
    std::vector<int> cols;
    const bool wide = width > 500;
    const int byteWidth = wide ? 8 : 4;
    int x = 0;
    for (int i = 0; i < kSecondMapBytes; ++i, x += byteWidth) {
        const unsigned byte = map[i];
        if (byte == 0) {
            continue;
        }
        for (int c = 0; c < byteWidth; ++c) {
            // A narrow column covers two seconds and is listed when either is recorded: byte 0x10
            // gives 1 at c = 1, so column x + 1.
            const unsigned bits = wide ? (byte >> (7 - c)) & 1U : (byte >> (6 - 2 * c)) & 3U;
            if (bits != 0) {
                cols.push_back(x + c);
            }
        }
    }
    return cols;
}

std::vector<int> TimeBarTicks(int width) {
    std::vector<int> ticks;
    // Whole pixels only: width 605 steps by 60, with half ticks from 30.
    const int step = width / 10;
    for (int k = 0; k < 10; ++k) {
        ticks.push_back(k * step);
        ticks.push_back(width / 20 + k * step);
    }
    return ticks;
}

std::vector<MarkerCap> TimeBarMarkerCaps(int x, int height) {
    return {{0, x - 2, x + 2},
            {height - 1, x - 2, x + 2},
            {1, x - 1, x + 1},
            {height - 2, x - 1, x + 1}};
}

}  // namespace utrix
