// The gateway fixture's pictures, cut apart, and the "ZTV1" wrapping, for
// the gateway tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gatewaytest {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 360;
constexpr int kHeight = 243;
constexpr std::size_t kPictureBytes = 360 * 243 * 3;

// SHA-256 of djpeg's pixels (red-green-blue, rows from the top) for the
// fixture's first and second pictures, taken with
//   djpeg -ppm < picture.jpg   (the 15-byte PPM header left out)
constexpr const char* kFirstPictureSha256 =
    "31594cf9447eca1e86d85724c7582cb37c366ba3791274b6c09869fc6a514c72";
constexpr const char* kSecondPictureSha256 =
    "40c4d23176889c8687caf9843f0d7badebad6c75490ad8ee5a0a2d3d60487e49";

inline std::string FixtureFile() {
    return std::string(KX_GATEWAY_FIXTURES) + "/testsrc-360x243.mjpeg";
}

// The JPEG pictures of the fixture, split at each start-of-image marker.
inline std::vector<Bytes> FixturePictures() {
    std::ifstream in(FixtureFile(), std::ios::binary);
    const Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 2 < all.size(); ++i) {
        if (all[i] == 0xFF && all[i + 1] == 0xD8 && all[i + 2] == 0xFF) {
            starts.push_back(i);
        }
    }
    std::vector<Bytes> pictures;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : all.size();
        pictures.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                              all.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return pictures;
}

inline void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A picture in the "ZTV1" wrapping, with the given header values.
inline Bytes Ztv(std::uint8_t kind, const Bytes& data, unsigned width = kWidth,
                 unsigned height = kHeight) {
    Bytes b = {'Z', 'T', 'V', '1'};
    Put16(b, width);
    Put16(b, height);
    b.push_back(kind);
    b.insert(b.end(), 3, 0);
    const auto n = static_cast<std::uint32_t>(data.size());
    Put16(b, n & 0xFFFF);
    Put16(b, n >> 16);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Bottom-up blue-green-red to top-down red-green-blue, as djpeg writes.
inline Bytes TopDownRgb(const std::uint8_t* bottomUpBgr) {
    Bytes out(kPictureBytes);
    const std::size_t row = kWidth * 3;
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* src = bottomUpBgr + (kHeight - 1 - y) * row;
        std::uint8_t* dst = out.data() + y * row;
        for (int x = 0; x < kWidth; ++x) {
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    return out;
}

}  // namespace gatewaytest
