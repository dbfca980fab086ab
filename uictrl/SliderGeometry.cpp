#include "uictrl/SliderGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace utrix {

int SliderPos2Pixel(const SliderAxis& a, int min, int max, int p) {
    if (max == min) {
        return a.nearMargin + a.thumb / 2;
    }
    // In double: a range as wide as int itself must not overflow.
    const double q = a.Travel() * (static_cast<double>(p) - min) / (static_cast<double>(max) - min);
    return a.nearMargin + static_cast<int>(q) + a.thumb / 2;
}

int SliderPixel2Pos(const SliderAxis& a, int min, int max, int x) {
    const int travel = a.Travel();
    if (travel <= 0) {
        return min;
    }
    const double q = static_cast<double>(x - a.thumb / 2 - a.nearMargin) / travel;
    return static_cast<int>(q * (static_cast<double>(max) - min) + min);
}

int SliderClampPixel(const SliderAxis& a, int x) {
    const int lo = a.nearMargin + a.thumb / 2;
    const int hi = a.size - a.thumb / 2 - a.farMargin;
    // With a thumb wider than the travel the low end wins, as the near margin
    // is where the thumb is drawn from.
    return std::max(lo, std::min(x, hi));
}

int SliderDragOffset(const SliderAxis& a, int centre, int x) {
    const int d = x - centre;
    return std::abs(d) > a.thumb / 2 ? 0 : d;
}

}  // namespace utrix
