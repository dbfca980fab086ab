// Small helpers shared by the Utrix controls: COLORREF values, control ids
// taken from object names, and numbered bitmaps from the resources.
#pragma once

#include "uictrl/UtrixExport.h"

#include "platform/colorref.h"

#include <QColor>
#include <QImage>

#include <cstdint>

class QWidget;

namespace utrix {

using COLORREF = platform::COLORREF;

// The "no colour of its own" value: the automatic colour, or "take the colour
// of a pixel" for bitmap transparency. QColor cannot hold it.
constexpr COLORREF kColorAuto = 0xFF000000;

constexpr COLORREF Rgb(int r, int g, int b) {
    return platform::MakeColorref(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                  static_cast<std::uint8_t>(b));
}

inline QColor FromColorRef(COLORREF c) {
    return platform::ColorrefToQColor(c);
}

inline COLORREF ToColorRef(const QColor& c) {
    return platform::QColorToColorref(c);
}

// The control id of a widget named "ctl_<id>", else 0.
UTRIX_API int ControlId(const QWidget* w);

// Sets the object name "ctl_<id>".
UTRIX_API void SetControlId(QWidget* w, int id);

// The bitmap numbered id (":/bmp/<id>.png"), null when there is none.
UTRIX_API QImage LoadBitmapResource(unsigned id);

}  // namespace utrix
