// The colour popup's table, keyboard moves, cell lookup and placement, kept
// apart from the window so they can be checked against tables.
#pragma once

#include "uictrl/UtrixColor.h"
#include "uictrl/UtrixExport.h"

#include <QPoint>
#include <QRect>

namespace utrix {

struct ColourTableEntry {
    COLORREF crColour;
    const char* szName;
};

constexpr int kColourCount = 40;
constexpr int kColourColumns = 8;
constexpr int kColourRows = 5;

// Cell indices besides 0..39.
constexpr int kCellNone = -1;
constexpr int kCellCustom = -2;
constexpr int kCellDefault = -3;

UTRIX_API const ColourTableEntry& ColourEntry(int index);

enum class NavKey { Left, Right, Up, Down };

// The cell an arrow key moves to from current, with or without the
// "Automatic" (default) and "More Colors..." (custom) cells.
UTRIX_API int ColourNavigate(int current, NavKey key, bool hasDefault, bool hasCustom);

// The cell chosen when the popup opens on colour c.
UTRIX_API int ColourCellFor(COLORREF c, bool hasDefault, bool hasCustom);

// Grid index for a row and column, or -1 outside the grid.
UTRIX_API int ColourGridIndex(int row, int column);

// Where a popup of the given size opens below the picker so that it stays on
// the screen: pulled back from the right and left edges, and above the picker
// when it would pass the bottom.
UTRIX_API QPoint PlaceColourPopup(QPoint anchor, QSize size, const QRect& screen, int pickerTop);

}  // namespace utrix
