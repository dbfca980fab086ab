// 4-bit IMA ADPCM as the devices, the viewer and the player speak it.
//
// The step-size and index tables are the IMA ones, but two details differ
// from the IMA reference coder and must stay as they are, because the
// devices produce and expect exactly these codes:
//  - the difference added to the predictor is the exact product
//    ((2m + 1) * step) / 8, not the reference's sum of shifted steps;
//  - the encoder runs one sample behind: it first decodes the previous code
//    and then quantises the new sample against that prediction.
#pragma once

#include <cstdint>

struct ADPCMState {
    std::int32_t index = 0;    // position in the step-size table, 0..88
    std::int32_t valprev = 0;  // last predicted sample, -32768..32767
};

namespace adpcm {

constexpr int kStepCount = 89;
constexpr int kMaxIndex = kStepCount - 1;

// The IMA step size for a table position; positions outside the table are
// clamped to its ends.
int StepSize(int index);

// The IMA index adjustment for a 4-bit code (the sign bit is ignored).
int IndexAdjust(int code);

}  // namespace adpcm

// Decodes one 4-bit code against the state and returns the new predicted
// sample. A code outside 0..15 or a null state is reported on stderr and
// gives 0 with the state untouched.
int DecodeADPCMC(int code, ADPCMState* state);

// Returns the code (0..15) for a sample. The state first advances by the
// previous code, so after the call it has decoded up to that previous code.
int EncodeADPCMC(int sample, int previousCode, ADPCMState* state);
