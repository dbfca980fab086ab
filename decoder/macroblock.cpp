/*
 * Turns the coded bits of one VOP into picture samples, macroblock by macroblock in raster order.
 * The main loop looks for a packet header, then hands each macroblock to the I/P or the B syntax;
 * inter macroblocks are predicted from a reference and their residual is added on top, while intra
 * ones are written directly. The types, vectors and field flags in s.ref feed the vector
 * prediction of later macroblocks and tell a B-VOP which macroblocks carry no bits. Damaged data
 * makes a decoding step return false, which sets the error flag and ends the loop.
 */
#include "decoder/macroblock.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "decoder/idct.h"
#include "decoder/mb_common.h"
#include "decoder/motion.h"
#include "decoder/texture.h"
#include "decoder/vlc.h"

namespace vdec {
namespace {

// Indexed by the two-bit quantiser change as read: code 0 lowers the quantiser by 1, code 1 by 2,
// code 2 raises it by 1 and code 3 by 2.
constexpr int kDquant[4] = {-1, -2, 1, 2};

// A negative field gives the whole frame. Field 0 or 1 starts on that row and steps two rows at a
// time, so the height and the vertical border halve while the width and the side border stay the
// same.
RefPlane LumaPlane(const DecoderState& s, const uint8_t* y, int field) {
    if (field < 0) {
        return {y, s.yStride, s.width, s.height, -1, kLumaBorder, kLumaBorder};
    }
    return {y + field * s.yStride, 2 * s.yStride,  s.width, s.height / 2, field,
            kLumaBorder,           kLumaBorder / 2};
}

// Chroma has half the luma height, and one field of it half of that again, hence height / 4: a
// 576-line picture has 288 chroma rows, 144 in each field.
RefPlane ChromaPlane(const DecoderState& s, const uint8_t* p, int field) {
    if (field < 0) {
        return {p, s.cStride, s.width / 2, s.height / 2, -1, kChromaBorder, kChromaBorder};
    }
    return {p + field * s.cStride, 2 * s.cStride,    s.width / 2, s.height / 4, field,
            kChromaBorder,         kChromaBorder / 2};
}

bool SameMv(Mv a, Mv b) {
    return a.x == b.x && a.y == b.y;
}

}  // namespace

void PredictMb(const VopContext& c, const Mb& mb, const Frame& ref, const MbMotion& m, bool avg) {
    const DecoderState& s = *c.s;
    // Rounding control applies to P-VOPs alone; for other types the prediction is formed with 0.
    const int r = s.vop.type == kVopP ? s.vop.rounding : 0;
    uint8_t* dy = c.cur.y + 16 * mb.y * s.yStride + 16 * mb.x;
    uint8_t* du = c.cur.u + 8 * mb.y * s.cStride + 8 * mb.x;
    uint8_t* dv = c.cur.v + 8 * mb.y * s.cStride + 8 * mb.x;
    // Four equal vectors predict as one: the same luminance samples, and the
    // chroma vector of four equal ones is that of the one (ChromaMv4(4 v) ==
    // ChromaMv(v)). Direct-mode macroblocks nearly always come this way.
    const bool oneVector = m.kind == 0 || (m.kind == 1 && SameMv(m.mv[0], m.mv[1]) &&
                                           SameMv(m.mv[0], m.mv[2]) && SameMv(m.mv[0], m.mv[3]));
    if (oneVector) {
        const Mv v = m.mv[0];
        PredictFromPlane(s.dsp, LumaPlane(s, ref.y, -1), 16 * mb.x, 16 * mb.y, v.x, v.y, 16, 16, dy,
                         s.yStride, r, avg);
        PredictChromaPair(s.dsp, ChromaPlane(s, ref.u, -1), ChromaPlane(s, ref.v, -1), 8 * mb.x,
                          8 * mb.y, ChromaMv(v.x), ChromaMv(v.y), 8, du, dv, s.cStride, r, avg);
    } else if (m.kind == 1) {
        // The luma vectors are summed undivided, since ChromaMv4 divides and rounds in one step.
        // Horizontal parts 1, 2, 3 and 4 sum to 10 and give a chroma part of 1.
        int sx = 0;
        int sy = 0;
        for (int k = 0; k < 4; ++k) {
            const Mv v = m.mv[k];
            const int bx = 16 * mb.x + 8 * (k & 1);
            const int by = 16 * mb.y + 8 * (k >> 1);
            PredictFromPlane(s.dsp, LumaPlane(s, ref.y, -1), bx, by, v.x, v.y, 8, 8,
                             c.cur.y + by * s.yStride + bx, s.yStride, r, avg);
            sx += v.x;
            sy += v.y;
        }
        PredictChromaPair(s.dsp, ChromaPlane(s, ref.u, -1), ChromaPlane(s, ref.v, -1), 8 * mb.x,
                          8 * mb.y, ChromaMv4(sx), ChromaMv4(sy), 8, du, dv, s.cStride, r, avg);
    } else {
        // Here f is the field being written and sel the reference field it is predicted from, and
        // the two may differ. Positions count field rows: macroblock row 3 starts on frame row 48,
        // which is row 24 of either field and chroma field row 12. Doubled strides interleave the
        // two 8-row halves.
        for (int f = 0; f < 2; ++f) {
            const Mv v = m.mv[f];
            const int sel = m.fieldSel[f];
            PredictFromPlane(s.dsp, LumaPlane(s, ref.y, sel), 16 * mb.x, 8 * mb.y, v.x, v.y, 16, 8,
                             dy + f * s.yStride, 2 * s.yStride, r, avg);
            PredictChromaPair(s.dsp, ChromaPlane(s, ref.u, sel), ChromaPlane(s, ref.v, sel),
                              8 * mb.x, 4 * mb.y, ChromaMv(v.x), ChromaMv(v.y), 4,
                              du + f * s.cStride, dv + f * s.cStride, 2 * s.cStride, r, avg);
        }
    }
}

void CopyMb(const VopContext& c, const Mb& mb, const Frame& from) {
    const DecoderState& s = *c.s;
    for (int j = 0; j < 16; ++j) {
        const int off = (16 * mb.y + j) * s.yStride + 16 * mb.x;
        std::memcpy(c.cur.y + off, from.y + off, 16);
    }
    for (int j = 0; j < 8; ++j) {
        const int off = (8 * mb.y + j) * s.cStride + 8 * mb.x;
        std::memcpy(c.cur.u + off, from.u + off, 8);
        std::memcpy(c.cur.v + off, from.v + off, 8);
    }
}

namespace {

// Destination of block i of the macroblock, frame or field DCT. Inline: it
// runs for every coded block.
[[gnu::always_inline]] inline uint8_t* BlockDst(const VopContext& c, const Mb& mb, int i,
                                                bool fieldDct, int* stride) {
    const DecoderState& s = *c.s;
    // Chroma blocks keep the frame layout even when fieldDct is set; the flag only changes where
    // luma goes.
    if (i >= 4) {
        *stride = s.cStride;
        uint8_t* p = i == 4 ? c.cur.u : c.cur.v;
        return p + 8 * mb.y * s.cStride + 8 * mb.x;
    }
    const int x = 16 * mb.x + 8 * (i & 1);
    // With field DCT, blocks 0 and 1 hold the even rows of the macroblock and blocks 2 and 3 the
    // odd ones, so the lower pair starts one row down instead of eight, and each block skips every
    // other row.
    if (fieldDct) {
        *stride = 2 * s.yStride;
        return c.cur.y + (16 * mb.y + (i >> 1)) * s.yStride + x;
    }
    *stride = s.yStride;
    return c.cur.y + (16 * mb.y + 8 * (i >> 1)) * s.yStride + x;
}

}  // namespace

bool Residual(VopContext& c, const Mb& mb, int cbp, int qp, bool fieldDct) {
    int16_t* blk = c.w->block;
    // Most inter macroblocks code few blocks or none: only the set bits of
    // the pattern are visited, block 0 (bit 5) first, as the stream orders them.
    for (unsigned bits = static_cast<unsigned>(cbp) & 63u; bits != 0;) {
        // For a pattern of 33 (100001 in binary) the first pass finds bit 5 and decodes block 0,
        // the second finds bit 0 and decodes block 5. The loop then ends without looking at the
        // four uncoded blocks.
        const int top = std::bit_width(bits) - 1;
        bits &= ~(1u << top);
        const int i = 5 - top;
        const int rows = DecodeInterBlock(c.w->br, *c.s, *c.t, qp, c.w->scaled, blk);
        if (rows < 0) {
            return false;
        }
        int stride;
        uint8_t* dst = BlockDst(c, mb, i, fieldDct, &stride);
        // This adds to what the current picture already holds, so the prediction must have been
        // written first.
        c.s->dsp.idctAdd(blk, rows, dst, stride);
    }
    return true;
}

// The horizontal differential comes before the vertical one. On failure *out is left untouched,
// because it is written only after both have been read.
bool ReadVector(BitReader& br, int fcode, int px, int py, Mv* out) {
    int dx;
    int dy;
    if (!ReadMvDiff(br, fcode, &dx)) {
        return false;
    }
    if (!ReadMvDiff(br, fcode, &dy)) {
        return false;
    }
    const int x = WrapMv(px, dx, fcode);
    const int y = WrapMv(py, dy, fcode);
    if constexpr (std::endian::native == std::endian::little && sizeof(Mv) == 4) {
        // The vector in one store: callers copy it whole at once, and a load
        // that spans two narrower stores waits until they have retired.
        const uint32_t word = static_cast<uint16_t>(x) | uint32_t{static_cast<uint16_t>(y)} << 16;
        std::memcpy(out, &word, sizeof word);
    } else {
        *out = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    return true;
}

namespace {

// All four entries are filled even for a single vector, because neighbours look vectors up by
// block number without asking how many the macroblock had.
void SetMbVectors(DecoderState& s, int idx, Mv v) {
    for (int k = 0; k < 4; ++k) {
        s.ref.mv[idx][k] = v;
    }
}

// One candidate of the P-VOP vector prediction: valid is false outside the picture.
Mv Candidate(const DecoderState& s, int cx, int cy, int block, bool* valid) {
    if (cx < 0 || cy < 0 || cx >= s.mbCols) {
        *valid = false;
        return {0, 0};
    }
    const int idx = cy * s.mbCols + cx;
    if (idx < s.packetStart) {
        *valid = false;  // another video packet
        return {0, 0};
    }
    *valid = true;
    const int type = s.ref.type[idx];
    // A neighbour without motion still counts as valid and takes part in the median as a zero
    // vector. That differs from one outside the picture or packet, which may leave another
    // candidate to be used alone.
    if (IsIntra(type) || type == kMbNotCoded) {
        return {0, 0};
    }
    // Entries 0 and 2 hold the top and bottom field vectors, with the vertical part already in
    // frame units. An odd sum is rounded to the odd neighbour of its half: 3 gives 1, 5 gives 3
    // and -3 gives -1.
    if (s.ref.field[idx]) {
        // A field macroblock offers the average of its two field vectors.
        const Mv a = s.ref.mv[idx][0];
        const Mv b = s.ref.mv[idx][2];
        const int sx = a.x + b.x;
        const int sy = a.y + b.y;
        return {static_cast<int16_t>((sx >> 1) | (sx & 1)),
                static_cast<int16_t>((sy >> 1) | (sy & 1))};
    }
    return s.ref.mv[idx][block];
}

Mv PredictP(const DecoderState& s, const Mb& mb, int k) {
    // Each entry is a macroblock offset in x and y, then a block number there. Offset 0, 0 means
    // the current macroblock, so blocks 1 to 3 rely on its type, field flag and earlier vectors
    // being stored already.
    static constexpr int kCand[4][3][3] = {
        {{-1, 0, 1}, {0, -1, 2}, {1, -1, 2}},
        {{0, 0, 0}, {0, -1, 3}, {1, -1, 2}},
        {{-1, 0, 3}, {0, 0, 0}, {0, 0, 1}},
        {{0, 0, 2}, {0, 0, 0}, {0, 0, 1}},
    };
    Mv v[3];
    bool ok[3];
    int invalid = 0;
    for (int i = 0; i < 3; ++i) {
        v[i] = Candidate(s, mb.x + kCand[k][i][0], mb.y + kCand[k][i][1], kCand[k][i][2], &ok[i]);
        invalid += ok[i] ? 0 : 1;
    }
    // With no valid neighbour the prediction is zero, and with just one it is that neighbour's
    // vector. With two, the missing one enters the median as zero: 0, 4 and 10 give 4.
    if (invalid == 3) {
        return {0, 0};
    }
    if (invalid == 2) {
        for (int i = 0; i < 3; ++i) {
            if (ok[i]) {
                return v[i];
            }
        }
    }
    return {static_cast<int16_t>(Median3(v[0].x, v[1].x, v[2].x)),
            static_cast<int16_t>(Median3(v[0].y, v[1].y, v[2].y))};
}

bool DecodeIntraMb(VopContext& c, const Mb& mb, int cbp, int qp, bool acPred, bool fieldDct) {
    int16_t* blk = c.w->block;
    const IntraMb im = PrepareIntraMb(*c.s, mb.x, mb.y, qp, acPred);
    // All six blocks are visited, coded or not, because nothing was predicted beneath them and
    // each must be written in full. The coded bit is passed along so that DecodeIntraBlock knows
    // whether to expect coefficients for it.
    for (int i = 0; i < 6; ++i) {
        const int rows = DecodeIntraBlock(c.w->br, *c.s, *c.t, im, i, (cbp & (32 >> i)) != 0, blk);
        if (rows < 0) {
            return false;
        }
        int stride;
        uint8_t* dst = BlockDst(c, mb, i, fieldDct, &stride);
        c.s->dsp.idctPut(blk, rows, dst, stride);
    }
    return true;
}

bool DecodeIPMb(VopContext& c, const Mb& mb, int* qp) {
    DecoderState& s = *c.s;
    BitReader& br = c.w->br;
    const bool pvop = s.vop.type == kVopP;
    int mcbpc;
    for (;;) {
        // Only P-VOPs have the not-coded bit, and it is read again after each stuffing code. A set
        // bit ends the macroblock: zero motion, no residual, samples equal to the forward
        // reference.
        if (pvop && br.Bit()) {
            s.ref.type[mb.idx] = kMbNotCoded;
            s.ref.field[mb.idx] = 0;
            SetMbVectors(s, mb.idx, {0, 0});
            s.curQp[mb.idx] = static_cast<uint8_t>(*qp);
            // The store already holds this macroblock when the reference
            // itself copied it from what the store held then.
            if (c.fwdSame == nullptr || !c.fwdSame[mb.idx]) {
                CopyMb(c, mb, c.fwd);
            }
            if (c.curSame != nullptr) {
                c.curSame[mb.idx] = 1;
            }
            return true;
        }
        mcbpc = pvop ? ReadMcbpcInter(br) : ReadMcbpcIntra(br);
        if (mcbpc != kVlcStuffing) {
            break;
        }
    }
    if (mcbpc < 0) {
        return false;
    }
    // The code packs the type above two chroma bits: 14 is type 3 with chroma pattern 2, meaning U
    // is coded and V is not.
    const int type = mcbpc >> 2;
    const int cbpc = mcbpc & 3;
    const bool intra = IsIntra(type);
    const bool acPred = intra && br.Bit();
    int cbpy = ReadCbpy(br);
    if (cbpy < 0) {
        return false;
    }
    // Inter macroblocks use the luma pattern inverted, so a value of 15 means that no luma block
    // is coded. After this, a set bit means coded for both kinds.
    if (!intra) {
        cbpy = 15 - cbpy;
    }
    // Luma fills bits 5 to 2 and chroma bits 1 and 0. Luma 9 with chroma 2 gives 38 (100110 in
    // binary), which is blocks 0, 3 and 4.
    const int cbp = (cbpy << 2) | cbpc;
    // The change is written through the pointer, so it stays in force for the following
    // macroblocks. Clamping keeps the result usable: 2 lowered by 2 becomes 1, and 30 raised by 2
    // becomes 31.
    if (type == kMbInterQ || type == kMbIntraQ) {
        *qp = std::clamp(*qp + kDquant[br.Read(2)], 1, 31);
    }
    bool fieldDct = false;
    bool fieldPred = false;
    int sel[2] = {0, 1};
    // These bits exist only in interlaced streams and must be read in this order. The DCT flag is
    // left out when an inter macroblock has no coded block, and four-vector macroblocks have no
    // field prediction flag.
    if (s.layer.interlaced) {
        if (intra || cbp) {
            fieldDct = br.Bit();
        }
        if (type == kMbInter || type == kMbInterQ) {
            fieldPred = br.Bit();
            if (fieldPred) {
                sel[0] = static_cast<int>(br.Read(1));
                sel[1] = static_cast<int>(br.Read(1));
            }
        }
    }
    // Stored before any vector is predicted, since blocks 1 to 3 look up this same macroblock; a
    // stale intra or not-coded type would turn their candidates into zero.
    s.ref.type[mb.idx] = static_cast<uint8_t>(type);
    s.ref.field[mb.idx] = fieldPred ? 1 : 0;
    s.curQp[mb.idx] = static_cast<uint8_t>(*qp);
    if (intra) {
        SetMbVectors(s, mb.idx, {0, 0});
        return DecodeIntraMb(c, mb, cbp, *qp, acPred, fieldDct);
    }
    // Vectors of a macroblock whose data turns out damaged must not feed
    // the prediction of later ones with garbage; they are zero until read.
    SetMbVectors(s, mb.idx, {0, 0});
    const int fcode = s.vop.fcodeF;
    MbMotion m{};
    if (type == kMbInter4V) {
        m.kind = 1;
        for (int k = 0; k < 4; ++k) {
            const Mv p = PredictP(s, mb, k);
            if (!ReadVector(br, fcode, p.x, p.y, &m.mv[k])) {
                return false;
            }
            // Stored at once, not after the loop, because the next block takes this vector as one
            // of its candidates.
            s.ref.mv[mb.idx][k] = m.mv[k];
        }
    } else if (fieldPred) {
        m.kind = 2;
        const Mv p = PredictP(s, mb, 0);
        for (int f = 0; f < 2; ++f) {
            // Both field vectors are predicted from the same frame vector, whose vertical part is
            // halved to field units, rounding toward zero.
            if (!ReadVector(br, fcode, p.x, p.y / 2, &m.mv[f])) {
                return false;
            }
            m.fieldSel[f] = sel[f];
        }
        // Vertical parts are doubled back to frame units, the scale neighbours expect: a field
        // value of 3 is stored as 6. The copy in m stays in field units for PredictMb.
        const Mv top = {m.mv[0].x, static_cast<int16_t>(2 * m.mv[0].y)};
        const Mv bottom = {m.mv[1].x, static_cast<int16_t>(2 * m.mv[1].y)};
        s.ref.mv[mb.idx][0] = top;
        s.ref.mv[mb.idx][1] = top;
        s.ref.mv[mb.idx][2] = bottom;
        s.ref.mv[mb.idx][3] = bottom;
        // Bit 0 is the reference field of the top half and bit 1 that of the bottom half, so the
        // pair 0, 1 is stored as 2.
        s.ref.fieldSel[mb.idx] = static_cast<uint8_t>(sel[0] | (sel[1] << 1));
    } else {
        m.kind = 0;
        const Mv p = PredictP(s, mb, 0);
        if (!ReadVector(br, fcode, p.x, p.y, &m.mv[0])) {
            return false;
        }
        SetMbVectors(s, mb.idx, m.mv[0]);
    }
    PredictMb(c, mb, c.fwd, m, false);
    return Residual(c, mb, cbp, *qp, fieldDct);
}

// Zero bits before the 1 of a resync marker.
int ResyncZeros(const Vop& v) {
    if (v.type == kVopI) {
        return 16;
    }
    if (v.type == kVopP) {
        return 15 + v.fcodeF;
    }
    return 15 + std::max({v.fcodeF, v.fcodeB, 2});
}

// The smallest width that can hold every number below mbCount, but at least one bit: 396
// macroblocks need 9 bits, as 256 is too few and 512 is enough.
int MbNumberBits(int mbCount) {
    int bits = 1;
    while ((1 << bits) < mbCount) {
        ++bits;
    }
    return bits;
}

// A video packet header, when one starts here: the macroblock number it
// names, or -1 when there is none, -2 when it is broken.
int ReadPacketHeader(DecoderState& s, BitReader& br, int* qp) {
    const int zeros = ResyncZeros(s.vop);
    if (br.PeekAfterStuffing(zeros + 1) != 1) {
        return -1;
    }
    // The marker starts on a byte boundary. A reader within a byte moves to the next one; an
    // aligned reader may still have a whole stuffing byte, 0x7F, to pass.
    if (!br.Aligned()) {
        br.Align();
    } else if (br.Peek(8) == 0x7F) {
        br.Skip(8);
    }
    br.Skip(zeros + 1);
    const int mbn = static_cast<int>(br.Read(MbNumberBits(s.mbCount)));
    const int quant = static_cast<int>(br.Read(s.layer.quantPrecision));
    if (br.Bit()) {
        // Header extension: a copy of the VOP's timing and coding fields.
        while (br.Bit()) {
            if (br.AtEnd()) {
                return -2;
            }
        }
        br.Skip(1 + s.layer.timeBits + 1);
        const int type = static_cast<int>(br.Read(2));
        br.Skip(3);
        // The fields are skipped rather than compared with the VOP's own, but the type is needed
        // because it decides the length: no fcode for an I-VOP, one for P, two for B.
        if (type != kVopI) {
            br.Skip(3);
        }
        if (type == kVopB) {
            br.Skip(3);
        }
    }
    // The caller's quantiser is replaced only when both numbers are in range, so a broken header
    // leaves it unchanged.
    if (quant == 0 || quant > 31 || mbn >= s.mbCount) {
        return -2;
    }
    *qp = quant;
    return mbn;
}

}  // namespace

void CopyPicture(const DecoderState& s, const Frame& from, const Frame& to) {
    for (int j = 0; j < s.height; ++j) {
        std::memcpy(to.y + j * s.yStride, from.y + j * s.yStride, static_cast<size_t>(s.width));
    }
    for (int j = 0; j < s.height / 2; ++j) {
        std::memcpy(to.u + j * s.cStride, from.u + j * s.cStride, static_cast<size_t>(s.width / 2));
        std::memcpy(to.v + j * s.cStride, from.v + j * s.cStride, static_cast<size_t>(s.width / 2));
    }
}

void DecodeMacroblocks(VopContext& c) {
    DecoderState& s = *c.s;
    BitReader& br = c.w->br;
    int qp = s.vop.quant;
    BPredictors bp{};
    const bool bvop = s.vop.type == kVopB;
    s.packetStart = 0;
    int packetAt = -1;  // a packet header read ahead of the macroblocks it skips
    int idx = 0;
    if (c.curSame != nullptr) {
        std::memset(c.curSame, 0, static_cast<size_t>(s.mbCount));
    }
    for (; idx < s.mbCount; ++idx) {
        const Mb mb{idx % s.mbCols, idx / s.mbCols, idx};
        if (mb.x == 0) {
            bp = BPredictors{};
        }
        // During a B-VOP s.ref still describes the reference picture, so a macroblock not coded
        // there is skipped here without using a bit.
        const bool readsNothing = bvop && s.ref.type[idx] == kMbNotCoded;
        // No header is looked for while one read ahead is still waiting. If at macroblock 10 a
        // header names 13, then 10 to 12 must be skipped ones, 13 opens the packet, and the search
        // resumes at 14.
        if (!s.layer.resyncDisable && idx > 0 && packetAt < idx) {
            const int mbn = ReadPacketHeader(s, br, &qp);
            // A packet cannot start at a macroblock that has already been passed.
            if (mbn == -2 || (mbn >= 0 && mbn < idx)) {
                s.errorFlag = 1;
                break;
            }
            if (mbn > idx) {
                // Skipped B macroblocks carry no bits, so the header of the
                // packet after them comes first; they must all be skipped ones.
                for (int k = idx; k < mbn; ++k) {
                    if (s.ref.type[k] != kMbNotCoded || !bvop) {
                        s.errorFlag = 1;
                        break;
                    }
                }
                if (s.errorFlag) {
                    break;
                }
            }
            packetAt = mbn;
        }
        // Moving packetStart makes Candidate reject everything before this macroblock, and the B
        // predictors return to zero.
        if (idx == packetAt) {
            // Nothing is predicted across the start of a packet.
            s.packetStart = idx;
            bp = BPredictors{};
        }
        // A start code opens with 23 zero bits. Skipped B macroblocks are exempt, because at the
        // end of a VOP the next start code may rightly follow while they are still to be filled
        // in.
        if (!readsNothing && br.PeekAfterStuffing(23) == 0) {
            // A start code or the end of the data: the VOP ends early.
            s.errorFlag = 1;
            break;
        }
        const bool ok = bvop ? DecodeBMb(c, mb, &qp, bp) : DecodeIPMb(c, mb, &qp);
        if (!ok) {
            s.errorFlag = 1;
            break;
        }
    }
    // Whatever was not decoded comes from the forward reference, so no stale
    // picture is shown or predicted from.
    for (; idx < s.mbCount; ++idx) {
        const Mb mb{idx % s.mbCols, idx / s.mbCols, idx};
        if (c.fwdSame == nullptr || !c.fwdSame[idx]) {
            CopyMb(c, mb, c.fwd);
        }
        if (c.curSame != nullptr) {
            c.curSame[idx] = 1;
        }
        s.curQp[idx] = static_cast<uint8_t>(qp);
        // For a B-VOP these arrays belong to the reference picture and later B-VOPs may still need
        // them, so they are changed only for I- and P-VOPs.
        if (!bvop) {
            s.ref.type[idx] = kMbNotCoded;
            s.ref.field[idx] = 0;
            SetMbVectors(s, idx, {0, 0});
        }
    }
}

}  // namespace vdec
