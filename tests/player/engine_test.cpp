// The playback engine on a fake clock, woken by hand as the 4 ms timer would
// wake it: what each speed and direction reads, drops, shows and posts for
// each kind of file; single steps; direction changes; the one end notice of
// a file; damaged files. The last test runs the real threads (TSan build).
#include "platform/notice.h"
#include "player/engine/CPlayEngine.h"
#include "player/engine/PlayNotices.h"
#include "player_fixture.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using playertest::Frames;

class Presenter : public IPlayPresenter {
public:
    explicit Presenter(const platform::Clock& clock) : m_clock(clock) {}
    void SetUpPicture(int width, int height) override {
        w = width;
        h = height;
        ++setUps;
    }
    void DrawPicture(const std::uint8_t*) override { drawTimes.push_back(m_clock.NowMs()); }
    int w = 0;
    int h = 0;
    int setUps = 0;
    std::vector<std::uint32_t> drawTimes;

private:
    const platform::Clock& m_clock;
};

class Receiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (auto* n = platform::AsNotice(e)) {
            if (n->Message() == WM_PLAY_FILE_END) {
                ends.push_back(n->LParam());
            } else if (n->Message() == WM_LIVE_AUDIO) {
                ++audio;
                n->TakeBlock();
            } else if (n->Message() == WM_PLAY_POSITION) {
                ++positions;
            }
            return true;
        }
        return QObject::event(e);
    }
    std::vector<platform::LPARAM> ends;
    int audio = 0;
    int positions = 0;
};

struct Rig {
    Rig()
        : presenter(clock), engine(&receiver, 77, &presenter, clock, CPlayEngine::Threads::Manual) {
        engine.InitView(352, 240);
        engine.SetFaultSink([this](const QString& line) { faults.push_back(line); });
    }
    // Ticks of 4 ms until the file's end notice arrives (or the limit).
    int RunToEnd(int limit = 20000) {
        int ticks = 0;
        while (ticks < limit && receiver.ends.empty()) {
            clock.AdvanceMs(4);
            engine.OnPlayTimer();
            ++ticks;
            if (ticks % 64 == 0) {
                QCoreApplication::processEvents();
            }
        }
        QCoreApplication::processEvents();
        return ticks;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            clock.AdvanceMs(4);
            engine.OnPlayTimer();
        }
        QCoreApplication::processEvents();
    }
    platform::FakeClock clock{1000};
    Receiver receiver;
    Presenter presenter;
    CPlayEngine engine;
    std::vector<QString> faults;
};

// The 352x240 fixture four times over: 300 pictures, key frames at every
// 25th (12 in all), with an audio frame after every 12th picture (25).
struct Files {
    Files() {
        playertest::ClipSpec c;
        c.repeat = 4;
        video = playertest::Clip(c);
        c.audio = true;
        withAudio = playertest::Clip(c);
        playertest::WriteKvx(dir.filePath("video.kvx"), video);
        playertest::WriteKvx(dir.filePath("audio.kvx"), withAudio);
        playertest::WriteKvxe(dir.filePath("video.kve"), withAudio);
    }
    QTemporaryDir dir;
    Frames video;
    Frames withAudio;
};

constexpr int kPictures = 300;
constexpr int kKeys = 12;
constexpr int kAudio = 25;

struct PlayCase {
    const char* file;
    bool kvxe;
    int speed;
    bool forward;
    int read, shown, audio, dropped;
    bool ascending;
};

TEST(PlayEngine, SpeedByDirectionByFileKind) {
    Files files;
    const PlayCase cases[] = {
        {"video.kvx", false, 1, true, kPictures, kPictures, 0, 0, true},
        {"video.kvx", false, 2, true, kPictures, kPictures, 0, 0, true},
        {"video.kvx", false, 4, true, kKeys, kKeys, 0, 0, true},
        {"video.kvx", false, 8, true, kKeys, kKeys, 0, 0, true},
        {"video.kvx", false, 1, false, kKeys, kKeys, 0, 0, false},
        {"video.kvx", false, 8, false, kKeys, kKeys, 0, 0, false},
        {"audio.kvx", false, 1, true, kPictures + kAudio, kPictures, kAudio, 0, true},
        {"audio.kvx", false, 2, true, kPictures + kAudio, kPictures, 0, kAudio, true},
        {"audio.kvx", false, 4, true, kKeys, kKeys, 0, 0, true},
        {"audio.kvx", false, 8, true, kKeys, kKeys, 0, 0, true},
        {"audio.kvx", false, 1, false, kKeys, kKeys, 0, 0, false},
        {"audio.kvx", false, 4, false, kKeys, kKeys, 0, 0, false},
        {"video.kve", true, 1, true, kPictures + kAudio, kPictures, kAudio, 0, true},
        {"video.kve", true, 8, true, kKeys, kKeys, 0, 0, true},
        // A .kve ignores backward.
        {"video.kve", true, 2, false, kPictures + kAudio, kPictures, 0, kAudio, true},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.file << " " << c.speed << "x " << (c.forward ? "forward" : "backward"));
        Rig rig;
        rig.engine.SetSpeed(c.speed);
        ASSERT_EQ(rig.engine.OpenFile(files.dir.filePath(c.file), c.forward, c.kvxe), 2);
        EXPECT_EQ(rig.presenter.drawTimes.size(), 1u) << "first picture while paused";
        rig.engine.SetPlay(c.forward);
        const int ticks = rig.RunToEnd();
        const auto& s = rig.engine.Stats();
        EXPECT_EQ(s.read.load(), c.read);
        EXPECT_EQ(s.shown.load(), c.shown);
        EXPECT_EQ(rig.receiver.audio, c.audio);
        EXPECT_EQ(s.dropped.load(), c.dropped);
        EXPECT_EQ(s.undecodable.load(), 0);
        EXPECT_TRUE(rig.faults.empty())
            << (rig.faults.empty() ? std::string() : rig.faults.front().toStdString());
        const auto seq = rig.engine.ShownSequences();
        EXPECT_EQ(std::is_sorted(seq.begin(), seq.end()), c.ascending);
        EXPECT_EQ(std::is_sorted(seq.rbegin(), seq.rend()), !c.ascending);
        // One end notice, however long the engine is woken afterwards.
        rig.Ticks(500);
        EXPECT_EQ(rig.receiver.ends.size(), 1u);
        EXPECT_EQ(s.fileEnds.load(), 1);
        const auto& t = rig.presenter.drawTimes;
        const double mean = t.size() > 2 ? double(t.back() - t[1]) / double(t.size() - 2) : 0;
        std::cout << "[ figures ] " << c.file << " " << c.speed << "x "
                  << (c.forward ? "fwd" : "back") << ": read " << s.read << ", dropped "
                  << s.dropped << ", shown " << s.shown << ", audio " << rig.receiver.audio
                  << ", mean interval " << mean << " ms, " << ticks * 4 << " ms played\n";
    }
}

TEST(PlayEngine, OneXKeepsRealTimeAndAudioInStep) {
    Files files;
    Rig rig;
    ASSERT_GE(rig.engine.OpenFile(files.dir.filePath("audio.kvx"), true, false), 0);
    rig.engine.SetPlay(true);
    const int ticks = rig.RunToEnd();
    // 300 pictures 40 ms apart: 12 s, whatever the 8 ms wake grid.
    EXPECT_NEAR(ticks * 4, 12000, 200);
    const auto& t = rig.presenter.drawTimes;
    ASSERT_EQ(t.size(), 300u);
    EXPECT_NEAR(double(t.back() - t[1]) / 298.0, 40.0, 1.0);
    EXPECT_EQ(rig.receiver.audio, kAudio);
}

TEST(PlayEngine, AStepShowsExactlyOneNewPicture) {
    Files files;
    Rig rig;
    ASSERT_GE(rig.engine.OpenFile(files.dir.filePath("audio.kvx"), true, false), 0);
    std::vector<std::uint32_t> before = rig.engine.ShownSequences();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(rig.engine.StepFrame(true));
        const auto after = rig.engine.ShownSequences();
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.back(), before.back() + 1);
        before = after;
    }
    EXPECT_TRUE(rig.engine.IsPaused());
    // Paused: the timer wakes nothing.
    rig.Ticks(100);
    EXPECT_EQ(rig.engine.ShownSequences().size(), before.size());
}

TEST(PlayEngine, ADirectionChangeRestartsAtTheKeyFrameItFinds) {
    Files files;
    Rig rig;
    ASSERT_GE(rig.engine.OpenFile(files.dir.filePath("video.kvx"), true, false), 0);
    rig.engine.SetPlay(true);
    // Play into the third GOP (pictures 50..74), then turn round.
    while (rig.engine.ShownSequences().back() < 100 + 60) {
        rig.Ticks(1);
    }
    rig.engine.SetPlay(false);
    rig.RunToEnd();
    const auto seq = rig.engine.ShownSequences();
    const auto turn = std::find(seq.begin(), seq.end(), 100u + 60u);
    ASSERT_NE(turn, seq.end());
    // Backward from the key frame at or before the turn: 50, 25, 0.
    const std::vector<std::uint32_t> back(turn + 1, seq.end());
    EXPECT_EQ(back, (std::vector<std::uint32_t>{150, 125, 100}));

    // And forward again from a key frame: nothing of the GOP is lost.
    Rig again;
    ASSERT_GE(again.engine.OpenFile(files.dir.filePath("video.kvx"), false, false), 0);
    again.engine.SetPlay(false);
    while (again.engine.ShownSequences().back() > 100 + 150) {
        again.Ticks(1);
    }
    again.engine.SetPlay(true);
    again.Ticks(200);
    const auto fwd = again.engine.ShownSequences();
    const auto at = std::find(fwd.begin(), fwd.end(), 100u + 150u);
    ASSERT_NE(at, fwd.end());
    ASSERT_GT(fwd.end() - at, 3);
    EXPECT_EQ(*(at + 1), 100u + 150u);
    EXPECT_EQ(*(at + 2), 100u + 151u);
}

TEST(PlayEngine, AnEndNoticeIsTaggedWithItsOpen) {
    Files files;
    Rig rig;
    ASSERT_GE(rig.engine.OpenFile(files.dir.filePath("video.kvx"), true, false), 0);
    rig.engine.SetSpeed(8);
    rig.engine.SetPlay(true);
    rig.RunToEnd();
    ASSERT_EQ(rig.receiver.ends.size(), 1u);
    const platform::LPARAM first = rig.receiver.ends[0];
    EXPECT_EQ(first, static_cast<platform::LPARAM>(rig.engine.OpenGeneration()));
    ASSERT_GE(rig.engine.OpenFile(files.dir.filePath("audio.kvx"), true, false), 0);
    EXPECT_NE(first, static_cast<platform::LPARAM>(rig.engine.OpenGeneration()));
}

// Damaged files: a clear line, no crash, and what can be played is played.
struct FaultCase {
    const char* name;
    bool kvxe;
    int result;        // of OpenFile
    const char* says;  // part of the fault line
    int minShown;
};

TEST(PlayEngine, FaultTable) {
    Files files;
    QTemporaryDir dir;
    const auto at = [&](const char* n) { return dir.filePath(QString::fromLatin1(n)); };
    // Cut off in the middle of the frames (a .kve has no index to lose).
    playertest::Bytes kve = playertest::KvxeBytes(files.video);
    kve.resize(kve.size() * 2 / 3);
    playertest::WriteBytes(at("truncated.kve"), kve);
    // A lying index: every fourth entry claims a length past the buffer.
    playertest::Bytes kvx = playertest::ReadBytes(files.dir.filePath("video.kvx"));
    const std::uint32_t idx = rectest::U32(
        QByteArray(reinterpret_cast<const char*>(kvx.data()), static_cast<qsizetype>(kvx.size())),
        100);
    for (std::size_t e = idx + 12; e + 12 <= kvx.size(); e += 48) {
        rectest::Put32(kvx, e + 4, 0x00FFFFFF);
    }
    playertest::WriteBytes(at("lying.kvx"), kvx);
    // Garbage in place of a key frame's picture.
    Frames garbage = files.video;
    for (std::size_t i = 60; i < garbage[25].size(); ++i) {
        garbage[25][i] = static_cast<std::uint8_t>(i * 7);
    }
    playertest::WriteKvx(at("garbage.kvx"), garbage);
    // Audio only: the open ends instead of waiting for video.
    Frames audioOnly;
    for (const auto& f : files.withAudio) {
        if ((f[8] & 0x0C) == 4) {
            audioOnly.push_back(f);
        }
    }
    playertest::WriteKvx(at("audioonly.kvx"), audioOnly);
    // Video without a key frame.
    Frames noKey;
    for (const auto& f : files.video) {
        if ((f[8] & 0x03) != 0) {
            noKey.push_back(f);
        }
    }
    playertest::WriteKvx(at("nokey.kvx"), noKey);
    // Unclosed: index offset 0.
    playertest::Bytes unclosed = playertest::ReadBytes(files.dir.filePath("video.kvx"));
    rectest::Put32(unclosed, 100, 0);
    playertest::WriteBytes(at("unclosed.kvx"), unclosed);

    const FaultCase cases[] = {
        {"missing.kvx", false, -1, "cannot be opened", 0},
        {"unclosed.kvx", false, -1, "not a finished recording", 0},
        {"truncated.kve", true, 2, "cut off", 150},
        {"lying.kvx", false, 2, "damaged entries skipped", 1},
        {"garbage.kvx", false, 2, "could not be decoded", 250},
        {"audioonly.kvx", false, 2, "holds no video", 0},
        {"nokey.kvx", false, 2, "no picture", 0},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        EXPECT_EQ(rig.engine.OpenFile(at(c.name), true, c.kvxe), c.result);
        if (c.result >= 0) {
            rig.engine.SetPlay(true);
            rig.RunToEnd();
            EXPECT_EQ(rig.receiver.ends.size(), 1u);
        }
        ASSERT_FALSE(rig.faults.empty());
        bool said = false;
        for (const QString& f : rig.faults) {
            EXPECT_TRUE(f.startsWith(QString::fromLatin1(c.name) + ": ")) << f.toStdString();
            EXPECT_FALSE(f.contains('\n'));
            said = said || f.contains(QString::fromLatin1(c.says));
        }
        EXPECT_TRUE(said) << rig.faults.front().toStdString();
        EXPECT_GE(rig.engine.Stats().shown.load(), c.minShown);
    }
}

// A recording with no picture the player can show (a JPEG channel's, or an
// MPEG-4 one whose pictures are all damaged) opens with its first frame and
// says why; nothing more is read until play starts, so the open never waits
// through the file. The real threads and clock, as the window runs them.
TEST(PlayEngine, AnOpenReadsNoFurtherThanTheFirstPicture) {
    QTemporaryDir dir;
    playertest::WriteKvx(dir.filePath("jpeg.kvx"), playertest::JpegClip(12));
    playertest::ClipSpec c;
    c.repeat = 4;
    playertest::WriteKvx(dir.filePath("damaged.kvx"), playertest::Damaged(playertest::Clip(c)));
    struct Case {
        const char* name;
        const char* says;
    };
    for (const Case& k : {Case{"jpeg.kvx", "JPEG video"}, Case{"damaged.kvx", "not be decoded"}}) {
        SCOPED_TRACE(k.name);
        Receiver receiver;
        Presenter presenter(platform::Clock::System());
        CPlayEngine engine(&receiver, 1, &presenter, platform::Clock::System());
        std::mutex lock;
        QStringList faults;
        engine.SetFaultSink([&](const QString& line) {
            std::lock_guard guard(lock);
            faults << line;
        });
        engine.InitView(352, 240);
        ASSERT_EQ(engine.OpenFile(dir.filePath(QString::fromLatin1(k.name)), true, false), 2);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard guard(lock);
                if (!faults.isEmpty()) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        {
            std::lock_guard guard(lock);
            ASSERT_EQ(faults.size(), 1) << faults.join(" | ").toStdString();
            EXPECT_TRUE(faults[0].startsWith(QString::fromLatin1(k.name) + ": "));
            EXPECT_TRUE(faults[0].contains(QString::fromLatin1(k.says))) << faults[0].toStdString();
        }
        EXPECT_EQ(engine.Stats().read.load(), 1);
        EXPECT_EQ(engine.Stats().shown.load(), 0);
        EXPECT_TRUE(presenter.drawTimes.empty());
        engine.StopPlay();
    }
}

// An index offset that makes the rest of the file an index of more entries
// than the frames before it could fill is refused at once.
TEST(PlayEngine, AnIndexThatCannotBeRightIsRefusedAtOnce) {
    Files files;
    playertest::Bytes kvx = playertest::ReadBytes(files.dir.filePath("video.kvx"));
    rectest::Put32(kvx, 100, static_cast<std::uint32_t>(104 + files.video[0].size()));
    playertest::WriteBytes(files.dir.filePath("bad.kvx"), kvx);
    Rig rig;
    EXPECT_EQ(rig.engine.OpenFile(files.dir.filePath("bad.kvx"), true, false), -1);
    ASSERT_EQ(rig.faults.size(), 1u);
    EXPECT_TRUE(rig.faults[0].startsWith("bad.kvx: ")) << rig.faults[0].toStdString();
    EXPECT_EQ(rig.engine.Stats().read.load(), 0);
}

TEST(PlayEngine, RealThreadsPlayStepTurnAndStopCleanly) {
    Files files;
    Receiver receiver;
    Presenter presenter(platform::Clock::System());
    CPlayEngine engine(&receiver, 1, &presenter, platform::Clock::System());
    engine.InitView(352, 240);
    ASSERT_GE(engine.OpenFile(files.dir.filePath("audio.kvx"), true, false), 0);
    EXPECT_EQ(presenter.drawTimes.size(), 1u);
    engine.SetSpeed(8);
    engine.SetPlay(true);
    std::atomic<bool> ticking{true};
    std::thread timer([&] {
        while (ticking) {
            engine.OnPlayTimer();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(engine.StepFrame(true));
    engine.SetPlay(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine.SetSpeed(1);
    engine.SetPlay(true);
    // Plays on until some pictures showed, however slow the machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (engine.Stats().shown.load() <= 3 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ticking = false;
    timer.join();
    engine.StopPlay();
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_GT(engine.Stats().shown.load(), 3);
    QCoreApplication::processEvents();
}

}  // namespace
