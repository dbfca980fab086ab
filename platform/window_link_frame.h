// The bytes of one message over the window link (window_link.h): a 16-byte
// header of four little-endian u32 - the message number (WM_COPYDATA, 0x004A),
// wParam, dwData and cbData - then cbData bytes of data. The listener answers
// a handled message with one little-endian u32, the handler's result.
//
// Both sides write and read these fields one by one; nothing is cast over the
// buffer. cbData is checked against the limit as soon as the header is in, so
// a peer announcing more is turned away before any of its data is kept.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

constexpr std::uint32_t kCopyDataMessage = 0x004A;
constexpr std::size_t kWindowFrameHeaderSize = 16;
constexpr std::size_t kWindowFrameMaxData = 65536;
constexpr std::size_t kWindowAnswerSize = 4;

struct WindowFrame {
    std::uint32_t message = kCopyDataMessage;
    std::uint32_t wParam = 0;
    std::uint32_t dwData = 0;
    QByteArray data;
};

// The frame's bytes; nothing when the data is over kWindowFrameMaxData.
std::optional<QByteArray> EncodeWindowFrame(const WindowFrame& frame);

QByteArray EncodeWindowAnswer(std::uint32_t result);
// The answer in exactly kWindowAnswerSize bytes.
std::uint32_t DecodeWindowAnswer(const std::uint8_t* bytes);

// Cuts frames out of a byte stream as it arrives. After a bad header the
// reader stays Bad: the stream has lost its framing and the peer is dropped.
class WindowFrameReader {
public:
    enum class Status {
        NeedMore,  // no whole frame buffered yet
        Frame,     // one frame taken out
        Bad,       // a message other than WM_COPYDATA, or cbData over the limit
    };

    void Append(const char* bytes, std::size_t length);
    // Takes the next whole frame out of the buffer.
    Status Next(WindowFrame* frame);

    // Bytes buffered and not yet taken; never more than one header and its
    // data plus what the caller appended since the last Next.
    std::size_t Buffered() const { return static_cast<std::size_t>(m_buffer.size()); }
    bool IsBad() const { return m_bad; }

private:
    QByteArray m_buffer;
    bool m_bad = false;
};

}  // namespace platform
