// Recordings with bad indexes, listed by the folder scan and opened by the
// playback engine: how long each takes, and how long the player's window
// is held while it scans a folder of them.
//
// Each recording is sparse: a header, a few real frames (the MPEG-4 fixture)
// and an index that cannot be trusted, at 100 MiB and at 2 GiB:
//   whole  the index offset lies just behind the frames, so the rest of the
//          file would be an index of more entries than the frames have bytes;
//   tail   the index starts at 80% of the file: its first two entries are
//          good, the rest point outside the file or hold nothing.
// The goal: every one listed or refused in under 1 s, and the window never
// held for more than about 100 ms at a time.
//
//   player_scan_bench [--benchmark_filter=...]   (KX_SOURCE_DIR: the source tree)
//   QT_QPA_PLATFORM=offscreen for the window case.
#include "player/engine/CPlayEngine.h"
#include "player/main/CPlayerDlg.h"
#include "player/scan/FolderScan.h"
#include "tests/livewnd_wnd/tile_test_util.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

void PutLe32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) {
        v[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x >> (8 * i));
    }
}

std::vector<std::uint8_t> Entry(std::uint32_t offset, std::uint32_t length, std::uint8_t flags) {
    std::vector<std::uint8_t> e(12, 0);
    PutLe32(e, 0, offset);
    PutLe32(e, 4, length);
    e[8] = flags;
    e[9] = (2 << 5) | 25;
    return e;
}

void WriteAt(std::fstream& out, std::uint64_t at, const std::vector<std::uint8_t>& bytes) {
    out.seekp(static_cast<std::streamoff>(at));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

enum class Bad { Whole, Tail };

// A sparse recording of `size` bytes with a bad index of the given kind.
QString WriteBadRecording(const QTemporaryDir& dir, const QString& name, std::uint64_t size,
                          Bad bad) {
    const char* src = std::getenv("KX_SOURCE_DIR");
    const std::string fixture =
        std::string(src != nullptr ? src : ".") + "/tests/fixtures/stream/testsrc-352x240.m4v";
    const std::vector<tiletest::M4vFrame> pictures =
        tiletest::SplitM4v(tiletest::ReadFile(fixture));
    std::vector<std::uint8_t> head(104, 0);
    head[0] = 'K';
    head[1] = 'V';
    head[2] = 'X';
    head[3] = 'R';
    head[6] = 1;
    head[8] = 'B';
    head[9] = 'a';
    head[10] = 'd';
    std::vector<std::vector<std::uint8_t>> entries;
    for (std::uint32_t n = 0; n < 10 && n < pictures.size(); ++n) {
        tiletest::FrameSpec s;
        s.flags = pictures[n].key ? 0x00 : 0x01;
        s.sequence = n;
        s.time = 1700000000 + n / 25;
        s.pts90k = 900000 + 3600ull * n;
        const std::vector<std::uint8_t> f = tiletest::BuildFrame(s, pictures[n].data);
        entries.push_back(Entry(static_cast<std::uint32_t>(head.size()),
                                static_cast<std::uint32_t>(f.size()), f[8]));
        head.insert(head.end(), f.begin(), f.end());
    }
    const std::uint64_t indexOffset = bad == Bad::Whole ? head.size() : size / 10 * 8;
    PutLe32(head, 100, static_cast<std::uint32_t>(indexOffset));
    const QString path = dir.filePath(name);
    { std::ofstream create(path.toStdString(), std::ios::binary | std::ios::trunc); }
    std::fstream out(path.toStdString(), std::ios::binary | std::ios::in | std::ios::out);
    WriteAt(out, 0, head);
    // Entries that point outside the file around the edges of the index, a
    // hole (entries of zeros) between them; for the tail kind the first two
    // entries are good.
    std::vector<std::uint8_t> garbage;
    for (int i = 0; i < 4096; ++i) {
        const std::vector<std::uint8_t> e =
            Entry(0xFFFFF000u - 12u * static_cast<std::uint32_t>(i), 2000, 0x00);
        garbage.insert(garbage.end(), e.begin(), e.end());
    }
    std::vector<std::uint8_t> first = garbage;
    if (bad == Bad::Tail) {
        std::copy(entries[0].begin(), entries[0].end(), first.begin());
        std::copy(entries[1].begin(), entries[1].end(), first.begin() + 12);
    }
    WriteAt(out, indexOffset, first);
    const std::uint64_t entriesInIndex = (size - indexOffset) / 12;
    WriteAt(out, indexOffset + (entriesInIndex - 4096) * 12, garbage);
    out.close();
    std::filesystem::resize_file(path.toStdString(), size);
    return path;
}

struct Case {
    const char* name;
    std::uint64_t size;
    Bad bad;
};

const Case kCases[] = {
    {"whole_100MiB", 100 * kMiB, Bad::Whole},
    {"tail_100MiB", 100 * kMiB, Bad::Tail},
    {"whole_2GiB", 2048 * kMiB, Bad::Whole},
    {"tail_2GiB", 2048 * kMiB, Bad::Tail},
};

// The folder scan of a folder holding just this recording.
void BM_ListBadIndex(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    QTemporaryDir dir;
    WriteBadRecording(dir, QStringLiteral("bad.kvx"), c.size, c.bad);
    std::size_t listed = 0;
    for (auto _ : state) {
        player::ChannelFiles files;
        player::ScanFolderFiles(dir.path(), files);
        listed = 0;
        for (const auto& ch : files) {
            listed += ch.size();
        }
    }
    state.counters["listed"] = static_cast<double>(listed);
}

// The playback engine's open of the recording (refused, or opened with its
// first picture).
void BM_OpenBadIndex(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    QTemporaryDir dir;
    const QString path = WriteBadRecording(dir, QStringLiteral("bad.kvx"), c.size, c.bad);
    QObject sink;
    int code = 0;
    for (auto _ : state) {
        CPlayEngine engine(&sink, 1, nullptr, platform::Clock::System());
        engine.InitView(352, 240);
        code = engine.OpenFile(path, true, false);
        engine.StopPlay();
    }
    state.counters["opened"] = code >= 0 ? 1 : 0;
}

// Runs the window's events until its scan is done (at most a minute).
void WaitForScan(CPlayerDlg& dlg) {
    QEventLoop loop;
    QObject::connect(&dlg, &CPlayerDlg::scanFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (dlg.IsScanning()) {
        loop.exec();
    }
}

// The player's window scanning a folder of all four recordings: a probe
// timer on the window's thread notes the longest gap between its runs, from
// the call until the rows are in.
void BM_WindowHeldDuringScan(benchmark::State& state) {
    QTemporaryDir dir;
    for (const Case& c : kCases) {
        WriteBadRecording(dir, QStringLiteral("%1.kvx").arg(QLatin1String(c.name)), c.size, c.bad);
    }
    QTemporaryDir program;
    double heldMs = 0;
    double scanMs = 0;
    for (auto _ : state) {
        CPlayerDlg::Options o;
        o.programFolder = program.path();
        o.startFolder = program.path();
        CPlayerDlg dlg(std::move(o));
        dlg.show();
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 200) {
            QApplication::processEvents();
        }
        WaitForScan(dlg);
        QElapsedTimer gap;
        qint64 longest = 0;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed());
            gap.restart();
        });
        probe.start();
        QElapsedTimer scan;
        scan.start();
        gap.start();
        dlg.ScanFolder(dir.path());
        longest = std::max(longest, gap.nsecsElapsed());
        WaitForScan(dlg);
        scanMs = static_cast<double>(scan.nsecsElapsed()) / 1e6;
        QApplication::processEvents();
        probe.stop();
        heldMs = static_cast<double>(longest) / 1e6;
        state.counters["rows"] = dlg.List()->topLevelItemCount();
    }
    state.counters["held_ms"] = heldMs;
    state.counters["scan_ms"] = scanMs;
}

}  // namespace

BENCHMARK(BM_ListBadIndex)
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBadIndex)
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowHeldDuringScan)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
