// What the tooltip layout needs from a display: text and picture sizes, and
// somewhere to draw. The tooltip window implements both over QPainter; tests
// use fixed fake metrics and record the drawing.
#pragma once

#include "uictrl/markup/TipTypes.h"

#include <QString>

namespace tipmarkup {

class ITipMetrics {
public:
    virtual ~ITipMetrics() = default;
    // Height and average character width of the tooltip's own font.
    virtual int TextHeight() const = 0;
    virtual int AverageCharWidth() const = 0;
    // Extent of one run in the given font (no tab expansion).
    virtual TipSize TextExtent(const QString& text, const TipFont& font) const = 0;
    // Size of a picture as drawn; 0 by 0 when it can't be found.
    virtual TipSize PictureSize(const TipPicture& picture) const = 0;
};

class ITipPainter {
public:
    virtual ~ITipPainter() = default;
    // A run with its top-left corner at (x, y); opaque runs fill their
    // extent with the back colour first.
    virtual void DrawRun(int x, int y, const QString& text, const TipFont& font, Colorref textColor,
                         bool opaque, Colorref backColor) = 0;
    // A one-pixel horizontal line from x1 up to (not including) x2.
    virtual void DrawHorzLine(int x1, int x2, int y, Colorref color) = 0;
    virtual void DrawPicture(const TipPicture& picture, const TipRect& rect) = 0;
};

}  // namespace tipmarkup
