// The pipeline over a fed frame queue, with a fake clock and a display that
// counts: what is shown, what is dropped, which notices go out in which
// order, and that every frame taken off the queue asks the device for one
// more.
#include "livewnd/pipeline/AudioBlock.h"
#include "livewnd/pipeline/CFramePipeline.h"
#include "livewnd/pipeline/CLivePump.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "livewnd_wnd/tile_test_util.h"
#include "support/fake_clock.h"
#include "support/manual_tick_timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <thread>

using livewnd::CFramePipeline;
using tiletest::Bytes;
using tiletest::FrameSpec;

namespace {

constexpr platform::WPARAM kSender = 0x5A17;

// A device that accepts the connection, counts the commands it gets and
// sends what a test gives it.
class CommandSink {
public:
    CommandSink() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~CommandSink() {
        if (m_peer >= 0) {
            ::close(m_peer);
        }
        ::close(m_listen);
    }
    int Port() const { return m_port; }
    // Bytes received so far, in 12-byte commands.
    int Commands() {
        Read();
        return static_cast<int>(m_bytes.size()) / 12;
    }
    // Next-frame requests (live or search) received so far.
    int Requests() {
        Read();
        int n = 0;
        for (std::size_t at = 0; at + 12 <= m_bytes.size();) {
            const std::uint8_t type = m_bytes[at + 9];
            n += type == STREAM_CMD_LIVE_NEXT || type == STREAM_CMD_SEARCH_NEXT ? 1 : 0;
            at += m_bytes[at + 8] == 0x19 ? 16 : 12;
        }
        return n;
    }
    void Send(const Bytes& bytes) {
        Read();
        ASSERT_GE(m_peer, 0);
        ASSERT_EQ(::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }

private:
    void Read() {
        if (m_peer < 0) {
            m_peer = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK);
        }
        std::uint8_t buf[4096];
        while (m_peer >= 0) {
            const ssize_t n = ::recv(m_peer, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) {
                break;
            }
            m_bytes.insert(m_bytes.end(), buf, buf + n);
        }
    }

    int m_listen = -1;
    int m_peer = -1;
    int m_port = 0;
    Bytes m_bytes;
};

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
}

struct Fixture {
    explicit Fixture(bool live = true) : pipeline(state, kSender, &display, clock) {
        state.m_nChannel = 1;
        pipeline.SetNotifyTarget(&parent);
        EXPECT_TRUE(pipeline.InitView(352, 240));
        EXPECT_TRUE(pipeline.Connect("127.0.0.1", sink.Port(), 1, true, live, 5));
        Pump(30);
    }

    // Queues a frame as the reassembly would.
    void Push(const Bytes& frame) {
        std::lock_guard lock(pipeline.Queue().Lock());
        auto buf = std::make_unique<CFrameBuf>();
        buf->Alloc(static_cast<unsigned>(frame.size()));
        std::copy(frame.begin(), frame.end(), buf->m_pData);
        pipeline.Queue().Add(std::move(buf));
        pipeline.Stream().Assembler().m_bHasVideo = 1;
    }

    // Feeds the fixture's frames one by one, 40 ms apart, each handled by
    // one pump call.
    void Feed(const std::vector<tiletest::M4vFrame>& frames, std::uint8_t resolution) {
        for (const auto& f : frames) {
            FrameSpec s;
            s.flags = f.key ? 0 : 1;
            s.format = static_cast<std::uint8_t>((resolution << 5) | 25);
            s.sequence = ++sequence;
            s.pts90k = pts;
            s.time = 1000 + sequence;
            pts += 3600;
            Push(tiletest::BuildFrame(s, f.data));
            clock.AdvanceMs(40);
            pipeline.ReceiveFrameCheck(true);
        }
    }

    platform::FakeClock clock{100000};
    CLiveTileState state;
    tiletest::CountingDisplay display;
    tiletest::NoticeRecorder parent;
    CommandSink sink;
    CFramePipeline pipeline;
    std::uint32_t sequence = 0;
    std::uint64_t pts = 900000;
};

std::vector<tiletest::M4vFrame> Segment(int from, int count) {
    const auto all =
        tiletest::SplitM4v(tiletest::ReadFile(KX_TILE_FIXTURES "/switch-352x240-704x480.m4v"));
    return {all.begin() + from, all.begin() + from + count};
}

}  // namespace

TEST(FramePipeline, ResolutionSwitchPostsFormatAndShowsFromTheNextKeyFrame) {
    Fixture f;
    const auto small = Segment(0, 25);
    const auto large = Segment(50, 25);
    ASSERT_TRUE(small.front().key);
    ASSERT_TRUE(large.front().key);

    f.Feed(small, 2);
    // The first key frame only announces the stream; the next frame arms the
    // tile; decoding starts at the next key frame. A freshly opened decoder
    // gives a picture back with the frame after it, so that key frame draws
    // nothing of its own.
    EXPECT_EQ(f.display.draws, 0);
    f.Feed(small, 2);
    EXPECT_EQ(f.display.draws, 24);
    EXPECT_EQ(f.state.m_nResolution, 2);

    Pump(20);
    f.parent.Clear();
    f.Feed(large, 0);
    EXPECT_EQ(f.display.draws, 24);
    EXPECT_EQ(f.state.m_nResolution, 0);
    EXPECT_EQ(f.pipeline.PictureWidth(), 704);
    EXPECT_EQ(f.pipeline.PictureHeight(), 480);
    EXPECT_EQ(f.display.width, 704);
    EXPECT_EQ(f.display.height, 480);
    f.Feed(large, 0);
    EXPECT_EQ(f.display.draws, 48);

    Pump(20);
    const auto notices = f.parent.Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, WM_LIVE_VIDEO_FORMAT);
    EXPECT_EQ(notices[0].lParam, 25);  // resolution code 0, 25 frames/s
    EXPECT_EQ(notices[0].wParam, kSender);
}

TEST(FramePipeline, FirstFramesPostCodecThenFormatFromTheTile) {
    Fixture f;
    f.Feed(Segment(0, 2), 2);
    Pump(20);
    const auto notices = f.parent.Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].message, WM_LIVE_VIDEO_CODEC);
    EXPECT_EQ(notices[1].message, WM_LIVE_VIDEO_FORMAT);
    EXPECT_EQ(notices[1].lParam, (2 << 5) | 25);
    for (const auto& n : notices) {
        EXPECT_EQ(n.wParam, kSender);
    }
    EXPECT_EQ(f.state.m_nFrameRate, 25);
    EXPECT_EQ(f.state.m_nBitrate, 0);
}

TEST(FramePipeline, SequenceGapStopsDecodingUntilTheNextKeyFrame) {
    Fixture f;
    const auto small = Segment(0, 25);
    f.Feed(small, 2);
    f.Feed(small, 2);
    ASSERT_EQ(f.display.draws, 24);
    // Frame 10 of the next run goes missing.
    auto first = std::vector<tiletest::M4vFrame>(small.begin(), small.begin() + 10);
    auto rest = std::vector<tiletest::M4vFrame>(small.begin() + 10, small.end());
    f.Feed(first, 2);
    ++f.sequence;
    f.Feed(rest, 2);
    EXPECT_EQ(f.display.draws, 34);
    f.Feed(small, 2);
    EXPECT_EQ(f.display.draws, 59);
}

TEST(FramePipeline, HiddenOrPausedTileShowsNothingButKeepsTakingFrames) {
    Fixture f;
    const auto small = Segment(0, 25);
    f.Feed(small, 2);
    f.display.shown = false;
    f.Feed(small, 2);
    EXPECT_EQ(f.display.draws, 0);
    f.display.shown = true;
    f.pipeline.SetPause(true);
    f.Feed(small, 2);
    EXPECT_EQ(f.display.draws, 0);
    EXPECT_EQ(f.pipeline.Queue().GetSize(), 0);
    f.pipeline.SetPause(false);
    f.Feed(small, 2);
    EXPECT_EQ(f.display.draws, 24);
    // 100 frames were taken off the queue: as many requests reached the
    // device, beside the first one sent on connecting.
    Pump(50);
    EXPECT_EQ(f.sink.Commands(), 101);
}

TEST(FramePipeline, DroppedFramesAskForMoreToo) {
    Fixture f;
    Bytes bad = tiletest::BuildFrame(FrameSpec{}, Bytes(100, 0));
    bad[0] ^= 0x01;  // payload length no longer matches
    f.Push(bad);
    f.pipeline.ReceiveFrameCheck(true);
    Bytes noPes = tiletest::BuildFrame(FrameSpec{}, Bytes(100, 0));
    noPes[44] = 0;
    noPes[45] = 0;  // PES length 0
    f.Push(noPes);
    f.pipeline.ReceiveFrameCheck(true);
    FrameSpec other;
    other.flags = 8;
    f.Push(tiletest::BuildFrame(other, Bytes(10, 0)));
    f.pipeline.ReceiveFrameCheck(true);
    EXPECT_EQ(f.pipeline.Queue().GetSize(), 0);
    Pump(50);
    EXPECT_EQ(f.sink.Commands(), 4);
    EXPECT_TRUE(f.parent.Notices().empty());
}

TEST(FramePipeline, AudioGoesToTheHostOnlyForSelectedUnpausedLowChannels) {
    struct Case {
        int channel;
        int frameState;
        bool paused;
        bool shown;
        int expected;
    } const cases[] = {
        {2, 1, false, true, 1}, {2, 2, false, false, 1}, {2, 0, false, true, 0},
        {2, 1, true, true, 0},  {5, 1, false, true, 0},  {4, 1, false, true, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.parent.m_keepBlocks = true;
        f.state.m_nChannel = c.channel;
        f.state.m_nFrameState = c.frameState;
        f.display.shown = c.shown;
        f.pipeline.SetPause(c.paused);
        f.Push(tiletest::BuildAudioFrame(1, 900000));
        f.pipeline.ReceiveFrameCheck(true);
        Pump(20);
        EXPECT_EQ(f.parent.Count(WM_LIVE_AUDIO), c.expected) << "channel " << c.channel;
        if (c.expected == 1) {
            ASSERT_EQ(f.parent.m_blocks.size(), 1u);
            auto* block = dynamic_cast<AudioBlock*>(f.parent.m_blocks[0].get());
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->m_nLength, 2056);
            EXPECT_EQ(f.parent.Notices()[0].lParam, reinterpret_cast<platform::LPARAM>(block));
        }
    }
}

TEST(FramePipeline, DvrKeepsItsCameraNameOthersShowTheFrameName) {
    for (std::uint16_t model : {std::uint16_t{0x8002}, std::uint16_t{0x4001}}) {
        Fixture f;
        f.pipeline.SetModel(model);
        f.pipeline.SetCaption("Hall");
        const auto small = Segment(0, 25);
        f.Feed(small, 2);
        f.Feed(small, 2);
        ASSERT_GT(f.display.draws, 0);
        EXPECT_EQ(f.display.Caption(), model == 0x8002 ? "Hall" : "CAM") << model;
    }
}

TEST(FramePipeline, JpegPicturesOfTheWrongSizeAreRefused) {
    Fixture f;
    const Bytes mjpeg = tiletest::ReadFile(KX_STREAM_FIXTURES "/testsrc2-352x240.mjpeg");
    std::size_t end = 3;
    while (end + 2 < mjpeg.size() &&
           !(mjpeg[end] == 0xFF && mjpeg[end + 1] == 0xD8 && mjpeg[end + 2] == 0xFF)) {
        ++end;
    }
    const Bytes good(mjpeg.begin(), mjpeg.begin() + static_cast<long>(end));
    const Bytes small = tiletest::ReadFile(KX_TILE_FIXTURES "/small-176x120.jpg");
    auto send = [&](const Bytes& jpeg) {
        FrameSpec s;
        s.codec = 2;
        s.jpeg = true;
        s.sequence = ++f.sequence;
        s.pts90k = f.pts;
        f.pts += 3600;
        f.Push(tiletest::BuildFrame(s, jpeg));
        f.clock.AdvanceMs(40);
        f.pipeline.ReceiveFrameCheck(true);
    };
    send(good);  // announces the stream
    send(good);  // arms the tile
    EXPECT_EQ(f.pipeline.PicturesShown(), 0);
    send(good);
    EXPECT_EQ(f.pipeline.PicturesShown(), 1);
    EXPECT_EQ(f.state.m_bMpeg4, 0);
    const Bytes before(f.pipeline.Picture(), f.pipeline.Picture() + f.pipeline.PictureBytes());
    send(small);
    EXPECT_EQ(f.pipeline.PicturesShown(), 1);
    const Bytes after(f.pipeline.Picture(), f.pipeline.Picture() + f.pipeline.PictureBytes());
    EXPECT_EQ(before, after);

    // A renderer that refuses a new size leaves the old buffers: a picture
    // of the new size must then not be written into them.
    f.display.refuse = true;
    f.pipeline.ChangeResolution(0);
    EXPECT_EQ(f.pipeline.PictureBytes(), 352u * 240u * 3u);
    send(good);
    EXPECT_EQ(f.pipeline.PicturesShown(), 1);
}

TEST(LivePump, AlternatesPhasesAndRemoveWaitsForARunningTick) {
    struct Target : livewnd::ILivePumpTarget {
        void ReadFrame() override { ++reads; }
        void ReceiveFrameCheck(bool show) override {
            ++checks;
            shown = show;
            std::unique_lock lock(m);
            inside = true;
            cv.notify_all();
            cv.wait(lock, [this] { return !block; });
            inside = false;
        }
        std::atomic<int> reads{0};
        std::atomic<int> checks{0};
        std::atomic<bool> shown{false};
        std::mutex m;
        std::condition_variable cv;
        bool block = false;
        bool inside = false;
    };
    platform::ManualTickTimer timer;
    livewnd::CLivePump pump(timer);
    Target a;
    Target b;
    pump.Add(&a);
    pump.Add(&b);
    pump.Add(&a);
    EXPECT_EQ(pump.Count(), 2);
    ASSERT_TRUE(pump.Start());
    EXPECT_EQ(timer.PeriodMs(), 4u);
    timer.Tick(4);
    EXPECT_EQ(a.reads, 2);
    EXPECT_EQ(a.checks, 2);
    EXPECT_TRUE(a.shown);
    pump.SetShow(false);
    timer.Tick(2);
    EXPECT_FALSE(b.shown);

    // A tick is inside a: Remove must wait until it has left.
    timer.Tick(1);  // the next tick is the decode phase
    a.block = true;
    std::thread ticker([&] { pump.Tick(); });
    {
        std::unique_lock lock(a.m);
        a.cv.wait(lock, [&] { return a.inside; });
    }
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        pump.Remove(&a);
        removed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed);
    {
        std::lock_guard lock(a.m);
        a.block = false;
    }
    a.cv.notify_all();
    remover.join();
    ticker.join();
    EXPECT_TRUE(removed);
    const int checks = a.checks;
    timer.Tick(4);
    EXPECT_EQ(a.checks, checks);
    EXPECT_EQ(pump.Count(), 1);
}

TEST(FramePipeline, HandedInFormatBytesNotifyOnlyWhileSelected) {
    Fixture f;
    f.pipeline.GetFrameVideo(0x22, (0 << 5) | 15, 0);
    Pump(20);
    EXPECT_TRUE(f.parent.Notices().empty());
    EXPECT_EQ(f.state.m_nResolution, 0);
    EXPECT_EQ(f.state.m_nFrameRate, 15);
    EXPECT_EQ(f.state.m_bMpeg4, 0);
    EXPECT_EQ(f.pipeline.PictureWidth(), 704);

    f.state.m_nFrameState = 1;
    f.pipeline.GetFrameVideo(0x20, (6 << 5) | 15, 0);
    Pump(20);
    EXPECT_EQ(f.parent.Messages(),
              (std::vector<unsigned>{WM_LIVE_VIDEO_CODEC, WM_LIVE_VIDEO_FORMAT}));
    EXPECT_EQ(f.pipeline.PictureHeight(), 288);
}

TEST(FramePipeline, NoticesStopWhenTheParentIsGone) {
    auto parent = std::make_unique<tiletest::NoticeRecorder>();
    Fixture f;
    f.pipeline.SetNotifyTarget(parent.get());
    const auto small = Segment(0, 25);
    f.Feed(std::vector<tiletest::M4vFrame>(small.begin(), small.begin() + 1), 2);
    // Posted but not delivered yet: destroying the receiver frees them.
    parent.reset();
    f.state.m_nFrameState = 1;
    f.Feed(small, 2);
    f.pipeline.GetFrameVideo(0x42, (4 << 5) | 5, 0);
    Pump(20);
    EXPECT_TRUE(f.parent.Notices().empty());
}

TEST(FramePipeline, FilePlaybackReadsWhileSteppingOrUnpausedAndAsksTheDeviceNothing) {
    Fixture f;
    f.pipeline.Close();
    f.state.m_bFilePlay = 1;
    f.state.m_bLive = 0;
    f.pipeline.SetSpeed(4);
    f.pipeline.SetPause(true);
    const auto small = Segment(0, 25);
    f.Feed(std::vector<tiletest::M4vFrame>(small.begin(), small.begin() + 1), 2);
    EXPECT_EQ(f.pipeline.Queue().GetSize(), 1);  // paused: left queued
    f.state.m_bStepMode = 1;
    f.pipeline.ReceiveFrameCheck(true);
    EXPECT_EQ(f.pipeline.Queue().GetSize(), 0);
    f.state.m_bStepMode = 0;
    f.pipeline.SetPause(false);
    f.Feed(std::vector<tiletest::M4vFrame>(small.begin() + 1, small.end()), 2);
    f.Feed(small, 2);
    // At speed 4 frames 40 ms apart are due every 10 ms: all shown (the
    // key frame's picture with the frame after it).
    EXPECT_EQ(f.display.draws, 24);
    Pump(50);
    EXPECT_EQ(f.sink.Commands(), 1);  // only the one sent on connecting
}

TEST(FramePipeline, PictureReadersUnderTheDisplayLockSurviveResolutionChanges) {
    Fixture f;
    const Bytes mjpeg = tiletest::ReadFile(KX_STREAM_FIXTURES "/testsrc2-352x240.mjpeg");
    std::size_t end = 3;
    while (end + 2 < mjpeg.size() &&
           !(mjpeg[end] == 0xFF && mjpeg[end + 1] == 0xD8 && mjpeg[end + 2] == 0xFF)) {
        ++end;
    }
    const Bytes jpeg(mjpeg.begin(), mjpeg.begin() + static_cast<long>(end));
    std::atomic<bool> stop{false};
    // The pump shows JPEG pictures while the reassembly changes the size
    // and the paint handler reads the picture, as on three threads in use.
    std::thread pump([&] {
        std::uint32_t seq = 0;
        while (!stop) {
            FrameSpec s;
            s.codec = 2;
            s.jpeg = true;
            s.sequence = ++seq;
            s.pts90k = 900000 + seq * 3600ULL;
            f.Push(tiletest::BuildFrame(s, jpeg));
            f.clock.AdvanceMs(40);
            f.pipeline.ReceiveFrameCheck(true);
        }
    });
    std::thread resizer([&] {
        for (int i = 0; !stop; ++i) {
            f.pipeline.ChangeResolution(i % 3 == 0 ? 0 : 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    QElapsedTimer t;
    t.start();
    unsigned sum = 0;
    int paints = 0;
    // At least 800 ms of the three at once, and long enough for some
    // pictures and paints however slow the machine.
    while (t.elapsed() < 800 ||
           ((paints <= 10 || f.pipeline.PicturesShown() == 0) && t.elapsed() < 30000)) {
        std::lock_guard lock(f.pipeline.DisplayLock());
        const std::size_t bytes = static_cast<std::size_t>(f.pipeline.PictureWidth()) *
                                  static_cast<std::size_t>(f.pipeline.PictureHeight()) * 3;
        if (f.pipeline.PictureBytes() >= bytes) {
            const std::uint8_t* p = f.pipeline.Picture();
            for (std::size_t i = 0; i < bytes; i += 61) {
                sum += p[i];
            }
            ++paints;
        }
    }
    stop = true;
    pump.join();
    resizer.join();
    EXPECT_GT(paints, 10);
    EXPECT_GT(f.pipeline.PicturesShown(), 0);
    (void)sum;
}

namespace {

// The pump's tick after ms more on the tile's clock, then the GUI thread's
// turn (requests and the watch's notices go out there).
void TickAfter(Fixture& f, std::uint32_t ms) {
    f.clock.AdvanceMs(ms);
    f.pipeline.ReceiveFrameCheck(true);
    Pump(15);
}

}  // namespace

TEST(FramePipeline, DeviceThatAnswersWithABrokenPacketIsAskedAgainThenGivenUp) {
    Fixture f;
    f.Feed(Segment(0, 3), 2);
    Pump(20);
    ASSERT_EQ(f.state.m_bHasVideo, 1);
    const int asked = f.sink.Requests();
    ASSERT_EQ(asked, 4);
    // The answer to the last request is one packet whose header is broken.
    Bytes broken = {'Q', 'D', 'V', 'X', 0, 0x11, 40, 0, 0x10, 0x12, 0, 5};
    broken.resize(40, 0);
    f.sink.Send(broken);
    Pump(20);

    TickAfter(f, 2990);
    EXPECT_EQ(f.sink.Requests(), asked);
    TickAfter(f, 10);
    EXPECT_EQ(f.sink.Requests(), asked + 1);  // asked again at 3 s
    TickAfter(f, 3000);
    EXPECT_EQ(f.sink.Requests(), asked + 1);  // once
    TickAfter(f, 3990);
    EXPECT_TRUE(f.pipeline.Stream().Socket().IsOpen());
    EXPECT_EQ(f.state.m_bHasVideo, 1);
    const int repaints = f.display.repaints;

    // At 10 s the link is given up as if the device had closed it: no video,
    // repainted, and the host closes and reconnects as after any drop.
    TickAfter(f, 10);
    EXPECT_FALSE(f.pipeline.Stream().Socket().IsOpen());
    EXPECT_EQ(f.state.m_bHasVideo, 0);
    EXPECT_GT(f.display.repaints, repaints);
    EXPECT_TRUE(f.pipeline.IsOpen());
    TickAfter(f, 20000);
    EXPECT_EQ(f.sink.Requests(), asked + 1);
}

TEST(FramePipeline, StallWatchKeepsQuietWhileNothingIsOwed) {
    {
        SCOPED_TRACE("frames keep coming, each within 3 s");
        Fixture f;
        const auto frames = Segment(0, 8);
        for (const auto& m : frames) {
            TickAfter(f, 2900);
            FrameSpec s;
            s.flags = m.key ? 0 : 1;
            s.sequence = ++f.sequence;
            s.pts90k = f.pts;
            f.pts += 3600;
            f.Push(tiletest::BuildFrame(s, m.data));
            TickAfter(f, 40);
        }
        EXPECT_EQ(f.sink.Requests(), 1 + static_cast<int>(frames.size()));
        EXPECT_TRUE(f.pipeline.Stream().Socket().IsOpen());
    }
    {
        SCOPED_TRACE("the line is off: the device holds its answers");
        Fixture f;
        f.pipeline.Stream().Assembler().LineOff();
        for (int i = 0; i < 10; ++i) {
            TickAfter(f, 2000);
        }
        EXPECT_EQ(f.sink.Requests(), 1);
        EXPECT_TRUE(f.pipeline.Stream().Socket().IsOpen());
        // With the line on again the wait starts afresh.
        f.pipeline.Stream().Assembler().LineOn();
        TickAfter(f, 2990);
        EXPECT_EQ(f.sink.Requests(), 1);
        TickAfter(f, 10);
        EXPECT_EQ(f.sink.Requests(), 2);
    }
    {
        SCOPED_TRACE("a search tile: ready asks for nothing, a queued frame owes nothing");
        Fixture f(false);
        for (int i = 0; i < 10; ++i) {
            TickAfter(f, 2000);
        }
        EXPECT_EQ(f.sink.Requests(), 0);
        f.pipeline.SearchStart();
        f.pipeline.SetPause(true);
        Pump(15);
        EXPECT_EQ(f.sink.Requests(), 1);
        FrameSpec s;
        f.Push(tiletest::BuildFrame(s, Segment(0, 1).front().data));
        for (int i = 0; i < 10; ++i) {
            TickAfter(f, 2000);
        }
        EXPECT_EQ(f.pipeline.Queue().GetSize(), 1);
        EXPECT_EQ(f.sink.Requests(), 1);
        EXPECT_TRUE(f.pipeline.Stream().Socket().IsOpen());
        // Taken off at last: the next request is owed an answer.
        f.pipeline.SetPause(false);
        TickAfter(f, 40);
        EXPECT_EQ(f.sink.Requests(), 2);
        TickAfter(f, 3000);
        EXPECT_EQ(f.sink.Requests(), 3);
    }
}
