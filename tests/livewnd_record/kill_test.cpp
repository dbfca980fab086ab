// A recording process killed with SIGKILL: the next start of that slot
// brings the file back, and playback reaches the last second before the kill.
#include "livewnd/record/CKVXFilePlayer.h"
#include "livewnd/record/CKVXRecorder.h"
#include "livewnd/record/CRecFileReader.h"
#include "livewnd/stream/StreamPacket.h"
#include "rec_fixture.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <mutex>

namespace {

// Kills a recording process in the middle of a file, lets a new recorder on the same slot repair
// it, and plays the result. The helper's "start" and "frame" lines tell the test the path, the
// start time and the last frame handed over. CKVXFilePlayer then fills a queue that CountingHost
// empties while noting sequences and times, which are compared with the helper's figures. The
// reader has to refuse the file before the recorder runs, or the later playback would prove
// nothing about recovery.
class CountingHost : public IFilePlaybackHost {
public:
    explicit CountingHost(CFrameQueue& queue) : m_queue(queue) {}
    bool IsPaused() const override { return paused; }
    void SetPause(bool pause) override { paused = pause; }
    int Resolution() const override { return 2; }
    void ChangeResolution(int) override {}
    void ClearPacing() override {}
    void ClearDecodable() override {}
    bool ShowStep() override {
        // The queue is shared with the player, so a frame is removed only under its lock.
        std::lock_guard<std::recursive_mutex> lock(m_queue.Lock());
        auto frame = m_queue.RemoveHead();
        if (!frame) {
            return false;
        }
        const FrameHeader h = DecodeFrameHeader(frame->m_pData);
        // The count marks the first frame, since 0 is itself a valid sequence number.
        if (frames++ == 0) {
            firstSequence = h.sequence;
        }
        lastTime = h.time;
        lastSequence = h.sequence;
        // True for each frame removed, key or not, so the test's inner loop runs until the queue
        // is empty.
        return true;
    }
    bool paused = false;
    int frames = 0;
    std::uint32_t lastTime = 0;
    std::uint32_t lastSequence = 0;
    std::uint32_t firstSequence = 0;

private:
    CFrameQueue& m_queue;
};

TEST(KilledRecording, NextStartRecoversItAndPlaybackReachesTheKill) {
    QTemporaryDir dir;
    QProcess helper;
    helper.start(
        QString::fromLocal8Bit(std::getenv("KX_BIN_DIR")) + QStringLiteral("/kvx_record_helper"),
        {dir.path()});
    ASSERT_TRUE(helper.waitForStarted(30000));
    QString path;
    long long start = 0;
    // -1 means no frame yet, because numbering starts at 0.
    long long lastFrame = -1;
    long long lastTime = 0;
    QByteArray pending;
    QDeadlineTimer deadline(60000);
    // 61 frames at 40 ms take about two and a half seconds; the deadline ends the wait if the
    // helper stalls.
    while (lastFrame < 60 && !deadline.hasExpired()) {
        helper.waitForReadyRead(200);
        // A read can stop in the middle of a line, so the tail waits in pending for its newline.
        pending += helper.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> f = pending.left(nl).split(' ');
            pending.remove(0, nl + 1);
            if (f.value(0) == "start") {
                start = f.value(1).toLongLong();
                // The path may contain spaces, so the fields after the start time are joined
                // again.
                const QList<QByteArray> parts = f.mid(2);
                path = QString::fromLocal8Bit(parts.join(' '));
            } else if (f.value(0) == "frame") {
                lastFrame = f.value(1).toLongLong();
                lastTime = f.value(2).toLongLong();
            }
        }
    }
    ASSERT_GE(lastFrame, 60);
    ::kill(static_cast<pid_t>(helper.processId()), SIGKILL);
    helper.waitForFinished(30000);
    // Lines printed just before the kill can still be in the pipe. Without them lastFrame would be
    // too low, and a newly started file would be missed.
    pending += helper.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) == "start") {
            start = f.value(1).toLongLong();
            path = QString::fromLocal8Bit(f.mid(2).join(' '));
        } else if (f.value(0) == "frame") {
            lastFrame = f.value(1).toLongLong();
            lastTime = f.value(2).toLongLong();
        }
    }

    // What the crash left: the frames, the side file, and no usable index.
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(livewnd::SideFilePath(path)));
    CRecFileReader unreadable;
    EXPECT_FALSE(unreadable.Open(path));

    // The next start of the same slot.
    {
        CKVXRecorder recorder(nullptr, 0);
        // The clock is held at the crashed file's start, so the recorder arrives at the same name
        // even if a ten-minute boundary has passed since.
        recorder.SetClock([start] { return static_cast<std::time_t>(start); });
        CKVXRecorder::Source source;
        source.serverIndex = 1;
        source.channel = 2;
        source.serverName = QStringLiteral("Crash");
        source.baseFolder = dir.path();
        recorder.SetSource(source);
        ASSERT_EQ(recorder.RecordStart(true), CKVXRecorder::StartResult::Started);
        EXPECT_EQ(recorder.CurrentPath(), path);
        recorder.RecordEnd();
        // The side file check and the playback need the file to be closed first.
        recorder.WaitClosed();
    }
    EXPECT_FALSE(QFile::exists(livewnd::SideFilePath(path)));

    CFrameQueue queue;
    CountingHost host(queue);
    CKVXFilePlayer player(queue, host);
    ASSERT_TRUE(player.PlayFile(1, 1, -1, path, false));
    player.SetPlay(true);
    // The player pauses the host at the end of the file; the cap keeps a missing pause from
    // hanging the test.
    for (int i = 0; i < 100000 && !host.paused; ++i) {
        player.ReadFrame();
        while (host.ShowStep()) {
        }
    }
    std::printf("handed over %lld frames, last at %lld; played %d frames, last %u at %u\n",
                lastFrame + 1, lastTime, host.frames, host.lastSequence, host.lastTime);
    // The helper reads the clock after handing the frame over, so its second may already be one
    // later.
    EXPECT_GE(static_cast<long long>(host.lastTime), lastTime - 1);
    // Up to one second of frames may be missing at the end: with lastFrame 60, sequence 35 is
    // still accepted.
    EXPECT_GE(static_cast<long long>(host.lastSequence), lastFrame - 25);
    // No frame is lost in between.
    EXPECT_EQ(static_cast<long long>(host.frames),
              static_cast<long long>(host.lastSequence) - host.firstSequence + 1);
}

}  // namespace
