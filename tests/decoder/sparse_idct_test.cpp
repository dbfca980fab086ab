#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decoder/dsp.h"
#include "decoder/idct.h"

namespace vdec {
namespace {

// The routine table at every level this CPU runs: plain C++ alone, then each
// instruction set with the older ones under it, as INIT would fill it.
std::vector<std::pair<std::string, DecoderDsp>> TablesByLevel() {
    std::vector<std::pair<std::string, DecoderDsp>> tables;
    for (const DspIsa& isa : DspIsas()) {
        const uint32_t flags = DspCpuFlags(isa.name);
        if ((isa.cpuFlags & flags) != isa.cpuFlags) {
            continue;
        }
        DecoderDsp dsp{};
        InitDsp(&dsp, flags);
        tables.emplace_back(isa.name, dsp);
    }
    return tables;
}

// The sparse transforms against the full plain one: blocks whose rows from k
// on are zero, for every k, over the dequantised range and all of int16 (where
// the saturating steps matter), dense and sparse inside the leading rows.
TEST(SparseIdct, LeadingRowsEqualFullTransformAtEveryLevel) {
    std::mt19937 rng(29);
    struct Range {
        int lo, hi, nonZeroPercent;
    };
    const Range ranges[] = {{-2048, 2047, 100},
                            {-2048, 2047, 15},
                            {-40, 40, 30},
                            {-32768, 32767, 100},
                            {-32768, 32767, 10}};
    for (const auto& [name, dsp] : TablesByLevel()) {
        for (const Range& r : ranges) {
            std::uniform_int_distribution<int> value(r.lo, r.hi);
            for (int n = 0; n < 8000; ++n) {
                const int rows = 1 + n % 8;
                alignas(16) int16_t in[64] = {};
                for (int i = 0; i < 8 * rows; ++i) {
                    if (static_cast<int>(rng() % 100) < r.nonZeroPercent) {
                        in[i] = static_cast<int16_t>(value(rng));
                    }
                }
                alignas(16) int16_t want[64];
                alignas(16) int16_t got[64];
                std::memcpy(want, in, sizeof in);
                std::memcpy(got, in, sizeof in);
                IdctRef(want);
                dsp.idctRows(got, rows);
                ASSERT_EQ(0, std::memcmp(want, got, sizeof want))
                    << name << ", " << rows << " rows, values " << r.lo << ".." << r.hi;
            }
        }
    }
}

// A zero row's first pass is its rounder's constant, which the sparse
// transforms put in its place: an all-zero block and one with only the last
// leading row set show each constant.
TEST(SparseIdct, ZeroRowsKeepTheirRounders) {
    for (const auto& [name, dsp] : TablesByLevel()) {
        for (int rows = 1; rows <= 8; ++rows) {
            for (int16_t v :
                 {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{2047}, int16_t{-32768}}) {
                alignas(16) int16_t want[64] = {};
                want[8 * (rows - 1)] = v;
                alignas(16) int16_t got[64];
                std::memcpy(got, want, sizeof want);
                IdctRef(want);
                dsp.idctRows(got, rows);
                ASSERT_EQ(0, std::memcmp(want, got, sizeof want))
                    << name << ", " << rows << " rows, value " << v;
            }
        }
    }
}

// The DC-only transform of each level for every 16-bit value.
TEST(SparseIdct, DcOnlyEqualsFullTransformForEveryValueAtEveryLevel) {
    for (const auto& [name, dsp] : TablesByLevel()) {
        for (int dc = -32768; dc <= 32767; ++dc) {
            alignas(16) int16_t want[64] = {};
            alignas(16) int16_t got[64] = {};
            want[0] = got[0] = static_cast<int16_t>(dc);
            IdctRef(want);
            dsp.idctDc(got);
            ASSERT_EQ(0, std::memcmp(want, got, sizeof want)) << name << ", dc " << dc;
        }
    }
}

}  // namespace
}  // namespace vdec
