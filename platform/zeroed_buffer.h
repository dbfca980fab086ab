// A byte buffer that starts zeroed without being written: large buffers are
// fresh anonymous pages from the kernel, so a page costs neither writing nor
// memory until it is first written. For the large picture and decoder
// buffers that a tile makes at every connection and size change, on the GUI
// thread. Aligned to 64 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class ZeroedBuffer {
public:
    ZeroedBuffer() = default;
    ~ZeroedBuffer();
    ZeroedBuffer(ZeroedBuffer&& other) noexcept;
    ZeroedBuffer& operator=(ZeroedBuffer&& other) noexcept;
    ZeroedBuffer(const ZeroedBuffer&) = delete;
    ZeroedBuffer& operator=(const ZeroedBuffer&) = delete;

    // Gives the old bytes back and takes `size` fresh zero bytes; false (and
    // empty) when they cannot be had.
    bool Reset(std::size_t size);
    // Gives the bytes back; empty afterwards.
    void Clear();
    void swap(ZeroedBuffer& other) noexcept;

    std::uint8_t* data() { return m_data; }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_bMapped = false;
};

}  // namespace platform
