/*
 * Buffers stream bytes and hands out whole frames, with m_pos marking how much of m_buf is already
 * consumed. Append adds bytes, and Next is then called until it returns NeedMore.
 */
#include "outside/Servoc/FrameReader.h"

namespace servoc {

void FrameReader::Append(const std::uint8_t* data, std::size_t size) {
    if (m_error != HeaderStatus::Ok || size == 0) {
        return;
    }
    // Drop what was consumed before growing, so the buffer stays within one
    // frame plus one read.
    if (m_pos > 0) {
        m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<std::ptrdiff_t>(m_pos));
        m_pos = 0;
    }
    m_buf.insert(m_buf.end(), data, data + size);
}

FrameReader::Status FrameReader::Next(Frame* out) {
    if (m_error != HeaderStatus::Ok) {
        return Status::Error;
    }
    std::size_t have = m_buf.size() - m_pos;
    FrameHeader header;
    HeaderStatus status = FrameCodec::DecodeHeader(m_buf.data() + m_pos, have, &header);
    if (status == HeaderStatus::Short) {
        return Status::NeedMore;
    }
    if (status != HeaderStatus::Ok) {
        // The error is kept, so later calls to Append and Next change nothing until Reset.
        m_error = status;
        m_buf.clear();
        m_pos = 0;
        return Status::Error;
    }
    // At least 12 bytes are present here, so the subtraction cannot wrap. With 60 bytes held and a
    // length of 100, 48 is too few; nothing is consumed, and the header is decoded again next
    // time.
    if (have - kHeaderSize < header.length) {
        return Status::NeedMore;
    }
    const std::uint8_t* payload = m_buf.data() + m_pos + kHeaderSize;
    out->header = header;
    out->payload.assign(payload, payload + header.length);
    m_pos += kHeaderSize + header.length;
    if (m_pos == m_buf.size()) {
        m_buf.clear();
        m_pos = 0;
    }
    return Status::Frame;
}

void FrameReader::Reset() {
    m_buf.clear();
    m_pos = 0;
    m_error = HeaderStatus::Ok;
}

}  // namespace servoc
