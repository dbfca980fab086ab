/*
 * Tests the label's decisions that need no widget: static style and text to Qt text flags, a
 * gradient cut into coloured bands, and a link target or text to an optional URL. Each function is
 * called directly with plain values.
 */
#include "uictrl/LabelLogic.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace utrix;

TEST(LabelLogic, TextFlagsFromTheStaticStyle) {
    struct Case {
        unsigned style;
        QString text;
        int flags;
    };
    // Vertical centring applies to single-line text only; a line break turns it back to top
    // alignment with wrapping. A tab in the text adds tab expansion.
    const Case cases[] = {
        {SS_LEFT, "a", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap},
        {SS_CENTER, "a", Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap},
        {SS_RIGHT, "a", Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap},
        {SS_LEFTNOWORDWRAP, "a", Qt::AlignLeft | Qt::AlignTop},
        {SS_LEFT, "a\tb", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs},
        {SS_CENTERIMAGE, "one line", Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine},
        {SS_CENTERIMAGE, "two\r\nlines", Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelTextFlags(c.style, c.text), c.flags) << c.style << " " << c.text.size();
    }
}

TEST(LabelLogic, GradientBandsInFixedPoint) {
    // 100 steps over 400 pixels: 4-pixel bands, red 0 -> 200 in steps of 2.
    const auto bands = GradientBands(QRect(0, 0, 403, 10), 0x000000, 0x0000C8, 100);
    ASSERT_EQ(bands.size(), 100u);
    EXPECT_EQ(bands[0], (GradientBand{QRect(0, 0, 4, 10), 0x000000}));
    EXPECT_EQ(bands[1].colour, 0x000002U);
    // Each step adds 200 * 256 / 100 = 512, which is 2 after the shift by eight bits. Band 99
    // therefore holds 198, and the end colour itself is not reached.
    EXPECT_EQ(bands[99].colour, 0x0000C6U);
    // 403 / 100 gives bands of 4 pixels, so the last starts at 99 * 4 = 396 and takes the 3 left
    // over as well.
    EXPECT_EQ(bands[99].rect, QRect(396, 0, 7, 10));  // the last band reaches the edge
    // Fewer pixels than steps: one band a pixel; descending channels.
    const auto narrow = GradientBands(QRect(0, 0, 10, 5), 0xFF0000, 0x000000, 100);
    ASSERT_EQ(narrow.size(), 10u);
    EXPECT_EQ(narrow[0].colour, 0xFF0000U);
    EXPECT_EQ(narrow[1].colour, 0xE50000U);  // (65280 - 6528) >> 8 = 229
    EXPECT_EQ(narrow[9].rect, QRect(9, 0, 1, 5));
    EXPECT_TRUE(GradientBands(QRect(0, 0, 0, 5), 0, 0xFFFFFF, 100).empty());
}

TEST(LabelLogic, LinksOpenOnlyWebAndMailAddresses) {
    struct Case {
        LinkKind kind;
        QString target, text;
        std::optional<QString> url;
    };
    // A given target is used before the text, so a refused target does not fall back to it. Web
    // links need an http or https scheme and a host, and kind None yields nothing even for a good
    // address.
    const Case cases[] = {
        {LinkKind::Web, "https://example.com/a?b=1", "x", "https://example.com/a?b=1"},
        {LinkKind::Web, "", "http://example.com", "http://example.com"},
        {LinkKind::Web, "", "calc.exe", std::nullopt},
        {LinkKind::Web, "", "/bin/sh -c reboot", std::nullopt},
        {LinkKind::Web, "file:///etc/passwd", "x", std::nullopt},
        {LinkKind::Web, "javascript:alert(1)", "x", std::nullopt},
        {LinkKind::Web, "http://", "x", std::nullopt},
        {LinkKind::Web, "http://exa mple.com", "x", std::nullopt},
        {LinkKind::Mail, "", "someone@example.com", "mailto:someone@example.com"},
        {LinkKind::Mail, "", "not an address", std::nullopt},
        {LinkKind::Mail, "", "a@b", std::nullopt},
        {LinkKind::None, "https://example.com", "x", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = LabelLinkUrl(c.kind, c.target, c.text);
        // Stopping here on a mismatch keeps the expected value below from being read when it is
        // empty.
        ASSERT_EQ(got.has_value(), c.url.has_value())
            << c.target.toStdString() << "|" << c.text.toStdString();
        if (got) {
            EXPECT_EQ(got->toString(), *c.url);
        }
    }
}

}  // namespace
