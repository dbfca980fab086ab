// A stream reader over a fuzz input that hands the bytes out in chunks whose
// sizes the input itself picks: two size bytes (little-endian, taken modulo
// 1500, plus one), then that many bytes of the chunk, as a socket might
// deliver them. Done() once the input is used up.
#pragma once

#include "livewnd/stream/CFrameAssembler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kxfuzz {

class ChunkedReader : public IStreamReader {
public:
    ChunkedReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_at >= m_size; }
    int Read(std::uint8_t* buffer, int max) override {
        if (m_at + 2 > m_size) {
            m_at = m_size;
            return 0;
        }
        std::size_t want = (m_data[m_at] | (m_data[m_at + 1] << 8)) % 1500 + 1;
        m_at += 2;
        want = std::min({want, static_cast<std::size_t>(max), m_size - m_at});
        std::memcpy(buffer, m_data + m_at, want);
        m_at += want;
        return static_cast<int>(want);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

}  // namespace kxfuzz
