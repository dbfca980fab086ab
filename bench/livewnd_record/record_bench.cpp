// What recording costs the frame pump (the hand-off of one frame: a copy and
// a post, the writing happens on the writer thread), and one playback read
// step from a file.
#include "livewnd/record/CKVXFilePlayer.h"
#include "livewnd/record/CKVXRecorder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <mutex>
#include <vector>

namespace {

// Builds a 40-byte header followed by the payload. Header bytes not set below keep the 0x5A fill,
// as the payload does.
std::vector<std::uint8_t> MakeFrame(std::uint32_t payload, std::uint8_t flags) {
    std::vector<std::uint8_t> f(40 + payload, 0x5A);
    for (int i = 0; i < 4; ++i) {
        // The payload length goes in low byte first and leaves out the header: 20000 (0x4E20) is
        // stored as 20 4E 00 00.
        f[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(payload >> (8 * i));
    }
    f[8] = flags;
    f[9] = 0x5E;
    f[10] = 0;
    f[11] = 0;
    return f;
}

void BM_RecordHandOff(benchmark::State& state) {
    QTemporaryDir dir;
    CKVXRecorder recorder(nullptr, 0);
    CKVXRecorder::Source source;
    source.serverName = QStringLiteral("Bench");
    source.baseFolder = dir.path();
    recorder.SetSource(source);
    recorder.RecordStart(true);
    // Both frames are built before the loop, so filling them is not part of the measured time.
    const auto key = MakeFrame(static_cast<std::uint32_t>(state.range(0)), 0);
    const auto p = MakeFrame(static_cast<std::uint32_t>(state.range(0)), 1);
    std::uint64_t n = 0;
    for (auto _ : state) {
        // The first frame handed over is the key one, then every 25th after it: n = 0, 25, 50.
        const auto& f = n++ % 25 == 0 ? key : p;
        benchmark::DoNotOptimize(recorder.HandOff(f.data(), f.size(), 0));
    }
    recorder.RecordEnd();
    recorder.WaitClosed();
    // Counts the header too: an argument of 4000 gives 4040 bytes an iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(n) * (state.range(0) + 40));
}
// A fixed count: the writer may fall behind a tight loop, and what it has not
// written yet waits in memory.
BENCHMARK(BM_RecordHandOff)->Arg(4000)->Arg(40000)->Arg(100000)->Iterations(1000);

// Fixed answers for the player: never paused, and requests to change anything are ignored.
class NullHost : public IFilePlaybackHost {
public:
    bool IsPaused() const override { return false; }
    void SetPause(bool) override {}
    int Resolution() const override { return 2; }
    void ChangeResolution(int) override {}
    void ClearPacing() override {}
    void ClearDecodable() override {}
    bool ShowStep() override { return false; }
};

void BM_PlaybackReadStep(benchmark::State& state) {
    QTemporaryDir dir;
    {
        CKVXRecorder recorder(nullptr, 0);
        CKVXRecorder::Source source;
        source.serverName = QStringLiteral("Bench");
        source.baseFolder = dir.path();
        recorder.SetSource(source);
        recorder.RecordStart(true);
        // 500 frames with a key at 0, 25, ... 475, so 20 keys in all.
        for (int i = 0; i < 500; ++i) {
            const auto f = MakeFrame(20000, i % 25 == 0 ? 0 : 1);
            recorder.HandOff(f.data(), f.size(), 0);
        }
        recorder.RecordEnd();
        recorder.WaitClosed();
    }
    // The folder is new, so its first file is the recording; with no file, value(0) is an empty
    // name.
    const QString path = dir.path() + QChar('/') + QDir(dir.path()).entryList(QDir::Files).value(0);
    CFrameQueue queue;
    NullHost host;
    CKVXFilePlayer player(queue, host);
    player.PlayFile(1, 1, -1, path, false);
    player.SetPlay(true);
    for (auto _ : state) {
        // The benchmark may run more steps than the file has frames, so playback starts over at
        // the end or on a failed read. That reopening is timed as well.
        if (!player.ReadFrame() || player.IsAtEnd()) {
            player.PlayFile(1, 1, -1, path, false);
            player.SetPlay(true);
        }
        // Emptying the queue after each step keeps frames from piling up over the run.
        std::lock_guard<std::recursive_mutex> lock(queue.Lock());
        queue.RemoveAll();
    }
}
BENCHMARK(BM_PlaybackReadStep);

}  // namespace

BENCHMARK_MAIN();
