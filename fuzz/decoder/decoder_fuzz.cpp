// libFuzzer target over VideoDecode: initialisation, then every frame of the
// input as a device would deliver it, rendered in a format the first byte picks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decoder/VideoDecode.h"
#include "tools/m4vdec/m4v_split.h"

namespace {

struct Buffers {
    std::vector<void*> ptrs;
    ~Buffers() {
        for (void* p : ptrs) {
            std::free(p);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const int handle = 1;
    const uint8_t control = data[0];
    data += 1;
    size -= 1;
    // The layer's own size when it is one the decoder takes, else CIF-ish.
    int32_t probe = static_cast<int32_t>(size);
    int width = 352;
    int height = 240;
    if (vdec::VideoDecode(&handle, vdec::VDEC_CMD_PROBE_SIZE, const_cast<uint8_t*>(data), &probe) ==
        0) {
        const int w = probe / 4096;
        const int h = probe % 4096;
        if (w >= 16 && h >= 16 && w <= 720 && h <= 576 && w % 16 == 0 && h % 16 == 0) {
            width = w;
            height = h;
        }
    }
    vdec::VideoDecodeInit init;
    init.width = width;
    init.height = height;
    init.format = 1 + control % 11;
    init.mode = (control & 0x80) ? vdec::VDEC_MODE_JPEG : vdec::VDEC_MODE_MPEG4;
    vdec::VideoDecodeMemory mem;
    if (vdec::VideoDecode(&handle, vdec::VDEC_CMD_QUERY_MEMORY, &init, &mem) != 0) {
        return 0;
    }
    Buffers b;
    for (int i = 0; i < vdec::kBufferCount; ++i) {
        const size_t n = (static_cast<size_t>(mem.sizes[i]) + 63) & ~size_t{63};
        void* p = std::aligned_alloc(64, n);
        b.ptrs.push_back(p);
        init.buffers[i] = p;
    }
    if (vdec::VideoDecode(&handle, vdec::VDEC_CMD_INIT, &init, nullptr) != 0) {
        return 0;
    }
    if (control & 0x40) {
        int32_t level = 50;
        vdec::VideoDecode(&handle, vdec::VDEC_CMD_POSTPROC, &level, &init);
    }
    const size_t bytes = vdec::PictureBytes(init.format, width, height, width);
    std::vector<uint8_t> picture(bytes);
    std::vector<m4v::FrameSpan> frames = m4v::SplitFrames(data, size);
    if (frames.empty()) {
        frames.push_back({0, size});
    }
    for (const m4v::FrameSpan& f : frames) {
        // Each frame in a buffer of its own size, so any over-read is caught.
        std::vector<uint8_t> frame(data + f.offset, data + f.offset + f.length);
        vdec::VideoDecodeFrame vf;
        vf.picture = picture.data();
        vf.capacity = static_cast<int32_t>(picture.size());
        vf.bitstream = frame.data();
        vf.length = static_cast<int32_t>(frame.size());
        vf.render = (control & 0x20) ? 0 : 1;
        vf.stride = width;
        vdec::VideoDecode(&handle, vdec::VDEC_CMD_DECODE, &vf, &init);
    }
    return 0;
}
