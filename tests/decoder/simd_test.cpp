#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decoder/output.h"
#include "decoder/simd/output_sse2.h"

namespace vdec {
namespace {

struct PlaneSet {
    int w, h, yStride, cStride;
    std::vector<uint8_t> y, u, v;
    PlaneSet(int width, int height, int pad)
        : w(width),
          h(height),
          yStride(width + pad),
          cStride(width / 2 + pad),
          y(static_cast<size_t>(yStride) * h),
          u(static_cast<size_t>(cStride) * (h / 2)),
          v(u.size()) {}
    Planes planes() const { return {y.data(), u.data(), v.data(), yStride, cStride, w, h}; }
};

void ExpectSameConversion(const PlaneSet& p, int format, int stride) {
    const size_t bytes = PictureBytes(format, p.w, p.h, stride);
    std::vector<uint8_t> ref(bytes, 0x33), simd(bytes, 0x33);
    ASSERT_TRUE(ConvertPictureRef(format, p.planes(), ref.data(), stride));
    ASSERT_TRUE(ConvertPictureSse2(format, p.planes(), simd.data(), stride));
    for (size_t i = 0; i < bytes; ++i) {
        ASSERT_EQ(ref[i], simd[i])
            << "format " << format << " " << p.w << "x" << p.h << " byte " << i;
    }
}

// Every (Y, Cb, Cr) triple: each chroma sample covers four luminance samples,
// so 64 chroma positions per (Cb, Cr) pair carry all 256 luminance values.
TEST(SimdOutput, RgbEqualsReferenceForEveryYCbCrTriple) {
    PlaneSet p(2048, 8192, 0);
    for (int cy = 0; cy < p.h / 2; ++cy) {
        for (int cx = 0; cx < p.w / 2; ++cx) {
            const int pair = cy * 16 + cx / 64;  // 0..65535
            const int k = cx % 64;
            p.u[cy * p.cStride + cx] = static_cast<uint8_t>(pair >> 8);
            p.v[cy * p.cStride + cx] = static_cast<uint8_t>(pair & 0xFF);
            p.y[(2 * cy) * p.yStride + 2 * cx] = static_cast<uint8_t>(4 * k);
            p.y[(2 * cy) * p.yStride + 2 * cx + 1] = static_cast<uint8_t>(4 * k + 1);
            p.y[(2 * cy + 1) * p.yStride + 2 * cx] = static_cast<uint8_t>(4 * k + 2);
            p.y[(2 * cy + 1) * p.yStride + 2 * cx + 1] = static_cast<uint8_t>(4 * k + 3);
        }
    }
    for (int format : {VDEC_OUT_RGB32_TOPDOWN, VDEC_OUT_RGB24_TOPDOWN, VDEC_OUT_RGB555_TOPDOWN,
                       VDEC_OUT_RGB565_TOPDOWN}) {
        ExpectSameConversion(p, format, p.w);
    }
}

// Random and flat pictures in every format, with widths that leave a tail for
// the scalar path, odd strides and padded source planes.
TEST(SimdOutput, AllFormatsEqualReferenceOnRandomAndEdgePictures) {
    std::mt19937 rng(7);
    struct Size {
        int w, h, pad, strideExtra;
    };
    const Size sizes[] = {{16, 2, 0, 0}, {352, 240, 64, 0}, {720, 576, 32, 3},
                          {18, 6, 5, 1}, {2, 2, 1, 0},      {30, 10, 3, 7}};
    for (const Size& s : sizes) {
        for (int fill : {-1, 0, 255, 128}) {
            PlaneSet p(s.w, s.h, s.pad);
            for (auto* plane : {&p.y, &p.u, &p.v}) {
                for (uint8_t& x : *plane) {
                    x = static_cast<uint8_t>(fill < 0 ? rng() : static_cast<unsigned>(fill));
                }
            }
            for (int format = 1; format <= kOutputFormatCount; ++format) {
                ExpectSameConversion(p, format, s.w + s.strideExtra);
            }
        }
    }
}

}  // namespace
}  // namespace vdec
