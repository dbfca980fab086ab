// Cuts a byte stream into frames. TCP splits and joins frames at will; the
// reader keeps what it has until a whole frame is in, checks each header as
// soon as its 12 bytes are there (before any payload is buffered), and stops
// for good at the first bad header, since a stream cannot be resynchronised.
#pragma once

#include "outside/Servoc/FrameCodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace servoc {

struct Frame {
    FrameHeader header;
    std::vector<std::uint8_t> payload;
};

class FrameReader {
public:
    enum class Status { Frame, NeedMore, Error };

    void Append(const std::uint8_t* data, std::size_t size);

    // The next whole frame, NeedMore, or Error (then for good; error() tells
    // why).
    Status Next(Frame* out);

    HeaderStatus error() const { return m_error; }
    std::size_t Buffered() const { return m_buf.size() - m_pos; }
    void Reset();

private:
    std::vector<std::uint8_t> m_buf;
    std::size_t m_pos = 0;
    HeaderStatus m_error = HeaderStatus::Ok;
};

}  // namespace servoc
