// The JPEG writer and the snapshot names, times and picture copy, checked
// with ImageMagick and djpeg as outside readers.
#include "jpeg_support.h"
#include "livewnd/record/JpegFile.h"
#include "livewnd/record/Snapshot.h"
#include "rec_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <utility>

using namespace livewnd;

namespace {

// Writes JPEGs through WriteRgbJpeg and reads them back with outside tools, then checks snapshot
// names, time texts, output sizes and frame copies against fixed values. The fixture gives its
// tests a temporary folder and collects the writer's messages in a vector, so a test can tell a
// reported failure from one that is only returned as false. The SnapshotText and SnapshotCopy
// tests need neither and run without the fixture.
struct Message {
    QString caption;
    QString text;
};

class JpegTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The lambda keeps a pointer to this fixture, so the sink must not outlive it; TearDown
        // takes it out again.
        SetJpegMessageSink([this](const QString& caption, const QString& text) {
            messages.push_back({caption, text});
        });
    }
    void TearDown() override { SetJpegMessageSink(nullptr); }

    QTemporaryDir dir;
    std::vector<Message> messages;
};

// Eight vertical colour bars, red-green-blue.
std::vector<std::uint8_t> Bars(int w, int h) {
    static const std::uint8_t colours[8][3] = {{0, 0, 0},     {255, 255, 255}, {255, 255, 0},
                                               {0, 255, 255}, {0, 255, 0},     {255, 0, 255},
                                               {255, 0, 0},   {0, 0, 255}};
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // x * 8 / w maps a column to bars 0 to 7. At width 352 each bar is 44 columns wide: x
            // = 43 gives bar 0, x = 44 gives bar 1 and x = 351 gives bar 7.
            const auto* c = colours[x * 8 / w];
            std::copy(c, c + 3, px.begin() + (static_cast<std::ptrdiff_t>(y) * w + x) * 3);
        }
    }
    return px;
}

TEST_F(JpegTest, WritesBaselineQuality75ThatDecodesToThePicture) {
    const QString path = dir.path() + QStringLiteral("/bars.jpg");
    const auto px = Bars(352, 240);
    ASSERT_TRUE(WriteRgbJpeg(path, px.data(), 352, 240, true, 75));
    EXPECT_EQ(jpegtest::Identify(path), QStringLiteral("352 240 75 sRGB"));
    EXPECT_TRUE(jpegtest::IsBaseline(rectest::ReadAll(path)));
    const jpegtest::Pixels decoded = jpegtest::Decode(path);
    ASSERT_EQ(decoded.width, 352);
    ASSERT_EQ(decoded.height, 240);
    // 352 * 240 * 3 bytes also proves that three channels came back; the indexing below relies on
    // this size.
    ASSERT_EQ(decoded.data.size(), px.size());
    // Away from the bar edges the colours come back within JPEG's error.
    for (int bar = 0; bar < 8; ++bar) {
        // The middle column of the bar on row 120, 22 columns in from its left edge. Bar 3 gives
        // column 154 and byte (42240 + 154) * 3 = 127182.
        const std::size_t at = (120u * 352u + static_cast<std::size_t>(bar) * 44u + 22u) * 3u;
        for (int c = 0; c < 3; ++c) {
            // The tolerance absorbs compression loss but not swapped channels: the yellow and red
            // bars would miss by 255 if red and blue changed places.
            EXPECT_NEAR(decoded.data[at + c], px[at + c], 12) << "bar " << bar << " channel " << c;
        }
    }

    const QString grey = dir.path() + QStringLiteral("/grey.jpg");
    // The same RGB input with the colour flag off must give a grey file, not a colour file with
    // grey pixels.
    ASSERT_TRUE(WriteRgbJpeg(grey, px.data(), 352, 240, false, 75));
    EXPECT_EQ(jpegtest::Identify(grey), QStringLiteral("352 240 75 Gray"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(JpegTest, FailuresReachTheSinkAndLeaveNoFile) {
    const auto px = Bars(16, 16);
    // Null pixels and a zero width are turned down by the return value alone, so the sink stays
    // empty.
    EXPECT_FALSE(WriteRgbJpeg(dir.path() + QStringLiteral("/a.jpg"), nullptr, 16, 16, true, 75));
    EXPECT_FALSE(WriteRgbJpeg(dir.path() + QStringLiteral("/a.jpg"), px.data(), 0, 16, true, 75));
    EXPECT_TRUE(messages.empty());

    const QString unreachable = dir.path() + QStringLiteral("/no/such/folder/a.jpg");
    EXPECT_FALSE(WriteRgbJpeg(unreachable, px.data(), 16, 16, true, 75));
    // The size is asserted first because the next line indexes the vector.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("JpegFile :\nCan't open %1\n").arg(unreachable));

    // Wider than JPEG allows: libjpeg's fatal error comes back as a failure.
    const int wide = 70000;
    // One row is enough, and the buffer really holds all 70000 pixels, so only the width is at
    // fault. JPEG stores the width in 16 bits, which ends at 65535.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(wide) * 3, 128);
    const QString tooWide = dir.path() + QStringLiteral("/wide.jpg");
    EXPECT_FALSE(WriteRgbJpeg(tooWide, row.data(), wide, 1, true, 75));
    // Two, because the message about the unreachable folder is still in the vector.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].caption, QStringLiteral("JPEG Fatal Error"));
    EXPECT_FALSE(messages[1].text.isEmpty());
    EXPECT_FALSE(QFile::exists(tooWide));
}

TEST_F(JpegTest, SnapshotNamesTakeTheFirstFreeSuffix) {
    const QString first = SnapshotFilePath(dir.path(), 5, QStringLiteral("Front"),
                                           QStringLiteral("2024-01-01 09-30-00"));
    EXPECT_EQ(first, dir.path() + QStringLiteral("/CH05 Front 2024-01-01 09-30-00.jpg"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    // Existence alone makes the name taken.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = SnapshotFilePath(dir.path(), 5, QStringLiteral("Front"),
                                            QStringLiteral("2024-01-01 09-30-00"));
    EXPECT_EQ(second, dir.path() + QStringLiteral("/CH05 Front 2024-01-01 09-30-00_1.jpg"));
    QFile(second).open(QIODevice::WriteOnly);
    EXPECT_TRUE(SnapshotFilePath(dir.path(), 5, QStringLiteral("Front"),
                                 QStringLiteral("2024-01-01 09-30-00"))
                    .endsWith(QStringLiteral("_2.jpg")));
    // The slash turns into an underscore while the dots stay, so the name remains a single path
    // component inside the folder.
    EXPECT_EQ(SnapshotFilePath(dir.path(), 1, QStringLiteral("../up"), QStringLiteral("t")),
              dir.path() + QStringLiteral("/CH01 .._up t.jpg"));
}

TEST(SnapshotText, TimeMovesBackByTheZoneForMpeg4AlsoAcrossTheDate) {
    // Seoul is nine hours ahead of UTC with no daylight saving. TZ belongs to the whole process,
    // and tzset makes the C library read it again.
    setenv("TZ", "Asia/Seoul", 1);
    tzset();
    struct Case {
        std::time_t stamp;
        bool mpeg4;
        const char* expect;
    } cases[] = {
        {rectest::Utc(2024, 1, 1, 0, 30, 0), true, "2024-01-01 00-30-00"},
        {rectest::Utc(2024, 1, 1, 0, 30, 0), false, "2024-01-01 09-30-00"},
        {rectest::Utc(2024, 1, 1, 20, 0, 5), true, "2024-01-01 20-00-05"},  // local date is the 2nd
        {rectest::Utc(2024, 1, 1, 20, 0, 5), false, "2024-01-02 05-00-05"},
    };
    for (const Case& c : cases) {
        // With mpeg4 set, the text shows the UTC time. 20:00:05 UTC is 05:00:05 on the 2nd in
        // Seoul, and taking off nine hours must also bring the date back to the 1st.
        EXPECT_EQ(SnapshotTimeText(SnapshotTime(c.stamp, c.mpeg4, c.stamp)),
                  QString::fromLatin1(c.expect));
    }
    EXPECT_EQ(ZoneOffsetSeconds(rectest::Utc(2024, 6, 1, 0, 0, 0)), 9 * 3600);
    EXPECT_EQ(SnapshotCaption(QStringLiteral("Front"), QStringLiteral("T"), true),
              QStringLiteral("Front (L : T)"));
    EXPECT_EQ(SnapshotCaption(QStringLiteral("Front"), QStringLiteral("T"), false),
              QStringLiteral("Front (S : T)"));
    // Later tests in the same process must not inherit the Seoul zone.
    rectest::UseUtc();
}

TEST(SnapshotText, OutputSizeDoublesOnlyHalfHeightWidePictures) {
    struct Case {
        int w, h, ow, oh;
    } cases[] = {{704, 240, 704, 480}, {704, 288, 704, 576}, {352, 240, 352, 240},
                 {704, 480, 704, 480}, {720, 200, 720, 200}, {720, 300, 720, 300},
                 {700, 240, 700, 240}};
    for (const Case& c : cases) {
        int ow = 0;
        int oh = 0;
        // The rows that stay unchanged probe the limits: 700 is too narrow, 200 and 300 lie on
        // either side of the doubled heights 240 and 288, and 352 x 240 has the height but not the
        // width.
        SnapshotOutputSize(c.w, c.h, &ow, &oh);
        EXPECT_EQ(std::make_pair(ow, oh), std::make_pair(c.ow, c.oh)) << c.w << "x" << c.h;
    }
}

TEST(SnapshotCopy, CopyRefusesASmallBufferAndConvertsYuy2) {
    // 4 x 2 YUY2, mid grey, pitch wider than the row.
    std::vector<std::uint8_t> yuy2(2 * 12, 0);
    for (int y = 0; y < 2; ++y) {
        for (int i = 0; i < 8; i += 2) {
            // YUY2 alternates luma and chroma bytes. Chroma 128 means no colour, and video-range
            // luma 126 becomes (126 - 16) * 255 / 219, about 128. Bytes 8 to 11 of each row stay
            // zero as padding.
            yuy2[static_cast<std::size_t>(y * 12 + i)] = 126;
            yuy2[static_cast<std::size_t>(y * 12 + i + 1)] = 128;
        }
    }
    FramePicture pic{yuy2.data(), true, 4, 2, 12};
    // 24 bytes for the picture plus one guard byte that must keep its 0xEE.
    std::vector<std::uint8_t> out(4 * 2 * 3 + 1, 0xEE);
    // One byte too few is refused before anything is written, as the untouched first byte shows.
    EXPECT_EQ(CopyFrameImage(pic, out.data(), 4 * 2 * 3 - 1), -1);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(CopyFrameImage(pic, out.data(), 4 * 2 * 3), 0);
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(out[static_cast<std::size_t>(i)], 128, 1);
    }
    EXPECT_EQ(out[24], 0xEE);
    FramePicture none{};
    EXPECT_EQ(CopyFrameImage(none, out.data(), out.size()), -1);
}

}  // namespace
