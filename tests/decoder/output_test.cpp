/*
 * Checks the conversion of decoded 4:2:0 pictures to the RGB, packed YUV and planar output
 * formats, along with the size and name lookups for those formats. A test fills a Picture, passes
 * the pointers and strides from planes() to ConvertPicture with the shared kDsp routines, and
 * inspects an output buffer it has sized itself. The stride given to ConvertPicture counts pixels,
 * not bytes, so the row length in bytes depends on the format. Expected values come from fixed
 * tables, from floating-point equations or from the source samples.
 */
#include "decoder/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace vdec {
namespace {

// The routines an instance gets on this machine (KX_DECODER_ISA=c: the plain ones).
const DecoderDsp kDsp = InstanceDsp();

// A planar picture with separate storage, strides wider than the picture so
// that reads outside the visible area would show up as wrong bytes.
struct Picture {
    // Both must be even, as the chroma planes are w / 2 by h / 2.
    int w, h;
    std::vector<uint8_t> y, u, v;
    // A 16 x 2 picture gets strides of 48 and 24, so 96 luma bytes and 24 per chroma plane. v
    // takes its size from u, which works because u is declared, and so initialised, first.
    Picture(int width, int height)
        : w(width), h(height), y((w + 32) * h), u((w / 2 + 16) * (h / 2)), v(u.size()) {}
    // The result points into the vectors, so it is valid only while this Picture lives and they
    // are not resized.
    Planes planes() const { return {y.data(), u.data(), v.data(), w + 32, w / 2 + 16, w, h}; }
    uint8_t& Y(int x, int row) { return y[row * (w + 32) + x]; }
    uint8_t& U(int x, int row) { return u[row * (w / 2 + 16) + x]; }
    uint8_t& V(int x, int row) { return v[row * (w / 2 + 16) + x]; }
    // Padding gets the same value as the visible samples; Randomise fills it with noise instead.
    void Fill(uint8_t yy, uint8_t cb, uint8_t cr) {
        std::fill(y.begin(), y.end(), yy);
        std::fill(u.begin(), u.end(), cb);
        std::fill(v.begin(), v.end(), cr);
    }
    // A fixed seed gives the same picture on each run, so a failure can be reproduced.
    void Randomise(uint32_t seed) {
        std::mt19937 rng(seed);
        for (auto* plane : {&y, &u, &v}) {
            for (uint8_t& s : *plane) {
                s = static_cast<uint8_t>(rng());
            }
        }
    }
};

// Fields follow the byte order of an RGB32 pixel in memory. They are int so that failures print as
// numbers, not characters.
struct Bgr {
    int b, g, r;
};

Bgr FirstPixelRgb32(uint8_t Y, uint8_t Cb, uint8_t Cr) {
    Picture p(16, 2);
    p.Fill(Y, Cb, Cr);
    std::vector<uint8_t> out(16 * 2 * 4);
    // EXPECT is needed here: ASSERT returns without a value and does not compile in a function
    // that returns one.
    EXPECT_TRUE(ConvertPicture(kDsp, VDEC_OUT_RGB32_TOPDOWN, p.planes(), out.data(), 16));
    EXPECT_EQ(out[3], 0);
    return {out[0], out[1], out[2]};
}

TEST(OutputConversion, Bt601StudioRangeValues) {
    struct Case {
        uint8_t y, cb, cr;
        int r, g, b;
    };
    // For red, luma gives 1.164 * 65 = 75.7 and Cr adds 1.596 * 112 = 178.8 to R, so 254. In the
    // last row G is 278.2 - 49.7 - 103.3 = 125, which shows that the luma term must not be clamped
    // before chroma is subtracted.
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},         // black
        {235, 128, 128, 255, 255, 255},  // white, y reaches 255
        {81, 90, 240, 254, 0, 0},        // BT.601 red
        {128, 128, 128, 130, 130, 130},  // mid grey
        {0, 128, 128, 0, 0, 0},          // below black clamps at the subtraction
        {255, 255, 255, 255, 125, 255},  // R and B clamp to 255
    };
    for (const Case& c : cases) {
        const Bgr got = FirstPixelRgb32(c.y, c.cb, c.cr);
        EXPECT_EQ(got.r, c.r) << int(c.y) << "," << int(c.cb) << "," << int(c.cr);
        EXPECT_EQ(got.g, c.g) << int(c.y) << "," << int(c.cb) << "," << int(c.cr);
        EXPECT_EQ(got.b, c.b) << int(c.y) << "," << int(c.cb) << "," << int(c.cr);
    }
}

// Across the legal studio range the fixed-point result stays within 3 of the
// floating-point BT.601 equations (the constants are rounded to 1/8192).
TEST(OutputConversion, CloseToFloatingPointBt601) {
    Picture p(16, 2);
    std::vector<uint8_t> out(16 * 2 * 4);
    // Steps of 7 from 16 land exactly on 128 and 240, so neutral and extreme chroma are both
    // covered; luma ends at 233.
    for (int y = 16; y <= 235; y += 7) {
        for (int cb = 16; cb <= 240; cb += 7) {
            for (int cr = 16; cr <= 240; cr += 7) {
                p.Fill(static_cast<uint8_t>(y), static_cast<uint8_t>(cb), static_cast<uint8_t>(cr));
                ASSERT_TRUE(
                    ConvertPicture(kDsp, VDEC_OUT_RGB32_TOPDOWN, p.planes(), out.data(), 16));
                // The reference is clipped like the output, since many legal triples fall outside
                // the RGB cube.
                auto clip = [](double v) { return std::min(255.0, std::max(0.0, v)); };
                const double r = clip(1.164 * (y - 16) + 1.596 * (cr - 128));
                const double g = clip(1.164 * (y - 16) - 0.391 * (cb - 128) - 0.813 * (cr - 128));
                const double b = clip(1.164 * (y - 16) + 2.018 * (cb - 128));
                ASSERT_NEAR(out[2], r, 3.0) << y << "," << cb << "," << cr;
                ASSERT_NEAR(out[1], g, 3.0) << y << "," << cb << "," << cr;
                ASSERT_NEAR(out[0], b, 3.0) << y << "," << cb << "," << cr;
            }
        }
    }
}

TEST(OutputConversion, SixteenBitFormatsKeepTopFiveBits) {
    Picture p(16, 2);
    p.Fill(235, 128, 128);  // white
    std::vector<uint8_t> out(16 * 2 * 2);
    ASSERT_TRUE(ConvertPicture(kDsp, VDEC_OUT_RGB555_TOPDOWN, p.planes(), out.data(), 16));
    // The two bytes are joined low byte first, so the check does not depend on the host's byte
    // order.
    EXPECT_EQ(out[0] | out[1] << 8, 0x7FFF);
    ASSERT_TRUE(ConvertPicture(kDsp, VDEC_OUT_RGB565_TOPDOWN, p.planes(), out.data(), 16));
    // Five-bit green 31 sits one bit up in its six-bit field: 0xF800 | 31 << 6 | 31 = 0xFFDF.
    EXPECT_EQ(out[0] | out[1] << 8, 0xFFDF);  // green's lowest bit stays 0
    p.Fill(81, 90, 240);                      // (254, 0, 0)
    // The bottom-up formats serve equally well here, because a uniform picture looks the same in
    // either row order.
    ASSERT_TRUE(ConvertPicture(kDsp, VDEC_OUT_RGB565, p.planes(), out.data(), 16));
    EXPECT_EQ(out[0] | out[1] << 8, 31 << 11);
    ASSERT_TRUE(ConvertPicture(kDsp, VDEC_OUT_RGB555, p.planes(), out.data(), 16));
    EXPECT_EQ(out[0] | out[1] << 8, 31 << 10);
}

// Every format writes exactly its layout's byte count, nothing beyond.
TEST(OutputConversion, WritesExactlyThePictureBytes) {
    Picture p(352, 240);
    p.Randomise(1);
    struct Case {
        int format;
        int stride;
        size_t bytes;
    };
    // 352 x 240 is 84480 pixels, times 4, 3 or 2 bytes for the packed formats and 1.5 for YV12.
    const Case cases[] = {
        {VDEC_OUT_RGB32_TOPDOWN, 352, 337920}, {VDEC_OUT_RGB24, 352, 253440},
        {VDEC_OUT_RGB32, 352, 337920},         {VDEC_OUT_RGB24_TOPDOWN, 352, 253440},
        {VDEC_OUT_RGB555, 352, 168960},        {VDEC_OUT_RGB565_TOPDOWN, 352, 168960},
        {VDEC_OUT_YUY2, 352, 168960},          {VDEC_OUT_UYVY, 352, 168960},
        {VDEC_OUT_YV12, 352, 126720},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PictureBytes(c.format, 352, 240, c.stride), c.bytes) << c.format;
        // The 64 extra bytes carry a marker, so a write just past the picture shows up as a
        // changed byte.
        std::vector<uint8_t> out(c.bytes + 64, 0xA5);
        ASSERT_TRUE(ConvertPicture(kDsp, c.format, p.planes(), out.data(), c.stride));
        for (size_t i = c.bytes; i < out.size(); ++i) {
            ASSERT_EQ(out[i], 0xA5) << "format " << c.format << " wrote byte " << i;
        }
    }
}

TEST(OutputConversion, BottomUpFormatsStartWithTheBottomRow) {
    Picture p(16, 4);
    p.Fill(16, 128, 128);
    for (int x = 0; x < 16; ++x) {
        p.Y(x, 3) = 235;  // white bottom row
    }
    std::vector<uint8_t> down(16 * 4 * 3), up(16 * 4 * 3);
    ASSERT_TRUE(ConvertPicture(kDsp, VDEC_OUT_RGB24_TOPDOWN, p.planes(), down.data(), 16));
    ASSERT_TRUE(ConvertPicture(kDsp, VDEC_OUT_RGB24, p.planes(), up.data(), 16));
    // Rows are 48 bytes long. The white row comes first in the bottom-up buffer and at byte 144,
    // the last row, in the top-down one.
    EXPECT_EQ(up[0], 255);
    EXPECT_EQ(up[16 * 3], 0);
    EXPECT_EQ(down[0], 0);
    EXPECT_EQ(down[3 * 16 * 3], 255);
    // Row i of one is row 3 - i of the other.
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(0, std::memcmp(&up[row * 48], &down[(3 - row) * 48], 48));
    }
    EXPECT_EQ(TopDownTwin(VDEC_OUT_RGB32), VDEC_OUT_RGB32_TOPDOWN);
    EXPECT_EQ(TopDownTwin(VDEC_OUT_RGB565), VDEC_OUT_RGB565_TOPDOWN);
    // YUY2 has no bottom-up variant, so it maps to itself.
    EXPECT_EQ(TopDownTwin(VDEC_OUT_YUY2), VDEC_OUT_YUY2);
}

TEST(OutputConversion, PackedYuvLayoutsShareChromaOverTwoRows) {
    Picture p(16, 4);
    // Luma covers 0 to 63, Cb 100 to 115 and Cr 200 to 215. The ranges do not overlap, so a
    // swapped component cannot pass by chance.
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 16; ++x) {
            p.Y(x, row) = static_cast<uint8_t>(row * 16 + x);
        }
    }
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 8; ++x) {
            p.U(x, row) = static_cast<uint8_t>(100 + row * 8 + x);
            p.V(x, row) = static_cast<uint8_t>(200 + row * 8 + x);
        }
    }
    std::vector<uint8_t> yuy2(16 * 4 * 2), uyvy(16 * 4 * 2);
    ASSERT_TRUE(ConvertPicture(kDsp, VDEC_OUT_YUY2, p.planes(), yuy2.data(), 16));
    ASSERT_TRUE(ConvertPicture(kDsp, VDEC_OUT_UYVY, p.planes(), uyvy.data(), 16));
    // Row 3, pixel pair 5: Y 58, 59 with the chroma of chroma row 1, column 5.
    const uint8_t* y3 = &yuy2[3 * 32 + 5 * 4];
    // Luma is 3 * 16 + 10 = 58 and Cb is 100 + 8 + 5 = 113. Output row 3 uses chroma row 1, as
    // does row 2.
    EXPECT_EQ(y3[0], 58);
    EXPECT_EQ(y3[1], 113);
    EXPECT_EQ(y3[2], 59);
    EXPECT_EQ(y3[3], 213);
    const uint8_t* u3 = &uyvy[3 * 32 + 5 * 4];
    EXPECT_EQ(u3[0], 113);
    EXPECT_EQ(u3[1], 58);
    EXPECT_EQ(u3[2], 213);
    EXPECT_EQ(u3[3], 59);
}

TEST(OutputConversion, StrideLeavesTheRestOfEachRowUntouched) {
    Picture p(352, 240);
    p.Randomise(2);
    std::vector<uint8_t> out(704 * 2 * 240, 0x5A);
    ASSERT_TRUE(ConvertPicture(kDsp, VDEC_OUT_YUY2, p.planes(), out.data(), 704));
    for (int row = 0; row < 240; ++row) {
        // An output row takes 1408 bytes: 704 of picture, then 704 that must keep their marker.
        const uint8_t* r = &out[row * 704 * 2];
        EXPECT_EQ(r[0], p.Y(0, row));
        for (int i = 352 * 2; i < 704 * 2; ++i) {
            ASSERT_EQ(r[i], 0x5A) << "row " << row;
        }
    }
}

TEST(OutputConversion, Yv12PutsCrBeforeCb) {
    Picture p(32, 16);
    p.Randomise(3);
    // Luma fills 48 * 16 = 768 bytes, then Cr starts at 768 and Cb at 960, both with a stride of
    // 24. A stride wider than the picture exposes offsets computed from the width.
    const int stride = 48;
    std::vector<uint8_t> out(stride * 16 * 3 / 2, 0);
    ASSERT_TRUE(ConvertPicture(kDsp, VDEC_OUT_YV12, p.planes(), out.data(), stride));
    EXPECT_EQ(out[5 * stride + 7], p.Y(7, 5));
    EXPECT_EQ(out[stride * 16 + 3 * (stride / 2) + 2], p.V(2, 3));
    EXPECT_EQ(out[stride * 16 * 5 / 4 + 3 * (stride / 2) + 2], p.U(2, 3));
}

TEST(OutputConversion, RefusesUnknownFormatsAndBadGeometry) {
    Picture p(16, 16);
    std::vector<uint8_t> out(16 * 16 * 4, 0x11);
    // Valid numbers run from 1 to kOutputFormatCount, so these lie just outside and below zero.
    for (int format : {0, 12, -1}) {
        EXPECT_FALSE(ConvertPicture(kDsp, format, p.planes(), out.data(), 16));
        EXPECT_EQ(PictureBytes(format, 16, 16, 16), 0u);
    }
    EXPECT_FALSE(ConvertPicture(kDsp, VDEC_OUT_YUY2, p.planes(), out.data(), 8));  // stride < width
    // Refused calls must leave the output alone; this follows all four of them.
    EXPECT_EQ(out[0], 0x11);
}

TEST(OutputConversion, FormatNames) {
    for (int f = 1; f <= kOutputFormatCount; ++f) {
        ASSERT_NE(FormatName(f), nullptr);
        EXPECT_EQ(FormatFromName(FormatName(f)), f);
        EXPECT_EQ(FormatFromName(std::to_string(f)), f);
    }
    // Names match regardless of case.
    EXPECT_EQ(FormatFromName("YUY2"), VDEC_OUT_YUY2);
    EXPECT_EQ(FormatFromName("RGB565-TopDown"), VDEC_OUT_RGB565_TOPDOWN);
    // 0 means no such format. A number out of range, a mere prefix and a name with an extra
    // character are all refused, so the whole string has to match.
    for (const char* bad : {"", "0", "12", "rgb", "yuy22"}) {
        EXPECT_EQ(FormatFromName(bad), 0) << bad;
    }
    EXPECT_EQ(FormatName(12), nullptr);
}

}  // namespace
}  // namespace vdec
