// Reads one "ZTV1" picture (docs/gateway-protocol.md) into a 360 x 243
// blue-green-red picture, rows from the bottom. Every read stays within the
// given bytes; on failure the output is untouched.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zentrel {

constexpr std::size_t kZtvHeaderSize = 16;
constexpr std::uint8_t kZtvJpeg = 1;
constexpr std::uint8_t kZtvRaw = 2;

class ZtvPicture {
public:
    // out holds 360 * 243 * 3 bytes. Returns a ZENTREL_ result code.
    static int Decode(const std::uint8_t* data, std::size_t size, std::uint8_t* out);

private:
    // Into rows (360 * 243 * 3 bytes), written as far as the picture got.
    static int DecodeJpeg(const std::uint8_t* data, std::size_t size, std::uint8_t* rows);
};

}  // namespace zentrel
