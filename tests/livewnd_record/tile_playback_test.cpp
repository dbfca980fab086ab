// A tile playing a recording: the file's first picture shown by PlayReady,
// playback through the frame pump to the end of the file, and files that
// are not recordings.
#include "livewnd/CKVXLiveWnd.h"
#include "livewnd/CTilePlayback.h"
#include "livewnd/devsim_process.h"
#include "livewnd_wnd/tile_test_util.h"
#include "platform/periodic_timer.h"
#include "rec_fixture.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The MPEG-4 fixture as a recording: one frame per picture, 25 per second.
QString WriteFixtureRecording(const QString& path) {
    const tiletest::Bytes es = tiletest::ReadFile(KX_STREAM_FIXTURES "/testsrc-352x240.m4v");
    std::vector<std::vector<std::uint8_t>> frames;
    std::uint32_t n = 0;
    for (const tiletest::M4vFrame& f : tiletest::SplitM4v(es)) {
        tiletest::FrameSpec spec;
        spec.flags = f.key ? 0x00 : 0x01;
        spec.sequence = n;
        spec.time = 1000 + n / 25;
        spec.pts90k = 90000 + 3600ull * n;
        spec.name = "Yard";
        frames.push_back(tiletest::BuildFrame(spec, f.data));
        ++n;
    }
    rectest::WriteKvx(path, frames, 4, "Yard");
    return path;
}

class TilePlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        host.resize(400, 300);
        tile = std::make_unique<CKVXLiveWnd>(dir.path() + "/", &host, dir.filePath("k.ini"));
        tile->ReadConfig();
        ASSERT_TRUE(tile->InitView(0, 0, 352, 240, 352, 240));
        tile->SetShowRect(10, 10, 352, 240, 0);
        host.show();
        tile->show();
        playback = std::make_unique<CTilePlayback>(*tile);
    }
    void TearDown() override {
        playback.reset();
        tile.reset();
    }

    QTemporaryDir dir;
    QWidget host;
    std::unique_ptr<CKVXLiveWnd> tile;
    std::unique_ptr<CTilePlayback> playback;
};

TEST_F(TilePlaybackTest, PlaysARecordingThroughThePumpToItsEnd) {
    const QString path = WriteFixtureRecording(dir.filePath("yard.kvx"));
    ASSERT_TRUE(playback->PlayFile(0, 1, -1, path, false));
    EXPECT_EQ(tile->m_bPause, 1);
    EXPECT_EQ(tile->m_bFilePlay, 1);
    EXPECT_EQ(tile->m_bLive, 0);
    EXPECT_EQ(tile->m_nChannel, 4);
    EXPECT_EQ(tile->GetCHName(), QStringLiteral("Yard"));
    EXPECT_EQ(playback->GetPlayCurrentFrameNum(), -1);

    // The first picture needs the pipeline's format change and a key frame
    // after it: the one at entry 25.
    playback->PlayReady();
    EXPECT_EQ(tile->Pipeline().PicturesShown(), 1);
    EXPECT_EQ(playback->GetPlayCurrentFrameNum(), 25);
    EXPECT_EQ(tile->m_bStepMode, 1);
    EXPECT_EQ(tile->m_bHasVideo, 1);

    platform::PeriodicTimer timer;
    livewnd::CLivePump pump(timer);
    pump.Add(playback.get());
    pump.Add(&tile->Pipeline());
    ASSERT_TRUE(pump.Start());
    const int before = tile->Pipeline().PicturesShown();
    tile->SetCHCmd(20, true, 0);  // play forwards
    EXPECT_EQ(tile->m_bStepMode, 0);
    EXPECT_EQ(tile->m_bPause, 0);
    streamtest::Spin(8000, [&] { return tile->m_bPause != 0; });
    pump.Remove(playback.get());
    pump.Remove(&tile->Pipeline());
    pump.Stop();
    EXPECT_EQ(tile->m_bPause, 1);  // the end of the file pauses the tile
    EXPECT_EQ(playback->GetPlayCurrentFrameNum(), 74);
    // PlayReady leaves the picture undecodable, so showing resumes at the
    // next key frame (entry 50) and runs to the end.
    EXPECT_GE(tile->Pipeline().PicturesShown() - before, 20);
    EXPECT_LE(tile->Pipeline().PicturesShown() - before, 25);
}

TEST_F(TilePlaybackTest, SpeedCommandReachesThePlayerAndCloseEndsTheFile) {
    const QString path = WriteFixtureRecording(dir.filePath("yard.kvx"));
    ASSERT_TRUE(playback->PlayFile(0, 1, -1, path, false));
    tile->SetCHCmd(17, false, 4);
    EXPECT_EQ(playback->Player().Speed(), 4);
    playback->SetSpeed(2);
    EXPECT_EQ(playback->Player().Speed(), 2);
    EXPECT_TRUE(playback->Player().IsFilePlay());
    tile->CHClose();
    EXPECT_FALSE(playback->Player().IsFilePlay());
    EXPECT_EQ(tile->m_bFilePlay, 0);
}

TEST_F(TilePlaybackTest, FilesThatAreNotRecordingsLeaveTheNoVideoState) {
    QFile junk(dir.filePath("junk.kvx"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(500, 'J'));
    junk.close();
    for (const QString& path : {junk.fileName(), dir.filePath("missing.kvx")}) {
        EXPECT_FALSE(playback->PlayFile(0, 1, -1, path, false));
        EXPECT_EQ(tile->m_bPause, 1);
        EXPECT_EQ(tile->m_bHasVideo, 0);
        EXPECT_FALSE(tile->NoVideoText().isEmpty());
        playback->SetPlay(true);
        for (int i = 0; i < 20; ++i) {
            playback->ReadFrame();
            tile->ReceiveFrameCheck(true);
        }
        EXPECT_EQ(tile->Pipeline().PicturesShown(), 0);
    }
}

}  // namespace
