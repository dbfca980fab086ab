// The decoder's hot routines at 720 x 576, once per instruction set of the
// routine table that this CPU runs ("c" is the plain C++ one), so a new set
// shows its gain routine by routine. Names: <routine>/<set>[/<variant>].
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decoder/dsp.h"

namespace {

// The program registers its benchmarks at run time: main goes through the instruction sets, passes
// over those this CPU lacks, and gives RegisterSet a filled routine table for each of the others.
// The benchmark bodies get the routine to call as an argument, so all sets go through the same
// loop. Their input comes from fixed seeds, so the sets also work on the same data.
constexpr int kW = 720;
constexpr int kH = 576;
constexpr int kStride = kW + 64;

std::vector<uint8_t> Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& s : v) {
        s = static_cast<uint8_t>(rng());
    }
    return v;
}

void BenchRows(benchmark::State& state, vdec::OutputRowFn row, int bytesPerPixel) {
    const std::vector<uint8_t> y = Noise(static_cast<size_t>(kW) * kH, 3);
    const std::vector<uint8_t> u = Noise(static_cast<size_t>(kW / 2) * (kH / 2), 4);
    const std::vector<uint8_t> v = Noise(u.size(), 5);
    std::vector<uint8_t> out(static_cast<size_t>(kW) * kH * bytesPerPixel);
    for (auto _ : state) {
        for (int r = 0; r < kH; ++r) {
            // Two picture rows share one chroma row of kW / 2 samples: rows 0 and 1 read chroma
            // row 0, and row 575 reads row 287, the last of the 288.
            row(y.data() + r * kW, u.data() + (r / 2) * (kW / 2), v.data() + (r / 2) * (kW / 2),
                out.data() + static_cast<size_t>(r) * kW * bytesPerPixel, kW);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void BenchIdct(benchmark::State& state, vdec::IdctFn idct) {
    std::mt19937 rng(9);
    std::vector<int16_t> blocks(64 * 256);
    for (int16_t& c : blocks) {
        // The range is -256 to 255. The inner cast to int comes before the subtraction, which
        // would wrap around in the generator's unsigned type.
        c = static_cast<int16_t>(static_cast<int>(rng() % 512) - 256);
    }
    alignas(16) int16_t work[64];
    size_t i = 0;
    for (auto _ : state) {
        // The routine is handed only the work array, so it is refilled before each call and never
        // starts from an earlier result. The index wraps after 256 blocks, and the copy is part of
        // the time for every set.
        std::copy_n(blocks.begin() + static_cast<std::ptrdiff_t>(64 * (i++ & 255)), 64, work);
        idct(work);
        benchmark::DoNotOptimize(work);
    }
}

void BenchBlock(benchmark::State& state, vdec::BlockFn fn) {
    std::mt19937 rng(11);
    alignas(16) int16_t block[64];
    for (int16_t& c : block) {
        c = static_cast<int16_t>(static_cast<int>(rng() % 512) - 256);
    }
    std::vector<uint8_t> plane = Noise(static_cast<size_t>(kStride) * 8, 12);
    for (auto _ : state) {
        fn(block, plane.data() + 16, kStride);
        benchmark::DoNotOptimize(plane.data());
    }
}

void BenchPredict(benchmark::State& state, vdec::PredictBlockFn predict) {
    const std::vector<uint8_t> ref = Noise(static_cast<size_t>(kStride) * 40, 13);
    std::vector<uint8_t> dst = Noise(static_cast<size_t>(kStride) * 16, 14);
    for (auto _ : state) {
        // The source starts at column 100, which is 6 x 16 + 4, so it lies off the 16-byte steps
        // of its buffer. The 40 rows leave room for positions that read past the 16 x 16 block.
        predict(dst.data(), kStride, ref.data() + 100, kStride, 16, 16, 0);
        benchmark::DoNotOptimize(dst.data());
    }
}

// Every block edge of a luminance picture, in the order post-processing
// filters them, on a fresh copy each time.
void BenchDeblock(benchmark::State& state, const vdec::DeblockFns& fns) {
    const std::vector<uint8_t> src = Noise(static_cast<size_t>(kW) * kH, 15);
    std::vector<uint8_t> plane(src.size());
    for (auto _ : state) {
        std::memcpy(plane.data(), src.data(), src.size());
        for (int o = 0; o < kH; o += 4) {
            for (int x = 8; x + 4 < kW; x += 8) {
                fns.acrossVertical(plane.data(), kW, x, o, 4, 6);
            }
            // The edge at row o - 4 waits until the rows on both sides have had their vertical
            // edges filtered: at o = 12 rows 0 to 15 are done, and row 8 follows. o = 4 is left
            // out because its edge would be row 0, the top of the picture.
            if (o % 8 == 4 && o >= 12) {
                for (int x = 0; x + 8 <= kW; x += 8) {
                    fns.acrossHorizontal(plane.data(), kW, x, o - 4, 6);
                }
            }
        }
        benchmark::DoNotOptimize(plane.data());
    }
}

void RegisterSet(const vdec::DspIsa& isa, const vdec::DecoderDsp& d) {
    const std::string set = std::string("/") + isa.name;
    struct Row {
        const char* name;
        vdec::OutputRowFn fn;
        int bytesPerPixel;
    };
    // bytesPerPixel sizes the output buffer and spaces its rows in BenchRows, so it must match
    // what the routine writes or the last row runs past the end.
    const Row rows[] = {{"yuy2", d.outputRows.yuy2, 2},     {"uyvy", d.outputRows.uyvy, 2},
                        {"rgb32", d.outputRows.rgb32, 4},   {"rgb24", d.outputRows.rgb24, 3},
                        {"rgb555", d.outputRows.rgb555, 2}, {"rgb565", d.outputRows.rgb565, 2}};
    for (const Row& r : rows) {
        benchmark::RegisterBenchmark(("BM_OutputRows" + set + "/" + r.name).c_str(), BenchRows,
                                     r.fn, r.bytesPerPixel)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("BM_Idct" + set).c_str(), BenchIdct, d.idct);
    benchmark::RegisterBenchmark(("BM_PutBlock" + set).c_str(), BenchBlock, d.putBlock);
    benchmark::RegisterBenchmark(("BM_AddBlock" + set).c_str(), BenchBlock, d.addBlock);
    static const char* const kPositions[4] = {"full", "hx", "hy", "hxhy"};
    for (int avg = 0; avg < 2; ++avg) {
        for (int k = 0; k < 4; ++k) {
            const std::string name =
                "BM_Predict16x16" + set + "/" + kPositions[k] + (avg ? "_avg" : "");
            // The second index follows the order of kPositions: predict[1][2] is registered with
            // the ending "/hy_avg".
            benchmark::RegisterBenchmark(name.c_str(), BenchPredict, d.predict[avg][k]);
        }
    }
    // The library keeps its own copy of the arguments, so the reference BenchDeblock takes stays
    // valid after main's table d has gone out of scope.
    benchmark::RegisterBenchmark(("BM_DeblockLuma" + set).c_str(), BenchDeblock, d.deblock)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t cpu = vdec::DspCpuFlags(nullptr);
    for (const vdec::DspIsa& isa : vdec::DspIsas()) {
        // A set needs all of its flags: one that asks for two bits is skipped on a CPU with just
        // one of them, and one that asks for none runs everywhere.
        if ((isa.cpuFlags & cpu) != isa.cpuFlags) {
            continue;
        }
        // Each set alone over the plain table, as the routine test checks it.
        vdec::DecoderDsp d{};
        vdec::InitDspC(&d);
        // A routine this call leaves alone stays the plain one, and its benchmark under this set's
        // name then times the plain code.
        isa.init(&d);
        RegisterSet(isa, d);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
