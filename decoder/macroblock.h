// The macroblock loop of one VOP: I-, P- and B-VOP macroblock syntax, motion
// compensation of each macroblock and the residual blocks.
#pragma once

#include "decoder/bitreader.h"
#include "decoder/state.h"

namespace vdec {

struct VopContext {
    DecoderState* s;
    const Tables* t;
    Work* w;
    Frame cur;
    Frame fwd;
    Frame bwd;
    int trb;       // B-VOP: time from the forward reference
    int trd;       // B-VOP: time between the two references
    int trbField;  // the same two in field periods, for field direct macroblocks
    int trdField;
    // I- and P-VOPs: per macroblock, whether it equals the forward reference's
    // (the current picture's marks are written, the reference's read); null
    // for B-VOPs.
    uint8_t* curSame;
    const uint8_t* fwdSame;
};

// Decodes the macroblocks that follow the VOP header at the reader. Sets the
// state's error flag when the data is damaged; macroblocks that were not
// decoded are copied from the forward reference.
void DecodeMacroblocks(VopContext& c);

// Copies the whole picture `from` into `to` (interiors only).
void CopyPicture(const DecoderState& s, const Frame& from, const Frame& to);

}  // namespace vdec
