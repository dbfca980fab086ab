// CPU milliseconds per frame of the whole decoder (decode plus YUY2 output) on
// 720 x 576 streams made by make_streams.sh in KX_DECODER_BENCH_STREAMS.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/decoder/bench_decoder.h"

namespace {

// A registered benchmark names one stream, which is loaded and cut into frames before the timed
// loop, so disk reads and splitting stay out of the figures. An iteration then builds a decoder
// and feeds it the frames in stream order, with CpuMs read just before and just after the decode
// calls. The sums run over all iterations and become counters at the end, so ms_per_frame is a
// mean over the whole run.
constexpr int kW = 720;
constexpr int kH = 576;

using benchdecoder::CpuMs;
using benchdecoder::Instance;
using benchdecoder::SplitFrames;

void BM_DecodeStream(benchmark::State& state, const std::string& rate) {
    const char* dir = std::getenv("KX_DECODER_BENCH_STREAMS");
    const std::string path = std::string(dir ? dir : ".") + "/d1_" + rate + ".m4v";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        state.SkipWithError(("no stream " + path + " (run make_streams.sh)").c_str());
        return;
    }
    in.seekg(0, std::ios::end);
    std::vector<uint8_t> stream(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    const auto frames = SplitFrames(stream);
    std::vector<uint8_t> picture(static_cast<size_t>(kW) * kH * 2);
    double totalMs = 0;
    size_t totalFrames = 0;
    size_t failed = 0;
    size_t damaged = 0;
    for (auto _ : state) {
        // A new decoder for each pass, so no state carries over from the end of the last one. Its
        // buffers are allocated and zeroed before t0: that work shows in the library's own time
        // but not in ms_per_frame.
        Instance dec(kW, kH);
        if (!dec.ok()) {
            state.SkipWithError("initialisation failed");
            return;
        }
        const double t0 = CpuMs();
        for (const auto& f : frames) {
            failed += dec.Decode(f, picture) ? 0 : 1;
        }
        const double t1 = CpuMs();
        benchmark::DoNotOptimize(picture.data());
        damaged += static_cast<size_t>(dec.errors);
        totalMs += t1 - t0;
        totalFrames += frames.size();
    }
    state.counters["ms_per_frame"] = totalFrames ? totalMs / double(totalFrames) : 0.0;
    // Summed over all iterations, while "frames" is the length of one pass: one bad frame in a
    // stream run three times shows as 3.
    state.counters["failed_frames"] = double(failed);
    state.counters["error_frames"] = double(damaged);
    state.counters["frames"] = double(frames.size());
}
BENCHMARK_CAPTURE(BM_DecodeStream, plain_1 .5M, std::string("plain_1.5M"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeStream, plain_5M, std::string("plain_5M"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeStream, plain_25M, std::string("plain_25M"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeStream, bf2mv4_1 .5M, std::string("bf2mv4_1.5M"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeStream, bf2mv4_5M, std::string("bf2mv4_5M"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeStream, bf2mv4_25M, std::string("bf2mv4_25M"))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
