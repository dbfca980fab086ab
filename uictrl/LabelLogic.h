// The label's gradient bands, text layout flags and link check, kept apart
// from the widget so they can be checked against tables.
#pragma once

#include "uictrl/UtrixColor.h"
#include "uictrl/UtrixExport.h"

#include <QRect>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace utrix {

// Static control styles that decide the text layout.
constexpr unsigned SS_LEFT = 0x0;
constexpr unsigned SS_CENTER = 0x1;
constexpr unsigned SS_RIGHT = 0x2;
constexpr unsigned SS_LEFTNOWORDWRAP = 0xC;
constexpr unsigned SS_CENTERIMAGE = 0x200;

struct GradientBand {
    QRect rect;
    COLORREF colour;
    bool operator==(const GradientBand&) const = default;
};

// A horizontal gradient in at most `steps` bands (no more than the width),
// each channel stepping in 8-bit fixed point; the last band reaches the right
// edge.
UTRIX_API std::vector<GradientBand> GradientBands(const QRect& r, COLORREF start, COLORREF end,
                                                  int steps);

// Qt text flags for a static style and its text.
UTRIX_API int LabelTextFlags(unsigned style, const QString& text);

enum class LinkKind { None = 0, Web = 1, Mail = 2 };

// The address a link click may open: an http(s) address with a host, or a
// mailto address. Anything else (a program, a file, a bare word) opens
// nothing.
UTRIX_API std::optional<QUrl> LabelLinkUrl(LinkKind kind, const QString& target,
                                           const QString& text);

}  // namespace utrix
