// Cuts a control connection's byte stream into frames. TCP may split or
// join frames anyhow; a header that is not a version-1 frame header, or
// that announces more than the largest payload, ends the stream (a stream
// cannot be resynchronised).
#pragma once

#include "tools/devsim/ControlCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace devsim {

class ControlReader {
public:
    enum class Status { NeedMore, Frame, Error };

    void Append(const std::uint8_t* data, std::size_t size);
    // The next whole frame; on Error, reason names the check that failed
    // and the reader stays failed.
    Status Next(ControlFrame* frame, std::string* reason);
    // Bytes held: never more than one header and payload plus what was
    // appended since the last call to Next.
    std::size_t Buffered() const { return m_buffer.size() - m_start; }

private:
    Bytes m_buffer;
    std::size_t m_start = 0;
    bool m_failed = false;
    std::string m_reason;
};

}  // namespace devsim
