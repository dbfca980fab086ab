// Inner layout of the decoder's caller-owned buffers 4 (state), 5 (tables)
// and 6 (bit reader and coefficient block). Nothing outside the library sees it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/bitreader.h"
#include "decoder/dsp.h"

namespace vdec {

constexpr int kMaxMbCols = 45;
constexpr int kMaxMbRows = 36;
constexpr int kMaxMbs = kMaxMbCols * kMaxMbRows;
constexpr int kLumaBorder = 32;
constexpr int kChromaBorder = 16;

enum VopType : int32_t { kVopI = 0, kVopP = 1, kVopB = 2, kVopS = 3 };

enum MbType : uint8_t {
    kMbInter = 0,
    kMbInterQ = 1,
    kMbInter4V = 2,
    kMbIntra = 3,
    kMbIntraQ = 4,
    kMbNotCoded = 5,
};

inline bool IsIntra(int t) {
    return t == kMbIntra || t == kMbIntraQ;
}

struct Mv {
    int16_t x;
    int16_t y;
};

// Fields of the last video object layer header.
struct Layer {
    int32_t verid;
    int32_t shape;
    int32_t timeResolution;
    int32_t timeBits;
    int32_t width;
    int32_t height;
    int32_t interlaced;
    int32_t spriteEnable;
    int32_t quantPrecision;
    int32_t bitsPerPixel;
    int32_t quantType;
    int32_t quarterSample;
    int32_t complexityDisable;
    int32_t resyncDisable;
    int32_t dataPartitioned;
    int32_t lowDelay;
};

// Fields of the VOP being decoded.
struct Vop {
    int32_t type;
    int32_t coded;
    int32_t rounding;
    int32_t dcThr;
    int32_t topFieldFirst;
    int32_t altScan;
    int32_t quant;
    int32_t fcodeF;
    int32_t fcodeB;
    int32_t moduloTime;
    int32_t timeIncrement;
};

// Interior pointers of one picture's planes.
struct Frame {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
};

// Macroblock data of the last I- or P-VOP, kept for the direct and skipped
// macroblocks of the B-VOPs that follow it.
struct RefMbData {
    uint8_t type[kMaxMbs];
    uint8_t field[kMaxMbs];
    uint8_t fieldSel[kMaxMbs];  // reference field of the top (bit 0) and bottom (bit 1) field
    Mv mv[kMaxMbs][4];          // field macroblocks: top field in 0, bottom in 2 (frame units)
};

// Intra DC and AC predictors of one block.
struct BlockPred {
    int16_t dc;
    int16_t row[7];  // first row, quantised, positions 1..7
    int16_t col[7];  // first column, quantised, positions 8, 16, .. 56
};

struct DecoderState {
    uint32_t magic;
    DecoderDsp dsp;  // this instance's routines, chosen at initialisation
    int32_t mode;
    int32_t width;
    int32_t height;
    int32_t mbCols;
    int32_t mbRows;
    int32_t mbCount;
    int32_t yStride;
    int32_t cStride;
    int32_t yRows;
    int32_t cRows;

    int32_t format;   // selected output format, 0 before one is selected
    int32_t rowSign;  // +1, or -1 for the bottom-up formats
    int32_t postprocOn;
    int32_t postprocMask;
    int32_t decodeOrder;  // show each decoded picture at once
    int32_t refToggle;
    int32_t frameCounter;
    int32_t storeValid[3];    // frame store holds a decoded picture
    int32_t refsDecoded;      // I- or P-VOPs decoded since initialisation, up to 2
    int32_t layerOk;          // last layer header was accepted
    int32_t jpegPlanesClear;  // the JPEG mode's picture planes were zeroed

    Layer layer;
    Vop vop;

    // VOP time, in ticks of the time-increment resolution.
    int64_t timeBase;
    int64_t prevTimeBase;
    int64_t lastRefTime;
    int64_t prevRefTime;
    int64_t framePeriod;  // ticks between frames, learnt from the first B-VOP

    // Current VOP, by macroblock index.
    uint8_t curType[kMaxMbs];
    uint8_t curQp[kMaxMbs];
    uint8_t curField[kMaxMbs];
    Mv curMv[kMaxMbs][4];
    // Quantisers of the picture in each frame store, for post-processing.
    uint8_t qpMap[3][kMaxMbs];

    RefMbData ref;

    BlockPred lumaPred[2 * kMaxMbRows][2 * kMaxMbCols];
    BlockPred chromaPred[2][kMaxMbRows][kMaxMbCols];

    int32_t errorFlag;
    int32_t packetStart;  // first macroblock of the current video packet

    // What each frame store holds against the picture it was predicted from.
    // The references take turns, so a reference's forward reference is
    // always what the other store held before it was decoded into.
    uint8_t sameAsFwd[3][kMaxMbs];  // macroblock copied unchanged from the forward reference
    uint64_t storeChanged[3];       // 16-row bands with a macroblock that was not copied
    int32_t storeSerial[3];         // decode number of the picture, 0 for none
    int32_t storeFwdSerial[3];      // that of its forward reference, -1 for none
    int32_t serialCounter;
    // The last picture written to a caller's buffer, so a caller that keeps
    // the buffer gets only the bands that changed.
    int32_t shownSerial;
    const uint8_t* shownPicture;
    int32_t shownStride;
    int32_t shownFormat;
};

constexpr uint32_t kStateMagic = 0x4D345644;  // "M4VD"

struct Tables {
    uint8_t scan[3][64];  // zigzag, alternate horizontal, alternate vertical
    // Rows (1..8) that positions 0..i of each scan reach: a block whose last
    // coefficient sits at scan index i has nothing below that many rows.
    uint8_t scanRows[3][64];
    uint8_t intraMatrix[64];
    uint8_t interMatrix[64];
};

enum ScanKind { kScanZigzag = 0, kScanAltH = 1, kScanAltV = 2 };

// The H.263 inverse quantisation of every level the common-event tables can
// hold (their 5-bit level field), 2 qp level + (qp odd ? qp : qp - 1), made
// when the quantiser changes: a coefficient costs one load, no multiply and no
// clamp. A table per quantiser of the whole event table would double its
// size in the first-level cache for the same work.
struct ScaledLevels {
    int qp = 0;  // 0: not made yet
    int16_t level[32];
};

struct Work {
    BitReader br;
    alignas(16) int16_t block[64];
    ScaledLevels scaled;
};

}  // namespace vdec
