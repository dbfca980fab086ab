/*
 * Turns label settings into values a painter or link opener can use: colour bands for a gradient,
 * Qt text flags for a static control style, and a checked URL. The functions are independent of
 * each other and keep no state between calls apart from compiled patterns.
 */
#include "uictrl/LabelLogic.h"

#include <QRegularExpression>

#include <algorithm>

namespace utrix {

std::vector<GradientBand> GradientBands(const QRect& r, COLORREF start, COLORREF end, int steps) {
    std::vector<GradientBand> bands;
    const int width = r.width();
    if (width <= 0 || steps <= 0) {
        return bands;
    }
    // With no more steps than pixels, bandWidth below is at least 1.
    steps = std::min(steps, width);
    int value[3];
    int delta[3];
    for (int c = 0; c < 3; ++c) {
        const int s = int((start >> (8 * c)) & 0xFF);
        const int e = int((end >> (8 * c)) & 0xFF);
        value[c] = s << 8;
        // Channels are kept in 1/256 units so that small slopes survive integer division. From 0
        // to 255 in 4 steps delta is 16320, giving 0, 63, 127 and 191; the end colour itself is
        // not reached.
        delta[c] = (e - s) * 256 / steps;
    }
    const int bandWidth = width / steps;
    for (int i = 0; i < steps; ++i) {
        const int left = r.left() + i * bandWidth;
        // The last band takes the rest of the division: width 10 in 4 steps gives widths 2, 2, 2
        // and 4.
        const int right = i == steps - 1 ? r.right() : left + bandWidth - 1;
        const COLORREF colour = COLORREF(value[0] >> 8) | (COLORREF(value[1] >> 8) << 8) |
                                (COLORREF(value[2] >> 8) << 16);
        bands.push_back({QRect(QPoint(left, r.top()), QPoint(right, r.bottom())), colour});
        for (int c = 0; c < 3; ++c) {
            value[c] += delta[c];
        }
    }
    return bands;
}

int LabelTextFlags(unsigned style, const QString& text) {
    int flags;
    switch (style & 0x1F) {
        case SS_CENTER:
            flags = Qt::AlignHCenter | Qt::TextWordWrap;
            break;
        case SS_RIGHT:
            flags = Qt::AlignRight | Qt::TextWordWrap;
            break;
        case SS_LEFTNOWORDWRAP:
            flags = Qt::AlignLeft;
            break;
        default:
            flags = Qt::AlignLeft | Qt::TextWordWrap;
            break;
    }
    if (text.contains(QLatin1Char('\t'))) {
        flags |= Qt::TextExpandTabs;
    }
    // Centring overrides the left or right alignment chosen above. Text without a CR LF pair
    // becomes one vertically centred line; text with one keeps its wrapping flag and is aligned to
    // the top.
    if (style & SS_CENTERIMAGE) {
        flags &= ~(Qt::AlignLeft | Qt::AlignRight);
        flags |= Qt::AlignHCenter;
        if (!text.contains(QLatin1String("\r\n"))) {
            flags &= ~Qt::TextWordWrap;
            flags |= Qt::AlignVCenter | Qt::TextSingleLine;
            return flags;
        }
    }
    return flags | Qt::AlignTop;
}

std::optional<QUrl> LabelLinkUrl(LinkKind kind, const QString& target, const QString& text) {
    QString address;
    if (kind == LinkKind::Web) {
        address = target.isEmpty() ? text : target;
    } else if (kind == LinkKind::Mail) {
        address = QStringLiteral("mailto:") + text;
    } else {
        return std::nullopt;
    }
    // Trimming comes first because the pattern below refuses any space, along with control
    // characters, quotes, angle brackets, backslashes and backticks.
    address = address.trimmed();
    static const QRegularExpression bad(QStringLiteral("[\\x00-\\x20\\x7f\"<>\\\\`]"));
    if (address.contains(bad)) {
        return std::nullopt;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    // From here the scheme decides, not the kind, so a Web target may also be a mailto link. Text
    // without a scheme matches neither branch and gives no link.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty()) {
            return std::nullopt;
        }
        return url;
    }
    if (scheme == QLatin1String("mailto")) {
        static const QRegularExpression mail(
            QStringLiteral("^[^@?/:]+@[A-Za-z0-9.-]+\\.[A-Za-z0-9-]+(\\?.*)?$"));
        // Path and query are joined again so that one pattern covers both: a single @ before the
        // query, a domain with a dot, then anything after an optional question mark.
        if (!mail.match(url.path() + (url.hasQuery() ? "?" + url.query() : QString())).hasMatch()) {
            return std::nullopt;
        }
        return url;
    }
    return std::nullopt;
}

}  // namespace utrix
