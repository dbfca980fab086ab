// The decoder's building blocks: bit reader, code tables and escapes, header
// helpers, vectors and their chroma rule, half-sample prediction, border
// extension and the inverse transform.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "decoder/bitreader.h"
#include "decoder/headers.h"
#include "decoder/idct.h"
#include "decoder/motion.h"
#include "decoder/state.h"
#include "decoder/texture.h"
#include "decoder/vlc.h"
#include "decoder_harness.h"

namespace {

using dectest::BitWriter;
using vdec::BitReader;

TEST(DecoderBits, ReaderIsBoundedAndAligns) {
    const uint8_t data[3] = {0xA5, 0x0F, 0xF0};
    BitReader br;
    br.Reset(data, 2);  // the third byte is not part of the frame
    EXPECT_EQ(br.Peek(4), 0xAu);
    br.Skip(3);
    EXPECT_FALSE(br.Aligned());
    br.Align();
    EXPECT_EQ(br.pos, 8u);
    br.Align();
    EXPECT_EQ(br.pos, 8u);
    EXPECT_EQ(br.Read(8), 0x0Fu);
    EXPECT_EQ(br.Peek(32), 0u);  // past the end reads zeros
    EXPECT_TRUE(br.AtEnd());
}

TEST(DecoderBits, LookAheadPastStuffing) {
    struct Case {
        const char* bits;
        int skip;
        bool startCode;
    };
    const Case cases[] = {
        {"1011 1111 0000 0000 0000 0000 0000 0001", 1, true},   // 0 then 1s up to the boundary
        {"0111 1111 0000 0000 0000 0000 0000 0001", 0, true},   // a whole 0x7F byte
        {"0000 0000 0000 0000 0000 0000 0000 0001", 0, true},   // no stuffing at a boundary
        {"0101 0000 0000 0000 0000 0000 0000 0001", 1, false},  // not stuffing: data
        {"1111 1111 0000 0000 0000 0000 0000 0001", 1, false},
    };
    for (const Case& c : cases) {
        BitWriter bw;
        bw.PutString(c.bits);
        BitReader br;
        br.Reset(bw.bytes().data(), bw.bytes().size());
        br.Skip(c.skip);
        EXPECT_EQ(br.PeekAfterStuffing(23) == 0, c.startCode) << c.bits;
    }
}

TEST(DecoderBits, CoefficientTablesShareTheirCodesAndArePrefixFree) {
    for (bool intra : {true, false}) {
        const vdec::VlcCode* codes = vdec::CoefCodes(intra);
        for (int i = 0; i <= vdec::kCoefEvents; ++i) {
            for (int j = 0; j <= vdec::kCoefEvents; ++j) {
                if (i == j) {
                    continue;
                }
                const auto& a = codes[i];
                const auto& b = codes[j];
                if (a.len <= b.len) {
                    EXPECT_NE(a.code, b.code >> (b.len - a.len)) << "prefix " << i << " " << j;
                }
            }
        }
    }
    std::set<std::pair<int, int>> intraSet;
    std::set<std::pair<int, int>> interSet;
    for (int i = 0; i <= vdec::kCoefEvents; ++i) {
        intraSet.insert({vdec::CoefCodes(true)[i].code, vdec::CoefCodes(true)[i].len});
        interSet.insert({vdec::CoefCodes(false)[i].code, vdec::CoefCodes(false)[i].len});
    }
    EXPECT_EQ(intraSet, interSet);
    // Every event once, and the maxima the escapes use.
    struct Max {
        bool intra;
        int last, run, maxLevel;
    };
    const Max maxima[] = {{true, 0, 0, 27}, {true, 0, 1, 10},  {true, 0, 14, 1},  {true, 0, 15, 0},
                          {true, 1, 0, 8},  {true, 1, 20, 1},  {false, 0, 0, 12}, {false, 0, 26, 1},
                          {false, 1, 0, 3}, {false, 1, 40, 1}, {false, 1, 41, 0}};
    for (const Max& m : maxima) {
        EXPECT_EQ(vdec::MaxLevel(m.intra, m.last, m.run), m.maxLevel);
    }
    EXPECT_EQ(vdec::MaxRun(true, 0, 1), 14);
    EXPECT_EQ(vdec::MaxRun(true, 0, 2), 9);
    EXPECT_EQ(vdec::MaxRun(false, 0, 1), 26);
    EXPECT_EQ(vdec::MaxRun(false, 1, 2), 1);
}

TEST(DecoderBits, CoefficientEscapes) {
    struct Case {
        const char* what;
        const char* bits;
        bool intra;
        int last, run, level;
    };
    const Case cases[] = {
        {"plain inter 0/0/1", "10 0", false, 0, 0, 1},
        {"plain inter 1/0/1 negative", "0111 1", false, 1, 0, -1},
        {"plain intra 0/1/1", "1110 0", true, 0, 1, 1},
        // Escape, mode 1: the level of 0/0/1 plus the table's maximum 12.
        {"first escape", "0000011 0 10 0", false, 0, 0, 13},
        // Escape, mode 2: the run of 0/0/1 plus the maximum run 26, plus 1.
        {"second escape", "0000011 10 10 1", false, 0, 27, -1},
        {"second escape intra", "0000011 10 10 0", true, 0, 15, 1},
        // Escape, mode 3: last, 6-bit run, marker, 12-bit level, marker.
        {"third escape 0x801", "0000011 11 1 000101 1 100000000001 1", false, 1, 5, -2047},
        {"third escape 2047", "0000011 11 0 000000 1 011111111111 1", true, 0, 0, 2047},
    };
    for (const Case& c : cases) {
        BitWriter bw;
        bw.PutString(c.bits);
        BitReader br;
        br.Reset(bw.bytes().data(), bw.bytes().size());
        const vdec::Coef e = vdec::ReadCoef(br, c.intra);
        EXPECT_EQ(e.last, c.last) << c.what;
        EXPECT_EQ(e.run, c.run) << c.what;
        EXPECT_EQ(e.level, c.level) << c.what;
        EXPECT_EQ(br.pos, bw.bits()) << c.what;
    }
    // No table entry: level 0 reports the invalid code.
    BitWriter bad;
    bad.PutString("0000 0000 0000 0000");
    BitReader br;
    br.Reset(bad.bytes().data(), bad.bytes().size());
    EXPECT_EQ(vdec::ReadCoef(br, false).level, 0);
}

// The block loops read events from a window of the stream, escapes included,
// and fall back to one-at-a-time reads near the end of the frame: every event
// of a random mix, through blocks ending at every length of the frame, must
// come out as ReadCoef reads it, up to the same invalid code.
TEST(DecoderBits, BlockEventsMatchSingleReads) {
    std::mt19937 rng(11);
    for (bool intra : {true, false}) {
        const vdec::VlcCode* codes = vdec::CoefCodes(intra);
        BitWriter bw;
        auto putCode = [&](int event) {
            bw.Put(codes[event].code, codes[event].len);
            bw.PutBit(rng() & 1);  // sign
        };
        for (int n = 0; n < 600; ++n) {
            // Common events mostly, the three escapes often; the last
            // events (table index 58 or more) end blocks now and then.
            const int kind = static_cast<int>(rng() % 10);
            const int event = static_cast<int>(rng() % (n % 7 == 0 ? vdec::kCoefEvents : 58));
            if (kind < 6) {
                putCode(event);
            } else if (kind < 8) {
                bw.Put(codes[vdec::kCoefEvents].code, codes[vdec::kCoefEvents].len);
                bw.PutString(kind == 6 ? "0" : "10");
                putCode(event);
            } else {
                bw.Put(codes[vdec::kCoefEvents].code, codes[vdec::kCoefEvents].len);
                bw.PutString("11");
                bw.PutBit(rng() % 8 == 0);  // last
                bw.Put(rng() % 64, 6);
                bw.PutBit(1);
                bw.Put(1 + rng() % 4095, 12);  // never level 0
                bw.PutBit(1);
            }
        }
        bw.PutString("0000 0000 0000 0000");  // no such code
        const size_t full = bw.bytes().size();
        for (size_t cut : {full, full - 5, full / 2, size_t{9}, size_t{3}}) {
            BitReader one;
            one.Reset(bw.bytes().data(), cut);
            BitReader blocks = one;
            bool blockOk = true;
            while (blockOk) {
                std::vector<vdec::Coef> seen;
                auto record = [&](int run, int level, bool last) {
                    seen.push_back({last ? 1 : 0, run, level});
                    return true;
                };
                blockOk = intra ? vdec::ReadCoefEvents<true>(blocks, record)
                                : vdec::ReadCoefEvents<false>(blocks, record);
                // A block that stops at an invalid code has no event for it.
                const size_t expected = seen.size() + (blockOk ? 0 : 1);
                for (size_t k = 0; k < expected; ++k) {
                    const vdec::Coef c = vdec::ReadCoef(one, intra);
                    if (k == seen.size()) {
                        EXPECT_EQ(c.level, 0) << intra << " cut " << cut;
                        break;
                    }
                    ASSERT_EQ(c.last, seen[k].last) << intra << " cut " << cut << " at " << one.pos;
                    ASSERT_EQ(c.run, seen[k].run) << intra << " cut " << cut << " at " << one.pos;
                    ASSERT_EQ(c.level, seen[k].level)
                        << intra << " cut " << cut << " at " << one.pos;
                }
                if (blockOk) {
                    ASSERT_EQ(blocks.pos, one.pos) << intra << " cut " << cut;
                }
            }
        }
    }
}

TEST(DecoderBits, SmallTables) {
    struct Case {
        const char* bits;
        int (*read)(BitReader&);
        int value;
    };
    const Case cases[] = {
        {"1", vdec::ReadMcbpcIntra, 3 * 4 + 0},
        {"000011", vdec::ReadMcbpcIntra, 4 * 4 + 3},
        {"000000001", vdec::ReadMcbpcIntra, vdec::kVlcStuffing},
        {"1", vdec::ReadMcbpcInter, 0},
        {"000101", vdec::ReadMcbpcInter, 3},
        {"010", vdec::ReadMcbpcInter, 2 * 4},
        {"000000010", vdec::ReadMcbpcInter, 4 * 4 + 3},
        {"000000000", vdec::ReadMcbpcInter, vdec::kVlcInvalid},
        {"11", vdec::ReadCbpy, 15},
        {"0011", vdec::ReadCbpy, 0},
        {"000010", vdec::ReadCbpy, 6},
        {"1", vdec::ReadMvCode, 0},
        {"0100", vdec::ReadMvCode, 2 - 1},
        {"0000 0100 1 1", vdec::ReadMvCode, -10},
        {"0000 0011 00 0", vdec::ReadMvCode, 16},
        {"0000 0000 0010 1", vdec::ReadMvCode, -32},
        {"0000 0000 0000 0", vdec::ReadMvCode, vdec::kMvInvalid},
    };
    for (const Case& c : cases) {
        BitWriter bw;
        bw.PutString(c.bits);
        BitReader br;
        br.Reset(bw.bytes().data(), bw.bytes().size());
        EXPECT_EQ(c.read(br), c.value) << c.bits;
    }
    // DC sizes: every size decodes to itself, from its code followed by
    // zeros; one more zero than the longest code is no code.
    static const char* kLuma[14] = {
        "011",    "11",      "10",       "010",       "001",        "0001",        "00001",
        "000001", "0000001", "00000001", "000000001", "0000000001", "00000000001", "00000000000 1"};
    static const char* kChroma[14] = {
        "11",         "10",          "01",           "001",           "0001",
        "00001",      "000001",      "0000001",      "00000001",      "000000001",
        "0000000001", "00000000001", "000000000001", "000000000000 1"};
    for (bool chroma : {false, true}) {
        for (int size = 0; size <= 13; ++size) {
            BitWriter bw;
            bw.PutString(chroma ? kChroma[size] : kLuma[size]);
            const size_t len = bw.bits();
            bw.Put(0, 8);
            BitReader br;
            br.Reset(bw.bytes().data(), bw.bytes().size());
            const int expected = size <= 12 ? size : vdec::kVlcInvalid;
            EXPECT_EQ(vdec::ReadDcSize(br, chroma), expected) << chroma << " " << size;
            EXPECT_EQ(br.pos, size <= 12 ? len : 0) << chroma << " " << size;
        }
    }
}

TEST(DecoderBits, TimeIncrementWidth) {
    const std::pair<int, int> cases[] = {{0, 1},  {1, 1},  {2, 1},      {3, 2},     {15, 4},
                                         {16, 4}, {25, 5}, {30000, 15}, {65535, 16}};
    for (auto [res, bits] : cases) {
        EXPECT_EQ(vdec::TimeBits(res), bits) << res;
    }
}

TEST(DecoderBits, LoadedMatrixRepeatsItsLastValue) {
    dectest::Instance dec;
    ASSERT_EQ(dec.Init(352, 240), 0);
    BitWriter bw;
    dectest::VolOptions o;
    o.quantType = 1;
    o.intraMatrix = {8, 16, 20, 0};
    dectest::WriteVol(bw, o);
    dectest::VopOptions v;
    dectest::WriteVopHeader(bw, v);
    for (int i = 0; i < 8; ++i) {
        bw.Put(0, 8);
    }
    dec.Decode(bw.bytes());
    vdec::Tables t{};
    std::memcpy(&t, dec.buffer(vdec::kBufTables), sizeof(t));
    const uint8_t* zz = t.scan[vdec::kScanZigzag];
    EXPECT_EQ(t.intraMatrix[zz[0]], 8);
    EXPECT_EQ(t.intraMatrix[zz[1]], 16);
    for (int i = 2; i < 64; ++i) {
        EXPECT_EQ(t.intraMatrix[zz[i]], 20) << i;
    }
    // The scans are permutations; the horizontal one is the vertical one transposed.
    for (int s = 0; s < 3; ++s) {
        std::set<int> seen(t.scan[s], t.scan[s] + 64);
        EXPECT_EQ(seen.size(), 64u);
    }
    EXPECT_EQ(t.scan[vdec::kScanAltH][4], 8);
    EXPECT_EQ(t.scan[vdec::kScanAltV][4], 1);
}

// One 16 x 16 intra macroblock whose luminance block 0 carries a single
// event (last, run 0, level +2) and whose other blocks carry none.
std::vector<uint8_t> SingleMacroblockIntra(int dcThr, const char* block0) {
    BitWriter bw;
    dectest::VolOptions vol;
    vol.width = 16;
    vol.height = 16;
    dectest::WriteVol(bw, vol);
    dectest::VopOptions vop;
    vop.quant = 8;
    vop.dcThr = dcThr;
    dectest::WriteVopHeader(bw, vop);
    bw.PutString("1");      // mcbpc: intra, no chroma coded
    bw.PutString("0");      // ac_pred_flag
    bw.PutString("00010");  // cbpy 8: block 0 only
    bw.PutString(block0);
    if (dcThr != 7) {
        // The DC size codes of blocks 1 to 5 (size 0), as the standard path reads them.
        bw.PutString("011 011 011 11 11");
    }
    bw.Stuff();
    return bw.bytes();
}

TEST(DecoderTexture, IntraDcThroughEitherTable) {
    // QP 8: luminance DC scaler 16; the first block predicts from 1024, so
    // its DC is (2 + 1024 / 16) * 16 = 1056 and its samples 132. The rest
    // predict from it.
    struct Case {
        int thr;
        const char* block0;
    };
    const Case cases[] = {
        {7, "001100 0"},      // DC as the first coefficient event: last 1, run 0, level +2
        {0, "10 10 0111 0"},  // DC size 2, differential +2, then an AC event (last, 0, +1)
    };
    for (const Case& c : cases) {
        dectest::Instance dec;
        ASSERT_EQ(dec.Init(16, 16), 0);
        ASSERT_EQ(dec.Decode(SingleMacroblockIntra(c.thr, c.block0)), 0) << c.thr;
        EXPECT_EQ(dec.frame().result, 0) << c.thr;
        ASSERT_EQ(dec.Decode(m4v::EmptyVop()), 0);
        const std::vector<uint8_t> yuv = dec.Yuv420();
        if (c.thr == 7) {
            for (int i = 0; i < 256; ++i) {
                EXPECT_EQ(yuv[static_cast<size_t>(i)], 132) << i;
            }
        } else {
            // The AC event at position 1 makes block 0 uneven; the other
            // three still carry the DC of 132.
            EXPECT_NE(yuv[0], yuv[7]);
            EXPECT_EQ(yuv[8], 132);
            EXPECT_EQ(yuv[16 * 8], 132);
            EXPECT_EQ(yuv[255], 132);
        }
    }
}

TEST(DecoderTexture, DcScaler) {
    struct Case {
        int qp, luma, chroma;
    };
    const Case cases[] = {{1, 8, 8},   {4, 8, 8},    {5, 10, 9},   {8, 16, 10},
                          {9, 17, 11}, {24, 32, 18}, {25, 34, 19}, {31, 46, 25}};
    for (const Case& c : cases) {
        EXPECT_EQ(vdec::DcScaler(c.qp, false), c.luma) << c.qp;
        EXPECT_EQ(vdec::DcScaler(c.qp, true), c.chroma) << c.qp;
    }
}

TEST(DecoderMotion, WrapAndChromaVectors) {
    EXPECT_EQ(vdec::WrapMv(31, 1, 1), -32);
    EXPECT_EQ(vdec::WrapMv(63, 1, 2), -64);
    EXPECT_EQ(vdec::WrapMv(-32, -1, 1), 31);
    EXPECT_EQ(vdec::WrapMv(10, -3, 3), 7);
    const std::pair<int, int> chroma[] = {{3, 1}, {-3, -1}, {4, 2}, {-4, -2},
                                          {0, 0}, {1, 1},   {5, 3}};
    for (auto [v, c] : chroma) {
        EXPECT_EQ(vdec::ChromaMv(v), c) << v;
    }
    const std::pair<int, int> chroma4[] = {{0, 0}, {4, 1},  {16, 2}, {-18, -2},
                                           {3, 1}, {14, 2}, {-2, 0}};
    for (auto [s, c] : chroma4) {
        EXPECT_EQ(vdec::ChromaMv4(s), c) << s;
    }
    // Differential with residual bits: fcode 3 (f = 4), code -2, residual 3.
    BitWriter bw;
    bw.PutString("001 1 11");
    BitReader br;
    br.Reset(bw.bytes().data(), bw.bytes().size());
    int diff = 0;
    ASSERT_TRUE(vdec::ReadMvDiff(br, 3, &diff));
    EXPECT_EQ(diff, -((2 - 1) * 4 + 3 + 1));
}

TEST(DecoderMotion, HalfSampleRounding) {
    const uint8_t src[2 * 2] = {10, 10, 11, 11};
    uint8_t d = 0;
    vdec::PredictBlockRef(&d, 1, src, 2, 1, 1, 1, 1, 0, false);
    EXPECT_EQ(d, 11);
    vdec::PredictBlockRef(&d, 1, src, 2, 1, 1, 1, 1, 1, false);
    EXPECT_EQ(d, 10);
    const uint8_t pair[2] = {10, 11};
    vdec::PredictBlockRef(&d, 1, pair, 2, 1, 1, 1, 0, 0, false);
    EXPECT_EQ(d, 11);
    vdec::PredictBlockRef(&d, 1, pair, 2, 1, 1, 1, 0, 1, false);
    EXPECT_EQ(d, 10);
    d = 20;
    vdec::PredictBlockRef(&d, 1, pair, 2, 1, 1, 0, 0, 0, true);
    EXPECT_EQ(d, 15);  // (20 + 10 + 1) / 2
}

TEST(DecoderMotion, FarVectorsRepeatTheEdgeAndStayInside) {
    // A 32 x 32 plane exactly as large as its allocation: any read outside
    // it would be caught by the address sanitizer.
    const int w = 32;
    const int h = 32;
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            plane[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(x + 4 * y);
        }
    }
    const vdec::RefPlane ref{plane.data(), w, w, h};
    const vdec::DecoderDsp dsp = vdec::InstanceDsp();
    uint8_t out[16 * 16];
    // 20 samples above the top: every row repeats the top row.
    vdec::PredictFromPlane(dsp, ref, 0, 0, 0, -40, 16, 16, out, 16, 0, false);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(out[y * 16 + x], plane[static_cast<size_t>(x)]);
        }
    }
    // Far right and below, with half samples: the bottom-right corner.
    vdec::PredictFromPlane(dsp, ref, 16, 16, 2001, 3001, 16, 16, out, 16, 0, false);
    EXPECT_EQ(out[0], plane.back());
    EXPECT_EQ(out[255], plane.back());
    // Partly outside on the left: the edge column repeats.
    vdec::PredictFromPlane(dsp, ref, 0, 0, -6, 0, 8, 8, out, 8, 0, false);
    EXPECT_EQ(out[0], plane[0]);
    EXPECT_EQ(out[3], plane[0]);
    EXPECT_EQ(out[4], plane[1]);
}

TEST(DecoderMotion, BorderExtension) {
    const int w = 16;
    const int h = 16;
    const int b = 32;
    const int stride = w + 2 * b;
    std::vector<uint8_t> buf(static_cast<size_t>(stride) * (h + 2 * b), 0);
    uint8_t* base = buf.data() + b * stride + b;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            base[y * stride + x] = static_cast<uint8_t>(1 + x + 16 * y);
        }
    }
    vdec::ExtendPlane(base, stride, w, h, b);
    for (int x = -b; x < 0; ++x) {
        EXPECT_EQ(base[x], base[0]);
        EXPECT_EQ(base[(h - 1) * stride + w - 1 - x], base[(h - 1) * stride + w - 1]);
    }
    EXPECT_EQ(base[-b * stride - b], base[0]);  // top-left corner
    EXPECT_EQ(base[(h - 1 + b) * stride + w - 1 + b], base[(h - 1) * stride + w - 1]);
    EXPECT_EQ(base[-5 * stride + 7], base[7]);
    EXPECT_EQ(base[(h + 3) * stride + 2], base[(h - 1) * stride + 2]);
}

// Double-precision forward DCT, rounded and limited as coefficients are.
void ForwardDct(const double in[64], int16_t out[64]) {
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            const double cu = u == 0 ? std::sqrt(0.5) : 1.0;
            const double cv = v == 0 ? std::sqrt(0.5) : 1.0;
            double s = 0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    s += in[y * 8 + x] * std::cos((2 * x + 1) * u * M_PI / 16) *
                         std::cos((2 * y + 1) * v * M_PI / 16);
                }
            }
            const double c = std::floor(cu * cv * s / 4 + 0.5);
            out[v * 8 + u] = static_cast<int16_t>(std::clamp(c, -2048.0, 2047.0));
        }
    }
}

// Double-precision inverse DCT, the yardstick of transform accuracy.
void FloatIdct(const int16_t in[64], double out[64]) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int v = 0; v < 8; ++v) {
                for (int u = 0; u < 8; ++u) {
                    const double cu = u == 0 ? std::sqrt(0.5) : 1.0;
                    const double cv = v == 0 ? std::sqrt(0.5) : 1.0;
                    s += cu * cv * in[v * 8 + u] * std::cos((2 * x + 1) * u * M_PI / 16) *
                         std::cos((2 * y + 1) * v * M_PI / 16);
                }
            }
            out[y * 8 + x] = s / 4;
        }
    }
}

TEST(DecoderIdct, ZeroDcAndAccuracy) {
    int16_t zero[64] = {};
    vdec::IdctRef(zero);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(zero[i], 0);
    }
    int16_t dc[64] = {};
    dc[0] = 8 * 100;
    vdec::IdctRef(dc);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(dc[i], 100);
    }
    // Blocks as in the IEEE 1180 test: random samples in -L..L transformed
    // forward and rounded. The peak error stays at 1 and the mean square
    // error per sample well below the test's 0.06.
    std::mt19937 rng(1180);
    double sq = 0;
    int peak = 0;
    const int blocks = 3000;
    for (int n = 0; n < blocks; ++n) {
        const int range = n % 3 == 0 ? 256 : (n % 3 == 1 ? 5 : 300);
        std::uniform_int_distribution<int> dist(-range, range - 1);
        double px[64];
        for (double& p : px) {
            p = dist(rng);
        }
        int16_t blk[64];
        ForwardDct(px, blk);
        double ref[64];
        FloatIdct(blk, ref);
        vdec::IdctRef(blk);
        for (int i = 0; i < 64; ++i) {
            const double e = blk[i] - std::floor(ref[i] + 0.5);
            sq += e * e;
            peak = std::max(peak, static_cast<int>(std::fabs(e)));
        }
    }
    EXPECT_LE(peak, 1);
    EXPECT_LT(sq / (64.0 * blocks), 0.06);
    std::printf("  transform against double precision: peak error %d, mean square error %.4f\n",
                peak, sq / (64.0 * blocks));
}

TEST(DecoderIdct, PutAndAddClamp) {
    int16_t blk[64];
    for (int i = 0; i < 64; ++i) {
        blk[i] = static_cast<int16_t>(i * 10 - 300);
    }
    uint8_t dst[8 * 10];
    std::memset(dst, 100, sizeof(dst));
    vdec::PutBlockRef(blk, dst, 10);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[7 * 10 + 7], 255);
    EXPECT_EQ(dst[8], 100);  // outside the block's 8 columns
    std::memset(dst, 100, sizeof(dst));
    vdec::AddBlockRef(blk, dst, 10);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[3 * 10 + 1], 100 + 25 * 10 - 300);
    EXPECT_EQ(dst[7 * 10 + 7], 255);
}

}  // namespace
