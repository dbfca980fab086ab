/*
 * Works out cells and positions for a colour popup without keeping state: results depend on the
 * arguments and a constant table alone. A cell is a table index or one of the negative codes, and
 * the two optional cells count only when the caller's flags say they exist. Keyboard moves treat
 * the cells as a ring in the order default, grid, custom, so the two edge helpers must agree with
 * the branches for the special cells.
 */
#include "uictrl/ColourPopupLogic.h"

namespace utrix {

namespace {

// Red in the low byte; "Pale green " keeps its trailing space.
constexpr ColourTableEntry kColours[kColourCount] = {
    {0x000000, "Black"},
    {0x002AA5, "Brown"},
    {0x404000, "Dark Olive Green"},
    {0x005500, "Dark Green"},
    {0x5E0000, "Dark Teal"},
    {0x8B0000, "Dark blue"},
    {0x82004B, "Indigo"},
    {0x282828, "Dark grey"},
    {0x00008B, "Dark red"},
    {0x2068FF, "Orange"},
    {0x008B8B, "Dark yellow"},
    {0x009300, "Green"},
    {0x8E8E38, "Teal"},
    {0xFF0000, "Blue"},
    {0xC07B7B, "Blue-grey"},
    {0x666666, "Grey - 40"},
    {0x0000FF, "Red"},
    {0x5BADFF, "Light orange"},
    {0x32CD32, "Lime"},
    {0x71B33C, "Sea green"},
    {0xD4FF7F, "Aqua"},
    {0xC09E7D, "Light blue"},
    {0x800080, "Violet"},
    {0x7F7F7F, "Grey - 50"},
    {0xCBC0FF, "Pink"},
    {0x00D7FF, "Gold"},
    {0x00FFFF, "Yellow"},
    {0x00FF00, "Bright green"},
    {0xD0E040, "Turquoise"},
    {0xFFFFC0, "Skyblue"},
    {0x480048, "Plum"},
    {0xC0C0C0, "Light grey"},
    {0xE1E4FF, "Rose"},
    {0x8CB4D2, "Tan"},
    {0xE0FFFF, "Light yellow"},
    {0x98FB98, "Pale green "},
    {0xEEEEAF, "Pale turquoise"},
    {0x8B8368, "Pale blue"},
    {0xFAE6E6, "Lavender"},
    {0xFFFFFF, "White"},
};

// Leaving the grid before its start: the default cell, else the custom cell,
// else the last colour.
int BeforeGrid(bool hasDefault, bool hasCustom) {
    return hasDefault ? kCellDefault : hasCustom ? kCellCustom : kColourCount - 1;
}

// Leaving it after its end: the custom cell, else the default cell, else the
// first colour.
int AfterGrid(bool hasDefault, bool hasCustom) {
    return hasCustom ? kCellCustom : hasDefault ? kCellDefault : 0;
}

}  // namespace

const ColourTableEntry& ColourEntry(int index) {
    // An index outside the table, the negative cell codes included, yields entry 0, so the
    // reference is always valid.
    return kColours[index >= 0 && index < kColourCount ? index : 0];
}

int ColourNavigate(int current, NavKey key, bool hasDefault, bool hasCustom) {
    const bool forward = key == NavKey::Right || key == NavKey::Down;
    if (current == kCellDefault && hasDefault) {
        return forward ? 0 : (hasCustom ? kCellCustom : kColourCount - 1);
    }
    if (current == kCellCustom && hasCustom) {
        return forward ? (hasDefault ? kCellDefault : 0) : kColourCount - 1;
    }
    // A special cell whose flag is off also ends up here, because its branch above did not take
    // it.
    if (current < 0 || current >= kColourCount) {
        // No current cell: start from the grid's own ends.
        return forward ? 0 : kColourCount - 1;
    }
    int next = current;
    switch (key) {
        case NavKey::Left:
            next = current - 1;
            break;
        case NavKey::Right:
            next = current + 1;
            break;
        case NavKey::Up:
            next = current - kColourColumns;
            break;
        case NavKey::Down:
            next = current + kColourColumns;
            break;
    }
    // A row move can overshoot, and the column is then dropped: with no special cells, Up from 3
    // gives -5 and lands on 39, while Down from 35 gives 43 and lands on 0. Returned raw, -1 to -3
    // would be read as cell codes.
    if (next < 0) {
        return BeforeGrid(hasDefault, hasCustom);
    }
    if (next >= kColourCount) {
        return AfterGrid(hasDefault, hasCustom);
    }
    return next;
}

int ColourCellFor(COLORREF c, bool hasDefault, bool hasCustom) {
    if (c == kColorAuto && hasDefault) {
        return kCellDefault;
    }
    for (int i = 0; i < kColourCount; ++i) {
        if (kColours[i].crColour == c) {
            return i;
        }
    }
    return hasCustom ? kCellCustom : kCellNone;
}

int ColourGridIndex(int row, int column) {
    // The column needs its own check: row 0, column 9 would otherwise give index 9, which is row
    // 1, column 1.
    if (row < 0 || column < 0 || row >= kColourRows || column >= kColourColumns) {
        return kCellNone;
    }
    const int index = row * kColourColumns + column;
    return index < kColourCount ? index : kCellNone;
}

QPoint PlaceColourPopup(QPoint anchor, QSize size, const QRect& screen, int pickerTop) {
    QPoint at = anchor;
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, x 1850
    // with width 200 reaches 2050, past 1920, so x becomes 1720.
    if (at.x() + size.width() > screen.right() + 1) {
        at.setX(screen.right() + 1 - size.width());
    }
    // Tested after the right edge, so a popup wider than the screen keeps its left side visible.
    if (at.x() < screen.left()) {
        at.setX(screen.left());
    }
    if (at.y() + size.height() > screen.bottom() + 1) {
        at.setY(pickerTop - size.height());
    }
    return at;
}

}  // namespace utrix
