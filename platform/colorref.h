// Colour values as the original platform stores them (COLORREF, 0x00BBGGRR:
// red in the low byte) and their Qt forms (QRgb is 0xAARRGGBB). The high
// byte of a COLORREF selects palette modes there; it is ignored here and a
// converted colour is always opaque.
#pragma once

#include <QColor>
#include <QRgb>

#include <cstdint>

namespace platform {

using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorref(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}

constexpr std::uint8_t ColorrefRed(COLORREF c) {
    return static_cast<std::uint8_t>(c & 0xFFu);
}
constexpr std::uint8_t ColorrefGreen(COLORREF c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFFu);
}
constexpr std::uint8_t ColorrefBlue(COLORREF c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFFu);
}

constexpr QRgb ColorrefToRgb(COLORREF c) {
    return qRgb(ColorrefRed(c), ColorrefGreen(c), ColorrefBlue(c));
}

// Alpha is dropped: a COLORREF has none.
constexpr COLORREF RgbToColorref(QRgb rgb) {
    return MakeColorref(static_cast<std::uint8_t>(qRed(rgb)),
                        static_cast<std::uint8_t>(qGreen(rgb)),
                        static_cast<std::uint8_t>(qBlue(rgb)));
}

inline QColor ColorrefToQColor(COLORREF c) {
    return QColor::fromRgb(ColorrefToRgb(c));
}

inline COLORREF QColorToColorref(const QColor& color) {
    return RgbToColorref(color.rgb());
}

}  // namespace platform
