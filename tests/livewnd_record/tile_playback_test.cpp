// A tile playing recordings through its own calls and commands: which
// entries each speed and direction reads, the first picture, single steps,
// the end of a file and of a series, files that are not recordings, the
// tile as the frame pump's target, and the search time it stands for.
#include "livewnd/devsim_process.h"
#include "livewnd/stream/StreamPacket.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "livewnd_wnd/tile_test_util.h"
#include "platform/periodic_timer.h"
#include "rec_fixture.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

using Tags = std::vector<std::uint32_t>;

// The MPEG-4 fixture as frames of a recording, one per picture, 25 a second,
// numbered on from firstSequence; key frames at 0, 25 and 50.
std::vector<std::vector<std::uint8_t>> FixtureFrames(std::uint32_t firstSequence = 0) {
    const tiletest::Bytes es = tiletest::ReadFile(KX_STREAM_FIXTURES "/testsrc-352x240.m4v");
    std::vector<std::vector<std::uint8_t>> frames;
    std::uint32_t n = firstSequence;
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
    return frames;
}

// Entries in blocks of ten: a key frame, three P-frames, an audio frame, five
// P-frames; each frame's sequence field holds tagBase + its entry number.
std::vector<std::vector<std::uint8_t>> Blocks(std::uint32_t count, std::uint32_t tagBase = 0) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t k = i % 10;
        const std::uint8_t flags = k == 0 ? 0x00 : k == 4 ? 0x04 : 0x01;
        frames.push_back(rectest::Frame(16 + k, 1000 + i / 10, flags, 0x5E, 0, tagBase + i));
    }
    return frames;
}

Tags Keep(std::uint32_t first, std::uint32_t last, bool (*keep)(std::uint32_t), bool reverse) {
    Tags out;
    for (std::uint32_t i = first; i <= last; ++i) {
        if (keep(i)) {
            out.push_back(i);
        }
    }
    if (reverse) {
        std::reverse(out.begin(), out.end());
    }
    return out;
}

// Marks the first second in a file's second map.
void MarkFirstSecond(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(24);
    f.write(QByteArray(1, static_cast<char>(0x80)));
}

bool All(std::uint32_t) {
    return true;
}
bool Video(std::uint32_t i) {
    return i % 10 != 4;
}
bool KeyOrAudio(std::uint32_t i) {
    return i % 10 == 0 || i % 10 == 4;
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
    }
    void TearDown() override { tile.reset(); }

    QString Write(const QString& name, const std::vector<std::vector<std::uint8_t>>& frames,
                  const char* caption = "Cam") {
        const QString path = dir.filePath(name);
        rectest::WriteKvx(path, frames, 3, caption);
        return path;
    }

    // Takes what the tile queued, as its pipeline would, and keeps the tags.
    Tags TakeQueued() {
        Tags out;
        CFrameQueue& queue = tile->Pipeline().Queue();
        std::lock_guard<std::recursive_mutex> lock(queue.Lock());
        while (queue.GetSize() > 0) {
            const std::unique_ptr<CFrameBuf> frame = queue.RemoveHead();
            out.push_back(DecodeFrameHeader(frame->m_pData).sequence);
        }
        return out;
    }

    // The pump's reading phase with the queue emptied after each read, until
    // the end of the file (or of the series) pauses the tile.
    Tags ReadToPause(int maxReads = 2000) {
        Tags out;
        for (int i = 0; i < maxReads && tile->m_bPause == 0; ++i) {
            tile->ReadFrame(0);
            const Tags taken = TakeQueued();
            out.insert(out.end(), taken.begin(), taken.end());
        }
        return out;
    }

    QTemporaryDir dir;
    QWidget host;
    std::unique_ptr<CKVXLiveWnd> tile;
};

TEST_F(TilePlaybackTest, SpeedAndDirectionCommandsChooseTheEntriesRead) {
    const QString path = Write("table.kvx", Blocks(60));
    struct Case {
        int speed;
        bool forward;
        Tags expect;
    } cases[] = {
        {1, true, Keep(0, 59, All, false)},        {2, true, Keep(0, 59, Video, false)},
        {4, true, Keep(0, 59, KeyOrAudio, false)}, {8, true, Keep(0, 59, KeyOrAudio, false)},
        {1, false, Keep(0, 58, KeyOrAudio, true)}, {2, false, Keep(0, 58, KeyOrAudio, true)},
        {4, false, Keep(0, 58, KeyOrAudio, true)}, {8, false, Keep(0, 58, KeyOrAudio, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.forward ? " fwd" : " back"));
        ASSERT_TRUE(tile->PlayFile(0, 1, -1, path, false));
        EXPECT_EQ(tile->GetPlayCurrentFrameNum(), -1);
        EXPECT_EQ(tile->m_bPause, 1);
        if (!c.forward) {
            // Play to the end first, then turn round.
            tile->SetCHCmd(17, false, 1);
            tile->SetCHCmd(20, true, 0);
            ReadToPause();
        }
        tile->SetCHCmd(17, false, c.speed);
        tile->SetCHCmd(20, c.forward, 0);
        EXPECT_EQ(tile->m_bPause, 0);
        EXPECT_EQ(ReadToPause(), c.expect);
        EXPECT_EQ(tile->m_bPause, 1);
        EXPECT_EQ(tile->GetPlayCurrentFrameNum(), c.forward ? 59 : 0);
        // At the end the file stays open, paused.
        EXPECT_EQ(tile->m_bFilePlay, 1);
        EXPECT_FALSE(tile->ReadFrame(0));
    }
    EXPECT_EQ(tile->m_nChannel, 3);
    EXPECT_EQ(tile->GetCHName(), QStringLiteral("Cam"));
}

TEST_F(TilePlaybackTest, SpeedOutlivesTheFileAndClosingEndsIt) {
    const QString path = Write("keys.kvx", Blocks(30));
    // A speed given before there is a file holds for the files that follow.
    tile->SetCHCmd(17, false, 4);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(tile->PlayFile(0, 1, -1, path, false));
        EXPECT_FALSE(tile->CHConnect(QStringLiteral("127.0.0.1"), 1, true, true, 1));
        tile->SetCHCmd(20, true, 0);
        EXPECT_EQ(ReadToPause(), Keep(0, 29, KeyOrAudio, false));
        tile->CHClose();
        EXPECT_EQ(tile->m_bFilePlay, 0);
        EXPECT_EQ(tile->GetPlayCurrentFrameNum(), -1);
        tile->SetCHCmd(20, true, 0);
        EXPECT_FALSE(tile->ReadFrame(0));
        EXPECT_TRUE(TakeQueued().empty());
    }
}

TEST_F(TilePlaybackTest, SameDirectionKeepsTheQueueTurningRoundEmptiesIt) {
    const QString path = Write("turn.kvx", Blocks(60));
    ASSERT_TRUE(tile->PlayFile(0, 1, -1, path, false));
    tile->SetPlay(true);
    for (int i = 0; i < 6; ++i) {
        tile->ReadFrame(0);
    }
    EXPECT_EQ(tile->Pipeline().Queue().GetSize(), 4);
    tile->SetCHCmd(20, true, 0);
    EXPECT_EQ(tile->Pipeline().Queue().GetSize(), 4);
    tile->SetCHCmd(20, false, 0);
    EXPECT_EQ(tile->Pipeline().Queue().GetSize(), 0);
    // Backwards from entry 3: key frames only, down to entry 0.
    EXPECT_EQ(ReadToPause(), (Tags{0}));
}

TEST_F(TilePlaybackTest, PlayReadyReadsOnToALateKeyFrameWithinFiftyTries) {
    std::vector<tiletest::Bytes> dependent;
    for (const tiletest::M4vFrame& f :
         tiletest::SplitM4v(tiletest::ReadFile(KX_STREAM_FIXTURES "/testsrc-352x240.m4v"))) {
        if (!f.key) {
            dependent.push_back(f.data);
        }
    }
    ASSERT_FALSE(dependent.empty());
    // The key frame's picture comes out of the decoder with the frame after
    // it, so getting ready reads one entry past the key frame.
    struct Case {
        std::uint32_t firstKey;
        int pictures;
        int current;
    } cases[] = {{30, 1, 31}, {60, 0, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstKey);
        // P-frames the decoder cannot show before the first key frame.
        std::vector<std::vector<std::uint8_t>> frames;
        for (std::uint32_t n = 0; n < c.firstKey; ++n) {
            tiletest::FrameSpec spec;
            spec.flags = 0x01;
            spec.sequence = n;
            spec.pts90k = 90000 + 3600ull * n;
            frames.push_back(tiletest::BuildFrame(spec, dependent[n % dependent.size()]));
        }
        const auto rest = FixtureFrames(c.firstKey);
        frames.insert(frames.end(), rest.begin(), rest.begin() + 10);
        const QString path = Write(QStringLiteral("late_%1.kvx").arg(c.firstKey), frames, "Late");

        const int before = tile->Pipeline().PicturesShown();
        ASSERT_TRUE(tile->PlayFile(0, 1, -1, path, false));
        tile->PlayReady();
        EXPECT_EQ(tile->Pipeline().PicturesShown() - before, c.pictures);
        EXPECT_EQ(tile->GetPlayCurrentFrameNum(), c.current);
        EXPECT_EQ(tile->m_bStepMode, 1);
        EXPECT_EQ(tile->m_bPause, 1);
        EXPECT_EQ(tile->m_bHasVideo, 1);
        tile->CHClose();
    }
}

// The decoder gives a reference picture back once the next frame is in, so
// the key frame alone writes nothing: getting ready must read on until a
// picture is really there, and show that one rather than an empty buffer.
TEST_F(TilePlaybackTest, PlayReadyShowsTheFirstPictureItselfWhilePaused) {
    const QString path = Write("first.kvx", FixtureFrames(), "Yard");
    ASSERT_TRUE(tile->PlayFile(0, 1, -1, path, false));
    EXPECT_EQ(tile->Renderer().PresentedImage().pixel(176, 120), qRgb(0, 0, 0));
    const int before = tile->Pipeline().PicturesShown();
    tile->PlayReady();
    EXPECT_EQ(tile->Pipeline().PicturesShown() - before, 1);
    EXPECT_EQ(tile->m_bPause, 1);
    const QImage shown = tile->Renderer().PresentedImage();
    ASSERT_FALSE(shown.isNull());
    // The test pattern: many colours, none of them the green of a zeroed
    // YUY2 buffer.
    const QRgb zeroed = qRgb(0, 135, 0);
    std::set<QRgb> colours;
    int green = 0;
    for (int y = 0; y < shown.height(); y += 4) {
        for (int x = 0; x < shown.width(); x += 4) {
            const QRgb c = shown.pixel(x, y);
            colours.insert(c);
            green += qAbs(qRed(c) - qRed(zeroed)) < 8 && qAbs(qGreen(c) - qGreen(zeroed)) < 8 &&
                     qAbs(qBlue(c) - qBlue(zeroed)) < 8;
        }
    }
    EXPECT_GT(colours.size(), 8u);
    EXPECT_LT(green, 100) << "of " << (shown.width() / 4) * (shown.height() / 4);
}

TEST_F(TilePlaybackTest, SingleStepsShowOnePictureEach) {
    const QString path = Write("yard.kvx", FixtureFrames(), "Yard");
    ASSERT_TRUE(tile->PlayFile(0, 1, -1, path, false));
    tile->PlayReady();
    ASSERT_EQ(tile->GetPlayCurrentFrameNum(), 26);
    struct Step {
        bool forward;
        int current;
        int pictures;
    } steps[] = {
        // PlayReady leaves the picture undecodable: the first step runs on
        // to the next key frame.
        {true, 50, 1},
        {true, 51, 1},
        {true, 52, 1},
        // Backwards: key frames only.
        {false, 50, 1},
        {false, 25, 1},
        {false, 0, 1},
        // Nothing before the first entry.
        {false, 0, 0},
        {true, 1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.forward ? "fwd to " : "back to ") << s.current);
        const int before = tile->Pipeline().PicturesShown();
        tile->SetCHCmd(21, s.forward, 0);
        EXPECT_EQ(tile->GetPlayCurrentFrameNum(), s.current);
        EXPECT_EQ(tile->Pipeline().PicturesShown() - before, s.pictures);
        EXPECT_EQ(tile->m_bPause, 1);
        EXPECT_EQ(tile->m_bStepMode, 1);
    }
    tile->SetCHCmd(20, true, 0);
    EXPECT_EQ(tile->m_bStepMode, 0);
    EXPECT_EQ(tile->m_bPause, 0);
}

TEST_F(TilePlaybackTest, ThePumpPlaysTheTileToTheEndOfItsFileAndLeavesItsStepsAlone) {
    const QString path = Write("yard.kvx", FixtureFrames(), "Yard");
    platform::PeriodicTimer timer;
    livewnd::CLivePump pump(timer);
    pump.Add(tile.get());
    ASSERT_TRUE(pump.Start());

    ASSERT_TRUE(tile->PlayFile(0, 1, -1, path, false));
    EXPECT_EQ(tile->m_bPause, 1);
    EXPECT_EQ(tile->m_bFilePlay, 1);
    EXPECT_EQ(tile->m_bLive, 0);
    EXPECT_EQ(tile->m_nChannel, 3);
    EXPECT_EQ(tile->GetCHName(), QStringLiteral("Yard"));
    EXPECT_EQ(tile->GetPlayCurrentFrameNum(), -1);

    // The first picture needs the pipeline's format change and a key frame
    // after it: the one at entry 25, which the decoder gives back with the
    // frame after it.
    tile->PlayReady();
    EXPECT_EQ(tile->Pipeline().PicturesShown(), 1);
    EXPECT_EQ(tile->GetPlayCurrentFrameNum(), 26);
    EXPECT_EQ(tile->m_bHasVideo, 1);
    // A stepping tile unpaused from outside is still the steps' to drive.
    tile->SetCHCmd(14, false, 0);
    const std::uint64_t ticks = pump.Ticks();
    streamtest::Spin(30000, [&] { return pump.Ticks() > ticks + 50; });
    EXPECT_EQ(tile->GetPlayCurrentFrameNum(), 26);
    EXPECT_EQ(tile->Pipeline().PicturesShown(), 1);

    tile->SetCHCmd(20, true, 0);
    EXPECT_EQ(tile->m_bStepMode, 0);
    EXPECT_EQ(tile->m_bPause, 0);
    streamtest::Spin(30000, [&] { return tile->m_bPause != 0; });
    pump.Remove(tile.get());
    pump.Stop();
    // The end of the file pauses the tile and the last picture stays.
    EXPECT_EQ(tile->m_bPause, 1);
    EXPECT_EQ(tile->m_bHasVideo, 1);
    EXPECT_EQ(tile->GetPlayCurrentFrameNum(), 74);
    // PlayReady leaves the picture undecodable, so showing resumes at the
    // next key frame (entry 50) and runs to the end.
    EXPECT_GE(tile->Pipeline().PicturesShown() - 1, 20);
    EXPECT_LE(tile->Pipeline().PicturesShown() - 1, 25);
}

TEST_F(TilePlaybackTest, ContinuousPlaybackRunsIntoTheNextFileOfTheSeries) {
    auto first = Blocks(10);
    const QString path7 = Write("Gate CH03 06-05-12 14-30 Live_7.kvx", first);
    // One second marked in the first file's map: the tile keeps showing it.
    MarkFirstSecond(path7);
    struct Case {
        bool secondPresent;
        Tags expect;
    } cases[] = {
        {true, Keep(0, 9, All, false)},
        {false, Keep(0, 9, All, false)},
    };
    for (std::uint32_t t = 100; t < 110; ++t) {
        cases[0].expect.push_back(t);
    }
    const QString path8 = dir.filePath("Gate CH03 06-05-12 14-30 Live_8.kvx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondPresent);
        QFile::remove(path8);
        if (c.secondPresent) {
            Write("Gate CH03 06-05-12 14-30 Live_8.kvx", Blocks(10, 100), "Other");
        }
        ASSERT_TRUE(tile->PlayFile(0, 1, -1, path7, true));
        tile->SetCHCmd(20, true, 0);
        // A pause between the files would end the reads at entry 9.
        EXPECT_EQ(ReadToPause(), c.expect);
        EXPECT_EQ(tile->m_bPause, 1);
        EXPECT_EQ(tile->GetPlayCurrentFrameNum(), 9);
        EXPECT_EQ(tile->GetCHName(), QStringLiteral("Cam"));
        EXPECT_EQ(tile->m_byRecordTime[0], 0x80);
        // Still a file tile at the end of the series: closing closes it.
        EXPECT_EQ(tile->m_bFilePlay, 1);
        tile->CHClose();
        EXPECT_EQ(tile->m_bFilePlay, 0);
    }
}

TEST_F(TilePlaybackTest, PlayContinueFileKeepsDirectionSpeedAndCaption) {
    const QString a = Write("a.kvx", Blocks(30), "First");
    const QString b = Write("b.kvx", Blocks(20, 100), "Second");
    ASSERT_TRUE(tile->PlayFile(0, 1, -1, a, false));
    tile->SetCHCmd(17, false, 4);
    tile->SetCHCmd(20, true, 0);
    tile->ReadFrame(0);
    EXPECT_EQ(TakeQueued(), (Tags{0}));
    EXPECT_TRUE(tile->PlayContinueFile(b));
    EXPECT_EQ(tile->GetPlayCurrentFrameNum(), -1);
    EXPECT_EQ(ReadToPause(), (Tags{100, 104, 110, 114}));
    EXPECT_EQ(tile->GetCHName(), QStringLiteral("First"));
    EXPECT_FALSE(tile->PlayContinueFile(dir.filePath("missing.kvx")));
    EXPECT_EQ(tile->m_bPause, 1);
}

TEST_F(TilePlaybackTest, FilesThatAreNotRecordingsLeaveTheNoVideoState) {
    QFile junk(dir.filePath("junk.kvx"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(500, 'J'));
    junk.close();
    const QString good = Write("good.kvx", Blocks(10));
    MarkFirstSecond(good);
    for (const QString& path : {junk.fileName(), dir.filePath("missing.kvx")}) {
        SCOPED_TRACE(path.toStdString());
        // After a good file, so nothing of it may remain.
        ASSERT_TRUE(tile->PlayFile(0, 1, -1, good, false));
        EXPECT_EQ(tile->m_byRecordTime[0], 0x80);
        tile->SetPlay(true);
        tile->ReadFrame(0);
        EXPECT_FALSE(tile->PlayFile(0, 1, -1, path, false));
        EXPECT_EQ(tile->m_bPause, 1);
        EXPECT_EQ(tile->m_bHasVideo, 0);
        EXPECT_EQ(tile->Pipeline().Queue().GetSize(), 0);
        EXPECT_EQ(tile->m_byRecordTime, (std::array<std::uint8_t, 75>{}));
        EXPECT_FALSE(tile->NoVideoText().isEmpty());
        tile->SetPlay(true);
        for (int i = 0; i < 20; ++i) {
            tile->ReadFrame(0);
            tile->ReceiveFrameCheck(true);
        }
        EXPECT_EQ(tile->Pipeline().PicturesShown(), 0);
        EXPECT_EQ(tile->m_bPause, 1);
    }
}

TEST_F(TilePlaybackTest, OpeningAndClosingFilesWhileThePumpRuns) {
    const QString path = Write("yard.kvx", FixtureFrames(), "Yard");
    platform::PeriodicTimer timer;
    livewnd::CLivePump pump(timer);
    pump.Add(tile.get());
    ASSERT_TRUE(pump.Start());
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(tile->PlayFile(0, 1, -1, path, i % 2 == 0));
        tile->SetCHCmd(17, false, 1 << (i % 4));
        tile->SetCHCmd(20, i % 3 != 0, 0);
        streamtest::Spin(5);
        if (i % 5 == 0) {
            tile->SetCHCmd(21, true, 0);
        }
        tile->CHClose();
        EXPECT_EQ(tile->m_bFilePlay, 0);
    }
    ASSERT_TRUE(tile->PlayFile(0, 1, -1, path, false));
    tile->SetCHCmd(20, true, 0);
    streamtest::Spin(50);
    pump.Remove(tile.get());
    pump.Stop();
    // The tile is deleted with its file open.
}

TEST_F(TilePlaybackTest, SearchTimeMovesByWholeSlotsOfTheDay) {
    tile->SetSearchTime(4, 2, QStringLiteral("20060512"), QStringLiteral("1450"));
    EXPECT_EQ(tile->m_nServerIndex, 4);
    EXPECT_EQ(tile->m_nChannel, 2);
    EXPECT_EQ(tile->m_strSearchDate, QStringLiteral("20060512"));
    EXPECT_EQ(tile->m_strSearchTime, QStringLiteral("1450"));
    struct Case {
        const char* from;
        int steps;
        const char* to;
    } cases[] = {
        {"1450", 1, "1500"},                          // tens of minutes carry into the hour
        {"1400", -1, "1350"},                         // and borrow from it
        {"1430", 1, "1440"},                          // within the hour
        {"0950", 1, "1000"},                          // into the next tens of hours
        {"0850", 7, "1000"},                          // several slots over an hour
        {"1000", -7, "0850"},                         // and back
        {"2350", 1, "2400"},                          // past the last slot of the day: no such slot
        {"2350", 2, "2410"},    {"1455", 1, "1500"},  // the units digit does not count
        {"1455", 0, "1455"},                          // no move keeps the text as it is
        {"0000", -1, "0000"},                         // before midnight: unchanged
        {"1200", -200, "1200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.steps);
        tile->SetSearchTime(4, 2, QStringLiteral("20060512"), QString::fromLatin1(c.from));
        tile->SetSearchTimeChange(c.steps);
        EXPECT_EQ(tile->m_strSearchTime, QString::fromLatin1(c.to));
        EXPECT_EQ(tile->m_strSearchDate, QStringLiteral("20060512"));
    }
}

}  // namespace
