// Packed versus plain versions of the decoder's hot loops at 720 x 576.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "decoder/idct.h"
#include "decoder/motion.h"
#include "decoder/output.h"
#include "decoder/postproc.h"
#include "decoder/simd/idct_sse2.h"
#include "decoder/simd/motion_sse2.h"
#include "decoder/simd/output_sse2.h"
#include "decoder/simd/postproc_sse2.h"

namespace {

constexpr int kW = 720;
constexpr int kH = 576;

struct Frame {
    std::vector<uint8_t> y, u, v;
    Frame() : y((kW + 64) * (kH + 64)), u((kW / 2 + 32) * (kH / 2 + 32)), v(u.size()) {
        std::mt19937 rng(3);
        for (auto* p : {&y, &u, &v}) {
            for (uint8_t& s : *p) {
                s = static_cast<uint8_t>(rng());
            }
        }
    }
    vdec::Planes planes() const {
        return {y.data() + 32 * (kW + 64) + 32,
                u.data() + 16 * (kW / 2 + 32) + 16,
                v.data() + 16 * (kW / 2 + 32) + 16,
                kW + 64,
                kW / 2 + 32,
                kW,
                kH};
    }
};

template <bool kSimd>
void BM_Convert(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    const Frame frame;
    std::vector<uint8_t> out(vdec::PictureBytes(format, kW, kH, kW));
    for (auto _ : state) {
        if (kSimd) {
            vdec::ConvertPictureSse2(format, frame.planes(), out.data(), kW);
        } else {
            vdec::ConvertPictureRef(format, frame.planes(), out.data(), kW);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(vdec::FormatName(format));
}
BENCHMARK(BM_Convert<false>)
    ->Arg(1)
    ->Arg(3)
    ->Arg(8)
    ->Arg(5)
    ->Arg(11)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert<true>)->Arg(1)->Arg(3)->Arg(8)->Arg(5)->Arg(11)->Unit(benchmark::kMicrosecond);

template <void (*kIdct)(int16_t*)>
void BM_Idct(benchmark::State& state) {
    std::mt19937 rng(9);
    std::vector<int16_t> blocks(64 * 256);
    for (int16_t& c : blocks) {
        c = static_cast<int16_t>(static_cast<int>(rng() % 512) - 256);
    }
    std::vector<int16_t> work(64);
    size_t i = 0;
    for (auto _ : state) {
        std::copy_n(blocks.begin() + static_cast<std::ptrdiff_t>(64 * (i++ & 255)), 64,
                    work.begin());
        kIdct(work.data());
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_Idct<vdec::IdctRef>);
BENCHMARK(BM_Idct<vdec::IdctSse2>);

using PredictFn = void (*)(uint8_t*, int, const uint8_t*, int, int, int, int, int, int, bool);

template <PredictFn kPredict>
void BM_Predict16x16(benchmark::State& state) {
    const int hx = static_cast<int>(state.range(0) & 1);
    const int hy = static_cast<int>(state.range(0) >> 1);
    const Frame frame;
    std::vector<uint8_t> dst(16 * kW);
    for (auto _ : state) {
        kPredict(dst.data(), kW, frame.y.data() + 100, kW + 64, 16, 16, hx, hy, 0, false);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_Predict16x16<vdec::PredictBlockRef>)->DenseRange(0, 3);
BENCHMARK(BM_Predict16x16<vdec::PredictBlockSse2>)->DenseRange(0, 3);

template <bool kSimd>
void BM_Postprocess(benchmark::State& state) {
    const Frame frame;
    std::vector<uint8_t> out(kW * kH * 3 / 2);
    std::vector<uint8_t> qp((kW / 16) * (kH / 16), 6);
    const int mask = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (kSimd) {
            vdec::PostProcessSse2(frame.planes(), out.data(), qp.data(), kW / 16, mask);
        } else {
            vdec::PostProcessRef(frame.planes(), out.data(), qp.data(), kW / 16, mask);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Postprocess<false>)->Arg(0)->Arg(0x3F)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Postprocess<true>)->Arg(0)->Arg(0x3F)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
