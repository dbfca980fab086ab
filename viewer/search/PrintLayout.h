// Where the print dialog puts things on the page: the picture, its caption
// line and the free text, and the heights of the two fonts. Units are
// 0.01 mm measured from the top-left corner of the whole sheet, y growing
// downwards.
#pragma once

#include <cstdint>

namespace printlayout {

enum Align { kLeft = 0, kCentre = 1, kRight = 2 };

// A rectangle on the page; right and bottom are one past the last unit.
struct PageRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;

    std::int64_t Width() const { return right - left; }
    std::int64_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

struct PageLayout {
    // Printed picture size; a half-height field picture is printed twice as
    // high so it keeps its shape.
    std::int64_t width = 0;
    std::int64_t height = 0;
    PageRect picture;
    PageRect caption;
    PageRect text;
    // Em heights of the fonts, negative as a character height is asked for.
    int captionFontHeight = 0;
    int textFontHeight = 0;
};

// Top of the picture, and the page's left and right text margins.
constexpr std::int64_t kPictureTop = 3000;
constexpr std::int64_t kTextLeft = 3000;
constexpr std::int64_t kTextRight = 18000;
constexpr std::int64_t kTextBottom = 27000;
// Layout units per printed picture pixel at 100 %.
constexpr std::int64_t kUnitsPerPixel = 26;

// a * b / c rounded to the nearest integer (halves away from zero), from a
// 64-bit product; -1 when c is 0 or the result leaves the int range.
int MulDiv(int a, int b, int c);

// True for the wide half-height formats (wider than 700 pixels, 201 to 299
// rows), whose rows are fields of a full picture.
bool IsHalfHeightField(int pictureWidth, int pictureHeight);

// The page for a picture of the given pixel size at zoom percent, aligned
// left, centred or right (anything else counts as centred), with the free
// text at point size textSize. A zoom of 0 or less gives an empty picture.
PageLayout ComputePageLayout(int pictureWidth, int pictureHeight, int zoom, int align,
                             int textSize);

}  // namespace printlayout
