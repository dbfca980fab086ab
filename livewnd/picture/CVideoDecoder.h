// A tile's link to the MPEG-4 decoder: asks it for its buffer sizes,
// allocates and initialises them, decodes one frame at a time under its own
// lock, and releases everything again on close or size change.
#pragma once

#include "decoder/VideoDecode.h"
#include "platform/zeroed_buffer.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace livewnd {

class CVideoDecoder {
public:
    // Display mode 0 is the YUY2 surface.
    static constexpr int kDisplayYuy2 = 0;
    // How often, and how far apart, a tile tries to open its decoder before
    // it gives up and shows no video.
    static constexpr int kOpenAttempts = 5;
    static constexpr std::chrono::milliseconds kOpenRetryInterval{30};

    CVideoDecoder();
    virtual ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    // Opens the decoder for a picture size; false when the size or display
    // mode is refused, memory is short or the decoder refuses to start.
    bool Open(const void* owner, int width, int height, int displayMode);

    // Open, tried up to `attempts` times `interval` apart.
    bool OpenRetrying(const void* owner, int width, int height, int displayMode,
                      int attempts = kOpenAttempts,
                      std::chrono::milliseconds interval = kOpenRetryInterval);

    // Decodes one frame into `picture` (YUY2, rows of the picture width);
    // flag false converts the shown picture, true decodes only. `capacity`
    // is the size of `picture` in bytes (0: the picture size). True when the
    // decoder accepted the frame; false when it refused it or the adapter is
    // not open.
    bool Decode(const uint8_t* bitstream, int length, uint8_t* picture, bool flag,
                size_t capacity = 0);

    // Decode and show, for a caller whose `picture` still holds what the last
    // decode into it wrote: only the 16-row bands that changed are written
    // (LastChangedBands). Live pictures are mostly still, so this saves most
    // of the conversion and of what the caller does with the picture next.
    bool DecodeKept(const uint8_t* bitstream, int length, uint8_t* picture, size_t capacity = 0);

    // Releases the decoder and its buffers, after any running decode ends.
    // Returns whether the adapter was open.
    bool Close();

    bool IsOpen() const;
    bool IsIdle() const { return m_bIdle.load(); }
    int Width() const { return m_init.width; }
    int Height() const { return m_init.height; }
    // Of the last Decode: the frame record's error word, whether a picture
    // was written, and the VOP type (0 I, 1 P, 2 B, -1 none).
    int LastErrorFlag() const { return m_frame.result; }
    bool LastShown() const { return m_frame.shown != 0; }
    int LastVopType() const { return m_frame.vopType; }
    // Of the last Decode, when it wrote a picture: the bands it wrote,
    // bit 0 the top one (all of them unless DecodeKept could leave some).
    uint64_t LastChangedBands() const { return m_frame.changedBands; }

private:
    using Buffer = platform::ZeroedBuffer;

    bool OpenLocked(const void* owner, int width, int height, int displayMode);
    bool DecodeLocked(const uint8_t* bitstream, int length, uint8_t* picture, bool flag,
                      size_t capacity, bool keep);
    // keepBuffers: for a reopening, which uses them again.
    void CloseLocked(bool keepBuffers = false);

    mutable std::mutex m_lock;
    const void* m_pOwner = nullptr;
    vdec::VideoDecodeInit m_init{};
    vdec::VideoDecodeMemory m_memory{};
    vdec::VideoDecodeFrame m_frame{};
    Buffer m_buffers[vdec::kBufferCount];
    bool m_bOpen = false;
    std::atomic<bool> m_bIdle{true};
};

}  // namespace livewnd
