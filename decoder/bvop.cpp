// B-VOP macroblocks: skipped ones, the direct mode with co-located vectors
// scaled by the VOP times (8x8 and field forms), and the forward, backward
// and interpolated modes with their running vector predictors.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "decoder/mb_common.h"
#include "decoder/motion.h"
#include "decoder/state.h"

namespace vdec {
namespace {

// Co-located vector scaled by a ratio of times. Times come from the stream,
// so the product is formed in 64 bits and the result kept to vector range.
int Scale(int v, int64_t num, int64_t den) {
    if (den == 0 || v == 0) {
        return 0;
    }
    const int64_t r = static_cast<int64_t>(v) * num / den;
    return static_cast<int>(std::clamp<int64_t>(r, -4096, 4095));
}
int DirectScaleF(int v, int trb, int trd) {
    return Scale(v, trb, trd);
}
int DirectScaleB(int v, int trb, int trd) {
    return Scale(v, int64_t{trb} - trd, trd);
}

bool SameMv(Mv a, Mv b) {
    return a.x == b.x && a.y == b.y;
}

// Frame planes of a reference as motion compensation sees them.
RefPlane LumaFrame(const DecoderState& s, const uint8_t* y) {
    return {y, s.yStride, s.width, s.height, -1, kLumaBorder, kLumaBorder};
}

RefPlane ChromaFrame(const DecoderState& s, const uint8_t* p) {
    return {p, s.cStride, s.width / 2, s.height / 2, -1, kChromaBorder, kChromaBorder};
}

// Forward and backward prediction of a macroblock with one frame vector each.
// Where every block reads inside the extended borders of its reference, both
// predictions are formed and averaged in one pass per plane, so the forward
// one never goes through memory; otherwise the backward prediction is
// averaged into the forward one, block by block.
void PredictBi(const VopContext& c, const Mb& mb, Mv f, Mv b) {
    const DecoderState& s = *c.s;
    const int x = 16 * mb.x;
    const int y = 16 * mb.y;
    const int cfx = ChromaMv(f.x);
    const int cfy = ChromaMv(f.y);
    const int cbx = ChromaMv(b.x);
    const int cby = ChromaMv(b.y);
    const RefPlane luma = LumaFrame(s, c.fwd.y);
    const RefPlane chroma = ChromaFrame(s, c.fwd.u);
    if (ReadsInsideBorder(luma, x, y, f.x, f.y, 16, 16) &&
        ReadsInsideBorder(luma, x, y, b.x, b.y, 16, 16) &&
        ReadsInsideBorder(chroma, x / 2, y / 2, cfx, cfy, 8, 8) &&
        ReadsInsideBorder(chroma, x / 2, y / 2, cbx, cby, 8, 8)) {
        const ptrdiff_t ys = s.yStride;
        const ptrdiff_t cs = s.cStride;
        const ptrdiff_t at = y * ys + x;
        const ptrdiff_t atF = (y + (f.y >> 1)) * ys + x + (f.x >> 1);
        const ptrdiff_t atB = (y + (b.y >> 1)) * ys + x + (b.x >> 1);
        s.dsp.predictBi[(f.x & 1) + 2 * (f.y & 1)][(b.x & 1) + 2 * (b.y & 1)](
            c.cur.y + at, s.yStride, c.fwd.y + atF, c.bwd.y + atB, s.yStride, 16);
        const ptrdiff_t cat = (y / 2) * cs + x / 2;
        const ptrdiff_t catF = (y / 2 + (cfy >> 1)) * cs + x / 2 + (cfx >> 1);
        const ptrdiff_t catB = (y / 2 + (cby >> 1)) * cs + x / 2 + (cbx >> 1);
        s.dsp.predictPairBi[(cfx & 1) + 2 * (cfy & 1)][(cbx & 1) + 2 * (cby & 1)](
            c.cur.u + cat, c.cur.v + cat, s.cStride, c.fwd.u + catF, c.fwd.v + catF, c.bwd.u + catB,
            c.bwd.v + catB, s.cStride, 8);
        return;
    }
    MbMotion m{};
    m.mv[0] = f;
    PredictMb(c, mb, c.fwd, m, false);
    m.mv[0] = b;
    PredictMb(c, mb, c.bwd, m, true);
}

// Most B macroblocks code no residual at all: they skip even the call.
bool Texture(VopContext& c, const Mb& mb, int cbp, int qp, bool fieldDct) {
    return cbp == 0 || Residual(c, mb, cbp, qp, fieldDct);
}

}  // namespace

bool DecodeBMb(VopContext& c, const Mb& mb, int* qp, BPredictors& bp) {
    DecoderState& s = *c.s;
    BitReader& br = c.w->br;
    const int colType = s.ref.type[mb.idx];
    s.curQp[mb.idx] = static_cast<uint8_t>(*qp);
    if (colType == kMbNotCoded) {
        MbMotion m{};
        PredictMb(c, mb, c.fwd, m, false);
        return true;
    }
    int mbType;  // 0 direct, 1 interpolate, 2 backward, 3 forward
    int cbp = 0;
    bool hasDelta = false;
    if (br.Bit()) {
        mbType = 0;
    } else {
        hasDelta = true;
        const bool hasCbp = !br.Bit();
        mbType = -1;
        for (int i = 0; i < 4; ++i) {
            if (br.Bit()) {
                mbType = i;
                break;
            }
        }
        if (mbType < 0) {
            return false;
        }
        if (hasCbp) {
            cbp = static_cast<int>(br.Read(6));
        }
        if (mbType != 0 && cbp) {
            if (br.Bit()) {
                *qp = std::clamp(*qp + (br.Bit() ? 2 : -2), 1, 31);
            }
        }
    }
    s.curQp[mb.idx] = static_cast<uint8_t>(*qp);
    bool fieldDct = false;
    bool fieldPred = false;
    int fsel[2] = {0, 1};
    int bsel[2] = {0, 1};
    if (s.layer.interlaced) {
        if (cbp) {
            fieldDct = br.Bit();
        }
        if (mbType != 0) {
            fieldPred = br.Bit();
            if (fieldPred) {
                if (mbType != 2) {
                    fsel[0] = static_cast<int>(br.Read(1));
                    fsel[1] = static_cast<int>(br.Read(1));
                }
                if (mbType != 3) {
                    bsel[0] = static_cast<int>(br.Read(1));
                    bsel[1] = static_cast<int>(br.Read(1));
                }
            }
        }
    }
    if (mbType == 0) {
        int dx = 0;
        int dy = 0;
        if (hasDelta && (!ReadMvDiff(br, 1, &dx) || !ReadMvDiff(br, 1, &dy))) {
            return false;
        }
        const bool fieldCol = s.ref.field[mb.idx] != 0;
        const bool colIntra = IsIntra(colType);
        const Mv* colMv = s.ref.mv[mb.idx];
        if (!fieldCol && (colIntra || (SameMv(colMv[0], colMv[1]) && SameMv(colMv[0], colMv[2]) &&
                                       SameMv(colMv[0], colMv[3])))) {
            // One co-located vector (nearly every macroblock): one pair of
            // vectors, scaled once, predicts the whole macroblock.
            const Mv col = colIntra ? Mv{0, 0} : colMv[0];
            const int fx = DirectScaleF(col.x, c.trb, c.trd) + dx;
            const int fy = DirectScaleF(col.y, c.trb, c.trd) + dy;
            const int bx = dx == 0 ? DirectScaleB(col.x, c.trb, c.trd) : fx - col.x;
            const int by = dy == 0 ? DirectScaleB(col.y, c.trb, c.trd) : fy - col.y;
            PredictBi(c, mb, {static_cast<int16_t>(fx), static_cast<int16_t>(fy)},
                      {static_cast<int16_t>(bx), static_cast<int16_t>(by)});
            return Texture(c, mb, cbp, *qp, fieldDct);
        }
        MbMotion mf{};
        MbMotion mb2{};
        if (fieldCol) {
            // Field direct: each field scales the co-located field vector by
            // field distances that depend on the field it referenced.
            mf.kind = 2;
            mb2.kind = 2;
            const int tff = s.vop.topFieldFirst;
            for (int i = 0; i < 2; ++i) {
                const int sel = (s.ref.fieldSel[mb.idx] >> i) & 1;
                const Mv colv = s.ref.mv[mb.idx][2 * i];
                const int cx = colv.x;
                const int cy = colv.y / 2;
                const int tpp = tff ? c.trdField - sel + i : c.trdField + sel - i;
                const int tpb = tff ? c.trbField - sel + i : c.trbField + sel - i;
                const int fx = Scale(cx, tpb, tpp) + dx;
                const int fy = Scale(cy, tpb, tpp) + dy;
                const int bx = dx ? fx - cx : Scale(cx, int64_t{tpb} - tpp, tpp);
                const int by = dy ? fy - cy : Scale(cy, int64_t{tpb} - tpp, tpp);
                mf.mv[i] = {static_cast<int16_t>(fx), static_cast<int16_t>(fy)};
                mb2.mv[i] = {static_cast<int16_t>(bx), static_cast<int16_t>(by)};
                mf.fieldSel[i] = sel;
                mb2.fieldSel[i] = i;
            }
            PredictMb(c, mb, c.fwd, mf, false);
            PredictMb(c, mb, c.bwd, mb2, true);
            return Texture(c, mb, cbp, *qp, fieldDct);
        }
        mf.kind = 1;
        mb2.kind = 1;
        Mv prev{};
        for (int k = 0; k < 4; ++k) {
            const Mv col = colMv[k];
            // Blocks that share a vector share its scaling (four 64-bit
            // divisions).
            if (k > 0 && col.x == prev.x && col.y == prev.y) {
                mf.mv[k] = mf.mv[k - 1];
                mb2.mv[k] = mb2.mv[k - 1];
                continue;
            }
            prev = col;
            const int fx = DirectScaleF(col.x, c.trb, c.trd) + dx;
            const int fy = DirectScaleF(col.y, c.trb, c.trd) + dy;
            const int bx = dx == 0 ? DirectScaleB(col.x, c.trb, c.trd) : fx - col.x;
            const int by = dy == 0 ? DirectScaleB(col.y, c.trb, c.trd) : fy - col.y;
            mf.mv[k] = {static_cast<int16_t>(fx), static_cast<int16_t>(fy)};
            mb2.mv[k] = {static_cast<int16_t>(bx), static_cast<int16_t>(by)};
        }
        PredictMb(c, mb, c.fwd, mf, false);
        PredictMb(c, mb, c.bwd, mb2, true);
        return Texture(c, mb, cbp, *qp, fieldDct);
    }
    MbMotion m[2]{};  // forward, backward
    const bool useF = mbType == 1 || mbType == 3;
    const bool useB = mbType == 1 || mbType == 2;
    for (int d = 0; d < 2; ++d) {
        if ((d == 0 && !useF) || (d == 1 && !useB)) {
            continue;
        }
        const int fcode = d == 0 ? s.vop.fcodeF : s.vop.fcodeB;
        if (fieldPred) {
            m[d].kind = 2;
            for (int f = 0; f < 2; ++f) {
                const Mv p = bp.p[d][f];
                if (!ReadVector(br, fcode, p.x, p.y / 2, &m[d].mv[f])) {
                    return false;
                }
                bp.p[d][f] = {m[d].mv[f].x, static_cast<int16_t>(2 * m[d].mv[f].y)};
                m[d].fieldSel[f] = d == 0 ? fsel[f] : bsel[f];
            }
        } else {
            m[d].kind = 0;
            const Mv p = bp.p[d][0];
            if (!ReadVector(br, fcode, p.x, p.y, &m[d].mv[0])) {
                return false;
            }
            bp.p[d][0] = m[d].mv[0];
            bp.p[d][1] = m[d].mv[0];
        }
    }
    if (useF && useB && !fieldPred) {
        PredictBi(c, mb, m[0].mv[0], m[1].mv[0]);
        return Texture(c, mb, cbp, *qp, fieldDct);
    }
    if (useF) {
        PredictMb(c, mb, c.fwd, m[0], false);
    }
    if (useB) {
        PredictMb(c, mb, c.bwd, m[1], useF);
    }
    return Texture(c, mb, cbp, *qp, fieldDct);
}

}  // namespace vdec
