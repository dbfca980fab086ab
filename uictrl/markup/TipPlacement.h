// Size, screen placement and shape of the tooltip balloon, as plain
// functions of the measured text, the size table, the styles and the
// direction, so they are tested without a window.
#pragma once

#include "uictrl/markup/TipTypes.h"

#include <array>
#include <cstdint>

namespace tipmarkup {

enum TipSizeIndex {
    kCornerWidth = 0,
    kCornerHeight,
    kMarginHorz,
    kMarginVert,
    kShadowX,
    kShadowY,
    kAnchorWidth,
    kAnchorHeight,
    kAnchorMargin,
    kBorderWidth,
    kBorderHeight,
    kSizeCount
};

enum TipStyleBits : std::uint32_t {
    kStyleAnchor = 0x01,
    kStyleShadow = 0x02,
    kStyleRounded = 0x04,
    kStyleVCenterText = 0x08,
    kStyleBottomText = 0x10,
    kStyleVCenterIcon = 0x20,
    kStyleBottomIcon = 0x40,
    kStyleNoActiveFollow = 0x100,
};

// Directions: where the body lies from the spot.
enum TipDirection : unsigned {
    kLeftTop = 0,
    kRightTop = 1,
    kLeftBottom = 2,
    kRightBottom = 3,
};

using TipSizes = std::array<unsigned, kSizeCount>;

TipSizes DefaultTipSizes(bool balloon);

// The window's box for a text and icon size (icon 0 by 0 when there is none).
TipSize TipBoxSize(TipSize text, TipSize icon, const TipSizes& sizes, std::uint32_t styles);

// True when the box fits the screen horizontally (vertically) in direction.
bool TestHorizDirection(int x, int width, int screenWidth, unsigned direction,
                        const TipSizes& sizes, TipRect& box);
bool TestVertDirection(int y, int height, int screenHeight, unsigned direction, TipRect& box);
unsigned GetNextHorizDirection(unsigned direction);
unsigned GetNextVertDirection(unsigned direction);

// The box beside the spot (screen coordinates). A direction that does not
// fit is switched, and the switch is written back for later tips.
TipRect CalculateInfoBoxRect(TipPoint spot, TipSize box, int screenWidth, int screenHeight,
                             const TipSizes& sizes, std::uint32_t styles, unsigned& direction);

// The balloon's outline in window coordinates.
struct TipShape {
    TipRect body;  // one pixel wider and higher than the drawn body
    bool rounded = false;
    int cornerWidth = 0;
    int cornerHeight = 0;
    bool anchor = false;
    std::array<TipPoint, 3> triangle{};  // spot, then two points on the body edge
    bool shadow = false;
    int shadowX = 0;
    int shadowY = 0;
};

TipShape GetWindowShape(TipSize box, TipPoint spotInWindow, const TipSizes& sizes,
                        std::uint32_t styles, unsigned direction);

}  // namespace tipmarkup
