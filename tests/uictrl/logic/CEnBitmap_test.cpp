/*
 * Writes small pictures to a temporary folder and loads them back, checking that transparency is
 * flattened onto a background colour and that failed loads leave the bitmap null.
 */
#include "uictrl/CEnBitmap.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

TEST(CEnBitmapTest, LoadsOnceOntoTheBackground) {
    QTemporaryDir dir;
    QImage alpha(4, 4, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    alpha.setPixel(0, 0, qRgba(255, 0, 0, 255));
    ASSERT_TRUE(alpha.save(dir.path() + "/a.png"));
    CEnBitmap bmp;
    EXPECT_FALSE(bmp.LoadImageA(dir.path() + "/missing.png"));
    EXPECT_TRUE(bmp.IsNull());
    // The missing file above left the object empty, so this load may still succeed; once filled,
    // it refuses another.
    ASSERT_TRUE(bmp.LoadImageA(dir.path() + "/a.png", 0xFF0000));
    EXPECT_EQ(bmp.Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bmp.Image().pixel(3, 3), qRgb(0, 0, 255));  // background 0xFF0000 is blue
    EXPECT_FALSE(bmp.LoadImageA(dir.path() + "/a.png"));  // already holds one
    QFile junk(dir.path() + "/junk.png");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    CEnBitmap bad;
    EXPECT_FALSE(bad.LoadImageA(dir.path() + "/junk.png"));
    EXPECT_TRUE(bad.IsNull());
}

}  // namespace
