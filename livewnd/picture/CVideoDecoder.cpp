#include "livewnd/picture/CVideoDecoder.h"

#include "decoder/VideoDecode.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace livewnd {

namespace {

constexpr size_t kBufferAlignment = 64;

size_t AlignedSize(int32_t size) {
    return (static_cast<size_t>(size) + kBufferAlignment - 1) & ~(kBufferAlignment - 1);
}

}  // namespace

void CVideoDecoder::AlignedFree::operator()(uint8_t* p) const {
    std::free(p);
}

CVideoDecoder::CVideoDecoder() = default;

CVideoDecoder::~CVideoDecoder() {
    Close();
}

bool CVideoDecoder::IsOpen() const {
    std::lock_guard lock(m_lock);
    return m_bOpen;
}

bool CVideoDecoder::Open(const void* owner, int width, int height, int displayMode) {
    std::lock_guard lock(m_lock);
    // A new size always means a new decoder: release the old one first.
    if (m_buffers[0] != nullptr) {
        CloseLocked();
    }
    return OpenLocked(owner, width, height, displayMode);
}

bool CVideoDecoder::OpenRetrying(const void* owner, int width, int height, int displayMode,
                                 int attempts, std::chrono::milliseconds interval) {
    for (int i = 0; i < attempts; ++i) {
        if (Open(owner, width, height, displayMode)) {
            return true;
        }
        if (i + 1 < attempts) {
            std::this_thread::sleep_for(interval);
        }
    }
    return false;
}

bool CVideoDecoder::OpenLocked(const void* owner, int width, int height, int displayMode) {
    if (owner == nullptr || displayMode != kDisplayYuy2 || width <= 0 || height <= 0 ||
        width > vdec::kMaxWidth || height > vdec::kMaxHeight) {
        return false;
    }
    m_init = vdec::VideoDecodeInit{};
    m_init.mode = vdec::VDEC_MODE_MPEG4;
    m_init.width = width;
    m_init.height = height;
    m_init.format = vdec::VDEC_OUT_YUY2;
    m_init.reserved = 0;
    m_memory = vdec::VideoDecodeMemory{};
    if (vdec::VideoDecode(owner, vdec::VDEC_CMD_QUERY_MEMORY, &m_init, &m_memory) !=
        vdec::VDEC_OK) {
        return false;
    }
    for (int i = 0; i < vdec::kBufferCount; ++i) {
        const int32_t size = m_memory.sizes[i];
        if (size <= 0) {
            CloseLocked();
            return false;
        }
        auto* p = static_cast<uint8_t*>(std::aligned_alloc(kBufferAlignment, AlignedSize(size)));
        if (p == nullptr) {
            CloseLocked();
            return false;
        }
        m_buffers[i].reset(p);
        // The decoder relies on its state, tables and reader starting at zero;
        // clearing the frame stores too keeps a first picture from showing
        // whatever the allocator left there.
        std::memset(p, 0, static_cast<size_t>(size));
        m_init.buffers[i] = p;
    }
    if (vdec::VideoDecode(owner, vdec::VDEC_CMD_INIT, &m_init, nullptr) != vdec::VDEC_OK) {
        CloseLocked();
        return false;
    }
    m_pOwner = owner;
    m_bOpen = true;
    m_bIdle = true;
    return true;
}

bool CVideoDecoder::Decode(const uint8_t* bitstream, int length, uint8_t* picture, bool flag,
                           size_t capacity) {
    std::lock_guard lock(m_lock);
    return DecodeLocked(bitstream, length, picture, flag, capacity, false);
}

bool CVideoDecoder::DecodeKept(const uint8_t* bitstream, int length, uint8_t* picture,
                               size_t capacity) {
    std::lock_guard lock(m_lock);
    return DecodeLocked(bitstream, length, picture, false, capacity, true);
}

bool CVideoDecoder::DecodeLocked(const uint8_t* bitstream, int length, uint8_t* picture, bool flag,
                                 size_t capacity, bool keep) {
    if (!m_bOpen || bitstream == nullptr || length <= 0) {
        return false;
    }
    const size_t pictureBytes =
        static_cast<size_t>(m_init.width) * static_cast<size_t>(m_init.height) * 2;
    if (capacity == 0) {
        capacity = pictureBytes;
    }
    const bool render = !flag;
    if (render && (picture == nullptr || capacity < pictureBytes)) {
        return false;
    }
    m_frame = vdec::VideoDecodeFrame{};
    m_frame.picture = picture;
    m_frame.bitstream = bitstream;
    m_frame.length = length;
    m_frame.render = render ? 1 : 0;
    m_frame.stride = m_init.width;
    m_frame.capacity = static_cast<int32_t>(std::min<size_t>(capacity, INT32_MAX));
    m_frame.keep = keep ? 1 : 0;
    m_bIdle = false;
    const int32_t result = vdec::VideoDecode(m_pOwner, vdec::VDEC_CMD_DECODE, &m_frame, &m_init);
    m_bIdle = true;
    return result == vdec::VDEC_OK;
}

bool CVideoDecoder::Close() {
    // Taking the lock waits for a decode running on another thread.
    std::lock_guard lock(m_lock);
    if (!m_bOpen) {
        return false;
    }
    CloseLocked();
    return true;
}

void CVideoDecoder::CloseLocked() {
    if (m_bOpen) {
        vdec::VideoDecode(m_pOwner, vdec::VDEC_CMD_RELEASE, nullptr, nullptr);
    }
    for (auto& b : m_buffers) {
        b.reset();
    }
    m_pOwner = nullptr;
    m_init = vdec::VideoDecodeInit{};
    m_memory = vdec::VideoDecodeMemory{};
    m_frame = vdec::VideoDecodeFrame{};
    m_bOpen = false;
    m_bIdle = true;
}

}  // namespace livewnd
