// What the decoder benchmarks share: a stream cut into the frames a device
// sends, the thread's CPU time, and one decoder instance with its buffers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "decoder/VideoDecode.h"

namespace benchdecoder {

// The stream cut at each VOP start code; headers before the first VOP stay
// with the first frame, as a device sends them.
inline std::vector<std::vector<uint8_t>> SplitFrames(const std::vector<uint8_t>& s) {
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
inline double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct AlignedFree {
    void operator()(void* p) const { std::free(p); }
};

// A decoder for pictures of width x height, YUY2 out.
class Instance {
public:
    Instance(int width, int height) : width_(width) {
        vdec::VideoDecodeInit query;
        query.width = width;
        query.height = height;
        vdec::VideoDecodeMemory mem;
        vdec::VideoDecode(this, vdec::VDEC_CMD_QUERY_MEMORY, &query, &mem);
        init_.mode = vdec::VDEC_MODE_MPEG4;
        init_.width = width;
        init_.height = height;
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
        f.stride = width_;
        f.capacity = static_cast<int32_t>(picture.size());
        const bool ok = vdec::VideoDecode(this, vdec::VDEC_CMD_DECODE, &f, &init_) == vdec::VDEC_OK;
        errors += f.result != 0 ? 1 : 0;
        return ok;
    }

private:
    int width_;
    vdec::VideoDecodeInit init_;
    std::unique_ptr<uint8_t, AlignedFree> buffers_[vdec::kBufferCount];
    bool ok_ = false;
};

}  // namespace benchdecoder
