// CPU milliseconds per frame of the whole decoder (decode plus YUY2 output) on
// 720 x 576 streams made by make_streams.sh in KX_DECODER_BENCH_STREAMS.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "decoder/VideoDecode.h"

namespace {

constexpr int kW = 720;
constexpr int kH = 576;

// The stream cut at each VOP start code; headers before the first VOP stay
// with the first frame, as a device sends them.
std::vector<std::vector<uint8_t>> SplitFrames(const std::vector<uint8_t>& s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && s[i + 3] == 0xB6) {
            starts.push_back(starts.empty() ? 0 : i);
        }
    }
    std::vector<std::vector<uint8_t>> frames;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : s.size();
        frames.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                            s.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return frames;
}

// CPU time of this thread, comparable with the user time ffmpeg's -benchmark
// reports, and steady on a machine shared with other work.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct AlignedFree {
    void operator()(void* p) const { std::free(p); }
};

class Instance {
public:
    Instance() {
        vdec::VideoDecodeInit query;
        query.width = kW;
        query.height = kH;
        vdec::VideoDecodeMemory mem;
        vdec::VideoDecode(this, vdec::VDEC_CMD_QUERY_MEMORY, &query, &mem);
        init_.mode = vdec::VDEC_MODE_MPEG4;
        init_.width = kW;
        init_.height = kH;
        init_.format = vdec::VDEC_OUT_YUY2;
        for (int i = 0; i < vdec::kBufferCount; ++i) {
            const size_t size = (static_cast<size_t>(mem.sizes[i]) + 63) / 64 * 64;
            buffers_[i].reset(static_cast<uint8_t*>(std::aligned_alloc(64, size)));
            std::fill_n(buffers_[i].get(), size, uint8_t{0});
            init_.buffers[i] = buffers_[i].get();
        }
        ok_ = vdec::VideoDecode(this, vdec::VDEC_CMD_INIT, &init_, nullptr) == vdec::VDEC_OK;
    }
    bool ok() const { return ok_; }
    // Counts frames whose macroblock data held an error (a faster time would mean less work).
    int errors = 0;
    bool Decode(const std::vector<uint8_t>& frame, std::vector<uint8_t>& picture) {
        vdec::VideoDecodeFrame f;
        f.picture = picture.data();
        f.bitstream = frame.data();
        f.length = static_cast<int32_t>(frame.size());
        f.render = 1;
        f.stride = kW;
        f.capacity = static_cast<int32_t>(picture.size());
        const bool ok = vdec::VideoDecode(this, vdec::VDEC_CMD_DECODE, &f, &init_) == vdec::VDEC_OK;
        errors += f.result != 0 ? 1 : 0;
        return ok;
    }

private:
    vdec::VideoDecodeInit init_;
    std::unique_ptr<uint8_t, AlignedFree> buffers_[vdec::kBufferCount];
    bool ok_ = false;
};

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
        Instance dec;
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
