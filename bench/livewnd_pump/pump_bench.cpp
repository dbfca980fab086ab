// CPU time of one frame pump driving 16 live tiles (MPEG-4 from devsim on
// loopback, 25 pictures a second): decode and display, no recording. The
// pump runs on one 4 ms timer as the viewer's session pump does. The table:
// {still, noise} x {352 x 240, 704 x 480}, where still is a test pattern
// whose counter and gradient move over a still background (few bands of a
// picture change, which the changed-bands path makes cheap) and noise is a
// moving pattern under strong temporal noise at 2 Mbit/s (every band
// changes); see bench/bench_streams.h. The figure is the pump thread's CPU
// time per second of wall time, in percent of one core; beside it the GUI
// thread's paint work (every tile painted at its 352 x 240 view size 25
// times a second, as a 4 x 4 tab shows them) and the whole process (socket
// work included), and the machine's load.
//
// Beside it, one tile alone: its first picture after the connect and the
// share of the stream's pictures it shows.
//
// The streams other than the checked-in 352 x 240 still one are made with
// ffmpeg on the first run.
#include "bench/bench_streams.h"
#include "livewnd/devsim_process.h"
#include "livewnd/picture/CDDrawRenderer.h"
#include "livewnd/pipeline/CFramePipeline.h"
#include "livewnd/pipeline/CLivePump.h"
#include "platform/periodic_timer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTiles = 16;
constexpr int kViewWidth = 352;
constexpr int kViewHeight = 240;

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The periodic timer, with the CPU time its callbacks spend counted.
class MeasuredTimer final : public platform::TickTimer {
public:
    bool Start(unsigned periodMs, Callback callback) override {
        return m_timer.Start(periodMs, [this, callback] {
            const double t0 = ThreadCpuSeconds();
            callback();
            const double spent = ThreadCpuSeconds() - t0;
            m_cpuNs.fetch_add(static_cast<long long>(spent * 1e9));
        });
    }
    void Stop() override { m_timer.Stop(); }
    bool IsRunning() const override { return m_timer.IsRunning(); }
    double CpuSeconds() const { return static_cast<double>(m_cpuNs.load()) * 1e-9; }

private:
    platform::PeriodicTimer m_timer;
    std::atomic<long long> m_cpuNs{0};
};

// The tile's display without a window: the renderer converts each picture
// and blends the caption as it does on screen.
class RendererDisplay final : public livewnd::ILiveDisplay {
public:
    int InitRender(int place, int w, int h) override {
        m_renderer.SetPlaceIndex(place);
        return m_renderer.Init(nullptr, 0, 0, w, h, 352, 240, false);
    }
    void SetDeinterlace(bool on) override { m_renderer.m_bDeinterlace = on; }
    void DrawPicture(const std::uint8_t* yuy2, const QString& caption) override {
        m_renderer.Draw(yuy2, caption);
    }
    void DrawPictureBands(const std::uint8_t* yuy2, const QString& caption,
                          std::uint64_t bands) override {
        m_renderer.DrawBands(yuy2, caption, bands);
    }
    void RequestRepaint() override {}
    bool IsShown() const override { return true; }
    void Paint(QPainter& painter) { m_renderer.Paint(painter); }

private:
    livewnd::CDDrawRenderer m_renderer;
};

struct BenchTile {
    explicit BenchTile(int channel)
        : pipeline(state, static_cast<platform::WPARAM>(channel), &display) {
        state.m_nChannel = channel;
        pipeline.InitView(352, 240);
        pipeline.SetCaption(QStringLiteral("CAM %1").arg(channel));
    }
    CLiveTileState state;
    RendererDisplay display;
    livewnd::CFramePipeline pipeline;
};

void BM_PumpSixteenTiles(benchmark::State& state) {
    const auto content = static_cast<benchstreams::Content>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    const std::string stream = benchstreams::StreamFor(content, width, height, KX_STREAM_FIXTURES);
    if (stream.empty()) {
        state.SkipWithError("no stream (ffmpeg missing?)");
        return;
    }
    streamtest::DevsimProcess devsim;
    std::vector<std::string> options = {"--channels", "16"};
    for (int ch = 1; ch <= kTiles; ++ch) {
        options.push_back("--fixture");
        options.push_back(std::to_string(ch) + "=" + stream);
    }
    if (!devsim.Start(options)) {
        state.SkipWithError("devsim did not start");
        return;
    }
    std::vector<std::unique_ptr<BenchTile>> tiles;
    MeasuredTimer timer;
    livewnd::CLivePump pump(timer);
    for (int ch = 1; ch <= kTiles; ++ch) {
        tiles.push_back(std::make_unique<BenchTile>(ch));
        pump.Add(&tiles.back()->pipeline);
    }
    pump.Start();
    for (auto& t : tiles) {
        t->pipeline.Connect("127.0.0.1", devsim.BasePort() + t->state.m_nChannel, 1, true, true, 1);
    }
    // The GUI thread paints every tile into its place on one screen 25 times
    // a second, as the window's repaints would.
    QImage screen(4 * kViewWidth, 4 * kViewHeight, QImage::Format_RGB32);
    double paintCpu = 0;
    QTimer paintTimer;
    QObject::connect(&paintTimer, &QTimer::timeout, [&] {
        const double t0 = ThreadCpuSeconds();
        QPainter painter(&screen);
        for (int i = 0; i < kTiles; ++i) {
            painter.save();
            painter.translate((i % 4) * kViewWidth, (i / 4) * kViewHeight);
            painter.setClipRect(0, 0, kViewWidth, kViewHeight);
            tiles[static_cast<size_t>(i)]->display.Paint(painter);
            painter.restore();
        }
        painter.end();
        paintCpu += ThreadCpuSeconds() - t0;
    });
    paintTimer.start(40);
    // Every tile is showing before the measured span starts.
    streamtest::Spin(8000, [&] {
        for (auto& t : tiles) {
            if (t->pipeline.PicturesShown() == 0) {
                return false;
            }
        }
        return true;
    });

    for (auto _ : state) {
        int shownBefore = 0;
        for (auto& t : tiles) {
            shownBefore += t->pipeline.PicturesShown();
        }
        const double pumpBefore = timer.CpuSeconds();
        const double paintBefore = paintCpu;
        const double processBefore = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        streamtest::Idle(5000);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        int shown = -shownBefore;
        for (auto& t : tiles) {
            shown += t->pipeline.PicturesShown();
        }
        state.SetIterationTime(wall);
        state.counters["pump_cpu_pct"] = 100.0 * (timer.CpuSeconds() - pumpBefore) / wall;
        state.counters["paint_cpu_pct"] = 100.0 * (paintCpu - paintBefore) / wall;
        state.counters["process_cpu_pct"] = 100.0 * (ProcessCpuSeconds() - processBefore) / wall;
        state.counters["pictures_per_s"] = shown / wall;
        state.counters["per_tile_fps"] = shown / wall / kTiles;
        // devsim sends 25 pictures a second as a camera does; the cost scaled
        // to exactly 25 for a tile that falls short:
        const double fps = shown / wall / kTiles;
        state.counters["pump_cpu_pct_at_25fps"] =
            fps > 0 ? state.counters["pump_cpu_pct"] * 25.0 / fps : 0.0;
        state.counters["load1"] = LoadAverage();
    }
    paintTimer.stop();
    pump.Stop();
    for (auto& t : tiles) {
        t->pipeline.Close();
    }
}
// content: 0 still, 1 noise.
BENCHMARK(BM_PumpSixteenTiles)
    ->ArgNames({"noise", "w", "h"})
    ->Args({0, 352, 240})
    ->Args({0, 704, 480})
    ->Args({1, 352, 240})
    ->Args({1, 704, 480})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// One tile alone on the pump, 352 x 240 from devsim: how long after the
// connect the first picture shows, and how many of the stream's 25 pictures
// a second it shows over the next ten seconds (the tile should keep up: 90%
// or more on an idle machine; it can never show more than the camera sends).
void BM_OneTileFirstPictureAndPace(benchmark::State& state) {
    streamtest::DevsimProcess devsim;
    if (!devsim.Start({})) {
        state.SkipWithError("devsim did not start");
        return;
    }
    for (auto _ : state) {
        platform::PeriodicTimer timer;
        livewnd::CLivePump pump(timer);
        BenchTile tile(1);
        pump.Add(&tile.pipeline);
        pump.Start();
        const auto connected = std::chrono::steady_clock::now();
        tile.pipeline.Connect("127.0.0.1", devsim.BasePort() + 1, 1, true, true, 7);
        streamtest::Spin(30000, [&] { return tile.pipeline.PicturesShown() > 0; });
        const double firstMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - connected)
                .count();
        const int before = tile.pipeline.PicturesShown();
        const auto wall0 = std::chrono::steady_clock::now();
        streamtest::Spin(10000);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const int shown = tile.pipeline.PicturesShown() - before;
        state.SetIterationTime(wall);
        state.counters["first_picture_ms"] = firstMs;
        state.counters["pictures_per_s"] = shown / wall;
        state.counters["share_of_stream_pct"] = 100.0 * shown / wall / 25.0;
        state.counters["load1"] = LoadAverage();
        pump.Remove(&tile.pipeline);
        pump.Stop();
        tile.pipeline.Close();
    }
}
BENCHMARK(BM_OneTileFirstPictureAndPace)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
