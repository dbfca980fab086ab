/*
 * Checks the YUY2 picture routines: deinterlacing, flipped copy, conversion to RGB, column
 * scaling, caption blending and the renderer's destination rectangle. Small tables and worked
 * pixels pin the arithmetic, and the packed SSE2, AVX2 and AVX-512 versions are compared with the
 * plain Ref functions, over the full input range where that is feasible. The scaling tests chain
 * several parts: NearestSource fills a column table, and the scaled converter, the run converter
 * and PickColumns must each deliver the pixels it names. Marker values and spare room in many
 * buffers make unwritten or overrun elements show.
 */
#include "livewnd/picture/Yuy2Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace livewnd {
namespace {

// One YUY2 row of `pairs` pixel pairs, every luma sample `y`, chroma `c`.
std::vector<uint8_t> Row(int pairs, uint8_t y, uint8_t c) {
    // A pair takes four bytes in the order Y0 U Y1 V. U and V get the same value, so one
    // assignment serves for both.
    std::vector<uint8_t> r(static_cast<size_t>(pairs) * 4);
    for (size_t i = 0; i < r.size(); i += 2) {
        r[i] = y;
        r[i + 1] = c;
    }
    return r;
}

TEST(Deinterlace, DecisionTable) {
    struct Case {
        uint8_t a, b, c;
        bool replaced;
        const char* why;
    };
    // The metric multiplies half the odd line's distance to each neighbour, then subtracts 625
    // times the squared half distance between the neighbours shifted right by 12. Above 73 the
    // line is replaced. For 0, 255, 250 that is 127 * 2 = 254 less 625 * (15625 >> 12) = 1875, so
    // the line stays.
    const Case cases[] = {
        {100, 100, 100, false, "still picture, metric 0"},
        {100, 118, 100, true, "odd line 18 brighter than both neighbours: 9*9 = 81 > 73"},
        {100, 116, 100, false, "16 brighter: 8*8 = 64 stays"},
        {100, 82, 100, true, "18 darker than both neighbours"},
        {100, 150, 200, false, "odd line between its neighbours: negative metric"},
        {0, 255, 0, true, "bright comb on black"},
        {0, 255, 250, false, "strong edge between the neighbours keeps the line"},
        {40, 120, 60, true, "comb with a mild edge: 30*40 - 625*((10*10)>>12) > 73"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombingAt(c.a, c.b, c.c), c.replaced) << c.why;
    }
}

TEST(Deinterlace, KeepsEvenFirstAndLastRowsAndAveragesCombedOddRows) {
    constexpr int kPairs = 4;
    constexpr int kRows = 8;
    const int rowBytes = kPairs * 4;
    std::vector<uint8_t> src;
    for (int r = 0; r < kRows; ++r) {
        // Even rows dark, odd rows bright: full combing everywhere.
        auto row = (r % 2 == 0) ? Row(kPairs, 60, 100) : Row(kPairs, 200, 180);
        src.insert(src.end(), row.begin(), row.end());
    }
    const int pitch = rowBytes + 16;
    std::vector<uint8_t> dst(static_cast<size_t>(pitch) * kRows, 0xEE);
    DeinterlaceYuy2(src.data(), rowBytes, kRows, dst.data(), pitch);
    for (int r = 0; r < kRows; ++r) {
        const uint8_t* out = dst.data() + static_cast<ptrdiff_t>(r) * pitch;
        const uint8_t* in = src.data() + static_cast<ptrdiff_t>(r) * rowBytes;
        // Row 7 is odd but has no row below it to average with, so it is copied. Rows 1, 3 and 5
        // are averaged.
        const bool averaged = r % 2 == 1 && r != kRows - 1;
        for (int i = 0; i < rowBytes; i += 2) {
            if (averaged) {
                // Each neighbour is halved before the sum: luma becomes 30 + 30 = 60 and chroma 50
                // + 50 = 100. A combed row thus takes its chroma from the neighbours as well.
                EXPECT_EQ(out[i], (60 >> 1) + (60 >> 1)) << "row " << r;
                EXPECT_EQ(out[i + 1], (100 >> 1) + (100 >> 1)) << "row " << r;
            } else {
                EXPECT_EQ(out[i], in[i]) << "row " << r;
                EXPECT_EQ(out[i + 1], in[i + 1]) << "row " << r;
            }
        }
        // Bytes past the row inside the pitch are never written.
        EXPECT_EQ(out[rowBytes], 0xEE);
    }
}

TEST(Deinterlace, PackedFilterEqualsReferenceOnRandomAndEdgeRows) {
    std::mt19937 rng(1234);
    // A row of 20 bytes is one 16-byte block and a tail of 4, where a packed loop has to hand
    // over. The other sizes are whole multiples of 16.
    for (int rowBytes : {16, 20, 704, 1408}) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            constexpr int kRows = 9;
            std::vector<uint8_t> src(static_cast<size_t>(rowBytes * kRows));
            for (size_t i = 0; i < src.size(); ++i) {
                const int row = static_cast<int>(i) / rowBytes;
                switch (pattern) {
                    case 0:
                        src[i] = static_cast<uint8_t>(rng());
                        break;
                    case 1:
                        src[i] = row % 2 ? 255 : 0;
                        break;
                    case 2:
                        // Odd rows are 0 to 39 brighter than 100, which falls on both sides of the
                        // threshold: 117 gives 8 * 8 = 64 and stays, 118 gives 9 * 9 = 81 and is
                        // replaced.
                        src[i] = static_cast<uint8_t>(row % 2 ? 100 + (rng() % 40) : 100);
                        break;
                    default:
                        // Brightness climbs by 30 a row, so an odd row lies between its neighbours
                        // and the metric is negative. The highest value, 8 * 30 + 2 = 242, still
                        // fits a byte.
                        src[i] = static_cast<uint8_t>(row * 30 + (rng() % 3));
                        break;
                }
            }
            std::vector<uint8_t> a(src.size()), b(src.size());
            DeinterlaceYuy2(src.data(), rowBytes, kRows, a.data(), rowBytes);
            DeinterlaceYuy2Ref(src.data(), rowBytes, kRows, b.data(), rowBytes);
            EXPECT_EQ(a, b) << "row bytes " << rowBytes << " pattern " << pattern;
        }
    }
    // Every (a, b, c) luma triple through the packed path: row 1 of four.
    std::vector<uint8_t> rows(4 * 256 * 2);
    for (int av = 0; av < 256; ++av) {
        for (int cv = 0; cv < 256; ++cv) {
            for (int bv = 0; bv < 256; ++bv) {
                rows[static_cast<size_t>(2 * bv)] = static_cast<uint8_t>(av);
                rows[static_cast<size_t>(512 + 2 * bv)] = static_cast<uint8_t>(bv);
                rows[static_cast<size_t>(1024 + 2 * bv)] = static_cast<uint8_t>(cv);
            }
            // The two fills differ, so a byte that both filters leave unwritten still fails the
            // comparison.
            std::vector<uint8_t> a(rows.size(), 0xAA), b(rows.size(), 0x55);
            DeinterlaceYuy2(rows.data(), 512, 4, a.data(), 512);
            DeinterlaceYuy2Ref(rows.data(), 512, 4, b.data(), 512);
            ASSERT_EQ(a, b) << "a " << av << " c " << cv;
            // Each twin of the row filter alone, on a row that leaves it a tail.
            std::vector<uint8_t> ref(510), twin(510);
            DeinterlaceRowRef(rows.data(), rows.data() + 512, rows.data() + 1024, 510, ref.data());
            DeinterlaceRowSse2(rows.data(), rows.data() + 512, rows.data() + 1024, 510,
                               twin.data());
            ASSERT_EQ(twin, ref) << "sse2 a " << av << " c " << cv;
            if (Yuy2CpuHasAvx2()) {
                DeinterlaceRowAvx2(rows.data(), rows.data() + 512, rows.data() + 1024, 510,
                                   twin.data());
                ASSERT_EQ(twin, ref) << "avx2 a " << av << " c " << cv;
            }
        }
    }
}

TEST(Deinterlace, EveryRowIsWrittenWhateverTheRowCount) {
    for (int rows = 1; rows <= 7; ++rows) {
        // 77 is odd on purpose of the check: a row averaged by halves would come out as 38 + 38 =
        // 76 and fail, so flat rows have to be copied. A row left out would stay 0.
        const std::vector<uint8_t> src(static_cast<size_t>(16 * rows), 77);
        std::vector<uint8_t> dst(src.size(), 0);
        DeinterlaceYuy2(src.data(), 16, rows, dst.data(), 16);
        EXPECT_EQ(dst, src) << rows << " rows";
    }
}

// Any run of rows redone alone comes out as the whole picture's filter makes
// it, for even and odd row counts and runs at both ends.
TEST(Deinterlace, RowRangesEqualTheWholePicture) {
    std::mt19937 rng(29);
    for (int rows : {480, 481, 7, 2, 1}) {
        const int rowBytes = 64;
        std::vector<uint8_t> src(static_cast<size_t>(rows * rowBytes));
        for (size_t i = 0; i < src.size(); ++i) {
            // Combing rows so the filter decides both ways.
            src[i] = static_cast<uint8_t>((i / rowBytes) % 2 ? 200 + rng() % 40 : rng() % 90);
        }
        const int pitch = rowBytes + 8;
        std::vector<uint8_t> whole(static_cast<size_t>(rows * pitch), 0);
        DeinterlaceYuy2(src.data(), rowBytes, rows, whole.data(), pitch);
        for (int n = 0; n < 40; ++n) {
            // first can equal rows and the added length can be 0, so empty runs are tried too. The
            // min keeps last inside the picture.
            const int first = static_cast<int>(rng() % (rows + 1));
            const int last = std::min(rows, first + static_cast<int>(rng() % 20));
            // Only the run's rows are spoiled in a copy of the finished picture. A row that is not
            // redone keeps its 0x5A, and a write elsewhere that changes a byte, padding included,
            // also breaks the equality.
            std::vector<uint8_t> part = whole;
            for (int r = first; r < last; ++r) {
                std::fill(part.begin() + r * pitch, part.begin() + r * pitch + rowBytes, 0x5A);
            }
            DeinterlaceYuy2Rows(src.data(), rowBytes, rows, part.data(), pitch, first, last);
            ASSERT_EQ(part, whole) << rows << " rows, " << first << ".." << last;
        }
    }
}

TEST(Yuy2Copy, FlipReversesRowsIntoAPitchedSurface) {
    constexpr int kW = 4;
    constexpr int kH = 3;
    std::vector<uint8_t> src(static_cast<size_t>(kW * 2 * kH));
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = static_cast<uint8_t>(i);
    }
    const int pitch = 32;
    std::vector<uint8_t> dst(static_cast<size_t>(pitch * kH));
    // The source is packed at 8 bytes a row while the target steps by 32. Target row 0 takes
    // source row 3 - 1 - 0 = 2, which starts at byte 16.
    CopyYuy2(src.data(), kW, kH, dst.data(), pitch, true);
    for (int r = 0; r < kH; ++r) {
        for (int i = 0; i < kW * 2; ++i) {
            EXPECT_EQ(dst[static_cast<size_t>(r * pitch + i)],
                      src[static_cast<size_t>((kH - 1 - r) * kW * 2 + i)]);
        }
    }
}

TEST(YuvToRgb, EqualsTheStudioRangeFormulaCutAndClamped) {
    // Black, white, saturated primaries and the clamps of the formula.
    struct Case {
        int y, u, v;
        Rgb rgb;
    };
    // The entry 81, 90, 240 shows both the cut and the clamp. Luma gives 1.164 * 65 = 75.66; red
    // is 75.66 + 1.596 * 112 = 254.41 and is cut to 254, blue is 75.66 - 2.018 * 38 = -1.02 and is
    // clamped to 0.
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0}},        {235, 128, 128, {254, 254, 254}},
        {255, 128, 128, {255, 255, 255}}, {0, 128, 128, {0, 0, 0}},
        {81, 90, 240, {254, 0, 0}},       {128, 128, 128, {130, 130, 130}},
    };
    for (const Case& c : cases) {
        const Rgb got = YuvToRgb(c.y, c.u, c.v);
        EXPECT_EQ(got.r, c.rgb.r) << c.y << "," << c.u << "," << c.v;
        EXPECT_EQ(got.g, c.rgb.g) << c.y << "," << c.u << "," << c.v;
        EXPECT_EQ(got.b, c.rgb.b) << c.y << "," << c.u << "," << c.v;
    }
    // Everywhere the real-valued formula is not within a hair of an integer,
    // cutting it gives our value.
    const auto expect = [](double x) {
        return static_cast<int>(std::clamp(std::trunc(x), 0.0, 255.0));
    };
    int checked = 0;
    // Steps of 3, 5 and 7 visit 86 * 52 * 37 = 165464 triples, spread over the whole range of each
    // component.
    for (int y = 0; y < 256; y += 3) {
        for (int u = 0; u < 256; u += 5) {
            for (int v = 0; v < 256; v += 7) {
                const double yy = 1.164 * (y - 16);
                const double r = yy + 1.596 * (v - 128);
                const double g = yy - 0.813 * (v - 128) - 0.391 * (u - 128);
                const double b = yy + 2.018 * (u - 128);
                const Rgb got = YuvToRgb(y, u, v);
                // This close to an integer, the rounding error of the doubles alone could decide
                // on which side the cut falls, so such a component is not compared.
                const auto near = [](double x) { return std::abs(x - std::round(x)) < 1e-6; };
                if (!near(r)) {
                    EXPECT_EQ(got.r, expect(r));
                }
                if (!near(g)) {
                    EXPECT_EQ(got.g, expect(g));
                }
                if (!near(b)) {
                    EXPECT_EQ(got.b, expect(b));
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

TEST(Yuy2ToRgb, PairsShareChromaAndBothOutputsAgree) {
    const uint8_t pair[4] = {16, 90, 235, 240};  // Y0 U Y1 V
    uint8_t bgr[6];
    Yuy2ToBgr24(pair, 4, 2, 1, bgr);
    uint32_t rgb32[2];
    // The source pitch counts bytes, but the last argument, the target pitch, counts 32-bit
    // pixels.
    Yuy2ToRgb32(pair, 4, 2, 1, rgb32, 2);
    // Both pixels use the pair's U of 90 and V of 240; only their luma differs.
    const Rgb p0 = YuvToRgb(16, 90, 240);
    const Rgb p1 = YuvToRgb(235, 90, 240);
    EXPECT_EQ(bgr[0], p0.b);
    EXPECT_EQ(bgr[1], p0.g);
    EXPECT_EQ(bgr[2], p0.r);
    EXPECT_EQ(bgr[3], p1.b);
    EXPECT_EQ(bgr[5], p1.r);
    // The top byte is a constant 0xFF, with red, green and blue below it. On a little-endian CPU
    // the bytes lie in memory as blue, green, red, the order of the 24-bit output.
    EXPECT_EQ(rgb32[0], 0xFF000000u | (uint32_t{p0.r} << 16) | (uint32_t{p0.g} << 8) | p0.b);
    EXPECT_EQ(rgb32[1], 0xFF000000u | (uint32_t{p1.r} << 16) | (uint32_t{p1.g} << 8) | p1.b);
}

// The conversion's twins: the one the CPU gets, SSE2, and AVX2 and AVX-512
// where the CPU has them.
struct Twin {
    const char* name;
    // Converts a picture: source, source pitch in bytes, width, height, target, target pitch in
    // pixels.
    void (*rows)(const uint8_t*, int, int, int, uint32_t*, int);
    // Converts one row: source, source width, target, target width, and a table with the source
    // column for each target pixel.
    void (*scaled)(const uint8_t*, int, uint32_t*, int, const int*);
};
std::vector<Twin> Twins() {
    // SSE2 belongs to every x86-64 CPU and needs no check. The wider versions join only after one,
    // because their instructions fault on a CPU that lacks them.
    std::vector<Twin> twins = {{"chosen", Yuy2ToRgb32, Yuy2RowToRgb32Scaled},
                               {"sse2", Yuy2ToRgb32Sse2, Yuy2RowToRgb32ScaledSse2}};
    if (Yuy2CpuHasAvx2()) {
        twins.push_back({"avx2", Yuy2ToRgb32Avx2, Yuy2RowToRgb32ScaledAvx2});
    }
    if (Yuy2CpuHasAvx512()) {
        twins.push_back({"avx512", Yuy2ToRgb32Avx512, Yuy2RowToRgb32ScaledAvx512});
    }
    return twins;
}

TEST(Yuy2ToRgb, PackedConversionEqualsReferenceForEveryYuvAndWidth) {
    // Every (Y, U, V): one row per (U, V), Y running along the row.
    constexpr int kW = 256;
    std::vector<uint8_t> row(kW * 2);
    std::vector<uint32_t> fast(kW), ref(kW);
    // The scaled path, twice as wide, converts every source pixel alone.
    std::vector<uint32_t> scaled(2 * kW);
    std::vector<int> columns(2 * kW);
    for (int x = 0; x < 2 * kW; ++x) {
        columns[static_cast<size_t>(x)] = NearestSource(x, 2 * kW, kW);
    }
    const std::vector<Twin> twins = Twins();
    for (int u = 0; u < 256; ++u) {
        for (int v = 0; v < 256; ++v) {
            // Each step writes one pair with lumas x and x + 1 around a shared U and V, so the row
            // runs through luma 0 to 255.
            for (int x = 0; x < kW; x += 2) {
                row[static_cast<size_t>(2 * x)] = static_cast<uint8_t>(x);
                row[static_cast<size_t>(2 * x + 1)] = static_cast<uint8_t>(u);
                row[static_cast<size_t>(2 * x + 2)] = static_cast<uint8_t>(x + 1);
                row[static_cast<size_t>(2 * x + 3)] = static_cast<uint8_t>(v);
            }
            Yuy2ToRgb32Ref(row.data(), kW * 2, kW, 1, ref.data(), kW);
            // The single-pixel converter is given a column, not a pair, so at odd x it has to
            // reach back to the U of the pair's start.
            for (int x = 0; x < kW; ++x) {
                ASSERT_EQ(Yuy2PixelToRgb32(row.data(), x), ref[static_cast<size_t>(x)]);
            }
            for (const Twin& twin : twins) {
                twin.rows(row.data(), kW * 2, kW, 1, fast.data(), kW);
                ASSERT_EQ(fast, ref) << twin.name << " u " << u << " v " << v;
                twin.scaled(row.data(), kW, scaled.data(), 2 * kW, columns.data());
                for (int x = 0; x < 2 * kW; ++x) {
                    ASSERT_EQ(scaled[static_cast<size_t>(x)],
                              ref[static_cast<size_t>(columns[static_cast<size_t>(x)])])
                        << twin.name << " u " << u << " v " << v << " x " << x;
                }
            }
        }
    }
    // Widths that leave a tail for the plain loop, and a pitched source.
    for (int w : {2, 6, 8, 10, 14, 16, 18, 30, 33, 34, 63, 64, 66, 352}) {
        const int pitch = w * 2 + 12;
        std::vector<uint8_t> src(static_cast<size_t>(pitch * 3));
        for (size_t i = 0; i < src.size(); ++i) {
            src[i] = static_cast<uint8_t>(i * 37 + 11);
        }
        // With a target pitch of w + 1 the third row ends at element 3 * w + 2, so spare elements
        // remain between and after the rows. They start as 7 in both buffers, and a twin that
        // writes past the width no longer equals the reference.
        std::vector<uint32_t> b(static_cast<size_t>(w * 3) + 5, 7);
        Yuy2ToRgb32Ref(src.data(), pitch, w, 3, b.data(), w + 1);
        for (const Twin& twin : twins) {
            std::vector<uint32_t> a(static_cast<size_t>(w * 3) + 5, 7);
            twin.rows(src.data(), pitch, w, 3, a.data(), w + 1);
            EXPECT_EQ(a, b) << twin.name << " width " << w;
        }
    }
}

// The scaled row picks the nearest source pixel of the plain conversion, and
// converts straight at equal sizes; runs that start or end inside a pair take
// that pixel's own luma.
TEST(Yuy2ToRgb, ScaledRowPicksNearestPixelsOfTheFullConversion) {
    std::mt19937 rng(7);
    for (int srcWidth : {704, 352, 720, 16}) {
        std::vector<uint8_t> row(static_cast<size_t>(srcWidth * 2));
        for (uint8_t& b : row) {
            b = static_cast<uint8_t>(rng());
        }
        std::vector<uint32_t> full(static_cast<size_t>(srcWidth));
        // Pitches of 0 do for a single row, as there is no next row to step to.
        Yuy2ToRgb32Ref(row.data(), 0, srcWidth, 1, full.data(), 0);
        std::vector<int> widths = {srcWidth, 349, 350, 378, 470, 234, 701, 1, 17, 2 * srcWidth};
        // Every width a little narrower than the row, converted run by run.
        for (int w = srcWidth - 1; w > 0 && Yuy2ScaledByRuns(srcWidth, w); --w) {
            widths.push_back(w);
        }
        for (int dstWidth : widths) {
            std::vector<int> columns(static_cast<size_t>(dstWidth));
            for (int x = 0; x < dstWidth; ++x) {
                columns[static_cast<size_t>(x)] = NearestSource(x, dstWidth, srcWidth);
            }
            for (const Twin& twin : Twins()) {
                // A copy of exactly the row's size, so a read past it shows up
                // under the address sanitizer.
                auto heap = std::make_unique<uint8_t[]>(row.size());
                std::copy(row.begin(), row.end(), heap.get());
                // A converted pixel has 0xFF in its top byte, so a column left at 0 cannot pass
                // for one.
                std::vector<uint32_t> out(static_cast<size_t>(dstWidth), 0);
                twin.scaled(heap.get(), srcWidth, out.data(), dstWidth, columns.data());
                // A little narrower, the renderer converts run by run instead.
                std::vector<uint32_t> byRuns(static_cast<size_t>(dstWidth), 0);
                const bool runs = Yuy2ScaledByRuns(srcWidth, dstWidth);
                if (runs) {
                    // The column table is split into runs, and the same twin's plain converter
                    // handles them, so this path must give the same pixels as the scaled
                    // converter.
                    ConvertColumnRuns(heap.get(), FindColumnRuns(columns.data(), dstWidth),
                                      byRuns.data(), dstWidth, twin.rows);
                }
                for (int x = 0; x < dstWidth; ++x) {
                    const int sx = NearestSource(x, dstWidth, srcWidth);
                    ASSERT_TRUE(sx >= 0 && sx < srcWidth);
                    ASSERT_EQ(out[static_cast<size_t>(x)], full[static_cast<size_t>(sx)])
                        << twin.name << " " << srcWidth << " -> " << dstWidth << " at " << x;
                    if (runs) {
                        ASSERT_EQ(byRuns[static_cast<size_t>(x)], full[static_cast<size_t>(sx)])
                            << twin.name << " runs " << srcWidth << " -> " << dstWidth << " at "
                            << x;
                    }
                }
            }
        }
    }
    // These values fit sampling at the target pixel's centre: 0.5 * 704 / 349 = 1.008 is cut to 1,
    // and 348.5 * 704 / 349 = 702.99 is cut to 702. Sampling at the left edge would give 0 for the
    // first.
    EXPECT_EQ(NearestSource(0, 349, 704), 1);
    EXPECT_EQ(NearestSource(348, 349, 704), 702);
    EXPECT_EQ(NearestSource(5, 10, 10), 5);
}

// Picking from a converted row copies runs of neighbouring columns whole;
// every width from half the row to past it must still pick each column.
TEST(Yuy2ToRgb, PickedColumnsMatchTheNearestForEveryWidth) {
    for (int srcWidth : {704, 352, 16}) {
        std::vector<uint32_t> row(static_cast<size_t>(srcWidth));
        for (int x = 0; x < srcWidth; ++x) {
            // The product wraps as unsigned and the shift leaves 24 bits below the top byte.
            // Neighbouring columns get widely different values, so a pick that is off by one
            // column fails.
            row[static_cast<size_t>(x)] = 0xFF000000u | static_cast<uint32_t>(x * 2654435761u >> 8);
        }
        // The widths go from a single column to nine past the row, so the table skips columns at
        // one end and repeats them at the other.
        for (int dstWidth = 1; dstWidth <= srcWidth + 9; ++dstWidth) {
            std::vector<int> columns(static_cast<size_t>(dstWidth));
            for (int x = 0; x < dstWidth; ++x) {
                columns[static_cast<size_t>(x)] = NearestSource(x, dstWidth, srcWidth);
            }
            // The extra element keeps its 7 unless a run copy goes past dstWidth.
            std::vector<uint32_t> out(static_cast<size_t>(dstWidth) + 1, 7);
            PickColumns(row.data(), srcWidth, columns.data(), out.data(), dstWidth);
            for (int x = 0; x < dstWidth; ++x) {
                ASSERT_EQ(out[static_cast<size_t>(x)],
                          row[static_cast<size_t>(columns[static_cast<size_t>(x)])])
                    << srcWidth << " -> " << dstWidth << " at " << x;
            }
            EXPECT_EQ(out.back(), 7u) << srcWidth << " -> " << dstWidth;
        }
    }
}

TEST(Caption, GeometryTable) {
    struct Case {
        int w, h;
        int bw, bh, font;
    };
    // Sizes scale from a base of 200 x 20 and font 18 at 352 x 240, width and height
    // independently, and fractions are cut: at height 576 the font is 18 * 576 / 240 = 43.2, so
    // 43, and at 288 it is 21.6, so 21.
    const Case cases[] = {
        {352, 240, 200, 20, 18}, {704, 480, 400, 40, 36}, {704, 576, 400, 48, 43},
        {704, 240, 400, 20, 18}, {352, 288, 200, 24, 21},
    };
    for (const Case& c : cases) {
        const CaptionSize s = CaptionGeometry(c.w, c.h, 18);
        EXPECT_EQ(s.bitmapWidth, c.bw) << c.w << "x" << c.h;
        EXPECT_EQ(s.bitmapHeight, c.bh) << c.w << "x" << c.h;
        EXPECT_EQ(s.fontHeight, c.font) << c.w << "x" << c.h;
    }
}

TEST(Caption, CyanTextBlendsToCyanWithChromaAtThePairStart) {
    // The caption's text colour 0xFFFF00 (COLORREF) is red 0, green 255, blue 255.
    const Yuv cyan = RgbToYuv(0, 255, 255);
    EXPECT_EQ(cyan.y, 178);
    EXPECT_EQ(cyan.u, 171);
    EXPECT_EQ(cyan.v, 1);

    // A 2 x 1 caption bitmap of cyan placed at the odd column 5.
    const uint8_t bitmap[6] = {255, 255, 0, 255, 255, 0};  // blue, green, red
    // The last three values are the key colour, 255, 0, 255; the cyan pixels differ from it and
    // are drawn.
    const CaptionBitmap caption{bitmap, 2, 1, 255, 0, 255};
    constexpr int kW = 16;
    std::vector<uint8_t> surface(static_cast<size_t>(kW * 2), 0);
    // Odd bytes are chroma, and 128 is neutral, so any tint found later comes from the caption.
    for (size_t i = 1; i < surface.size(); i += 2) {
        surface[i] = 128;
    }
    BlendCaption(caption, surface.data(), kW * 2, kW, 1, 5, 0);
    // Pixels 5 and 6 keep their luma at bytes 10 and 12, so each caption column writes its own.
    EXPECT_EQ(surface[2 * 5], 178);
    EXPECT_EQ(surface[2 * 6], 178);
    // Column 0 of the caption lies in the pair that starts at pixel 4: its U
    // goes to byte 9 and its V to byte 11, not to the neighbouring pair.
    EXPECT_EQ(surface[9], 171);
    EXPECT_EQ(surface[11], 1);
    // Caption column 1 lands on pixel 6, which starts the next pair, yet it brings only luma: that
    // pair's U and V stay neutral.
    EXPECT_EQ(surface[13], 128);
    EXPECT_EQ(surface[15], 128);
    // Read back, the pixel is cyan: no red, green and blue high.
    const Rgb back = YuvToRgb(surface[10], surface[9], surface[11]);
    EXPECT_LT(back.r, 40);
    EXPECT_GT(back.g, 200);
    EXPECT_GT(back.b, 200);
}

TEST(Caption, KeyPixelsAndPixelsOutsideTheSurfaceAreNotWritten) {
    const uint8_t key[3] = {255, 0, 255};
    std::vector<uint8_t> bitmap;
    for (int i = 0; i < 8; ++i) {
        bitmap.insert(bitmap.end(), key, key + 3);
    }
    // Clearing the first and third bytes turns the last key pixel black. Placed from column 2, it
    // would land in column 2 + 7 = 9 of a surface four pixels wide, so only clipping keeps it out.
    bitmap[3 * 7] = 0;  // one black pixel at the far end, outside the surface
    bitmap[3 * 7 + 2] = 0;
    const CaptionBitmap caption{bitmap.data(), 8, 1, 255, 0, 255};
    // The row takes 8 bytes and 8 more follow it. The loop below checks both halves, since the key
    // pixels at columns 2 and 3 must leave the surface as it was too.
    std::vector<uint8_t> surface(4 * 2 + 8, 0x55);
    BlendCaption(caption, surface.data(), 8, 4, 1, 2, 0);
    for (size_t i = 0; i < surface.size(); ++i) {
        EXPECT_EQ(surface[i], 0x55) << i;
    }
}

TEST(Renderer, DestinationRectangleInsideTheBorder) {
    struct Case {
        int w, h;
        ViewRect r;
    };
    // Left and top are 1, and right and bottom are the size less 2, for example 352 - 2 = 350 and
    // 240 - 2 = 238.
    const Case cases[] = {
        {352, 240, {1, 1, 350, 238}},
        {704, 480, {1, 1, 702, 478}},
        {176, 120, {1, 1, 174, 118}},
    };
    for (const Case& c : cases) {
        const ViewRect r = DestinationRect(c.w, c.h);
        EXPECT_EQ(r.left, c.r.left);
        EXPECT_EQ(r.top, c.r.top);
        EXPECT_EQ(r.right, c.r.right);
        EXPECT_EQ(r.bottom, c.r.bottom);
    }
}

}  // namespace
}  // namespace livewnd
