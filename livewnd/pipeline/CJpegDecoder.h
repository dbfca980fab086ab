// The JPEG decoder of the live window: a whole picture from memory into
// 24-bit blue-green-red rows, top row first, of a fixed picture size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace livewnd {

class CJpegDecoder {
public:
    enum Result { kOk = 0, kBadInput = 1, kWrongSize = 2, kCorrupt = 3 };

    CJpegDecoder() = default;
    virtual ~CJpegDecoder() = default;
    CJpegDecoder(const CJpegDecoder&) = delete;
    CJpegDecoder& operator=(const CJpegDecoder&) = delete;

    // Decodes into out (width * height * 3 bytes). A picture of any other
    // size is refused before a row is written, so out keeps the old picture;
    // a damaged one may leave out partly written.
    static int Decode(const std::uint8_t* data, std::size_t length, std::uint8_t* out, int width,
                      int height);

    // Reads the picture size from the headers only; false when they are bad.
    static bool ReadSize(const std::uint8_t* data, std::size_t length, int* width, int* height);
};

}  // namespace livewnd
