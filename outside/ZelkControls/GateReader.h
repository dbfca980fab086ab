// Cuts the byte stream of one gateway connection into frames. Each header is
// checked as soon as its 12 bytes are in, before any payload is buffered; the
// first bad header ends the stream for good.
#pragma once

#include "outside/ZelkControls/GateCodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk {

class GateReader {
public:
    enum class Status { Frame, NeedMore, Error };

    void Append(const std::uint8_t* data, std::size_t size);
    // The next whole frame: its header, and its payload as a view into the
    // reader's buffer that stays valid until the next Append or Reset.
    Status Next(GateHeader* header, const std::uint8_t** payload);
    GateHeaderStatus error() const { return m_error; }
    std::size_t Buffered() const { return m_buf.size() - m_pos; }
    void Reset();

private:
    std::vector<std::uint8_t> m_buf;
    std::size_t m_pos = 0;
    GateHeaderStatus m_error = GateHeaderStatus::Ok;
};

}  // namespace zelk
