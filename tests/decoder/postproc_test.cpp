#include "decoder/postproc.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vdec {
namespace {

const DecoderDsp kDsp = InstanceDsp();

// A source picture with a luma stride wider than the picture, its quantiser
// map, and the post-processing buffer.
struct Scene {
    int w, h;
    std::vector<uint8_t> y, u, v, qp, out;
    Scene(int width, int height, int q)
        : w(width),
          h(height),
          y((w + 8) * h, 100),
          u((w / 2 + 4) * (h / 2), 128),
          v(u.size(), 128),
          qp((w / 16) * (h / 16), static_cast<uint8_t>(q)),
          out(w * h + 2 * (w * h / 4), 0) {}
    Planes planes() const { return {y.data(), u.data(), v.data(), w + 8, w / 2 + 4, w, h}; }
    uint8_t& Y(int x, int row) { return y[row * (w + 8) + x]; }
    uint8_t& U(int x, int row) { return u[row * (w / 2 + 4) + x]; }
    uint8_t Out(int x, int row) const { return out[row * w + x]; }
    uint8_t OutU(int x, int row) const { return out[w * h + row * (w / 2) + x]; }
    void Run(int mask) { PostProcess(kDsp, planes(), out.data(), qp.data(), w / 16, mask); }
    // Columns left of `edgeX` get `left`, the rest `right`.
    void VerticalStep(int edgeX, int left, int right) {
        for (int row = 0; row < h; ++row) {
            for (int x = 0; x < w; ++x) {
                Y(x, row) = static_cast<uint8_t>(x < edgeX ? left : right);
            }
        }
    }
};

TEST(Postproc, LevelSelectsMask) {
    const int table[][2] = {{0, 0},     {1, 0x01},  {9, 0x01},   {10, 0x03}, {19, 0x03},
                            {20, 0x13}, {29, 0x13}, {30, 0x17},  {39, 0x17}, {40, 0x1F},
                            {49, 0x1F}, {50, 0x3F}, {100, 0x3F}, {-1, -1},   {101, -1}};
    for (const auto& row : table) {
        EXPECT_EQ(PostprocMaskForLevel(row[0]), row[1]) << "level " << row[0];
    }
}

// A flat area with a small step across a block edge is a blocking artefact:
// the DC-offset mode turns it into a ramp.
TEST(Postproc, SmallStepAcrossVerticalEdgeBecomesRamp) {
    Scene s(16, 16, 8);
    s.VerticalStep(8, 100, 103);
    s.Run(kPpDeblockLumaH);
    const int expected[16] = {100, 100, 100, 100, 100, 100, 101, 101,
                              102, 102, 103, 103, 103, 103, 103, 103};
    for (int row = 0; row < 16; ++row) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(s.Out(x, row), expected[x]) << x << "," << row;
        }
    }
    EXPECT_EQ(s.Y(7, 0), 100);  // the source is never touched
}

TEST(Postproc, RealEdgesAndTextureAreKept) {
    Scene big(16, 16, 8);
    big.VerticalStep(8, 100, 116);  // |s1 - s8| is not below 2 QP
    big.Run(kPpDeblockLumaH | kPpDeblockLumaV);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(big.Out(x, 5), x < 8 ? 100 : 116) << x;
    }
    Scene texture(16, 16, 8);
    for (int row = 0; row < 16; ++row) {
        for (int x = 0; x < 16; ++x) {
            texture.Y(x, row) = static_cast<uint8_t>((x + row) % 2 ? 40 : 200);
        }
    }
    texture.Run(kPpDeblockLumaH | kPpDeblockLumaV);
    for (int row = 0; row < 16; ++row) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(texture.Out(x, row), texture.Y(x, row)) << x << "," << row;
        }
    }
}

// A steep ramp has no flat pairs, so the default mode moves the two samples at
// the edge toward each other.
TEST(Postproc, DefaultModeMovesTheEdgeSamples) {
    Scene s(16, 16, 16);
    const int ramp[16] = {0, 0, 0, 0, 10, 20, 30, 40, 80, 90, 100, 110, 120, 130, 140, 150};
    for (int row = 0; row < 16; ++row) {
        for (int x = 0; x < 16; ++x) {
            s.Y(x, row) = static_cast<uint8_t>(ramp[x]);
        }
    }
    s.Run(kPpDeblockLumaH);
    for (int x = 0; x < 16; ++x) {
        const int expected = x == 7 ? 45 : x == 8 ? 75 : ramp[x];
        EXPECT_EQ(s.Out(x, 3), expected) << x;
    }
}

// The quantiser comes from the macroblock right of a vertical edge.
TEST(Postproc, QuantiserOfTheMacroblockRightOfTheEdge) {
    Scene s(32, 16, 1);
    s.qp = {1, 8};
    s.VerticalStep(16, 100, 103);
    s.Run(kPpDeblockLumaH);
    EXPECT_EQ(s.Out(14, 0), 101);
    Scene t(32, 16, 1);
    t.qp = {8, 1};
    t.VerticalStep(16, 100, 103);
    t.Run(kPpDeblockLumaH);
    EXPECT_EQ(t.Out(14, 0), 100);
    EXPECT_EQ(t.Out(17, 0), 103);
}

TEST(Postproc, HorizontalEdgesStartAtRowEight) {
    Scene s(16, 32, 8);
    for (int row = 0; row < 32; ++row) {
        for (int x = 0; x < 16; ++x) {
            s.Y(x, row) = static_cast<uint8_t>(row < 8 ? 100 : row < 16 ? 103 : 106);
        }
    }
    s.Run(kPpDeblockLumaV);
    const int expected[12] = {100, 100, 100, 100, 100, 100, 101, 101, 102, 102, 103, 103};
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(s.Out(5, row), expected[row]) << row;
    }
    // The edge at row 16 goes from the already filtered rows to 106.
    EXPECT_GT(s.Out(5, 15), 103);
    EXPECT_LT(s.Out(5, 16), 106);
    EXPECT_EQ(s.Out(5, 31), 106);
}

TEST(Postproc, DeringingBitsChangeNothing) {
    Scene a(64, 48, 0), b(64, 48, 0);
    std::mt19937 rng(11);
    for (size_t i = 0; i < a.y.size(); ++i) {
        a.y[i] = b.y[i] = static_cast<uint8_t>(100 + rng() % 8);
    }
    for (size_t i = 0; i < a.qp.size(); ++i) {
        a.qp[i] = b.qp[i] = static_cast<uint8_t>(1 + rng() % 31);
    }
    a.Run(0x13);
    b.Run(0x03);
    EXPECT_EQ(a.out, b.out);
    a.Run(0x3F);
    b.Run(0x0F);
    EXPECT_EQ(a.out, b.out);
}

TEST(Postproc, ChromaBitsFilterOnlyChroma) {
    Scene s(32, 32, 8);
    s.VerticalStep(16, 100, 103);
    for (int row = 0; row < 16; ++row) {
        for (int x = 0; x < 16; ++x) {
            s.U(x, row) = static_cast<uint8_t>(x < 8 ? 120 : 123);
        }
    }
    s.Run(kPpDeblockChromaH);
    EXPECT_EQ(s.Out(14, 0), 100);  // luma copied unfiltered
    EXPECT_EQ(s.OutU(6, 0), 121);  // chroma edge at 8 smoothed
    EXPECT_EQ(s.OutU(8, 15), 122);
    s.Run(kPpDeblockLumaH);
    EXPECT_EQ(s.Out(14, 0), 101);
    EXPECT_EQ(s.OutU(6, 0), 120);
}

}  // namespace
}  // namespace vdec
