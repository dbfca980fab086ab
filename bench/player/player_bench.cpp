// Plays a D1 (704 x 480) recording through the player's engine as the
// program does: its reader and display threads, woken by the platform's 4 ms
// periodic timer, decoding every shown picture and converting it for the
// screen. For each speed and direction, over a fixed wall-clock window, it
// counts the pictures shown per second against those the speed asks for:
// at 1x and 2x forward every picture, otherwise the key frames of the span
// played. The goal is 100%.
//
//   player_bench [--benchmark_filter=...]   (KX_SOURCE_DIR: the source tree)
#include "livewnd/picture/CDDrawRenderer.h"
#include "platform/periodic_timer.h"
#include "player/engine/CPlayEngine.h"
#include "tests/livewnd_wnd/tile_test_util.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

constexpr int kFps = 25;
constexpr int kGop = 10;
constexpr int kRepeat = 12;  // 100 pictures (4 s) each: 48 s, 120 key frames
constexpr auto kWindow = std::chrono::milliseconds(2500);

// The renderer of the program, set up for the player; draws count.
class Presenter : public IPlayPresenter {
public:
    void SetUpPicture(int width, int height) override {
        renderer.Init(nullptr, 1, 1, width, height, width + 2, height + 2, false);
        renderer.SetCaptionShown(false);
    }
    void DrawPicture(const std::uint8_t* yuy2) override {
        renderer.Draw(yuy2, QString());
        ++draws;
    }
    livewnd::CDDrawRenderer renderer;
    std::atomic<int> draws{0};
};

void PutLe32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) {
        v[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x >> (8 * i));
    }
}

// The D1 fixture as a closed .kvx, played kRepeat times over.
QString WriteD1Recording(const QTemporaryDir& dir) {
    const char* src = std::getenv("KX_SOURCE_DIR");
    const std::string fixture =
        std::string(src != nullptr ? src : ".") + "/tests/fixtures/player/d1-704x480.m4v";
    const std::vector<tiletest::M4vFrame> pictures =
        tiletest::SplitM4v(tiletest::ReadFile(fixture));
    std::vector<std::uint8_t> file(104, 0);
    file[0] = 'K';
    file[1] = 'V';
    file[2] = 'X';
    file[3] = 'R';
    file[6] = 1;
    std::vector<std::uint8_t> index;
    std::uint32_t n = 0;
    for (int r = 0; r < kRepeat; ++r) {
        for (const tiletest::M4vFrame& p : pictures) {
            tiletest::FrameSpec s;
            s.flags = p.key ? 0x00 : 0x01;
            s.format = static_cast<std::uint8_t>((0 << 5) | kFps);  // code 0: 704 x 480
            s.sequence = n;
            s.time = 1700000000 + n / kFps;
            s.pts90k = 900000 + 3600ull * n;
            const std::vector<std::uint8_t> f = tiletest::BuildFrame(s, p.data);
            std::vector<std::uint8_t> e(12, 0);
            PutLe32(e, 0, static_cast<std::uint32_t>(file.size()));
            PutLe32(e, 4, static_cast<std::uint32_t>(f.size()));
            e[8] = f[8];
            e[9] = f[9];
            index.insert(index.end(), e.begin(), e.end());
            file.insert(file.end(), f.begin(), f.end());
            ++n;
        }
    }
    PutLe32(file, 100, static_cast<std::uint32_t>(file.size()));
    file.insert(file.end(), index.begin(), index.end());
    const QString path = dir.filePath(QStringLiteral("d1.kvx"));
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    return path;
}

void BM_PlayD1(benchmark::State& state) {
    const int speed = static_cast<int>(state.range(0));
    const bool forward = state.range(1) != 0;
    QTemporaryDir dir;
    const QString path = WriteD1Recording(dir);
    QObject sink;
    double shownPerSecond = 0;
    double askedPerSecond = 0;
    int shown = 0;
    for (auto _ : state) {
        Presenter presenter;
        CPlayEngine engine(&sink, 1, &presenter, platform::Clock::System());
        engine.InitView(352, 240);
        if (engine.OpenFile(path, forward, false) != 0) {
            state.SkipWithError("the D1 recording did not open");
            return;
        }
        engine.SetSpeed(speed);
        platform::PeriodicTimer timer;
        const int before = presenter.draws.load();
        engine.SetPlay(forward);
        const auto start = std::chrono::steady_clock::now();
        timer.Start(4, [&engine] { engine.OnPlayTimer(); });
        std::this_thread::sleep_for(kWindow);
        timer.Stop();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        shown = presenter.draws.load() - before;
        engine.StopPlay();
        shownPerSecond = shown / seconds;
        const bool everyPicture = forward && speed <= 2;
        askedPerSecond = everyPicture ? double(kFps) * speed : double(kFps) / kGop * speed;
        QCoreApplication::processEvents();
    }
    state.counters["shown_per_s"] = shownPerSecond;
    state.counters["asked_per_s"] = askedPerSecond;
    state.counters["percent"] = 100.0 * shownPerSecond / askedPerSecond;
    state.counters["shown"] = shown;
}

}  // namespace

BENCHMARK(BM_PlayD1)
    ->ArgNames({"speed", "forward"})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
