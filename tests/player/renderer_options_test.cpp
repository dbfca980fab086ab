// The live renderer as the player sets it up: no caption blended into the
// picture, and the picture drawn to (1, 1) - (width - 1, height - 1).
#include "livewnd/picture/CDDrawRenderer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sends a flat picture of two bytes a pixel through the live renderer and inspects the result,
// either byte by byte in a copy of its surface or as pixels painted into a QImage. Init comes
// first, then the setting under test, then Draw; only after that is there something to copy or
// paint.
std::vector<std::uint8_t> Grey(int w, int h) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 2);
    for (std::size_t i = 0; i < p.size(); i += 2) {
        p[i] = 120;
        p[i + 1] = 128;
    }
    return p;
}

TEST(PlayerRenderer, NoCaptionIsBlendedWhenItIsSwitchedOff) {
    const auto pic = Grey(352, 240);
    livewnd::CDDrawRenderer with;
    livewnd::CDDrawRenderer without;
    ASSERT_EQ(with.Init(nullptr, 1, 1, 352, 240, 354, 242, false), 0);
    ASSERT_EQ(without.Init(nullptr, 1, 1, 352, 240, 354, 242, false), 0);
    without.SetCaptionShown(false);
    with.Draw(pic.data(), QStringLiteral("Gate"));
    without.Draw(pic.data(), QStringLiteral("Gate"));
    int pitch = 0;
    const auto a = with.SurfaceCopy(&pitch);
    const auto b = without.SurfaceCopy(&pitch);
    // Proves that a caption does show in this setup; otherwise the comparison below would pass
    // without meaning anything.
    EXPECT_NE(a, b) << "the tile's renderer blends its caption";
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 352 * 2; ++x) {
            // Surface rows are pitch bytes apart, picture rows 704, so each side needs its own
            // stride.
            ASSERT_EQ(b[static_cast<std::size_t>(y) * pitch + x],
                      pic[static_cast<std::size_t>(y) * 704 + x]);
        }
    }
}

TEST(PlayerRenderer, DrawsInsideAOnePixelBorder) {
    const auto pic = Grey(352, 240);
    livewnd::CDDrawRenderer r;
    ASSERT_EQ(r.Init(nullptr, 1, 1, 352, 240, 354, 242, false), 0);
    r.SetDestinationInset(1);
    r.Draw(pic.data(), QString());
    QImage window(354, 242, QImage::Format_RGB32);
    window.fill(Qt::red);
    {
        // The painter must be gone before the pixels are read.
        QPainter p(&window);
        r.Paint(p);
    }
    EXPECT_EQ(window.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(window.pixel(353, 241), qRgb(255, 0, 0));
    EXPECT_NE(window.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_NE(window.pixel(352, 240), qRgb(255, 0, 0));
    // Catches a picture drawn one column too wide.
    EXPECT_EQ(window.pixel(353, 120), qRgb(255, 0, 0));
}

}  // namespace
