#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decoder/dsp.h"
#include "decoder/idct.h"
#include "decoder/motion.h"
#include "decoder/output.h"
#include "decoder/postproc.h"

namespace vdec {
namespace {

// Each instruction set built in and run by this CPU, its routines stored over
// the plain table, against the plain table itself: every entry, same inputs.
std::vector<DspIsa> PackedSets() {
    std::vector<DspIsa> sets;
    const uint32_t cpu = DspCpuFlags(nullptr);
    for (const DspIsa& isa : DspIsas()) {
        if (isa.cpuFlags != 0 && (isa.cpuFlags & cpu) == isa.cpuFlags) {
            sets.push_back(isa);
        }
    }
    return sets;
}

class DspSet : public testing::TestWithParam<DspIsa> {
protected:
    void SetUp() override {
        InitDspC(&plain_);
        InitDspC(&packed_);
        GetParam().init(&packed_);
    }
    // A set that keeps the plain routines of an entry has nothing to compare
    // there (AVX2 replaces only some entries).
    template <typename T>
    bool Keeps(const T& entry) const {
        const auto offset =
            reinterpret_cast<const char*>(&entry) - reinterpret_cast<const char*>(&plain_);
        return std::memcmp(reinterpret_cast<const char*>(&packed_) + offset, &entry, sizeof(T)) ==
               0;
    }
    DecoderDsp plain_{};
    DecoderDsp packed_{};
};

#define SKIP_IF_PLAIN(entry)                               \
    if (Keeps(plain_.entry)) {                             \
        GTEST_SKIP() << "the set keeps the plain " #entry; \
    }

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

void ExpectSameConversion(const DecoderDsp& plain, const DecoderDsp& packed, const PlaneSet& p,
                          int format, int stride) {
    const size_t bytes = PictureBytes(format, p.w, p.h, stride);
    std::vector<uint8_t> ref(bytes, 0x33), simd(bytes, 0x33);
    ASSERT_TRUE(ConvertPicture(plain, format, p.planes(), ref.data(), stride));
    ASSERT_TRUE(ConvertPicture(packed, format, p.planes(), simd.data(), stride));
    const auto diff = std::mismatch(ref.begin(), ref.end(), simd.begin());
    ASSERT_TRUE(diff.first == ref.end())
        << "format " << format << " " << p.w << "x" << p.h << " byte " << (diff.first - ref.begin())
        << ": " << int(*diff.first) << " != " << int(*diff.second);
}

// Every (Y, Cb, Cr) triple: each chroma sample covers four luminance samples,
// so 64 chroma positions per (Cb, Cr) pair carry all 256 luminance values.
TEST_P(DspSet, OutputRgbEqualsPlainForEveryYCbCrTriple) {
    if (Keeps(plain_.outputRows.rgb32) && Keeps(plain_.outputRows.rgb565)) {
        GTEST_SKIP() << "the set keeps the plain RGB rows";
    }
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
    // The arithmetic is shared by all RGB layouts; two of them cover it.
    for (int format : {VDEC_OUT_RGB32_TOPDOWN, VDEC_OUT_RGB565_TOPDOWN}) {
        ExpectSameConversion(plain_, packed_, p, format, p.w);
    }
}

// Random and flat pictures in every format, with widths that leave a tail for
// the scalar path or a last group that overlaps the one before, odd strides
// and padded source planes.
TEST_P(DspSet, OutputAllFormatsEqualPlainOnRandomAndEdgePictures) {
    SKIP_IF_PLAIN(outputRows);
    std::mt19937 rng(7);
    struct Size {
        int w, h, pad, strideExtra;
    };
    const Size sizes[] = {{16, 2, 0, 0}, {352, 240, 64, 0}, {720, 576, 32, 3}, {18, 6, 5, 1},
                          {2, 2, 1, 0},  {30, 10, 3, 7},    {34, 4, 2, 1},     {94, 2, 0, 0}};
    for (const Size& s : sizes) {
        for (int fill : {-1, 0, 255, 128}) {
            PlaneSet p(s.w, s.h, s.pad);
            for (auto* plane : {&p.y, &p.u, &p.v}) {
                for (uint8_t& x : *plane) {
                    x = static_cast<uint8_t>(fill < 0 ? rng() : static_cast<unsigned>(fill));
                }
            }
            for (int format = 1; format <= kOutputFormatCount; ++format) {
                ExpectSameConversion(plain_, packed_, p, format, s.w + s.strideExtra);
            }
        }
    }
}

void ExpectSameIdct(const DecoderDsp& plain, const DecoderDsp& packed, const int16_t (&in)[64],
                    const char* what) {
    alignas(16) int16_t ref[64];
    alignas(16) int16_t simd[64];
    std::copy(in, in + 64, ref);
    std::copy(in, in + 64, simd);
    plain.idct(ref);
    packed.idct(simd);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(ref[i], simd[i]) << what << " coefficient " << i;
    }
}

// Random blocks over the dequantised range and over all of int16 (where the
// saturating steps and wrapping sums matter), sparse blocks, and flat extremes.
TEST_P(DspSet, IdctEqualsPlain) {
    SKIP_IF_PLAIN(idct);
    std::mt19937 rng(1180);
    struct Range {
        int lo, hi, nonZeroPercent;
    };
    const Range ranges[] = {{-256, 255, 100},  {-5, 5, 100},         {-2048, 2047, 100},
                            {-2048, 2047, 10}, {-32768, 32767, 100}, {-32768, 32767, 5}};
    for (const Range& r : ranges) {
        std::uniform_int_distribution<int> value(r.lo, r.hi);
        for (int n = 0; n < 50000; ++n) {
            int16_t block[64];
            for (int16_t& c : block) {
                c = static_cast<int16_t>(
                    static_cast<int>(rng() % 100) < r.nonZeroPercent ? value(rng) : 0);
            }
            ExpectSameIdct(plain_, packed_, block, "random");
            if (HasFailure()) {
                return;
            }
        }
    }
    for (int fill : {0, 1, -1, 2047, -2048, 32767, -32768}) {
        int16_t block[64];
        std::fill(block, block + 64, static_cast<int16_t>(fill));
        ExpectSameIdct(plain_, packed_, block, "flat");
        for (int pos = 0; pos < 64; ++pos) {
            int16_t single[64] = {};
            single[pos] = static_cast<int16_t>(fill);
            ExpectSameIdct(plain_, packed_, single, "single");
        }
    }
}

TEST_P(DspSet, PutAndAddEqualPlain) {
    SKIP_IF_PLAIN(addBlock);
    std::mt19937 rng(5);
    for (int stride : {8, 17, 63, 768}) {
        for (int n = 0; n < 2000; ++n) {
            int16_t block[64];
            const int span = n % 2 ? 400 : 65536;
            for (int16_t& c : block) {
                c = static_cast<int16_t>(static_cast<int>(rng() % span) - span / 2);
            }
            std::vector<uint8_t> base(8 * stride + 8);
            for (uint8_t& b : base) {
                b = static_cast<uint8_t>(n % 3 == 0 ? 255 : n % 3 == 1 ? 0 : rng());
            }
            std::vector<uint8_t> ref = base, simd = base;
            plain_.addBlock(block, ref.data() + 1, stride);
            packed_.addBlock(block, simd.data() + 1, stride);
            ASSERT_EQ(ref, simd) << "add, stride " << stride;
            plain_.putBlock(block, ref.data() + 1, stride);
            packed_.putBlock(block, simd.data() + 1, stride);
            ASSERT_EQ(ref, simd) << "put, stride " << stride;
        }
    }
}

// The transform fused with the put and the add against the full plain
// transform followed by the plain put and add: every count of leading rows
// (0: block[0] alone), dense and sparse, over the dequantised range, its
// extremes and all of int16, into flat and random pictures with odd strides.
TEST_P(DspSet, IdctPutAndAddEqualPlainTransformThenPutAndAdd) {
    SKIP_IF_PLAIN(idctAdd);
    std::mt19937 rng(1181);
    struct Range {
        int lo, hi, nonZeroPercent;
    };
    const Range ranges[] = {{-2048, 2047, 100}, {-2048, 2047, 10},     {-40, 40, 30},
                            {-2048, -2048, 50}, {2047, 2047, 50},      {-32768, 32767, 100},
                            {-32768, 32767, 5}, {-32768, -32768, 100}, {32767, 32767, 30}};
    for (const Range& r : ranges) {
        std::uniform_int_distribution<int> value(r.lo, r.hi);
        for (int n = 0; n < 4000; ++n) {
            const int rows = n % 9;
            const int stride = n % 3 == 0 ? 8 : n % 3 == 1 ? 17 : 768;
            alignas(16) int16_t in[64] = {};
            for (int i = 0; i < (rows == 0 ? 1 : 8 * rows); ++i) {
                if (static_cast<int>(rng() % 100) < r.nonZeroPercent) {
                    in[i] = static_cast<int16_t>(value(rng));
                }
            }
            std::vector<uint8_t> base(static_cast<size_t>(7 * stride + 10));
            const int fill = n % 4;
            for (uint8_t& b : base) {
                b = static_cast<uint8_t>(fill == 0 ? 0 : fill == 1 ? 255 : rng());
            }
            alignas(16) int16_t want[64];
            std::copy(in, in + 64, want);
            IdctRef(want);
            for (const bool add : {false, true}) {
                std::vector<uint8_t> ref = base, simd = base;
                alignas(16) int16_t scratch[64];
                std::copy(in, in + 64, scratch);
                if (add) {
                    AddBlockRef(want, ref.data() + 1, stride);
                    packed_.idctAdd(scratch, rows, simd.data() + 1, stride);
                } else {
                    PutBlockRef(want, ref.data() + 1, stride);
                    packed_.idctPut(scratch, rows, simd.data() + 1, stride);
                }
                ASSERT_EQ(ref, simd) << (add ? "add" : "put") << ", " << rows << " rows, values "
                                     << r.lo << ".." << r.hi << ", stride " << stride;
            }
        }
    }
}

// The two-tap half-sample averages and the averaging into the destination
// over every pair of samples, for both rounding types; the four-tap one over
// the same pairs with a random sample below.
TEST_P(DspSet, PredictAveragesEqualPlainForEverySamplePair) {
    SKIP_IF_PLAIN(predict);
    std::mt19937 rng(2);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            uint8_t src[2][17];
            std::fill(&src[0][0], &src[0][0] + 34, static_cast<uint8_t>(b));
            for (int i = 0; i < 17; i += 2) {
                src[0][i] = static_cast<uint8_t>(a);
            }
            src[1][0] = static_cast<uint8_t>(rng());
            for (int mode = 0; mode < 8; ++mode) {
                const int hx = mode & 1, hy = (mode >> 1) & 1, r = (mode >> 2) & 1;
                uint8_t ref[16], simd[16];
                std::fill(ref, ref + 16, static_cast<uint8_t>(b));
                std::fill(simd, simd + 16, static_cast<uint8_t>(b));
                ref[0] = simd[0] = static_cast<uint8_t>(a);
                const int avg = mode == 0 ? 1 : 0;
                plain_.predict[avg][hx + 2 * hy](ref, 16, &src[0][0], 17, 16, 1, r);
                packed_.predict[avg][hx + 2 * hy](simd, 16, &src[0][0], 17, 16, 1, r);
                ASSERT_EQ(0, std::memcmp(ref, simd, 16)) << a << "," << b << " mode " << mode;
            }
        }
    }
}

// Every block shape, half-sample position, rounding type and averaging mode,
// on random and saturated samples, with odd strides.
TEST_P(DspSet, PredictBlockEqualsPlain) {
    SKIP_IF_PLAIN(predict);
    std::mt19937 rng(104);
    const int shapes[][2] = {{16, 16}, {16, 8}, {8, 8}, {8, 4}, {16, 4}, {24, 6}, {4, 4}};
    for (const auto& shape : shapes) {
        const int w = shape[0];
        const int h = shape[1];
        for (int srcStride : {w + 1, 67, 768}) {
            for (int fill : {-1, 0, 255, -2}) {
                std::vector<uint8_t> src(static_cast<size_t>(srcStride) * (h + 1));
                std::vector<uint8_t> base(static_cast<size_t>(37) * h + w);
                auto sample = [&](size_t i) {
                    if (fill == -2) {
                        return static_cast<uint8_t>(i % 2 ? 255 : 0);  // worst case for rounding
                    }
                    return static_cast<uint8_t>(fill < 0 ? rng() : static_cast<unsigned>(fill));
                };
                for (size_t i = 0; i < src.size(); ++i) {
                    src[i] = sample(i);
                }
                for (size_t i = 0; i < base.size(); ++i) {
                    base[i] = static_cast<uint8_t>(rng());
                }
                for (int mode = 0; mode < 16; ++mode) {
                    const int hx = mode & 1, hy = (mode >> 1) & 1, r = (mode >> 2) & 1;
                    const bool avg = (mode >> 3) & 1;
                    // src holds exactly (w + hx) x (h + hy) samples at its end.
                    const uint8_t* s = src.data() + src.size() -
                                       (static_cast<size_t>(h + hy - 1) * srcStride + w + hx);
                    std::vector<uint8_t> ref = base, simd = base;
                    plain_.predict[avg][hx + 2 * hy](ref.data(), 37, s, srcStride, w, h, r);
                    packed_.predict[avg][hx + 2 * hy](simd.data(), 37, s, srcStride, w, h, r);
                    ASSERT_EQ(ref, simd) << w << "x" << h << " hx " << hx << " hy " << hy << " r "
                                         << r << " avg " << avg << " fill " << fill;
                }
            }
        }
    }
}

// The chroma pair predictors: both planes in one pass, every half-sample
// position, rounding type and averaging mode, 8 and 4 rows, odd strides; the
// plain pair is the plain block predictor run on each plane.
TEST_P(DspSet, PredictPairEqualsPlain) {
    SKIP_IF_PLAIN(predictPair);
    std::mt19937 rng(1104);
    for (int h : {8, 4}) {
        for (int srcStride : {9, 43, 376}) {
            std::vector<uint8_t> u(static_cast<size_t>(srcStride) * (h + 1));
            std::vector<uint8_t> v(u.size());
            for (size_t i = 0; i < u.size(); ++i) {
                u[i] = static_cast<uint8_t>(rng());
                v[i] = static_cast<uint8_t>(i % 2 ? 255 : rng());
            }
            for (int mode = 0; mode < 16; ++mode) {
                const int hx = mode & 1, hy = (mode >> 1) & 1, r = (mode >> 2) & 1;
                const int avg = (mode >> 3) & 1;
                const int k = hx + 2 * hy;
                std::vector<uint8_t> base(static_cast<size_t>(2 * 21 * h));
                for (uint8_t& b : base) {
                    b = static_cast<uint8_t>(rng());
                }
                std::vector<uint8_t> ref = base, simd = base, single = base;
                const size_t vAt = static_cast<size_t>(21 * h);
                plain_.predictPair[avg][k](ref.data(), ref.data() + vAt, 21, u.data(), v.data(),
                                           srcStride, h, r);
                packed_.predictPair[avg][k](simd.data(), simd.data() + vAt, 21, u.data(), v.data(),
                                            srcStride, h, r);
                PredictBlockRef(single.data(), 21, u.data(), srcStride, 8, h, hx, hy, r, avg != 0);
                PredictBlockRef(single.data() + vAt, 21, v.data(), srcStride, 8, h, hx, hy, r,
                                avg != 0);
                ASSERT_EQ(ref, single) << "plain pair, mode " << mode;
                ASSERT_EQ(ref, simd) << "h " << h << " stride " << srcStride << " mode " << mode;
            }
        }
    }
}

// Forward and backward prediction averaged in one pass: every pair of
// half-sample positions, luminance and chroma pair shapes, random and
// saturated samples, odd strides. Each source holds exactly the samples its
// block reads at the end of its buffer, so a read beyond them shows under
// the sanitizers. The plain pair is the plain two-pass prediction per plane.
TEST_P(DspSet, PredictBiEqualsPlain) {
    SKIP_IF_PLAIN(predictBi);
    std::mt19937 rng(1204);
    for (int h : {16, 8, 4}) {
        for (int srcStride : {17, 43, 784}) {
            for (int fill : {-1, -2}) {
                auto block = [&](int w) {
                    std::vector<uint8_t> v(static_cast<size_t>(srcStride) * h + w + 1);
                    for (size_t i = 0; i < v.size(); ++i) {
                        v[i] = static_cast<uint8_t>(fill == -2 && i % 3 ? (i % 2) * 255 : rng());
                    }
                    return v;
                };
                // The first sample of a w x h block with a half-sample row and
                // column that ends where the buffer does.
                auto start = [&](const std::vector<uint8_t>& v, int w, int k) {
                    return v.data() + v.size() -
                           (static_cast<size_t>(h + (k >> 1) - 1) * srcStride + w + (k & 1));
                };
                const std::vector<uint8_t> yF = block(16), yB = block(16);
                const std::vector<uint8_t> uF = block(8), vF = block(8), uB = block(8),
                                           vB = block(8);
                for (int kf = 0; kf < 4; ++kf) {
                    for (int kb = 0; kb < 4; ++kb) {
                        std::vector<uint8_t> base(static_cast<size_t>(37) * h);
                        for (uint8_t& b : base) {
                            b = static_cast<uint8_t>(rng());
                        }
                        std::vector<uint8_t> ref = base, simd = base;
                        plain_.predictBi[kf][kb](ref.data(), 37, start(yF, 16, kf),
                                                 start(yB, 16, kb), srcStride, h);
                        packed_.predictBi[kf][kb](simd.data(), 37, start(yF, 16, kf),
                                                  start(yB, 16, kb), srcStride, h);
                        ASSERT_EQ(ref, simd) << "luma h " << h << " stride " << srcStride << " kf "
                                             << kf << " kb " << kb << " fill " << fill;
                        if (h > 8) {
                            continue;
                        }
                        const size_t vAt = static_cast<size_t>(21 * h);
                        std::vector<uint8_t> pair(2 * vAt);
                        for (uint8_t& b : pair) {
                            b = static_cast<uint8_t>(rng());
                        }
                        std::vector<uint8_t> refPair = pair, simdPair = pair, single = pair;
                        plain_.predictPairBi[kf][kb](
                            refPair.data(), refPair.data() + vAt, 21, start(uF, 8, kf),
                            start(vF, 8, kf), start(uB, 8, kb), start(vB, 8, kb), srcStride, h);
                        packed_.predictPairBi[kf][kb](
                            simdPair.data(), simdPair.data() + vAt, 21, start(uF, 8, kf),
                            start(vF, 8, kf), start(uB, 8, kb), start(vB, 8, kb), srcStride, h);
                        for (int plane = 0; plane < 2; ++plane) {
                            const auto& f = plane ? vF : uF;
                            const auto& b = plane ? vB : uB;
                            uint8_t* d = single.data() + plane * vAt;
                            PredictBlockRef(d, 21, start(f, 8, kf), srcStride, 8, h, kf & 1,
                                            kf >> 1, 0, false);
                            PredictBlockRef(d, 21, start(b, 8, kb), srcStride, 8, h, kb & 1,
                                            kb >> 1, 0, true);
                        }
                        ASSERT_EQ(single, refPair) << "plain pair, kf " << kf << " kb " << kb;
                        ASSERT_EQ(refPair, simdPair) << "pair h " << h << " stride " << srcStride
                                                     << " kf " << kf << " kb " << kb;
                    }
                }
            }
        }
    }
}

// Blocky pictures (flat 8 x 8 blocks with small steps: the DC-offset mode),
// noise (the default mode), ramps and saturated patterns, with random
// quantisers per macroblock, every mask, and sizes that end in partial groups.
TEST_P(DspSet, PostprocEqualsPlain) {
    SKIP_IF_PLAIN(deblock);
    std::mt19937 rng(106);
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{720, 576}, {64, 48}, {48, 18}, {16, 16}};
    for (const Size& size : sizes) {
        for (int kind = 0; kind < 5; ++kind) {
            PlaneSet p(size.w, size.h, 24);
            auto fill = [&](std::vector<uint8_t>& plane, int stride, int w, int h) {
                std::vector<int> level((w / 8 + 1) * (h / 8 + 1));
                for (int& l : level) {
                    l = 100 + static_cast<int>(rng() % 24);
                }
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        int v = 0;
                        switch (kind) {
                            case 0:  // blocky with a little noise
                                v = level[(y / 8) * (w / 8 + 1) + x / 8] +
                                    static_cast<int>(rng() % 2);
                                break;
                            case 1:
                                v = static_cast<int>(rng() % 256);
                                break;
                            case 2:  // steep ramp
                                v = (x * 9 + y * 3) % 256;
                                break;
                            case 3:
                                v = (x + y) % 2 ? 255 : 0;
                                break;
                            default:
                                v = y < h / 2 ? 0 : 255;
                                break;
                        }
                        plane[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>(v);
                    }
                }
            };
            fill(p.y, p.yStride, p.w, p.h);
            fill(p.u, p.cStride, p.w / 2, p.h / 2);
            fill(p.v, p.cStride, p.w / 2, p.h / 2);
            const int qpStride = (size.w + 15) / 16;
            std::vector<uint8_t> qp(static_cast<size_t>(qpStride) * ((size.h + 15) / 16));
            for (uint8_t& q : qp) {
                q = static_cast<uint8_t>(kind == 4 ? 255 : rng() % 32);
            }
            const size_t bytes = static_cast<size_t>(p.w) * p.h * 3 / 2;
            for (int mask = 0; mask < 64; ++mask) {
                if (size.w == 720 && mask % 5 != 0 && mask != 0x0F) {
                    continue;  // a sample of masks at the large size keeps the run short
                }
                std::vector<uint8_t> ref(bytes, 1), simd(bytes, 2);
                PostProcess(plain_, p.planes(), ref.data(), qp.data(), qpStride, mask);
                PostProcess(packed_, p.planes(), simd.data(), qp.data(), qpStride, mask);
                ASSERT_EQ(ref, simd)
                    << size.w << "x" << size.h << " kind " << kind << " mask " << mask;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, DspSet, testing::ValuesIn(PackedSets()),
                         [](const testing::TestParamInfo<DspIsa>& set) {
                             return std::string(set.param.name);
                         });
// A build without SIMD, or a CPU without any of its sets, has nothing to compare.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DspSet);

// The plain predictors sit in the slots the decoder looks them up by:
// predict[avg][hx + 2 * hy], against the predictor that takes the flags.
TEST(DspTable, PlainPredictorsSitInTheirSlots) {
    DecoderDsp plain{};
    InitDspC(&plain);
    std::mt19937 rng(77);
    uint8_t src[9 * 17];
    for (uint8_t& s : src) {
        s = static_cast<uint8_t>(rng());
    }
    for (int avg = 0; avg < 2; ++avg) {
        for (int k = 0; k < 4; ++k) {
            for (int r = 0; r < 2; ++r) {
                uint8_t want[8 * 16];
                uint8_t got[8 * 16];
                for (size_t i = 0; i < sizeof want; ++i) {
                    want[i] = got[i] = static_cast<uint8_t>(rng());
                }
                PredictBlockRef(want, 16, src, 17, 16, 8, k & 1, k >> 1, r, avg != 0);
                plain.predict[avg][k](got, 16, src, 17, 16, 8, r);
                ASSERT_EQ(0, std::memcmp(want, got, sizeof want))
                    << "avg " << avg << " hx " << (k & 1) << " hy " << (k >> 1) << " r " << r;
            }
        }
    }
}

// The plain forward-and-backward predictors sit in predictBi[kf][kb]: the
// forward prediction, then the backward one averaged into it.
TEST(DspTable, PlainBiPredictorsSitInTheirSlots) {
    DecoderDsp plain{};
    InitDspC(&plain);
    std::mt19937 rng(78);
    uint8_t srcF[17 * 17];
    uint8_t srcB[17 * 17];
    for (size_t i = 0; i < sizeof srcF; ++i) {
        srcF[i] = static_cast<uint8_t>(rng());
        srcB[i] = static_cast<uint8_t>(rng());
    }
    for (int kf = 0; kf < 4; ++kf) {
        for (int kb = 0; kb < 4; ++kb) {
            uint8_t want[16 * 16];
            uint8_t got[16 * 16];
            PredictBlockRef(want, 16, srcF, 17, 16, 16, kf & 1, kf >> 1, 0, false);
            PredictBlockRef(want, 16, srcB, 17, 16, 16, kb & 1, kb >> 1, 0, true);
            plain.predictBi[kf][kb](got, 16, srcF, srcB, 17, 16);
            ASSERT_EQ(0, std::memcmp(want, got, sizeof want)) << "kf " << kf << " kb " << kb;
        }
    }
}

// The shortcut for blocks with only a DC coefficient against the full
// transform, for every 16-bit value (the rows with zero input still round to
// non-zero values, which the shortcut must carry).
TEST(DspTable, IdctDcShortcutEqualsFullTransformForEveryValue) {
    for (int dc = -32768; dc <= 32767; ++dc) {
        int16_t full[64] = {};
        int16_t quick[64] = {};
        full[0] = quick[0] = static_cast<int16_t>(dc);
        IdctRef(full);
        IdctDcRef(quick);
        ASSERT_EQ(0, std::memcmp(full, quick, sizeof full)) << "dc " << dc;
    }
}

// KX_DECODER_ISA names the newest set an instance may use: "c" leaves the
// plain table, a set's name keeps it and the older ones, and no name or one
// the library does not know limits nothing.
TEST(DspTable, LimitKeepsSetsUpToTheNamedOne) {
    const uint32_t cpu = DspCpuFlags(nullptr);
    EXPECT_EQ(0u, DspCpuFlags("c"));
    EXPECT_EQ(cpu, DspCpuFlags("no-such-set"));
    EXPECT_EQ(cpu, DspCpuFlags(""));
    uint32_t upTo = 0;
    for (const DspIsa& isa : DspIsas()) {
        upTo |= isa.cpuFlags;
        EXPECT_EQ(cpu & upTo, DspCpuFlags(isa.name)) << isa.name;
    }
    ASSERT_FALSE(DspIsas().empty());
    EXPECT_STREQ("c", DspIsas()[0].name);

    DecoderDsp plain{};
    InitDspC(&plain);
    DecoderDsp limited{};
    InitDsp(&limited, DspCpuFlags("c"));
    EXPECT_EQ(0, std::memcmp(&plain, &limited, sizeof plain));
}

}  // namespace
}  // namespace vdec
