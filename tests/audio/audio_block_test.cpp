/*
 * Pins the block decoder to its byte layout: two 4-byte coder states, then codes in groups of 8
 * bytes that give 16 samples each. Blocks with a fixed code pattern are decoded, and expected
 * samples come from running DecodeADPCMC over the same nibbles in the order the layout demands.
 * The single-code decoder is thus the reference here; what is tested is how bytes, channels and
 * limits map onto it.
 */
#include "common/audio/audio_block.h"
#include "common/audio/adpcm.h"
#include "common/audio/talk_packet.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Since 37 is odd, the pattern takes all 256 byte values in every 256 bytes, so long blocks hold
// every code in both nibbles.
std::vector<std::uint8_t> Block(std::size_t codeBytes, ADPCMState a, ADPCMState b) {
    std::vector<std::uint8_t> block(kAudioBlockStateBytes + codeBytes);
    WriteStateBytes(a, &block[0]);
    WriteStateBytes(b, &block[4]);
    for (std::size_t i = 0; i < codeBytes; ++i) {
        block[kAudioBlockStateBytes + i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return block;
}

struct LengthCase {
    std::size_t blockBytes;  // the L of the record
    std::size_t samples;     // decoded samples (mono)
};

class AudioBlockLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(AudioBlockLength, DecodesOnlyWholeGroupsThatArePresentAndNeverMoreThan4096) {
    const LengthCase c = GetParam();
    std::vector<std::uint8_t> block = Block(4096, {}, {40, 0});
    // The full block has 4104 bytes, so the shortest cases cut into the states themselves, while
    // 65535 appends zero bytes.
    block.resize(c.blockBytes);
    // A guard sample after the output shows nothing is written past it.
    std::vector<std::int16_t> out(kAudioBlockMaxSamples + 1, 0x5A5A);
    const std::size_t n = DecodeAudioBlock(block, 1, std::span(out).first(kAudioBlockMaxSamples));
    EXPECT_EQ(n, c.samples);
    EXPECT_EQ(out.back(), 0x5A5A);
}

// The count is 16 * ((L - 8) / 8) in whole numbers, capped at 4096: 100 bytes leave 92, so 11
// groups and 176 samples; 2055 is one byte short of group 256 and gives 4080.
INSTANTIATE_TEST_SUITE_P(Table, AudioBlockLength,
                         ::testing::Values(LengthCase{0, 0}, LengthCase{7, 0}, LengthCase{8, 0},
                                           LengthCase{15, 0}, LengthCase{16, 16},
                                           LengthCase{100, 176}, LengthCase{2055, 4080},
                                           LengthCase{2056, 4096}, LengthCase{2057, 4096},
                                           LengthCase{65535, 4096}));

TEST(AudioBlock, OutputSmallerThanTheBlockBoundsTheDecoding) {
    const std::vector<std::uint8_t> block = Block(2048, {}, {10, 0});
    std::vector<std::int16_t> out(41, 0x5A5A);
    // Room for 40 samples holds two groups of 16; a third would need 48, so decoding stops at 32
    // instead of splitting a group.
    EXPECT_EQ(DecodeAudioBlock(block, 1, std::span(out).first(40)), 32u);
    EXPECT_EQ(out[40], 0x5A5A);
}

TEST(AudioBlock, MonoDecodesLowNibbleFirstFromStateB) {
    // State A is set far from state B, so starting mono from the wrong one would show in the
    // samples.
    const std::vector<std::uint8_t> block = Block(2048, {60, 9999}, {12, -300});
    std::vector<std::int16_t> out(kAudioBlockMaxSamples);
    ASSERT_EQ(DecodeAudioBlock(block, 1, out), 4096u);
    ADPCMState s{12, -300};
    for (std::size_t n = 0; n < 4096; ++n) {
        const std::uint8_t byte = block[8 + n / 2];
        ASSERT_EQ(out[n], DecodeADPCMC(n % 2 == 0 ? byte & 0x0F : byte >> 4, &s)) << n;
    }
}

TEST(AudioBlock, StereoTakesBytes0To3ForStateAAndBytes4To7ForStateB) {
    const std::vector<std::uint8_t> block = Block(2048, {5, 100}, {70, -100});
    std::vector<std::int16_t> out(kAudioBlockMaxSamples);
    ASSERT_EQ(DecodeAudioBlock(block, 2, out), 4096u);
    ADPCMState a{5, 100};
    ADPCMState b{70, -100};
    std::size_t n = 0;
    for (std::size_t g = 0; g < 256; ++g) {
        // A group is four bytes of A's codes, then four of B's. The samples come out interleaved
        // A, B, so each pair takes the same nibble from bytes i and i + 4.
        const std::uint8_t* group = &block[8 + 8 * g];
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_EQ(out[n++], DecodeADPCMC(group[i] & 0x0F, &a));
            ASSERT_EQ(out[n++], DecodeADPCMC(group[i + 4] & 0x0F, &b));
            ASSERT_EQ(out[n++], DecodeADPCMC(group[i] >> 4, &a));
            ASSERT_EQ(out[n++], DecodeADPCMC(group[i + 4] >> 4, &b));
        }
    }
}

TEST(AudioBlock, IndexByteAboveTheTableIsClampedAndOtherChannelCountsRefused) {
    std::vector<std::uint8_t> block = Block(2048, {}, {});
    block[4] = 0x10;  // state B: valprev 16, index byte 255
    block[5] = 0x00;
    block[6] = 0xFF;
    std::vector<std::int16_t> out(kAudioBlockMaxSamples);
    ASSERT_EQ(DecodeAudioBlock(block, 1, out), 4096u);
    // Index 255 has to act as 88, the top of the step table.
    ADPCMState s{88, 16};
    EXPECT_EQ(out[0], DecodeADPCMC(block[8] & 0x0F, &s));
    EXPECT_EQ(DecodeAudioBlock(block, 0, out), 0u);
    EXPECT_EQ(DecodeAudioBlock(block, 3, out), 0u);
}

}  // namespace
