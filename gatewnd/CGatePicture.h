// The gateway tile's picture: the frame buffer with the decoded 360 x 243
// picture at offset 48 (blue-green-red, rows from the bottom), the Zentrel
// decoder that fills it, the tile's invert, and the copy for printing.
// No widgets, so it is tested in the sanitizer build too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CGatePicture {
public:
    static constexpr std::size_t kBufferBytes = 1728000;
    static constexpr std::size_t kPictureOffset = 48;
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 243;
    static constexpr std::size_t kRowBytes = kWidth * 3;
    static constexpr std::size_t kPictureBytes = kRowBytes * kHeight;

    CGatePicture();
    ~CGatePicture();
    CGatePicture(const CGatePicture&) = delete;
    CGatePicture& operator=(const CGatePicture&) = delete;

    // The frame buffer, zero-filled; false when it cannot be had. Only the
    // pages the picture is written to take memory.
    bool Allocate();
    // Closes the decoder and frees the buffer.
    void Close();
    bool HasBuffer() const { return m_buffer != nullptr; }
    bool HasDecoder() const { return m_handle != nullptr; }

    // Decodes one frame into the picture; true when a new picture is there.
    // Without a buffer, without bytes, or when the decoder cannot be opened
    // (tried again with the next frame), nothing happens. A frame the
    // decoder refuses leaves the old picture.
    bool Decode(const std::uint8_t* data, std::uint32_t length);
    // True once a frame was decoded into the current buffer.
    bool HasPicture() const { return m_bHasPicture; }

    // Applies from the next decoded frame: its rows are swapped pairwise.
    void SetInvert(bool invert) { m_bInvert = invert; }
    bool Invert() const { return m_bInvert; }

    // The stored picture, rows from the bottom; null without a buffer.
    const std::uint8_t* Picture() const;
    // Copies the stored picture with the rows turned, top row first
    // (kPictureBytes); false, nothing written, without a buffer.
    bool CopyTopDown(std::uint8_t* destination) const;

private:
    struct FreeBuffer {
        void operator()(std::uint8_t* p) const;
    };
    void SwapRows();

    std::unique_ptr<std::uint8_t[], FreeBuffer> m_buffer;
    void* m_handle = nullptr;
    bool m_bInvert = false;
    bool m_bHasPicture = false;
};
