// What the print dialog needs of a gateway tile: a copy of its picture. The
// main window reaches its gateway tiles only through the gateway area, so
// the dialog takes this instead of the window class itself.
#pragma once

#include <cstddef>
#include <cstdint>

class IGatePictureSource {
public:
    // The one picture size of a gateway tile.
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 243;

    virtual ~IGatePictureSource() = default;

    // Copies the tile's picture, kWidth x kHeight 24-bit blue-green-red
    // pixels, rows from the top. False, with nothing written, when the tile
    // holds no picture or capacity cannot take it.
    virtual bool CopyFrameImage(std::uint8_t* destination, std::size_t capacity) = 0;

protected:
    IGatePictureSource() = default;
    IGatePictureSource(const IGatePictureSource&) = default;
    IGatePictureSource& operator=(const IGatePictureSource&) = default;
};
