#include "livewnd/picture/CDDrawRenderer.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <vector>

namespace livewnd {
namespace {

// A YUY2 picture whose even rows are dark and odd rows bright (combing),
// with a distinct last row so flips can be seen.
std::vector<uint8_t> CombedPicture(int w, int h) {
    std::vector<uint8_t> p(static_cast<size_t>(w * 2 * h));
    for (int r = 0; r < h; ++r) {
        const uint8_t y = r == h - 1 ? 16 : (r % 2 == 0 ? 60 : 200);
        for (int i = 0; i < w * 2; i += 2) {
            p[static_cast<size_t>(r * w * 2 + i)] = y;
            p[static_cast<size_t>(r * w * 2 + i + 1)] = 128;
        }
    }
    return p;
}

uint8_t SurfaceLuma(const std::vector<uint8_t>& s, int pitch, int x, int y) {
    return s[static_cast<size_t>(y * pitch + 2 * x)];
}

TEST(Renderer, InitRefusesWhatCannotBeShown) {
    CDDrawRenderer r;
    EXPECT_EQ(r.Init(nullptr, 0, 0, 0, 240, 352, 240, false), -1);
    EXPECT_EQ(r.Init(nullptr, 0, 0, 351, 240, 352, 240, false), -1);
    EXPECT_EQ(r.Init(nullptr, 0, 0, 1920, 1080, 352, 240, false), -1);
    r.FailNextInit();
    EXPECT_EQ(r.Init(nullptr, 0, 0, 352, 240, 352, 240, false), -1);
    EXPECT_FALSE(r.IsReady());
    r.Draw(nullptr, QString());  // not ready: nothing happens
    EXPECT_EQ(r.Init(nullptr, 0, 0, 352, 240, 352, 240, false), 0);
    EXPECT_TRUE(r.IsReady());
}

TEST(Renderer, DeinterlacesOnlyFullHeightPicturesWhenAsked) {
    struct Case {
        int w, h;
        bool flag;
        bool averaged;
    };
    const Case cases[] = {
        {352, 240, true, false}, {704, 480, true, true},  {704, 480, false, false},
        {704, 576, true, true},  {704, 288, true, false},
    };
    for (const Case& c : cases) {
        CDDrawRenderer r;
        ASSERT_EQ(r.Init(nullptr, 0, 0, c.w, c.h, c.w, c.h, false), 0);
        r.m_bDeinterlace = c.flag;
        const auto pic = CombedPicture(c.w, c.h);
        r.Draw(pic.data(), QString());
        int pitch = 0;
        const auto s = r.SurfaceCopy(&pitch);
        EXPECT_NE(pitch, c.w * 2) << "the surface has its own pitch";
        // Row 101 is odd and far from the caption.
        EXPECT_EQ(SurfaceLuma(s, pitch, c.w - 1, 101), c.averaged ? 60 : 200)
            << c.w << "x" << c.h << " flag " << c.flag;
        EXPECT_EQ(SurfaceLuma(s, pitch, c.w - 1, 100), 60);
    }
}

TEST(Renderer, FlipShowsTheLastRowOnTopWithTheCaptionUpright) {
    CDDrawRenderer r;
    ASSERT_EQ(r.Init(nullptr, 0, 0, 352, 240, 352, 240, true), 0);
    const auto pic = CombedPicture(352, 240);
    r.Draw(pic.data(), QStringLiteral("CAM"));
    int pitch = 0;
    const auto s = r.SurfaceCopy(&pitch);
    EXPECT_EQ(SurfaceLuma(s, pitch, 300, 0), 16) << "last picture row at the top";
    EXPECT_EQ(SurfaceLuma(s, pitch, 300, 239), 60);
    // The caption stays in the top-left corner: cyan luma appears there.
    bool captionTop = false;
    for (int y = 3; y < 23 && !captionTop; ++y) {
        for (int x = 5; x < 60; ++x) {
            captionTop = captionTop || SurfaceLuma(s, pitch, x, y) == 178;
        }
    }
    EXPECT_TRUE(captionTop);
}

TEST(Renderer, CaptionRendersOnceAndEmptyCaptionBlendsNothing) {
    CCaptionOverlay o;
    o.Init(5, 3, 352, 240, 18, 0xFFFF00, 0x0A000A, 0xFF00FF, 1042);
    EXPECT_EQ(o.BitmapWidth(), 200);
    EXPECT_EQ(o.BitmapHeight(), 20);
    EXPECT_EQ(o.FontFace(), QStringLiteral("굴림"));
    EXPECT_TRUE(o.SetText(false, QStringLiteral("카메라 1")));
    EXPECT_FALSE(o.SetText(false, QStringLiteral("카메라 1")));
    EXPECT_TRUE(o.SetText(true, QStringLiteral("카메라 1"))) << "size flag changed";
    EXPECT_EQ(o.RenderCount(), 2);

    CCaptionOverlay empty;
    empty.Init(5, 3, 352, 240, 18, 0xFFFF00, 0x0A000A, 0xFF00FF, 0x409);
    EXPECT_EQ(empty.FontFace(), QStringLiteral("Verdana"));
    empty.SetText(false, QString());
    std::vector<uint8_t> surface(352 * 2 * 240, 0x33);
    empty.Blend(surface.data(), 352 * 2, 352, 240);
    for (uint8_t b : surface) {
        ASSERT_EQ(b, 0x33);
    }
}

TEST(Renderer, CaptionOfAWidePictureIsTwiceAsLarge) {
    CCaptionOverlay small;
    small.Init(5, 3, 352, 240, 18, 0xFFFF00, 0x0A000A, 0xFF00FF, 0x409);
    CCaptionOverlay large;
    large.Init(5, 3, 704, 480, 18, 0xFFFF00, 0x0A000A, 0xFF00FF, 0x409);
    EXPECT_EQ(large.BitmapWidth(), 2 * small.BitmapWidth());
    EXPECT_EQ(large.BitmapHeight(), 2 * small.BitmapHeight());
    EXPECT_EQ(large.FontHeight(), 2 * small.FontHeight());
}

TEST(Renderer, NullPictureClearsAndPaintFillsTheDestination) {
    CDDrawRenderer r;
    ASSERT_EQ(r.Init(nullptr, 0, 0, 352, 240, 352, 240, false), 0);
    const auto pic = CombedPicture(352, 240);
    r.Draw(pic.data(), QString());
    r.Draw(nullptr, QString());
    int pitch = 0;
    const auto s = r.SurfaceCopy(&pitch);
    for (int y = 0; y < 240; y += 37) {
        EXPECT_EQ(SurfaceLuma(s, pitch, 200, y), 0);
    }
    r.Draw(pic.data(), QString());
    QImage window(352, 240, QImage::Format_RGB32);
    window.fill(Qt::red);
    {
        QPainter p(&window);
        r.Paint(p);
    }
    EXPECT_EQ(window.pixel(0, 0), qRgb(255, 0, 0)) << "the border is left to the tile";
    EXPECT_EQ(window.pixel(350, 120), qRgb(255, 0, 0));
    EXPECT_NE(window.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_NE(window.pixel(349, 237), qRgb(255, 0, 0));
    r.SetViewSize(704, 480);
    EXPECT_EQ(r.Destination().right, 702);
}

}  // namespace
}  // namespace livewnd
