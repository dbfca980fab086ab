// CPU time per picture of decoders that take turns on one thread, as the
// viewer's frame pump decodes its tiles' streams: each decoder decodes one
// picture, then the next decoder its own, round after round. With sixteen in
// turn every picture starts with its decoder's pictures out of the cache;
// the one-decoder row decodes the same pictures alone and shows what that
// costs. The streams are the noise-like ones of bench/bench_streams.h (made
// with ffmpeg on the first run); decoder k starts at key picture k, so the
// decoders do not all meet a key picture in the same round. failed_frames
// must be 0.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_streams.h"
#include "bench/decoder/bench_decoder.h"

namespace {

constexpr int kKeyInterval = 25;  // the streams' key picture interval
constexpr int kRounds = 250;

void BM_DecodersInTurn(benchmark::State& state) {
    const int decoders = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    const std::string path =
        benchstreams::StreamFor(benchstreams::Content::Noise, width, height, ".");
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        state.SkipWithError("no stream (ffmpeg missing?)");
        return;
    }
    const std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    const auto frames = benchdecoder::SplitFrames(stream);
    const int keys = static_cast<int>(frames.size()) / kKeyInterval;
    if (keys == 0) {
        state.SkipWithError("stream shorter than one key interval");
        return;
    }
    const int length = keys * kKeyInterval;
    std::vector<uint8_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
    double totalMs = 0;
    long long pictures = 0;
    int failed = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<benchdecoder::Instance>> decs;
        for (int k = 0; k < decoders; ++k) {
            decs.push_back(std::make_unique<benchdecoder::Instance>(width, height));
            // The first frame carries the stream's headers; a decoder that
            // starts at a later key picture has read them first.
            if (!decs.back()->ok() || !decs.back()->Decode(frames[0], picture)) {
                state.SkipWithError("initialisation failed");
                return;
            }
        }
        // Every decoder decodes the same number of pictures: 16 x 250 in
        // turn, or 250 x 16 (the stream over and over) alone.
        const int rounds = decoders == 1 ? kRounds * 16 : kRounds;
        const double t0 = benchdecoder::CpuMs();
        for (int r = 0; r < rounds; ++r) {
            for (int k = 0; k < decoders; ++k) {
                const int at = (k % keys * kKeyInterval + r) % length;
                failed +=
                    decs[static_cast<size_t>(k)]->Decode(frames[static_cast<size_t>(at)], picture)
                        ? 0
                        : 1;
            }
        }
        totalMs += benchdecoder::CpuMs() - t0;
        pictures += static_cast<long long>(rounds) * decoders;
        benchmark::DoNotOptimize(picture.data());
    }
    state.counters["us_per_picture"] = pictures ? 1000.0 * totalMs / double(pictures) : 0.0;
    // The share of one core 16 streams of 25 pictures a second take.
    state.counters["cpu_pct_16x25fps"] =
        pictures ? totalMs / double(pictures) * 400.0 / 1000.0 * 100.0 : 0.0;
    state.counters["failed_frames"] = failed;
}
BENCHMARK(BM_DecodersInTurn)
    ->ArgNames({"decoders", "w", "h"})
    ->Args({1, 352, 240})
    ->Args({16, 352, 240})
    ->Args({1, 704, 480})
    ->Args({16, 704, 480})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
