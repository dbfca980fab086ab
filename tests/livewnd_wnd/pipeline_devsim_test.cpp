// The pipeline end to end against devsim on loopback, driven by the 4 ms
// frame pump on its own thread: pictures at the camera's pace, JPEG, a size
// switch inside the stream, a dropped connection, a device that stops
// answering, and many connect/close cycles while the pump runs.
#include "livewnd/devsim_process.h"
#include "livewnd/pipeline/CFramePipeline.h"
#include "livewnd/pipeline/CLivePump.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "livewnd_wnd/tile_test_util.h"
#include "platform/periodic_timer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>

using livewnd::CFramePipeline;
using streamtest::DevsimProcess;
using streamtest::Spin;

namespace {

// The system clock, moved on by the test: seconds of silence in a moment.
class SkippingClock final : public platform::Clock {
public:
    std::uint32_t NowMs() const override {
        return platform::Clock::System().NowMs() + m_skipped.load();
    }
    void Skip(std::uint32_t ms) { m_skipped += ms; }

private:
    std::atomic<std::uint32_t> m_skipped{0};
};

struct Tile {
    explicit Tile(int channel, const platform::Clock& clock = platform::Clock::System())
        : pipeline(state, static_cast<platform::WPARAM>(channel), &display, clock) {
        state.m_nChannel = channel;
        pipeline.SetNotifyTarget(&parent);
        EXPECT_TRUE(pipeline.InitView(352, 240));
    }
    CLiveTileState state;
    tiletest::CountingDisplay display;
    tiletest::NoticeRecorder parent;
    CFramePipeline pipeline;
};

class PipelineDevsim : public ::testing::Test {
protected:
    void StartPump() { ASSERT_TRUE(pump.Start()); }
    void TearDown() override { pump.Stop(); }

    platform::PeriodicTimer timer;
    livewnd::CLivePump pump{timer};
};

}  // namespace

// How soon the first picture shows and how many of the 25 a second keep
// showing is measured by livewnd_pump_bench; here the tile shows the stream
// and never runs ahead of it.
TEST_F(PipelineDevsim, Mpeg4ChannelShowsItsPicturesNoFasterThanTheCamera) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({}));
    Tile tile(1);
    pump.Add(&tile.pipeline);
    StartPump();
    ASSERT_TRUE(tile.pipeline.Connect("127.0.0.1", devsim.BasePort() + 1, 1, true, true, 7));
    Spin(30000, [&] { return tile.pipeline.PicturesShown() > 0; });
    ASSERT_GT(tile.pipeline.PicturesShown(), 0);

    // Two seconds of the stream. devsim sends pictures as a camera captures
    // them, 25 a second: however fast the tile is, it shows no more.
    QElapsedTimer clock;
    clock.start();
    const int before = tile.pipeline.PicturesShown();
    Spin(60000, [&] { return tile.pipeline.PicturesShown() - before >= 50; });
    const int shown = tile.pipeline.PicturesShown() - before;
    const qint64 ms = clock.elapsed();
    std::cout << shown << " pictures shown in " << ms << " ms of a 25 frames/s stream\n";
    EXPECT_GE(shown, 50);
    EXPECT_LE(shown, 25 * ms / 1000 + 3);
    EXPECT_EQ(tile.state.m_bHasVideo, 1);
    EXPECT_NE(tile.state.m_tLastFrame, 0u);
    EXPECT_EQ(tile.display.Caption(), "DEVSIM CH1");
    pump.Remove(&tile.pipeline);
    tile.pipeline.Close();
}

TEST_F(PipelineDevsim, JpegChannelShows) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({}));
    Tile tile(2);
    pump.Add(&tile.pipeline);
    StartPump();
    ASSERT_TRUE(tile.pipeline.Connect("127.0.0.1", devsim.BasePort() + 2, 1, true, true, 7));
    Spin(30000, [&] { return tile.pipeline.PicturesShown() >= 5; });
    EXPECT_GE(tile.pipeline.PicturesShown(), 5);
    EXPECT_EQ(tile.state.m_bMpeg4, 0);
    EXPECT_GT(tile.display.repaints, 0);
    EXPECT_GE(tile.parent.Count(WM_LIVE_VIDEO_CODEC), 1);
    pump.Remove(&tile.pipeline);
}

TEST_F(PipelineDevsim, SizeSwitchInTheStreamPostsFormatAndShowsTheNewSize) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--fixture", "1=" KX_TILE_FIXTURES "/switch-352x240-704x480.m4v"}));
    Tile tile(1);
    pump.Add(&tile.pipeline);
    StartPump();
    ASSERT_TRUE(tile.pipeline.Connect("127.0.0.1", devsim.BasePort() + 1, 1, true, true, 7));
    auto formats = [&] {
        std::vector<platform::LPARAM> f;
        for (const auto& n : tile.parent.Notices()) {
            if (n.message == WM_LIVE_VIDEO_FORMAT) {
                f.push_back(n.lParam);
            }
        }
        return f;
    };
    Spin(60000, [&] { return tile.display.largeDraws >= 10; });
    const auto f = formats();
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[0], (2 << 5) | 25);
    EXPECT_EQ(f[1], (0 << 5) | 25);
    EXPECT_GE(tile.display.largeDraws, 10);
    EXPECT_GE(tile.display.draws, tile.display.largeDraws + 10);
    Spin(30000, [&] { return tile.state.m_nResolution == 0; });
    {
        // Never held across pump.Remove: a tick inside the tile may be
        // waiting for it.
        std::lock_guard lock(tile.pipeline.DisplayLock());
        if (tile.state.m_nResolution == 0) {
            EXPECT_EQ(tile.pipeline.PictureWidth(), 704);
            EXPECT_EQ(tile.pipeline.PictureHeight(), 480);
        }
    }
    for (const auto& n : tile.parent.Notices()) {
        EXPECT_EQ(n.wParam, 1u);
    }
    pump.Remove(&tile.pipeline);
}

TEST_F(PipelineDevsim, DroppedConnectionShowsNoVideo) {
    DevsimProcess devsim;
    // Frames on demand keep the pump busy, so the close tends to arrive while
    // a picture is being decoded: none may be drawn after the no-video state.
    ASSERT_TRUE(devsim.Start({"--drop-after", "60", "--rate", "0"}));
    Tile tile(1);
    pump.Add(&tile.pipeline);
    StartPump();
    ASSERT_TRUE(tile.pipeline.Connect("127.0.0.1", devsim.BasePort() + 1, 1, true, true, 7));
    Spin(30000, [&] { return tile.pipeline.PicturesShown() > 0; });
    ASSERT_GT(tile.pipeline.PicturesShown(), 0);
    Spin(30000, [&] { return tile.state.m_bHasVideo == 0; });
    EXPECT_EQ(tile.state.m_bHasVideo, 0);
    EXPECT_FALSE(tile.pipeline.Stream().Socket().IsOpen());
    EXPECT_GT(tile.display.repaints, 0);
    const int shown = tile.pipeline.PicturesShown();
    Spin(300);
    EXPECT_EQ(tile.pipeline.PicturesShown(), shown);
    // The host closes and connects again as for any other tile.
    tile.pipeline.Close();
    EXPECT_TRUE(tile.pipeline.Connect("127.0.0.1", devsim.BasePort() + 1, 1, true, true, 7));
    Spin(30000, [&] { return tile.pipeline.PicturesShown() > shown; });
    EXPECT_GT(tile.pipeline.PicturesShown(), shown);
    pump.Remove(&tile.pipeline);
}

TEST_F(PipelineDevsim, StalledDeviceIsAskedAgainAtThreeSecondsAndGivenUpAtTen) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--stall-after", "30"}));
    SkippingClock clock;
    Tile tile(1, clock);
    pump.Add(&tile.pipeline);
    StartPump();
    ASSERT_TRUE(tile.pipeline.Connect("127.0.0.1", devsim.BasePort() + 1, 1, true, true, 7));
    // 30 requests are answered; the 31st never is.
    Spin(30000, [&] { return devsim.CountTrace("LIVE_NEXT") >= 31; });
    ASSERT_EQ(devsim.CountTrace("LIVE_NEXT"), 31);
    ASSERT_EQ(tile.state.m_bHasVideo, 1);
    const int shown = tile.pipeline.PicturesShown();

    // Seconds since that request on the tile's clock: real time plus skips.
    // The real time since the request is small but unknown, so each step
    // lands well inside the span it looks at: 1.5 s (nothing yet), 3 s (asked
    // again), 7 s (still waiting), 10 s (given up).
    clock.Skip(1500);
    Spin(200);
    EXPECT_EQ(devsim.CountTrace("LIVE_NEXT"), 31);
    clock.Skip(1500);
    Spin(30000, [&] { return devsim.CountTrace("LIVE_NEXT") > 31; });
    EXPECT_EQ(devsim.CountTrace("LIVE_NEXT"), 32);
    clock.Skip(4000);
    Spin(200);
    EXPECT_EQ(tile.state.m_bHasVideo, 1);
    EXPECT_TRUE(tile.pipeline.Stream().Socket().IsOpen());
    const int repaints = tile.display.repaints;
    clock.Skip(3000);
    Spin(30000, [&] { return tile.state.m_bHasVideo == 0; });
    EXPECT_EQ(tile.state.m_bHasVideo, 0);
    EXPECT_FALSE(tile.pipeline.Stream().Socket().IsOpen());
    EXPECT_GT(tile.display.repaints, repaints);
    EXPECT_EQ(tile.pipeline.PicturesShown(), shown);
    EXPECT_EQ(devsim.CountTrace("LIVE_NEXT"), 32);

    // The host closes and connects again as after a dropped connection.
    tile.pipeline.Close();
    ASSERT_TRUE(tile.pipeline.Connect("127.0.0.1", devsim.BasePort() + 1, 1, true, true, 7));
    Spin(30000, [&] { return tile.pipeline.PicturesShown() > shown; });
    EXPECT_GT(tile.pipeline.PicturesShown(), shown);
    pump.Remove(&tile.pipeline);
}

TEST_F(PipelineDevsim, HundredConnectCloseCyclesWhileThePumpRuns) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({}));
    Tile mpeg4(1);
    Tile jpeg(2);
    pump.Add(&mpeg4.pipeline);
    pump.Add(&jpeg.pipeline);
    StartPump();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(mpeg4.pipeline.Connect("127.0.0.1", devsim.BasePort() + 1, 1, true, true, 7));
        ASSERT_TRUE(jpeg.pipeline.Connect("127.0.0.1", devsim.BasePort() + 2, 1, true, true, 7));
        EXPECT_FALSE(jpeg.pipeline.Connect("127.0.0.1", devsim.BasePort() + 2, 1, true, true, 7));
        Spin(5 + i % 40);
        mpeg4.pipeline.Close();
        jpeg.pipeline.Close();
        EXPECT_EQ(mpeg4.pipeline.Queue().GetSize(), 0);
        EXPECT_EQ(mpeg4.state.m_bHasVideo, 0);
    }
    // Still works after all that.
    ASSERT_TRUE(mpeg4.pipeline.Connect("127.0.0.1", devsim.BasePort() + 1, 1, true, true, 7));
    const int shown = mpeg4.pipeline.PicturesShown();
    Spin(30000, [&] { return mpeg4.pipeline.PicturesShown() > shown; });
    EXPECT_GT(mpeg4.pipeline.PicturesShown(), shown);
    pump.Stop();
}
