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

// The fused put and add of each level take the same shortcuts from the row
// count: a block with its last leading row set (so a wrong count shows), and
// every DC value of a DC-only block, against the full transform.
TEST(SparseIdct, FusedPutAndAddFollowTheRowCountAtEveryLevel) {
    std::mt19937 rng(31);
    for (const auto& [name, dsp] : TablesByLevel()) {
        for (int rows = 0; rows <= 8; ++rows) {
            const int values = rows == 0 ? 65536 : 2000;
            for (int k = 0; k < values; ++k) {
                alignas(16) int16_t in[64] = {};
                if (rows == 0) {
                    in[0] = static_cast<int16_t>(k - 32768);
                } else {
                    in[8 * (rows - 1) + static_cast<int>(rng() % 8)] =
                        static_cast<int16_t>(static_cast<int>(rng() % 4096) - 2048);
                }
                alignas(16) int16_t want[64];
                std::memcpy(want, in, sizeof in);
                IdctRef(want);
                uint8_t pred[8 * 9];
                for (uint8_t& p : pred) {
                    p = static_cast<uint8_t>(rng());
                }
                uint8_t ref[8 * 9];
                uint8_t got[8 * 9];
                std::memcpy(ref, pred, sizeof pred);
                std::memcpy(got, pred, sizeof pred);
                alignas(16) int16_t scratch[64];
                std::memcpy(scratch, in, sizeof in);
                AddBlockRef(want, ref, 9);
                dsp.idctAdd(scratch, rows, got, 9);
                ASSERT_EQ(0, std::memcmp(ref, got, sizeof ref))
                    << name << " add, " << rows << " rows, value " << k;
                std::memcpy(scratch, in, sizeof in);
                PutBlockRef(want, ref, 9);
                dsp.idctPut(scratch, rows, got, 9);
                ASSERT_EQ(0, std::memcmp(ref, got, sizeof ref))
                    << name << " put, " << rows << " rows, value " << k;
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
