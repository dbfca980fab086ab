#include "decoder/texture.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "decoder/idct.h"
#include "decoder/vlc.h"

namespace vdec {
namespace {

int16_t Sat2048(int v) {
    return static_cast<int16_t>(std::clamp(v, -2048, 2047));
}

// Integer division rounding half away from zero.
int DivRound(int a, int b) {
    return a >= 0 ? (a + b / 2) / b : (a - b / 2) / b;
}

bool UseDcVlc(int dcThr, int qp) {
    static constexpr int kLimit[8] = {32, 13, 15, 17, 19, 21, 23, 0};
    return qp < kLimit[dcThr & 7];
}

// Reads coefficient events into `q` (raster order) from scan position `start`;
// the raster positions written go to `at`, their count to *count.
bool ReadEvents(BitReader& br, const uint8_t* scan, int start, int16_t* q, uint8_t* at,
                int* count) {
    int i = start;
    int n = 0;
    bool ok = true;
    const bool read = ReadCoefEvents<true>(br, [&](int run, int level, bool) {
        i += run;
        if (i > 63) {
            ok = false;
            return false;
        }
        const int pos = scan[i];
        // Table levels need no clamping; escapes may.
        q[pos] = static_cast<int16_t>(
            level >= -2048 && level <= 2047 ? level : std::clamp(level, -2048, 2047));
        at[n++] = static_cast<uint8_t>(pos);
        ++i;
        return true;
    });
    *count = n;
    return read && ok;
}

// The standard's mismatch control: an even sum flips the last coefficient's low bit.
void MismatchControl(int16_t* f) {
    int sum = 0;
    for (int i = 0; i < 64; ++i) {
        sum += f[i];
    }
    if ((sum & 1) == 0) {
        f[63] = static_cast<int16_t>(f[63] ^ 1);
    }
}

int ScaleAc(int c, int qpPred, int qp) {
    if (qpPred == qp || c == 0) {
        return c;
    }
    return DivRound(c * qpPred, qp);
}

}  // namespace

int DcScaler(int qp, bool chroma) {
    if (qp <= 4) {
        return 8;
    }
    if (chroma) {
        return qp <= 24 ? (qp + 13) / 2 : qp - 6;
    }
    if (qp <= 8) {
        return 2 * qp;
    }
    return qp <= 24 ? qp + 8 : 2 * qp - 16;
}

namespace {

// Integer division rounding half away from zero, by a DC scaler (8..46): a
// multiply by the scaler's reciprocal, exact for every dividend a DC
// predictor can hold (|a| <= 2048).
constexpr int kRecipShift = 20;
constexpr std::array<uint32_t, 64> BuildRecip() {
    std::array<uint32_t, 64> r{};
    for (uint32_t b = 1; b < 64; ++b) {
        r[b] = ((1u << kRecipShift) + b - 1) / b;
    }
    return r;
}
constexpr std::array<uint32_t, 64> kRecip = BuildRecip();

int DivRoundScaler(int a, int scaler) {
    const int sign = a >> 31;
    const uint32_t mag =
        static_cast<uint32_t>((a ^ sign) - sign) + static_cast<uint32_t>(scaler / 2);
    const int q = static_cast<int>((mag * kRecip[static_cast<size_t>(scaler)]) >> kRecipShift);
    return (q ^ sign) - sign;
}

// The slot of each raster position among the quantised levels an intra block
// keeps: 0 the DC, 1..7 the rest of the first row, 8..14 the rest of the first
// column, 15 a sink for every other position.
constexpr std::array<uint8_t, 64> BuildEdgeSlots() {
    std::array<uint8_t, 64> e{};
    for (int p = 0; p < 64; ++p) {
        e[static_cast<size_t>(p)] = static_cast<uint8_t>(p < 8 ? p : (p & 7) == 0 ? 7 + p / 8 : 15);
    }
    return e;
}
constexpr std::array<uint8_t, 64> kEdgeSlot = BuildEdgeSlots();

// The MPEG inverse quantiser of intra blocks, from the quantised levels in
// `q` (raster order, AC prediction already applied, q[0] unused).
int DequantIntraMatrix(const Tables& t, int qp, int dc, const int16_t* q, int16_t* out) {
    out[0] = static_cast<int16_t>(dc);
    for (int i = 1; i < 64; ++i) {
        out[i] = Sat2048((2 * q[i] * t.intraMatrix[i] * qp) / 16);
    }
    MismatchControl(out);
    return 8;
}

}  // namespace

IntraMb PrepareIntraMb(const DecoderState& s, int mbx, int mby, int qp, bool acPred) {
    IntraMb m{};
    m.mbx = mbx;
    m.mby = mby;
    m.qp = qp;
    m.acPred = acPred;
    m.dcVlc = UseDcVlc(s.vop.dcThr, qp);
    m.scaler[0] = DcScaler(qp, false);
    m.scaler[1] = DcScaler(qp, true);
    // A neighbour counts when it lies in the picture and in an intra
    // macroblock of this VOP; macroblocks before this one are already decoded.
    auto usable = [&s](int x, int y) {
        if (x < 0 || y < 0) {
            return false;
        }
        const int idx = y * s.mbCols + x;
        return idx >= s.packetStart && IsIntra(s.ref.type[idx]);
    };
    m.usable = kIntraSelf;
    if (usable(mbx - 1, mby)) {
        m.usable |= kIntraLeft;
        m.qpLeft = s.curQp[mby * s.mbCols + mbx - 1];
    }
    if (usable(mbx - 1, mby - 1)) {
        m.usable |= kIntraUpLeft;
    }
    if (usable(mbx, mby - 1)) {
        m.usable |= kIntraUp;
        m.qpUp = s.curQp[(mby - 1) * s.mbCols + mbx];
    }
    return m;
}

int DecodeIntraBlock(BitReader& br, DecoderState& s, const Tables& t, const IntraMb& mb, int block,
                     bool coded, int16_t out[64]) {
    const bool chroma = block >= 4;
    const int qp = mb.qp;
    const bool acPred = mb.acPred;
    // Block grid coordinates and the predictor store of this plane.
    int gx, gy, gw;
    BlockPred* grid;
    if (chroma) {
        gx = mb.mbx;
        gy = mb.mby;
        gw = kMaxMbCols;
        grid = &s.chromaPred[block - 4][0][0];
    } else {
        gx = 2 * mb.mbx + (block & 1);
        gy = 2 * mb.mby + (block >> 1);
        gw = 2 * kMaxMbCols;
        grid = &s.lumaPred[0][0];
    }
    // The macroblock each neighbour (left A, upper left B, upper C) lies in,
    // by block: luminance blocks find some in their own macroblock.
    struct Sources {
        uint8_t a, b, c;
    };
    static constexpr Sources kSources[6] = {
        {kIntraLeft, kIntraUpLeft, kIntraUp}, {kIntraSelf, kIntraUp, kIntraUp},
        {kIntraLeft, kIntraLeft, kIntraSelf}, {kIntraSelf, kIntraSelf, kIntraSelf},
        {kIntraLeft, kIntraUpLeft, kIntraUp}, {kIntraLeft, kIntraUpLeft, kIntraUp},
    };
    const Sources src = kSources[block];
    const bool hasA = (mb.usable & src.a) != 0;
    const bool hasB = (mb.usable & src.b) != 0;
    const bool hasC = (mb.usable & src.c) != 0;
    const BlockPred* pa = hasA ? &grid[gy * gw + gx - 1] : nullptr;
    const BlockPred* pb = hasB ? &grid[(gy - 1) * gw + gx - 1] : nullptr;
    const BlockPred* pc = hasC ? &grid[(gy - 1) * gw + gx] : nullptr;
    const int fa = pa ? pa->dc : 1024;
    const int fb = pb ? pb->dc : 1024;
    const int fc = pc ? pc->dc : 1024;
    // The direction is a coin toss for the branch predictor: the DC
    // predictor is picked by a mask. (|DC| <= 2048: the difference of the
    // gradients cannot overflow.)
    const int aboveMask = (std::abs(fa - fb) - std::abs(fb - fc)) >> 31;
    const bool fromAbove = aboveMask != 0;
    const int dcPred = fa ^ ((fa ^ fc) & aboveMask);

    const int scaler = mb.scaler[chroma ? 1 : 0];
    const bool dcVlc = mb.dcVlc;
    int dcDiff = 0;
    if (dcVlc) {
        // Size, difference and marker lie in the same 32 bits (12 + 12 + 1).
        const uint32_t w = br.Peek(32);
        int len;
        const int size = DcSizeOf(w, chroma, &len);
        if (size < 0) {
            return -1;
        }
        if (size > 0) {
            const int bits = static_cast<int>((w << len) >> (32 - size));
            dcDiff = (bits >> (size - 1)) ? bits : bits - ((1 << size) - 1);
            len += size + (size > 8 ? 1 : 0);
        }
        br.Skip(len);
    }
    int scanKind = kScanZigzag;
    if (s.vop.altScan) {
        scanKind = kScanAltV;
    } else if (acPred) {
        scanKind = fromAbove ? kScanAltH : kScanAltV;
    }
    const uint8_t* scan = t.scan[scanKind];
    const int start = dcVlc ? 1 : 0;
    const BlockPred* pred = acPred ? (fromAbove ? pc : pa) : nullptr;
    int qpPred = 0;
    if (pred != nullptr) {
        const uint8_t from = fromAbove ? src.c : src.a;
        qpPred = from == kIntraSelf ? qp : from == kIntraUp ? mb.qpUp : mb.qpLeft;
    }
    BlockPred& me = grid[gy * gw + gx];

    if (s.layer.quantType != 0) {
        // The MPEG quantiser (rare): levels gathered in a whole block first,
        // as the matrix and the mismatch control need every one.
        alignas(16) int16_t q[64];
        ClearBlock(q);
        uint8_t codedAt[64];
        int codedCount = 0;
        if (coded && !ReadEvents(br, scan, start, q, codedAt, &codedCount)) {
            return -1;
        }
        if (!dcVlc) {
            dcDiff = q[0];
        }
        const int step = fromAbove ? 1 : 8;
        for (int k = 1; pred != nullptr && k < 8; ++k) {
            const int16_t* from = fromAbove ? pred->row : pred->col;
            q[k * step] = Sat2048(q[k * step] + ScaleAc(from[k - 1], qpPred, qp));
        }
        for (int k = 1; k < 8; ++k) {
            me.row[k - 1] = q[k];
            me.col[k - 1] = q[8 * k];
        }
        const int dc = Sat2048((dcDiff + DivRoundScaler(dcPred, scaler)) * scaler);
        me.dc = static_cast<int16_t>(dc);
        return DequantIntraMatrix(t, qp, dc, q, out);
    }

    // The H.263 quantiser: AC levels go straight into `out` dequantised;
    // only the first row and column keep their quantised levels, for the
    // prediction of later blocks. Each event carries both: the quantised
    // level in the high half, the dequantised one in the low half.
    const int mul = 2 * qp;
    const int add = (qp & 1) ? qp : qp - 1;
    // Signs by arithmetic, as in DecodeInterBlock.
    auto dequant = [mul, add](int v) {
        const int sign = v >> 31;
        const int mag = (v ^ sign) - sign;
        const int f = mag == 0 ? 0 : std::min(mul * mag + add, 2047 - sign);
        return (f ^ sign) - sign;
    };
    alignas(16) int16_t edge[16] = {};
    ClearBlock(out);
    int i = start;
    if (coded) {
        bool ok = true;
        // Table levels (at most 27) need no clamping: 2 * 31 * 27 + 31 < 2047.
        const int both = 65536 + mul;
        const bool read = ReadCoefEventsMapped<true>(
            br, kCoefFastIntra.data(), [both, add](int mag) { return mag * both + add; },
            [&dequant](int level) {
                const int c = std::clamp(level, -2048, 2047);
                return c * 65536 + dequant(c);
            },
            [&](int run, int v, bool) {
                i += run;
                if (i > 63) {
                    ok = false;
                    return false;
                }
                const int at = scan[i];
                out[at] = static_cast<int16_t>(v);
                edge[kEdgeSlot[static_cast<size_t>(at)]] = static_cast<int16_t>((v + 0x8000) >> 16);
                ++i;
                return true;
            });
        if (!read || !ok) {
            return -1;
        }
    }
    if (!dcVlc) {
        dcDiff = edge[0];
    }
    // Positions the prediction adds to: 1..7 from above, 8..56 from the left.
    int predStep = 0;
    if (pred != nullptr) {
        predStep = fromAbove ? 1 : 8;
        const int16_t* from = fromAbove ? pred->row : pred->col;
        int16_t* to = fromAbove ? edge + 1 : edge + 8;
        for (int k = 0; k < 7; ++k) {
            to[k] = Sat2048(to[k] + ScaleAc(from[k], qpPred, qp));
            out[(k + 1) * predStep] = static_cast<int16_t>(dequant(to[k]));
        }
    }
    std::memcpy(me.row, edge + 1, sizeof(me.row));
    std::memcpy(me.col, edge + 8, sizeof(me.col));
    const int dc = Sat2048((dcDiff + DivRoundScaler(dcPred, scaler)) * scaler);
    me.dc = static_cast<int16_t>(dc);
    out[0] = static_cast<int16_t>(dc);
    // Coded levels are never 0, so a block with a coded position past scan
    // index 0 or a predicted row or column is not DC-only. Intra blocks are
    // mostly dense: they take the full transform.
    if (i > 1) {
        return 8;
    }
    for (int k = 1; predStep != 0 && k < 8; ++k) {
        if (out[k * predStep] != 0) {
            return 8;
        }
    }
    return 0;
}

namespace {

const int16_t* LevelsOf(ScaledLevels& c, int qp) {
    if (c.qp != qp) {
        const int add = (qp & 1) ? qp : qp - 1;
        for (int m = 0; m < 32; ++m) {
            // At most 2 * 31 * 31 + 31: never near the clamp.
            c.level[m] = static_cast<int16_t>(2 * qp * m + add);
        }
        c.qp = qp;
    }
    return c.level;
}

}  // namespace

int DecodeInterBlock(BitReader& br, const DecoderState& s, const Tables& t, int qp,
                     ScaledLevels& scaled, int16_t out[64]) {
    // Only the coded positions are dequantised; most of a block is zero.
    ClearBlock(out);
    const int scanKind = s.vop.altScan ? kScanAltV : kScanZigzag;
    const uint8_t* scan = t.scan[scanKind];
    const int add = (qp & 1) ? qp : qp - 1;
    int i = 0;
    if (s.layer.quantType == 0) {
        const int mul = 2 * qp;
        // Levels of the full path (escapes): dequantised here and clamped.
        // Negative values saturate at -2048, positive ones at 2047.
        auto dequant = [mul, add](int level) {
            const int sign = level >> 31;
            const int mag = (level ^ sign) - sign;
            const int f = std::min(mul * std::min(mag, 2048) + add, 2047 - sign);
            return (f ^ sign) - sign;
        };
        bool ok = true;
        const bool read = ReadCoefEventsMapped<false>(
            br, kCoefFastInter.data(), [lut = LevelsOf(scaled, qp)](int mag) { return lut[mag]; },
            dequant,
            [&](int run, int value, bool) {
                i += run;
                if (i > 63) {
                    ok = false;
                    return false;
                }
                out[scan[i]] = static_cast<int16_t>(value);
                ++i;
                return true;
            });
        if (!read || !ok) {
            return -1;
        }
        // Scan index 0 is position 0 in every scan: the DC alone.
        return i == 1 ? 0 : t.scanRows[scanKind][i - 1];
    }
    int sum = 0;
    for (;;) {
        const Coef c = ReadCoefFast(br, false);
        if (c.level == 0) {
            return -1;
        }
        i += c.run;
        if (i > 63) {
            return -1;
        }
        const int v = std::clamp(c.level, -2048, 2047);
        const int pos = scan[i];
        out[pos] = Sat2048(((2 * v + (v > 0 ? 1 : -1)) * t.interMatrix[pos] * qp) / 16);
        sum += out[pos];
        if (c.last) {
            break;
        }
        ++i;
    }
    if ((sum & 1) == 0) {
        // The standard's mismatch control: an even sum flips the last coefficient's low bit.
        out[63] = static_cast<int16_t>(out[63] ^ 1);
    }
    return 8;
}

}  // namespace vdec
