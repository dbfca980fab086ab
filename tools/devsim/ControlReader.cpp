/*
 * Turns a byte stream into whole frames. Append adds received bytes behind a read position, and
 * Next checks the header there and hands out one frame per call, so a caller repeats Next until it
 * stops returning Frame. A failed header check is final.
 */
#include "tools/devsim/ControlReader.h"

namespace devsim {

void ControlReader::Append(const std::uint8_t* data, std::size_t size) {
    if (m_failed) {
        return;
    }
    // Drop what has been read before it grows: the buffer holds at most one
    // frame besides the new bytes.
    if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(m_start));
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
}

ControlReader::Status ControlReader::Next(ControlFrame* frame, std::string* reason) {
    if (m_failed) {
        *reason = m_reason;
        return Status::Error;
    }
    const std::size_t available = m_buffer.size() - m_start;
    if (available < ctl::kHeaderSize) {
        return Status::NeedMore;
    }
    const std::uint8_t* h = m_buffer.data() + m_start;
    // Little-endian: bytes 2C 01 00 00 give 300.
    const std::uint32_t length = static_cast<std::uint32_t>(h[8]) | (h[9] << 8) |
                                 (static_cast<std::uint32_t>(h[10]) << 16) |
                                 (static_cast<std::uint32_t>(h[11]) << 24);
    // The header is judged before its payload arrives, so an oversized length fails at once
    // instead of being waited for.
    if (h[0] != 'S' || h[1] != 'V') {
        m_reason = "magic";
    } else if (h[2] != ctl::kVersion) {
        m_reason = "version";
    } else if (h[3] != 0) {
        m_reason = "flags";
    } else if (length > ctl::kMaxPayload) {
        m_reason = "length";
    }
    if (!m_reason.empty()) {
        m_failed = true;
        m_buffer.clear();
        m_start = 0;
        *reason = m_reason;
        return Status::Error;
    }
    // Cannot wrap, since at least a header is available; m_start stays put, so the next call
    // parses the same header again.
    if (available - ctl::kHeaderSize < length) {
        return Status::NeedMore;
    }
    frame->type = static_cast<std::uint16_t>(h[4] | (h[5] << 8));
    frame->id = static_cast<std::uint16_t>(h[6] | (h[7] << 8));
    frame->payload.assign(h + ctl::kHeaderSize, h + ctl::kHeaderSize + length);
    m_start += ctl::kHeaderSize + length;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    return Status::Frame;
}

}  // namespace devsim
