// Cost of showing one decoded picture: copy into the surface, deinterlace
// (full-height pictures) and conversion to RGB for the screen; and the same
// through the tile's renderer, whose screen image has the tile's view size
// (352 x 240, as a 4 x 4 tab shows tiles), for a picture that changed
// everywhere.
#include "livewnd/picture/CDDrawRenderer.h"
#include "livewnd/picture/Yuy2Picture.h"

#include <QGuiApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_CopyDeinterlaceConvert(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const bool deinterlace = h > 400;
    std::mt19937 rng(7);
    std::vector<uint8_t> picture(static_cast<size_t>(w) * 2 * static_cast<size_t>(h));
    for (auto& b : picture) {
        b = static_cast<uint8_t>(rng());
    }
    const int pitch = w * 2 + 64;
    std::vector<uint8_t> surface(static_cast<size_t>(pitch) * static_cast<size_t>(h));
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (auto _ : state) {
        if (deinterlace) {
            livewnd::DeinterlaceYuy2(picture.data(), w * 2, h, surface.data(), pitch);
        } else {
            livewnd::CopyYuy2(picture.data(), w, h, surface.data(), pitch, false);
        }
        livewnd::Yuy2ToRgb32(surface.data(), pitch, w, h, rgb.data(), w);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.counters["ms_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RendererDrawIntoTile(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    std::mt19937 rng(7);
    std::vector<uint8_t> picture(static_cast<size_t>(w) * 2 * static_cast<size_t>(h));
    for (auto& b : picture) {
        b = static_cast<uint8_t>(rng());
    }
    livewnd::CDDrawRenderer renderer;
    renderer.Init(nullptr, 0, 0, w, h, 352, 240, false);
    renderer.m_bDeinterlace = true;
    const QString caption = QStringLiteral("CAM 1");
    for (auto _ : state) {
        renderer.Draw(picture.data(), caption);
    }
    state.counters["ms_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_RendererDrawIntoTile)
    ->Args({704, 480})
    ->Args({352, 240})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CopyDeinterlaceConvert)
    ->Args({704, 480})
    ->Args({352, 240})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The caption is drawn with Qt's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
