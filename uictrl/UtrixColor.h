// Colours as the Utrix controls take them: COLORREF values (0x00BBGGRR), the
// automatic colour, and the conversions to and from QColor. Header only, so
// the display-free logic and the controls share it.
#pragma once

#include "platform/colorref.h"

#include <QColor>

#include <cstdint>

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

}  // namespace utrix
