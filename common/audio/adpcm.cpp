/*
 * Decodes and encodes one sample at a time, with ADPCMState carrying the prediction and table
 * position from call to call. The encoder moves its state by running the decoder on the previous
 * code, so both sides stay in step as long as they start from equal states and take the codes in
 * order.
 */
#include "common/audio/adpcm.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace adpcm {
namespace {

constexpr std::array<std::int32_t, kStepCount> kStepTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr std::array<int, 8> kIndexAdjust = {-1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

int StepSize(int index) {
    return kStepTable[static_cast<std::size_t>(std::clamp(index, 0, kMaxIndex))];
}

int IndexAdjust(int code) {
    return kIndexAdjust[static_cast<std::size_t>(code & 7)];
}

}  // namespace adpcm

int DecodeADPCMC(int code, ADPCMState* state) {
    if (code < 0 || code > 15) {
        std::fputs("[DecodeADPCMC] Error in ADPCM sample, aborting.\n\n", stderr);
        return 0;
    }
    if (state == nullptr) {
        std::fputs("[DecodeADPCMC] Error in ADPCMState, aborting.\n\n", stderr);
        return 0;
    }
    // A state read from outside (a device block) may carry any index; the
    // table lookup must stay inside the table whatever it holds.
    const int index = std::clamp(static_cast<int>(state->index), 0, adpcm::kMaxIndex);
    // The step is taken at the old index, before the index moves. From index 0 and value 0, code 7
    // adds 15 * 7 / 8 = 13 and leaves index 8; code 15 subtracts the same 13.
    const std::int64_t step = adpcm::StepSize(index);
    state->index = std::clamp(index + adpcm::IndexAdjust(code), 0, adpcm::kMaxIndex);

    const std::int64_t magnitude = code & 7;
    const std::int64_t diff = ((2 * magnitude + 1) * step) / 8;
    // Held in 64 bits because a state from outside may carry any 32-bit value, and adding to it
    // could overflow before the clamp.
    std::int64_t value = state->valprev;
    value = (code > 7) ? value - diff : value + diff;
    state->valprev = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -32768, 32767));
    return state->valprev;
}

int EncodeADPCMC(int sample, int previousCode, ADPCMState* state) {
    const int predicted = DecodeADPCMC(previousCode, state);
    // Only 1..88 count as in range: at index 0 the coder always answers 7,
    // which lifts it out of the smallest step.
    if (state == nullptr || state->index <= 0 || state->index > adpcm::kMaxIndex) {
        return 7;
    }
    // With step 16, a difference of 10 gives 40 / 16 = 2, and decoding code 2 adds 5 * 16 / 8 = 10
    // again. Larger differences stop at magnitude 7.
    const std::int64_t d = static_cast<std::int64_t>(sample) - predicted;
    const std::int64_t q =
        std::min<std::int64_t>((std::llabs(d) * 4) / adpcm::StepSize(state->index), 7);
    return static_cast<int>(d < 0 ? q + 8 : q);
}
