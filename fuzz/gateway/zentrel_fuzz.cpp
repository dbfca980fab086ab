// Feeds any bytes to decompress601_ex as one frame, with the input header
// telling exactly their length: it must answer with a result code, read
// nothing past the frame and, unless it says 0, write nothing.
#include "outside/Zentrel/Zentrel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ZENTREL_HANDLE handle = decompress601_open();
    // A copy of exactly the given size, so ASan sees any read past it.
    std::vector<std::uint8_t> frame(data, data + size);
    ZENTREL_INPUT_HEADER in{};
    in.header = {48, 360, 243, 1, 24, ZENTREL_FOURCC_ADV1, static_cast<std::uint32_t>(size),
                 0,  0,   0,   0};
    ZENTREL_BITMAPINFOHEADER out{40, 360, 243, 1, 24, ZENTREL_BI_RGB, 0, 0, 0, 0, 0};
    // Filled once, and again only after a picture was written into it.
    static std::vector<std::uint8_t> pixels(ZENTREL_PICTURE_BYTES, 0x5A);
    ZENTREL_REQUEST request{
        1, 0, 0, &in, frame.empty() ? nullptr : frame.data(), &out, pixels.data()};
    const int result = decompress601_ex(handle, &request);
    if (result == ZENTREL_OK) {
        std::fill(pixels.begin(), pixels.end(), 0x5A);
        return 0;
    }
    for (std::uint8_t b : pixels) {
        if (b != 0x5A) {
            std::abort();
        }
    }
    return 0;
}
