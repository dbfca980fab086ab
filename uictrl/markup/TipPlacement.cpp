/*
 * Works out how large a tooltip balloon is, where it goes and what outline it has, purely from its
 * arguments. TipBoxSize turns text and icon sizes into a window box, and CalculateInfoBoxRect puts
 * that box beside the spot, changing the caller's direction when the box does not fit.
 * GetWindowShape must then get that updated direction, or the triangle would be drawn on the wrong
 * edge of the body.
 */
#include "uictrl/markup/TipPlacement.h"

#include <algorithm>

namespace tipmarkup {

namespace {

bool IsRightward(unsigned direction) {
    return direction == kRightTop || direction == kRightBottom;
}

bool IsBelow(unsigned direction) {
    return direction == kLeftBottom || direction == kRightBottom;
}

// Table entries are unsigned, so they are capped at 65536 before the cast; a huge entry can then
// neither turn negative nor overflow when doubled.
int Size(const TipSizes& sizes, TipSizeIndex index) {
    return static_cast<int>(std::min(sizes[index], 1u << 16));
}

// The near edge lies one anchor margin past the spot and is clamped to the screen, so only the far
// edge can fail the fit test. With x 100, margin 16, width 200 and a wide screen, rightward gives
// 84 to 284 and leftward gives -84 to 116.
void PlaceHoriz(int x, int width, int screenWidth, unsigned direction, const TipSizes& sizes,
                TipRect& box) {
    const int margin = Size(sizes, kAnchorMargin);
    if (IsRightward(direction)) {
        box.left = std::max(0, x - margin);
        box.right = box.left + width;
    } else {
        box.right = std::min(x + margin, screenWidth);
        box.left = box.right - width;
    }
}

void PlaceVert(int y, int height, unsigned direction, TipRect& box) {
    if (IsBelow(direction)) {
        box.top = y;
        box.bottom = y + height;
    } else {
        box.bottom = y;
        box.top = y - height;
    }
}

}  // namespace

TipSizes DefaultTipSizes(bool balloon) {
    if (balloon) {
        // Values follow the order of TipSizeIndex, so a reordered enum needs both lists reordered
        // too.
        return {16, 16, 12, 12, 4, 4, 12, 16, 16, 1, 1};
    }
    return {0, 0, 3, 1, 0, 0, 0, 0, 0, 1, 1};
}

// With balloon sizes and a shadow, text of 100 by 20 and an icon of 16 by 16 give 16+100+12+24+4 =
// 156 wide and 20+16+24+4 = 64 high. The anchor height is added whether or not the anchor style is
// set, and GetWindowShape takes it off again in the same way.
TipSize TipBoxSize(TipSize text, TipSize icon, const TipSizes& sizes, std::uint32_t styles) {
    TipSize box = text;
    if (icon.cx > 0 || icon.cy > 0) {
        box.cx = icon.cx + text.cx + (text.cx != 0 ? Size(sizes, kMarginHorz) : 0);
        box.cy = std::max(icon.cy, text.cy);
    }
    box.cx += 2 * Size(sizes, kMarginHorz);
    box.cy += Size(sizes, kAnchorHeight) + 2 * Size(sizes, kMarginVert);
    if ((styles & kStyleShadow) != 0) {
        box.cx += Size(sizes, kShadowX);
        box.cy += Size(sizes, kShadowY);
    }
    return box;
}

bool TestHorizDirection(int x, int width, int screenWidth, unsigned direction,
                        const TipSizes& sizes, TipRect& box) {
    // The box is filled in even when the test fails; on success the caller uses it as the final
    // placement.
    PlaceHoriz(x, width, screenWidth, direction, sizes, box);
    return box.left >= 0 && box.right <= screenWidth;
}

bool TestVertDirection(int y, int height, int screenHeight, unsigned direction, TipRect& box) {
    PlaceVert(y, height, direction, box);
    return box.top >= 0 && box.bottom <= screenHeight;
}

unsigned GetNextHorizDirection(unsigned direction) {
    // Swaps left and right and keeps top or bottom; the mask keeps the index inside the table.
    static constexpr unsigned kNext[4] = {kRightTop, kLeftTop, kRightBottom, kLeftBottom};
    return kNext[direction & 3u];
}

unsigned GetNextVertDirection(unsigned direction) {
    // Swaps top and bottom and keeps left or right, so a horizontal placement made earlier stays
    // valid.
    static constexpr unsigned kNext[4] = {kLeftBottom, kRightBottom, kLeftTop, kRightTop};
    return kNext[direction & 3u];
}

TipRect CalculateInfoBoxRect(TipPoint spot, TipSize box, int screenWidth, int screenHeight,
                             const TipSizes& sizes, std::uint32_t styles, unsigned& direction) {
    direction &= 3u;
    TipRect rect;
    if (!TestHorizDirection(spot.x, box.cx, screenWidth, direction, sizes, rect)) {
        direction = GetNextHorizDirection(direction);
        // The switched side is not tested again, so a box that fits on neither side still gets a
        // placement.
        PlaceHoriz(spot.x, box.cx, screenWidth, direction, sizes, rect);
    }
    if (!TestVertDirection(spot.y, box.cy, screenHeight, direction, rect)) {
        direction = GetNextVertDirection(direction);
        PlaceVert(spot.y, box.cy, direction, rect);
    }
    if ((styles & kStyleShadow) != 0 && !IsRightward(direction)) {
        // The box width includes the shadow on the right. Moving a leftward box by that amount
        // puts the body's right edge, not the shadow's, one margin past the spot.
        const int dx = Size(sizes, kShadowX);
        const int dy = Size(sizes, kShadowY);
        rect = TipRect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    }
    return rect;
}

TipShape GetWindowShape(TipSize box, TipPoint spotInWindow, const TipSizes& sizes,
                        std::uint32_t styles, unsigned direction) {
    TipShape shape;
    shape.shadow = (styles & kStyleShadow) != 0;
    int width = box.cx;
    int height = box.cy;
    if (shape.shadow) {
        shape.shadowX = Size(sizes, kShadowX);
        shape.shadowY = Size(sizes, kShadowY);
        width -= shape.shadowX;
        height -= shape.shadowY;
    }
    const int anchorHeight = Size(sizes, kAnchorHeight);
    TipRect body{0, 0, width, height};
    if (IsBelow(direction)) {
        body.top += anchorHeight;
    } else {
        body.bottom -= anchorHeight;
    }
    // Only the reported body grows by one pixel; the triangle below uses the unextended edges.
    shape.body = TipRect{body.left, body.top, body.right + 1, body.bottom + 1};
    shape.rounded = (styles & kStyleRounded) != 0;
    shape.cornerWidth = Size(sizes, kCornerWidth);
    shape.cornerHeight = Size(sizes, kCornerHeight);
    shape.anchor = (styles & kStyleAnchor) != 0;
    if (shape.anchor) {
        const int margin = Size(sizes, kAnchorMargin);
        const int anchorWidth = Size(sizes, kAnchorWidth);
        // A body below the spot is met at its top edge, a body above it at its bottom edge.
        const int edgeY = IsBelow(direction) ? body.top : body.bottom;
        int x1 = 0;
        int x2 = 0;
        if (IsRightward(direction)) {
            // The base starts one margin in from the side nearest the spot and runs towards the
            // middle, from 16 to 28 with balloon sizes.
            x1 = body.left + margin;
            x2 = x1 + anchorWidth;
        } else {
            x1 = body.right - margin;
            x2 = x1 - anchorWidth;
        }
        shape.triangle = {spotInWindow, TipPoint{x1, edgeY}, TipPoint{x2, edgeY}};
    }
    return shape;
}

}  // namespace tipmarkup
