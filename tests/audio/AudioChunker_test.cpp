/*
 * Checks that AudioChunker turns byte reads of arbitrary size into whole chunks of 16-bit samples.
 * Both tests feed slices of a known ramp through Append and compare the handler's samples with the
 * source bytes.
 */
#include "platform/audio/AudioChunker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> RampBytes(std::size_t samples) {
    std::vector<std::int16_t> ramp(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        // The value wraps within 16 bits. As 7 is odd, it repeats only after 65536 samples, so a
        // shifted or swapped chunk can't compare equal.
        ramp[i] = static_cast<std::int16_t>(i * 7 - 20000);
    }
    std::vector<std::uint8_t> bytes(samples * 2);
    std::memcpy(bytes.data(), ramp.data(), bytes.size());
    return bytes;
}

class ChunkerReads : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ChunkerReads, GivesWholeChunksInOrderWhateverTheReadSize) {
    const std::size_t chunk = 4096;
    // Three chunks of 8192 bytes plus 10 bytes that must never reach the handler; a read of 30000
    // covers all 24586 at once.
    const std::vector<std::uint8_t> bytes = RampBytes(3 * chunk + 5);
    platform::AudioChunker chunker(chunk);
    std::vector<std::vector<std::int16_t>> got;
    const auto handler = [&](std::span<const std::int16_t> s) {
        got.emplace_back(s.begin(), s.end());
    };
    for (std::size_t at = 0; at < bytes.size(); at += GetParam()) {
        chunker.Append(std::span(bytes).subspan(at, std::min(GetParam(), bytes.size() - at)),
                       handler);
    }
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(got[k].size(), chunk);
        EXPECT_EQ(std::memcmp(got[k].data(), bytes.data() + k * chunk * 2, chunk * 2), 0) << k;
    }
}

// Odd sizes split samples between reads.
INSTANTIATE_TEST_SUITE_P(Sizes, ChunkerReads, ::testing::Values(1, 3, 8191, 8192, 8193, 30000));

TEST(AudioChunker, ResetDropsThePartialChunkAndTheRestOfARead) {
    const std::vector<std::uint8_t> bytes = RampBytes(40);
    platform::AudioChunker chunker(8);
    int calls = 0;
    // A chunk is 16 bytes here, so 10 bytes give no call.
    chunker.Append(std::span(bytes).first(10), [&](auto) { ++calls; });
    chunker.Reset();
    // Starts a fresh chunk at byte 10; a Reset from the handler ends the read.
    chunker.Append(std::span(bytes).subspan(10), [&](std::span<const std::int16_t> s) {
        ++calls;
        EXPECT_EQ(std::memcmp(s.data(), bytes.data() + 10, 16), 0);
        chunker.Reset();
    });
    // The second read's 70 bytes hold four whole chunks, but the Reset inside the handler lets
    // only the first through.
    EXPECT_EQ(calls, 1);
}

}  // namespace
