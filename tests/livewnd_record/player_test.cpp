// File playback: which entries reach the queue for each speed and direction,
// stepping, the step into the next file of a series, and files that lie.
#include "livewnd/record/CKVXFilePlayer.h"
#include "livewnd/stream/StreamPacket.h"
#include "rec_fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <mutex>
#include <vector>

using rectest::Frame;

namespace {

// Stands in for the tile: pause flag, picture size, and a show step that
// takes the head frame and "decodes" it once a key video frame was seen.
class FakeHost : public IFilePlaybackHost {
public:
    explicit FakeHost(CFrameQueue& queue) : m_queue(queue) {}

    bool IsPaused() const override { return paused; }
    void SetPause(bool pause) override {
        paused = pause;
        pauses += pause ? 1 : 0;
    }
    int Resolution() const override { return resolution; }
    void ChangeResolution(int code) override {
        resolution = code;
        ++resolutionChanges;
    }
    void ClearPacing() override {}
    void ClearDecodable() override { decodable = false; }
    bool ShowStep() override {
        std::unique_ptr<CFrameBuf> frame;
        {
            std::lock_guard<std::recursive_mutex> lock(m_queue.Lock());
            frame = m_queue.RemoveHead();
        }
        if (!frame) {
            return false;
        }
        const FrameHeader h = DecodeFrameHeader(frame->m_pData);
        shown.push_back(h.sequence);
        if (h.Kind() != FRAME_KIND_VIDEO) {
            return false;
        }
        decodable = decodable || h.IsKey();
        return decodable;
    }

    // Takes everything queued, as the pipeline would show it.
    void Drain() {
        while (ShowStep() || m_queue.GetSize() > 0) {
        }
    }

    bool paused = false;
    int pauses = 0;
    int resolution = 2;
    int resolutionChanges = 0;
    bool decodable = false;
    std::vector<std::uint32_t> shown;

private:
    CFrameQueue& m_queue;
};

// 60 entries in blocks of ten: a key frame, three P-frames, an audio frame,
// five P-frames. The frame's sequence field holds its entry number.
std::vector<std::vector<std::uint8_t>> SixtyEntries(std::uint32_t tagBase = 0) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::uint32_t i = 0; i < 60; ++i) {
        const std::uint32_t k = i % 10;
        const std::uint8_t flags = k == 0 ? 0x00 : k == 4 ? 0x04 : 0x01;
        frames.push_back(Frame(16 + k, 1000 + i / 10, flags, 0x9E, 0, tagBase + i));
    }
    return frames;
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Write(const char* name, const std::vector<std::vector<std::uint8_t>>& frames) {
        const QString path = dir.path() + QChar('/') + QString::fromLatin1(name);
        rectest::WriteKvx(path, frames);
        return path;
    }

    // Runs the pump's read phase until the end pauses the tile.
    void RunToPause(int maxReads = 2000) {
        for (int i = 0; i < maxReads && !host.paused; ++i) {
            player.ReadFrame();
            host.Drain();
        }
    }

    QTemporaryDir dir;
    CFrameQueue queue;
    FakeHost host{queue};
    CKVXFilePlayer player{queue, host};
};

TEST_F(PlayerTest, SpeedAndDirectionChooseTheQueuedEntries) {
    const QString path = Write("table.kvx", SixtyEntries());
    auto range = [](bool (*keep)(std::uint32_t), bool reverse, std::uint32_t last) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i <= last; ++i) {
            if (keep(i)) {
                out.push_back(i);
            }
        }
        if (reverse) {
            std::reverse(out.begin(), out.end());
        }
        return out;
    };
    auto all = [](std::uint32_t) { return true; };
    auto video = [](std::uint32_t i) { return i % 10 != 4; };
    auto keyOrAudio = [](std::uint32_t i) { return i % 10 == 0 || i % 10 == 4; };
    struct Case {
        int speed;
        bool forward;
        std::vector<std::uint32_t> expect;
    } cases[] = {
        {1, true, range(all, false, 59)},        {2, true, range(video, false, 59)},
        {4, true, range(keyOrAudio, false, 59)}, {8, true, range(keyOrAudio, false, 59)},
        {1, false, range(keyOrAudio, true, 58)}, {2, false, range(keyOrAudio, true, 58)},
        {8, false, range(keyOrAudio, true, 58)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.forward ? " fwd" : " back"));
        ASSERT_TRUE(player.PlayFile(1, 1, -1, path, false));
        EXPECT_EQ(player.GetPlayCurrentFrameNum(), -1);
        EXPECT_TRUE(host.paused);
        if (!c.forward) {
            // Play to the end first, then turn round.
            player.SetPlay(true);
            RunToPause();
            host.shown.clear();
        }
        player.SetSpeed(c.speed);
        player.SetPlay(c.forward);
        RunToPause();
        EXPECT_EQ(host.shown, c.expect);
        EXPECT_EQ(player.GetPlayCurrentFrameNum(), c.forward ? 59 : 0);
        host.shown.clear();
        player.SetSpeed(1);
    }
    EXPECT_EQ(player.Caption(), QStringLiteral("Cam"));
    EXPECT_EQ(player.Channel(), 3);
    EXPECT_EQ(host.resolution, 4);  // format 0x9E: resolution code 4
}

TEST_F(PlayerTest, TurningRoundEmptiesTheQueueKeepingDirectionKeepsIt) {
    const QString path = Write("turn.kvx", SixtyEntries());
    ASSERT_TRUE(player.PlayFile(1, 1, -1, path, false));
    player.SetPlay(true);
    for (int i = 0; i < 6; ++i) {
        player.ReadFrame();
    }
    EXPECT_EQ(queue.GetSize(), CKVXFilePlayer::kMaxQueued);
    player.SetPlay(true);
    EXPECT_EQ(queue.GetSize(), CKVXFilePlayer::kMaxQueued);
    player.SetPlay(false);
    EXPECT_EQ(queue.GetSize(), 0);
    EXPECT_FALSE(player.IsForward());
}

TEST_F(PlayerTest, PlayReadyAndStepsStopAtTheFirstPicture) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::uint32_t i = 0; i < 40; ++i) {
        frames.push_back(Frame(20, 1000, i == 30 || i == 35 ? 0x00 : 0x01, 0x5E, 0, i));
    }
    const QString path = Write("late_key.kvx", frames);
    ASSERT_TRUE(player.PlayFile(1, 1, -1, path, false));
    player.PlayReady();
    ASSERT_FALSE(host.shown.empty());
    EXPECT_EQ(host.shown.back(), 30u);
    EXPECT_EQ(player.GetPlayCurrentFrameNum(), 30);
    EXPECT_TRUE(player.IsStepMode());
    EXPECT_TRUE(player.HasVideo());

    // PlayReady leaves the picture undecodable again, so a step runs on to
    // the next picture the decoder can show.
    host.shown.clear();
    player.SetFrameMove(true);
    EXPECT_EQ(host.shown, (std::vector<std::uint32_t>{31, 32, 33, 34, 35}));
    EXPECT_TRUE(host.paused);
    EXPECT_TRUE(player.IsStepMode());
    // The pump leaves a stepping tile alone only while step mode is on;
    // SetPlay ends it.
    player.SetPlay(true);
    EXPECT_FALSE(player.IsStepMode());
    EXPECT_FALSE(host.paused);
}

TEST_F(PlayerTest, ContinuousPlaybackStepsIntoTheNextFileWithoutPausing) {
    auto first = SixtyEntries();
    first.resize(10);
    auto second = SixtyEntries(100);
    second.resize(10);
    const QString path7 = Write("Gate CH03 06-05-12 14-30 Live_7.kvx", first);
    Write("Gate CH03 06-05-12 14-30 Live_8.kvx", second);
    EXPECT_EQ(CKVXFilePlayer::NextSeriesPath(path7),
              dir.path() + QStringLiteral("/Gate CH03 06-05-12 14-30 Live_8.kvx"));
    EXPECT_EQ(CKVXFilePlayer::NextSeriesPath(QStringLiteral("/a/b.kvx")), QString());

    ASSERT_TRUE(player.PlayFile(1, 1, -1, path7, true));
    player.SetPlay(true);
    const int pausesBefore = host.pauses;
    RunToPause();
    std::vector<std::uint32_t> expect;
    for (std::uint32_t i = 0; i < 10; ++i) {
        expect.push_back(i);
    }
    for (std::uint32_t i = 100; i < 110; ++i) {
        expect.push_back(i);
    }
    EXPECT_EQ(host.shown, expect);
    EXPECT_EQ(host.pauses - pausesBefore, 1);  // only at the end of the series
    EXPECT_TRUE(player.PlayPath().endsWith(QStringLiteral("_8.kvx")));
}

TEST_F(PlayerTest, MalformedFilesPauseWithoutVideoOrSkipTheirLies) {
    auto good = SixtyEntries();
    good.resize(10);
    const QString base = Write("base.kvx", good);
    const QByteArray file = rectest::ReadAll(base);
    const std::uint32_t indexAt = rectest::U32(file, 100);

    auto variant = [&](const char* name, auto change) {
        QByteArray bytes = file;
        change(bytes);
        const QString path = dir.path() + QChar('/') + QString::fromLatin1(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        return path;
    };
    auto setU32 = [](QByteArray& b, qsizetype at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<char>(v >> (8 * i));
        }
    };
    // Files that must not open: the tile stays paused, with no video.
    const QString refused[] = {
        variant("short.kvx", [](QByteArray& b) { b.truncate(50); }),
        variant("magic.kvx", [](QByteArray& b) { b[0] = 'X'; }),
        variant("offset_past.kvx", [&](QByteArray& b) { setU32(b, 100, 0x7FFFFFFF); }),
        variant("offset_low.kvx", [&](QByteArray& b) { setU32(b, 100, 20); }),
        dir.path() + QStringLiteral("/missing.kvx"),
    };
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        host.paused = false;
        EXPECT_FALSE(player.PlayFile(1, 1, -1, path, false));
        EXPECT_TRUE(host.paused);
        EXPECT_FALSE(player.HasVideo());
        player.SetPlay(true);
        RunToPause(50);
        EXPECT_TRUE(host.shown.empty());
    }

    // Files whose entries lie: entries 2, 3, 5 and 6 are bad, the rest play.
    const qsizetype e2 = indexAt + 2 * 12;
    const qsizetype e3 = indexAt + 3 * 12;
    const qsizetype e5 = indexAt + 5 * 12;
    const qsizetype e6 = indexAt + 6 * 12;
    const QString lying = variant("lying.kvx", [&](QByteArray& b) {
        setU32(b, e2, 0xFFFFFF00);             // offset past the file
        setU32(b, e3 + 4, kMaxFrameSize + 1);  // longer than the frame buffer
        setU32(b, e5 + 4, 45);                 // disagrees with the frame's own length
        setU32(b, e6, 8);                      // inside the file header
    });
    const QString cut = variant("cut.kvx", [&](QByteArray& b) {
        b.truncate(static_cast<qsizetype>(indexAt) + 7 * 12 + 5);  // index cut mid-entry
    });
    ASSERT_TRUE(player.PlayFile(1, 1, -1, lying, false));
    player.SetPlay(true);
    RunToPause();
    EXPECT_EQ(host.shown, (std::vector<std::uint32_t>{0, 1, 4, 7, 8, 9}));
    host.shown.clear();
    ASSERT_TRUE(player.PlayFile(1, 1, -1, cut, false));
    EXPECT_EQ(player.EntryCount(), 7);
    player.SetPlay(true);
    RunToPause();
    EXPECT_EQ(host.shown, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
