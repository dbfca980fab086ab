// Cost of showing one decoded picture: copy into the surface, deinterlace
// (full-height pictures) and conversion to RGB for the screen.
#include "livewnd/picture/Yuy2Picture.h"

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

}  // namespace

BENCHMARK(BM_CopyDeinterlaceConvert)
    ->Args({704, 480})
    ->Args({352, 240})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
