/*
 * Turns one window message into a flat run of bytes, and cuts such runs back out of a stream that
 * may arrive in pieces of any length. The receiving side feeds Append and then calls Next until it
 * stops returning Frame, because one Append can complete several frames. Frames and answers go
 * through the same two byte helpers, so the host's own byte order does not matter.
 */
#include "platform/window_link_frame.h"

namespace platform {

namespace {

void PutU32(char* out, std::uint32_t value) {
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>((value >> 8) & 0xFF);
    out[2] = static_cast<char>((value >> 16) & 0xFF);
    out[3] = static_cast<char>((value >> 24) & 0xFF);
}

// The bytes are widened before they are shifted: a byte of 0x80 or more, promoted to int and
// shifted by 24, would run into the sign bit.
std::uint32_t GetU32(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

}  // namespace

std::optional<QByteArray> EncodeWindowFrame(const WindowFrame& frame) {
    const auto size = static_cast<std::size_t>(frame.data.size());
    if (size > kWindowFrameMaxData) {
        return std::nullopt;
    }
    QByteArray bytes(static_cast<qsizetype>(kWindowFrameHeaderSize), '\0');
    PutU32(bytes.data(), frame.message);
    PutU32(bytes.data() + 4, frame.wParam);
    PutU32(bytes.data() + 8, frame.dwData);
    PutU32(bytes.data() + 12, static_cast<std::uint32_t>(size));
    bytes.append(frame.data);
    return bytes;
}

QByteArray EncodeWindowAnswer(std::uint32_t result) {
    QByteArray bytes(static_cast<qsizetype>(kWindowAnswerSize), '\0');
    PutU32(bytes.data(), result);
    return bytes;
}

std::uint32_t DecodeWindowAnswer(const std::uint8_t* bytes) {
    return GetU32(bytes);
}

void WindowFrameReader::Append(const char* bytes, std::size_t length) {
    if (m_bad || bytes == nullptr || length == 0) {
        return;
    }
    m_buffer.append(bytes, static_cast<qsizetype>(length));
}

WindowFrameReader::Status WindowFrameReader::Next(WindowFrame* frame) {
    if (m_bad) {
        return Status::Bad;
    }
    if (Buffered() < kWindowFrameHeaderSize) {
        return Status::NeedMore;
    }
    const auto* head = reinterpret_cast<const std::uint8_t*>(m_buffer.constData());
    const std::uint32_t message = GetU32(head);
    const std::uint32_t cbData = GetU32(head + 12);
    if (message != kCopyDataMessage || cbData > kWindowFrameMaxData) {
        m_bad = true;
        m_buffer.clear();
        return Status::Bad;
    }
    // With cbData 5 a frame is 21 bytes; at 20 nothing is taken, and the next call reads the
    // header again.
    const std::size_t whole = kWindowFrameHeaderSize + cbData;
    if (Buffered() < whole) {
        return Status::NeedMore;
    }
    if (frame != nullptr) {
        frame->message = message;
        frame->wParam = GetU32(head + 4);
        frame->dwData = GetU32(head + 8);
        frame->data = m_buffer.mid(static_cast<qsizetype>(kWindowFrameHeaderSize),
                                   static_cast<qsizetype>(cbData));
    }
    // Bytes past this frame become the start of the next one. A null frame argument still consumes
    // the frame.
    m_buffer.remove(0, static_cast<qsizetype>(whole));
    return Status::Frame;
}

}  // namespace platform
