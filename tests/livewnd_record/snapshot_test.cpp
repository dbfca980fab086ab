// A whole snapshot: picture stretched to the output size, caption burnt in,
// written where and as the name says; read back with identify and djpeg.
#include "jpeg_support.h"
#include "livewnd/record/SnapshotPicture.h"
#include "rec_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace livewnd;

namespace {

// Blue-green-red rows from the top: dark blue above, a bright bar below.
std::vector<std::uint8_t> Picture(int w, int h) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bgr[(static_cast<std::size_t>(y) * w + x) * 3];
            const bool low = y >= h / 2;
            p[0] = low ? 40 : 120;  // blue
            p[1] = low ? 200 : 20;  // green
            p[2] = low ? 220 : 20;  // red
        }
    }
    return bgr;
}

TEST(Snapshot, WideHalfHeightPictureIsSavedDoubledWithItsCaption) {
    rectest::UseUtc();
    QTemporaryDir dir;
    const auto bgr = Picture(704, 240);
    SnapshotRequest request;
    request.picture = FramePicture{bgr.data(), false, 704, 240, 704 * 3};
    request.camera = QStringLiteral("Front");
    request.channel = 5;
    request.lastFrame = rectest::Utc(2024, 3, 9, 8, 7, 6);
    request.mpeg4 = false;
    request.live = true;
    request.folder = dir.path() + QStringLiteral("/Image");

    const QString first = SaveJpeg(request);
    const QString second = SaveJpeg(request);
    EXPECT_EQ(first, request.folder + QStringLiteral("/CH05 Front 2024-03-09 08-07-06.jpg"));
    EXPECT_EQ(second, request.folder + QStringLiteral("/CH05 Front 2024-03-09 08-07-06_1.jpg"));
    EXPECT_EQ(jpegtest::Identify(first), QStringLiteral("704 480 75 sRGB"));
    EXPECT_TRUE(jpegtest::IsBaseline(rectest::ReadAll(first)));

    const jpegtest::Pixels px = jpegtest::Decode(first);
    ASSERT_EQ(px.width, 704);
    ASSERT_EQ(px.height, 480);
    auto at = [&](int x, int y, int c) {
        return px.data[(static_cast<std::size_t>(y) * 704 + x) * 3 + c];
    };
    // The lower half of the doubled picture keeps the source colours.
    EXPECT_NEAR(at(400, 360, 0), 220, 10);
    EXPECT_NEAR(at(400, 360, 1), 200, 10);
    EXPECT_NEAR(at(400, 360, 2), 40, 10);
    EXPECT_NEAR(at(400, 100, 2), 120, 10);
    // The caption line puts bright text into the dark top-left corner, and
    // nothing below its band.
    int bright = 0;
    for (int y = 3; y < 30; ++y) {
        for (int x = 5; x < 300; ++x) {
            bright += at(x, y, 0) > 200 && at(x, y, 1) > 200 && at(x, y, 2) > 200;
        }
    }
    EXPECT_GT(bright, 50);
    int brightBelow = 0;
    for (int y = 40; y < 200; ++y) {
        for (int x = 5; x < 300; ++x) {
            brightBelow += at(x, y, 0) > 200 && at(x, y, 1) > 200;
        }
    }
    EXPECT_EQ(brightBelow, 0);

    const QImage image = SnapshotImage(request.picture, QStringLiteral("Front (L : x)"));
    EXPECT_EQ(image.size(), QSize(704, 480));
    SnapshotRequest empty = request;
    empty.picture = FramePicture{};
    EXPECT_TRUE(SaveJpeg(empty).isEmpty());
    EXPECT_EQ(QDir(request.folder).entryList(QDir::Files).size(), 2);
}

}  // namespace
