/*
 * Turns a picture's pixel size and the dialog's choices into page rectangles and font heights.
 * ComputePageLayout sizes the picture first, then hangs caption and text below it, so a taller
 * picture pushes both down while the text's bottom edge stays put.
 */
#include "viewer/search/PrintLayout.h"

#include <climits>

namespace printlayout {
namespace {

// The caption font's size: a fixed 10 points.
constexpr int kCaptionTenths = 100;
// Tenths of a point to layout units, as the printing code has always scaled them.
constexpr int kFontNumerator = 600;
constexpr int kFontDenominator = 168;

}  // namespace

int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t num = product < 0 ? -product : product;
    const std::int64_t den = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // Signs are stripped first, so adding half the divisor rounds halves away from zero: 100 * 600
    // / 168 = 357.14 gives 357.
    std::int64_t q = (num + den / 2) / den;
    q = negative ? -q : q;
    if (q > INT_MAX || q < INT_MIN) {
        return -1;
    }
    return static_cast<int>(q);
}

bool IsHalfHeightField(int pictureWidth, int pictureHeight) {
    return pictureWidth > 700 && pictureHeight > 200 && pictureHeight < 300;
}

PageLayout ComputePageLayout(int pictureWidth, int pictureHeight, int zoom, int align,
                             int textSize) {
    PageLayout l;
    if (zoom > 0 && pictureWidth > 0 && pictureHeight > 0) {
        const std::int64_t z = zoom;
        // The percentage is cut to whole pixels before scaling: 640 pixels at 50 % are 320, so
        // 8320 units.
        l.width = (pictureWidth * z / 100) * kUnitsPerPixel;
        l.height = IsHalfHeightField(pictureWidth, pictureHeight)
                       ? (pictureHeight * z * 2 / 100) * kUnitsPerPixel
                       : (pictureHeight * z / 100) * kUnitsPerPixel;
    }
    // Centred is the default: a width of 8320 starts at 5940.
    std::int64_t x = 10100 - l.width / 2;
    if (align == kLeft) {
        x = kTextLeft;
    } else if (align == kRight) {
        x = kTextRight - l.width;
    }
    l.picture = {x, kPictureTop, x + l.width, kPictureTop + l.height};
    const std::int64_t below = kPictureTop + l.height;
    l.caption = {x - 1000, below + 300, x + l.width + 1000, below + 1000};
    l.text = {kTextLeft, below + 3000, kTextRight, kTextBottom};
    l.captionFontHeight = -MulDiv(kCaptionTenths, kFontNumerator, kFontDenominator);
    // Sizes are whole points: ten tenths each.
    l.textFontHeight = -MulDiv(textSize, 10 * kFontNumerator, kFontDenominator);
    return l;
}

}  // namespace printlayout
