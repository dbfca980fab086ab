#include "common/audio/adpcm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DecodeCase {
    ADPCMState before;
    int code;
    int result;
    ADPCMState after;
};

class DecodeStep : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeStep, UsesTheExactProductAndClampsIndexAndSample) {
    const DecodeCase c = GetParam();
    ADPCMState s = c.before;
    EXPECT_EQ(DecodeADPCMC(c.code, &s), c.result);
    EXPECT_EQ(s.index, c.after.index);
    EXPECT_EQ(s.valprev, c.after.valprev);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeStep,
    ::testing::Values(
        // (3 * 7) / 8 = 2, where the shift-and-add sum gives 1; index clamped from -1.
        DecodeCase{{0, 0}, 1, 2, {0, 2}},
        // Largest step, largest magnitude: diff 61438, index clamped from 96.
        DecodeCase{{88, 32760}, 15, -28678, {88, -28678}},
        DecodeCase{{88, 32760}, 7, 32767, {88, 32767}},
        DecodeCase{{88, -32760}, 15, -32768, {88, -32768}},
        // Sign bit with magnitude 0 still subtracts step / 8.
        DecodeCase{{40, 100}, 8, 58, {39, 58}},
        DecodeCase{{40, 100}, 4, 100 + (9 * 337) / 8, {42, 100 + (9 * 337) / 8}},
        // An index from outside the table (a corrupt device state) is clamped
        // before the table is read.
        DecodeCase{{200, 0}, 0, 32767 / 8, {87, 32767 / 8}}, DecodeCase{{-5, 0}, 0, 0, {0, 0}}));

TEST(DecodeStep, RejectsBadCodeAndNullStateWithTheirMessages) {
    for (const int code : {16, -1}) {
        ADPCMState s{30, 1234};
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(DecodeADPCMC(code, &s), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "[DecodeADPCMC] Error in ADPCM sample, aborting.\n\n");
        EXPECT_EQ(s.index, 30);
        EXPECT_EQ(s.valprev, 1234);
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DecodeADPCMC(3, nullptr), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[DecodeADPCMC] Error in ADPCMState, aborting.\n\n");
    // The encoder decodes first, so it reports the same and answers 7.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(EncodeADPCMC(100, 3, nullptr), 7);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[DecodeADPCMC] Error in ADPCMState, aborting.\n\n");
}

TEST(EncodeStep, FreshEncoderOnSilenceGivesTheKnownSequence) {
    ADPCMState s;
    int previous = 0;
    std::vector<int> codes;
    for (int i = 0; i < 12; ++i) {
        previous = EncodeADPCMC(0, previous, &s);
        codes.push_back(previous);
    }
    EXPECT_EQ(codes, (std::vector<int>{7, 11, 0, 0, 8, 0, 8, 0, 8, 7, 11, 0}));
}

TEST(EncodeStep, RunsOneSampleBehindTheDecoder) {
    // The state after coding sample n has decoded only up to code n - 1.
    ADPCMState enc{20, 500};
    ADPCMState dec = enc;
    const int first = EncodeADPCMC(900, 3, &enc);
    EXPECT_EQ(enc.valprev, DecodeADPCMC(3, &dec));
    EXPECT_EQ(enc.index, dec.index);
    EncodeADPCMC(0, first, &enc);
    DecodeADPCMC(first, &dec);
    EXPECT_EQ(enc.valprev, dec.valprev);
    EXPECT_EQ(enc.index, dec.index);
}

TEST(EncodeStep, IndexZeroAlwaysGivesSevenWhichLiftsTheIndexByEight) {
    for (const int sample : {-32768, -1, 0, 1, 32767}) {
        ADPCMState s{0, 0};
        // Previous code 0 keeps the index at 0 (clamped from -1).
        EXPECT_EQ(EncodeADPCMC(sample, 0, &s), 7) << sample;
        EXPECT_EQ(s.index, 0);
        EncodeADPCMC(sample, 7, &s);
        EXPECT_EQ(s.index, 8);
    }
}

TEST(EncodeStep, QuantisesAgainstThePredictionWithTheStepAfterTheLag) {
    // From {21, 1000}, previous code 0: prediction 1000 + 55/8 = 1006, index 20 (step 50).
    struct Case {
        int sample;
        int code;
    };
    for (const Case c :
         {Case{1006, 0}, Case{1005, 8}, Case{1006 + 12, 0}, Case{1006 + 13, 1}, Case{1006 - 13, 9},
          Case{1006 + 87, 6}, Case{1006 + 88, 7}, Case{32767, 7}, Case{-32768, 15}}) {
        ADPCMState s{21, 1000};
        EXPECT_EQ(EncodeADPCMC(c.sample, 0, &s), c.code) << c.sample;
        EXPECT_EQ(s.valprev, 1006);
        EXPECT_EQ(s.index, 20);
    }
}

}  // namespace
