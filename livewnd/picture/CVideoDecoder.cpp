#include "livewnd/picture/CVideoDecoder.h"

#include "decoder/VideoDecode.h"

#include <algorithm>
#include <thread>

namespace livewnd {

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
    if (!m_buffers[0].empty()) {
        CloseLocked(true);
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
    vdec::VideoDecodeInit largest = m_init;
    largest.width = vdec::kMaxWidth;
    largest.height = vdec::kMaxHeight;
    vdec::VideoDecodeMemory most{};
    if (vdec::VideoDecode(owner, vdec::VDEC_CMD_QUERY_MEMORY, &m_init, &m_memory) !=
            vdec::VDEC_OK ||
        vdec::VideoDecode(owner, vdec::VDEC_CMD_QUERY_MEMORY, &largest, &most) != vdec::VDEC_OK) {
        return false;
    }
    for (int i = 0; i < vdec::kBufferCount; ++i) {
        const int32_t size = m_memory.sizes[i];
        if (size <= 0) {
            CloseLocked();
            return false;
        }
        // The buffers are made for the largest picture and kept from one
        // opening to the next: the decoder initialises its state, tables and
        // reader itself and fills its frame stores black, so nothing is taken
        // from what they held. The pages a size needs are then touched once
        // per tile, not at every connection and size change of every tile
        // (first touches are costly, and all of them happen on the GUI
        // thread); pages a size never uses take no memory.
        if (m_buffers[i].size() < static_cast<size_t>(size) &&
            !m_buffers[i].Reset(static_cast<size_t>(std::max(size, most.sizes[i])))) {
            CloseLocked();
            return false;
        }
        m_init.buffers[i] = m_buffers[i].data();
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

void CVideoDecoder::CloseLocked(bool keepBuffers) {
    if (m_bOpen) {
        vdec::VideoDecode(m_pOwner, vdec::VDEC_CMD_RELEASE, nullptr, nullptr);
    }
    for (auto& b : m_buffers) {
        if (!keepBuffers) {
            b.Clear();
        }
    }
    m_pOwner = nullptr;
    m_init = vdec::VideoDecodeInit{};
    m_memory = vdec::VideoDecodeMemory{};
    m_frame = vdec::VideoDecodeFrame{};
    m_bOpen = false;
    m_bIdle = true;
}

}  // namespace livewnd
