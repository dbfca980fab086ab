// Pieces of the macroblock layer shared by the I/P and the B-VOP syntax.
#pragma once

#include "decoder/bitreader.h"
#include "decoder/macroblock.h"
#include "decoder/state.h"

namespace vdec {

struct Mb {
    int x;
    int y;
    int idx;
};

// Prediction of a whole macroblock from one reference.
struct MbMotion {
    int kind;  // 0 one vector, 1 four vectors, 2 two field vectors
    Mv mv[4];  // kind 0: mv[0]; kind 1: four blocks; kind 2: mv[0] top, mv[1] bottom (field units)
    int fieldSel[2];
};

// Running vector predictors of a B-VOP: [direction][0 frame/top, 1 bottom].
struct BPredictors {
    Mv p[2][2];
};

// Forms the prediction of the macroblock from `ref` (averaged into what the
// current picture holds when avg is set).
void PredictMb(const VopContext& c, const Mb& mb, const Frame& ref, const MbMotion& m, bool avg);

// Copies the macroblock from another picture.
void CopyMb(const VopContext& c, const Mb& mb, const Frame& from);

// Decodes the coded inter blocks of the macroblock and adds them.
bool Residual(VopContext& c, const Mb& mb, int cbp, int qp, bool fieldDct);

// Reads a vector's two differentials and reconstructs it around (px, py).
bool ReadVector(BitReader& br, int fcode, int px, int py, Mv* out);

// One B-VOP macroblock: skipped, direct, forward, backward or interpolated.
bool DecodeBMb(VopContext& c, const Mb& mb, int* qp, BPredictors& bp);

}  // namespace vdec
