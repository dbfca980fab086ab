// Small helpers shared by the Utrix controls: COLORREF values, control ids
// taken from object names, and numbered bitmaps from the resources.
#pragma once

#include "uictrl/UtrixExport.h"

#include <QColor>
#include <QImage>

#include <cstdint>

class QWidget;

namespace utrix {

using COLORREF = std::uint32_t;

// The "no colour of its own" value: the automatic colour, or "take the colour
// of a pixel" for bitmap transparency. QColor cannot hold it.
constexpr COLORREF kColorAuto = 0xFF000000;

constexpr COLORREF Rgb(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// COLORREF keeps red in the low byte.
inline QColor FromColorRef(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline COLORREF ToColorRef(const QColor& c) {
    return Rgb(c.red(), c.green(), c.blue());
}

// The control id of a widget named "ctl_<id>", else 0.
UTRIX_API int ControlId(const QWidget* w);

// Sets the object name "ctl_<id>".
UTRIX_API void SetControlId(QWidget* w, int id);

// The bitmap numbered id (":/bmp/<id>.png"), null when there is none.
UTRIX_API QImage LoadBitmapResource(unsigned id);

}  // namespace utrix
