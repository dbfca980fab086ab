/*
 * Collects stream bytes and hands out whole frames; Append is followed by Next until it returns
 * NeedMore. Next only moves m_pos and leaves the bytes in place, which keeps the payload view
 * valid.
 */
#include "outside/ZelkControls/GateReader.h"

namespace zelk {

void GateReader::Append(const std::uint8_t* data, std::size_t size) {
    if (m_error != GateHeaderStatus::Ok || size == 0) {
        return;
    }
    // What was read is dropped before the buffer grows, so a long stream
    // keeps at most one frame and a bit.
    if (m_pos > 0) {
        m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<std::ptrdiff_t>(m_pos));
        m_pos = 0;
    }
    m_buf.insert(m_buf.end(), data, data + size);
}

GateReader::Status GateReader::Next(GateHeader* header, const std::uint8_t** payload) {
    if (m_error != GateHeaderStatus::Ok) {
        return Status::Error;
    }
    const std::size_t have = m_buf.size() - m_pos;
    GateHeader h;
    const GateHeaderStatus status = GateCodec::DecodeHeader(m_buf.data() + m_pos, have, &h);
    if (status == GateHeaderStatus::Short) {
        return Status::NeedMore;
    }
    if (status != GateHeaderStatus::Ok) {
        m_error = status;
        m_buf.clear();
        m_pos = 0;
        return Status::Error;
    }
    // Cannot wrap, since Short was ruled out above. A header announcing 16 bytes waits until 28
    // are there; m_pos stays put, so the same header is decoded again next time.
    if (have - kGateHeaderSize < h.length) {
        return Status::NeedMore;
    }
    *header = h;
    *payload = m_buf.data() + m_pos + kGateHeaderSize;
    m_pos += kGateHeaderSize + h.length;
    return Status::Frame;
}

void GateReader::Reset() {
    m_buf.clear();
    m_pos = 0;
    // The only way out of the error state.
    m_error = GateHeaderStatus::Ok;
}

}  // namespace zelk
