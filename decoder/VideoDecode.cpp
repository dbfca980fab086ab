/*
 * Decodes MPEG-4 pictures, or JPEG ones in a mode of its own, entirely in buffers the caller
 * provides. VideoDecode dispatches on the command: the caller asks for the sizes, runs Init on its
 * buffers, then decodes one picture per call. Decode parses the headers, picks the picture stores,
 * decodes the macroblocks and lets Render convert the picture that is due. Stores A and C take
 * turns as references, steered by refToggle, and store B takes the B pictures. Serial numbers on
 * the stores let Render write only the macroblock rows that changed.
 */
#include "decoder/VideoDecode.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "decoder/dsp.h"
#include "decoder/headers.h"
#include "decoder/jpeg_mode.h"
#include "decoder/macroblock.h"
#include "decoder/motion.h"
#include "decoder/output.h"
#include "decoder/postproc.h"
#include "decoder/state.h"

namespace vdec {
namespace {

// Rounds up to a multiple of 16: 33 becomes 48. The JPEG state lies right behind the decoder state
// and so starts on a 16-byte boundary too.
constexpr size_t Round16(size_t n) {
    return (n + 15) & ~size_t{15};
}
constexpr size_t kStateBytes = Round16(sizeof(DecoderState));

// Both sides must be multiples of 16 because the picture is handled in whole macroblocks; Init
// divides by 16 and keeps no remainder.
bool ValidSize(int w, int h) {
    return w >= 16 && h >= 16 && w <= kMaxWidth && h <= kMaxHeight && w % 16 == 0 && h % 16 == 0;
}

// Time distances for the direct mode; a damaged stream may name any times.
int ClampTime(int64_t t) {
    // The limit of 1048576 either way makes the narrowing to int lossless.
    return static_cast<int>(std::clamp<int64_t>(t, -(1 << 20), 1 << 20));
}

bool Aligned(const void* p, size_t a) {
    return (reinterpret_cast<uintptr_t>(p) % a) == 0;
}

// Pointers into the caller's buffers; nothing here is owned, and the record is rebuilt for each
// call that needs it.
struct Instance {
    DecoderState* s;
    Tables* t;
    Work* w;
    uint8_t* jpeg;
};

// The instance that a record's buffers name, or false when they do not hold one.
bool InstanceOf(const VideoDecodeInit* init, Instance* out) {
    if (init == nullptr) {
        return false;
    }
    // Null and misaligned buffers are turned away first, because the test of the magic below
    // already reads the memory as a DecoderState.
    for (int i = kBufState; i <= kBufBitReader; ++i) {
        if (init->buffers[i] == nullptr || !Aligned(init->buffers[i], 16)) {
            return false;
        }
    }
    auto* s = static_cast<DecoderState*>(init->buffers[kBufState]);
    // Init writes the magic, so buffers that it has not set up are refused here.
    if (s->magic != kStateMagic) {
        return false;
    }
    out->s = s;
    out->t = static_cast<Tables*>(init->buffers[kBufTables]);
    out->w = static_cast<Work*>(init->buffers[kBufBitReader]);
    out->jpeg = static_cast<uint8_t*>(init->buffers[kBufState]) + kStateBytes;
    return true;
}

size_t JpegBytes(int w, int h) {
    return JpegModeStateBytes(w, h);
}

// A store holds Y, U and V one after the other, each with a border on all sides. The returned
// pointers name the first picture sample inside the border, so a motion vector that points a
// little outside the picture still reads from the store.
Frame StoreFrame(const DecoderState& s, void* buffer) {
    auto* base = static_cast<uint8_t*>(buffer);
    uint8_t* u = base + static_cast<size_t>(s.yStride) * static_cast<size_t>(s.yRows);
    uint8_t* v = u + static_cast<size_t>(s.cStride) * static_cast<size_t>(s.cRows);
    return {base + kLumaBorder * s.yStride + kLumaBorder,
            u + kChromaBorder * s.cStride + kChromaBorder,
            v + kChromaBorder * s.cStride + kChromaBorder};
}

// Luma 16 with chroma 128 is black in video range. U and V are neighbours, so one call fills both,
// and the borders are filled along with the picture.
void FillBlack(const DecoderState& s, void* buffer) {
    auto* base = static_cast<uint8_t*>(buffer);
    const size_t luma = static_cast<size_t>(s.yStride) * static_cast<size_t>(s.yRows);
    const size_t chroma = static_cast<size_t>(s.cStride) * static_cast<size_t>(s.cRows);
    std::memset(base, 16, luma);
    std::memset(base + luma, 128, 2 * chroma);
}

// A number outside the range keeps the format but sets rowSign to 1. After a bottom-up format, a
// call with 0 therefore makes EffectiveFormat answer with the top-down twin.
void SelectFormat(DecoderState& s, int format) {
    if (format >= 1 && format <= kOutputFormatCount) {
        s.format = format;
        s.rowSign = IsBottomUp(format) ? -1 : 1;
    } else {
        s.rowSign = 1;
    }
}

// The conversion actually applied: a bottom-up format whose row order was
// switched to top-down converts like its top-down twin.
int EffectiveFormat(const DecoderState& s) {
    if (s.format == 0) {
        return 0;
    }
    return s.rowSign > 0 ? TopDownTwin(s.format) : s.format;
}

int32_t Init(const VideoDecodeInit* init, const void* param2) {
    if (init == nullptr || !ValidSize(init->width, init->height)) {
        return VDEC_BAD_VALUE;
    }
    for (int i = 0; i < kBufferCount; ++i) {
        if (init->buffers[i] == nullptr) {
            return VDEC_BAD_VALUE;
        }
    }
    for (int i = kBufState; i <= kBufBitReader; ++i) {
        if (!Aligned(init->buffers[i], 16)) {
            return VDEC_BAD_VALUE;
        }
    }
    const int w = init->width;
    const int h = init->height;
    // Nothing is taken from the caller's zeroing: every field starts here.
    // The JPEG mode's picture planes (half a megabyte at D1, and no caller
    // selects the mode) are zeroed before its first picture instead.
    std::memset(init->buffers[kBufState], 0, kStateBytes + kJpegModeHeaderBytes);
    std::memset(init->buffers[kBufTables], 0, sizeof(Tables));
    std::memset(init->buffers[kBufBitReader], 0, sizeof(Work));
    // The objects are constructed in the caller's memory, and nothing is allocated; that is why
    // the release command has nothing to free.
    auto* s = new (init->buffers[kBufState]) DecoderState{};
    auto* t = new (init->buffers[kBufTables]) Tables{};
    new (init->buffers[kBufBitReader]) Work{};
    s->magic = kStateMagic;
    s->dsp = InstanceDsp();
    s->width = w;
    s->height = h;
    // These values hold until a layer header replaces them. With them, and with layerOk set, a
    // stream may begin directly at a VOP start code.
    s->layer.verid = 1;
    s->layer.quantPrecision = 5;
    s->layer.bitsPerPixel = 8;
    s->layer.complexityDisable = 1;
    s->layer.resyncDisable = 1;
    s->layer.timeResolution = 15;
    s->layer.timeBits = TimeBits(15);
    s->layer.width = w;
    s->layer.height = h;
    s->layerOk = 1;
    // For 352 x 288 this gives 22 columns, 18 rows and 396 macroblocks.
    s->mbCols = w / 16;
    s->mbRows = h / 16;
    s->mbCount = s->mbCols * s->mbRows;
    s->yStride = w + 2 * kLumaBorder;
    s->yRows = h + 2 * kLumaBorder;
    s->cStride = s->yStride / 2;
    s->cRows = s->yRows / 2;
    InitTables(t);
    // MPEG-4 takes 1024, which is 128 * 8 for 8-bit samples, as the DC of a neighbour that is not
    // available, so the predictors start there and not at 0.
    for (auto& row : s->lumaPred) {
        for (auto& p : row) {
            p.dc = 1024;
        }
    }
    for (auto& plane : s->chromaPred) {
        for (auto& row : plane) {
            for (auto& p : row) {
                p.dc = 1024;
            }
        }
    }
    for (int i = 0; i < s->mbCount; ++i) {
        s->ref.type[i] = kMbNotCoded;
    }
    // With 1 the next reference is decoded into store A and predicted from store C. The stores are
    // filled with black because a P picture is accepted even before a reference has been decoded.
    s->refToggle = 1;
    for (int i = kBufStoreB; i <= kBufStoreC; ++i) {
        FillBlack(*s, init->buffers[i]);
    }
    SelectFormat(*s, init->format);
    // Nonzero shows each picture as soon as it is decoded; 0, also used when param2 is null, shows
    // the pictures in display order.
    s->decodeOrder = param2 != nullptr ? *static_cast<const int32_t*>(param2) : 0;
    s->mode = init->mode;
    return VDEC_OK;
}

uint64_t AllBands(const DecoderState& s) {
    // One bit per macroblock row: 18 rows give 0x3FFFF. 64 rows need a case of their own, since
    // shifting a 64-bit value by 64 is undefined.
    return s.mbRows >= 64 ? ~uint64_t{0} : (uint64_t{1} << s.mbRows) - 1;
}

// The bands of the picture in `store` that differ from what the caller's
// buffer holds: none when it holds this very picture, those changed since
// the forward reference when it holds that, else all.
uint64_t BandsToWrite(const DecoderState& s, const VideoDecodeFrame& f, int format, int store) {
    // The caller's buffer can be relied on only if the caller says it was kept and the address,
    // stride and format are those of the last output. A shownSerial of 0 means that nothing has
    // been written yet.
    const bool same = f.keep && !s.postprocOn && s.shownSerial != 0 &&
                      f.picture == s.shownPicture && f.stride == s.shownStride &&
                      format == s.shownFormat;
    if (!same) {
        return AllBands(s);
    }
    if (s.shownSerial == s.storeSerial[store]) {
        return 0;
    }
    // With serial 1 in the caller's buffer and a store holding serial 2 predicted from it, only
    // the rows marked as changed in that store need writing.
    if (s.shownSerial == s.storeFwdSerial[store]) {
        return s.storeChanged[store];
    }
    return AllBands(s);
}

void Render(DecoderState& s, const VideoDecodeInit& init, VideoDecodeFrame& f, int store) {
    const int format = EffectiveFormat(s);
    // A store not yet decoded is no error: the call succeeds and f.shown stays 0, as happens for
    // the first reference in display order.
    if (!f.render || format == 0 || !s.storeValid[store]) {
        return;
    }
    const Frame fr = StoreFrame(s, init.buffers[store]);
    Planes planes{fr.y, fr.u, fr.v, s.yStride, s.cStride, s.width, s.height};
    // The filter uses the quantiser map kept with this store, because the picture shown may be
    // older than the one just decoded. The conversion then reads from the postprocessing buffer.
    if (s.postprocOn) {
        auto* pp = static_cast<uint8_t*>(init.buffers[kBufPostproc]);
        PostProcess(s.dsp, planes, pp, s.qpMap[store], s.mbCols, s.postprocMask);
        planes = PostprocPlanes(pp, s.width, s.height);
    }
    const uint64_t bands =
        format == VDEC_OUT_YV12 ? AllBands(s) : BandsToWrite(s, f, format, store);
    // The record of what the caller's buffer holds is renewed only after a successful conversion;
    // the next BandsToWrite compares against it.
    if (ConvertPictureBands(s.dsp, format, planes, f.picture, f.stride, bands)) {
        f.shown = 1;
        f.changedBands = bands;
        s.shownSerial = s.storeSerial[store];
        s.shownPicture = f.picture;
        s.shownStride = f.stride;
        s.shownFormat = format;
    }
}

// Records what the picture just decoded into `cur` holds against `fwd`.
void MarkStore(DecoderState& s, int cur, int fwd, bool reference) {
    // Serials start at 1, which leaves 0 for "nothing shown" and -1 for "no forward picture to
    // compare with".
    s.storeSerial[cur] = ++s.serialCounter;
    if (!reference) {
        s.storeFwdSerial[cur] = -1;
        s.storeChanged[cur] = AllBands(s);
        return;
    }
    s.storeFwdSerial[cur] = s.storeValid[fwd] ? s.storeSerial[fwd] : -1;
    // A row counts as changed as soon as one of its macroblocks is not flagged the same as in the
    // forward reference.
    uint64_t changed = 0;
    const uint8_t* same = s.sameAsFwd[cur];
    for (int row = 0; row < s.mbRows; ++row, same += s.mbCols) {
        for (int col = 0; col < s.mbCols; ++col) {
            if (!same[col]) {
                changed |= uint64_t{1} << row;
                break;
            }
        }
    }
    s.storeChanged[cur] = changed;
}

int32_t DecodeJpeg(const Instance& in, const VideoDecodeInit& init, VideoDecodeFrame& f) {
    DecoderState& s = *in.s;
    // Init cleared only the header part of the JPEG state, so the first picture clears the rest,
    // from the end of the header on.
    if (!s.jpegPlanesClear) {
        std::memset(in.jpeg + kJpegModeHeaderBytes, 0,
                    JpegBytes(s.width, s.height) - kJpegModeHeaderBytes);
        s.jpegPlanesClear = 1;
    }
    const int rc = JpegModeDecode(s.dsp, in.jpeg, JpegBytes(s.width, s.height), f.bitstream,
                                  f.length, f.render ? f.picture : nullptr, f.stride, s.width,
                                  s.height, EffectiveFormat(s));
    (void)init;
    if (rc != VDEC_OK) {
        return rc;
    }
    f.result = JpegModeErrorFlag(in.jpeg, JpegBytes(s.width, s.height));
    f.shown = f.render && f.picture != nullptr && EffectiveFormat(s) != 0 ? 1 : 0;
    ++s.frameCounter;
    return VDEC_OK;
}

int32_t Decode(VideoDecodeFrame* f, const VideoDecodeInit* init) {
    Instance in{};
    if (f == nullptr || !InstanceOf(init, &in)) {
        return VDEC_BAD_VALUE;
    }
    for (int i = kBufStoreB; i <= kBufPostproc; ++i) {
        if (init->buffers[i] == nullptr) {
            return VDEC_BAD_VALUE;
        }
    }
    DecoderState& s = *in.s;
    // Set before the checks below, so that a call refused by them does not leave the results of an
    // earlier picture in the record.
    f->result = 0;
    f->shown = 0;
    f->vopType = -1;
    const int format = EffectiveFormat(s);
    // The output buffer is checked before anything is decoded, so a refused call leaves the
    // references and times as they were. A negative capacity is caught before the cast, which
    // would turn it into a huge size.
    if (f->render && format != 0) {
        const size_t need = PictureBytes(format, s.width, s.height, f->stride);
        if (f->picture == nullptr || need == 0 || f->capacity < 0 ||
            static_cast<size_t>(f->capacity) < need ||
            (format <= VDEC_OUT_YV12 && f->stride < s.width)) {
            return VDEC_BAD_VALUE;
        }
    }
    if (s.mode == VDEC_MODE_JPEG) {
        return DecodeJpeg(in, *init, *f);
    }
    if (s.mode != VDEC_MODE_MPEG4 || f->bitstream == nullptr || f->length <= 0) {
        return VDEC_BAD_STREAM;
    }
    BitReader& br = in.w->br;
    br.Reset(f->bitstream, static_cast<size_t>(f->length));
    // The first video object, layer, GOV or VOP start code.
    long at = 0;
    for (;;) {
        at = FindStartCode(f->bitstream, f->length, at);
        if (at < 0) {
            return VDEC_BAD_STREAM;
        }
        const uint8_t code = f->bitstream[at + 3];
        if (code <= 0x2F || code == 0xB3 || code == 0xB6) {
            break;
        }
        // Steps past the code just rejected; otherwise the search would find the same one again.
        ++at;
    }
    br.pos = static_cast<size_t>(at) * 8;
    StreamHeaders hdr;
    const HeaderResult hr = ParseUpToVop(br, &s.layer, in.t, &hdr);
    // The verdict lasts beyond this call: after a bad layer, pictures without a layer header are
    // refused too, until a layer of the right size arrives.
    if (hdr.layerSeen || hr != HeaderResult::kOk) {
        // A layer whose size differs from the buffers' would write past them.
        s.layerOk =
            hr == HeaderResult::kOk && s.layer.width == s.width && s.layer.height == s.height;
    }
    if (hr != HeaderResult::kOk || !s.layerOk) {
        return VDEC_BAD_STREAM;
    }
    Vop vop{};
    if (ParseVop(br, s.layer, &vop) != HeaderResult::kOk) {
        return VDEC_BAD_STREAM;
    }
    // A B picture is predicted from two references, so both must have been decoded.
    if (vop.type == kVopB && s.refsDecoded < 2) {
        return VDEC_BAD_STREAM;
    }
    if (hdr.govSeen) {
        s.timeBase = hdr.govSeconds;
    }
    s.vop = vop;
    f->vopType = vop.type;
    const int64_t res = s.layer.timeResolution > 0 ? s.layer.timeResolution : 1;
    if (!vop.coded) {
        // Nothing changes: the newest reference is shown again.
        const int newest = s.refToggle == 1 ? kBufStoreC : kBufStoreA;
        Render(s, *init, *f, newest);
        ++s.frameCounter;
        return VDEC_OK;
    }
    int curIdx;
    int fwdIdx;
    int bwdIdx;
    int trb = 0;
    int trd = 0;
    int trbField = 0;
    int trdField = 0;
    if (vop.type == kVopB) {
        curIdx = kBufStoreB;
        fwdIdx = s.refToggle == 1 ? kBufStoreA : kBufStoreC;
        bwdIdx = s.refToggle == 1 ? kBufStoreC : kBufStoreA;
        // The newer reference has already moved timeBase on, so a B picture counts from the base
        // before it. With references at times 0 and 3 and the B picture at 1, trb is 1 and trd is
        // 3.
        const int64_t t = (s.prevTimeBase + vop.moduloTime) * res + vop.timeIncrement;
        trb = ClampTime(t - s.prevRefTime);
        trd = ClampTime(s.lastRefTime - s.prevRefTime);
        // The first B picture's distance from its earlier reference is taken as the length of a
        // frame and kept from then on.
        if (s.framePeriod <= 0) {
            s.framePeriod = trb > 0 ? trb : 1;
        }
        // Field distances: frame times rounded to whole frames, doubled.
        const int64_t p = s.framePeriod;
        // Rounds to the nearest frame, for negative times as well. With a period of 1001 and times
        // 0, 1001 and 3003 the frames are 0, 1 and 3, so trbField is 2 and trdField is 6.
        auto frames = [p](int64_t v) { return v >= 0 ? (v + p / 2) / p : (v - p / 2) / p; };
        trdField = ClampTime((frames(s.lastRefTime) - frames(s.prevRefTime)) * 2);
        trbField = ClampTime((frames(t) - frames(s.prevRefTime)) * 2);
    } else {
        // The new reference overwrites the older one and is predicted from the newest. The old
        // times must be saved before they are replaced, as B pictures that follow measure from
        // them.
        curIdx = s.refToggle == 1 ? kBufStoreA : kBufStoreC;
        fwdIdx = s.refToggle == 1 ? kBufStoreC : kBufStoreA;
        bwdIdx = curIdx;
        s.prevTimeBase = s.timeBase;
        s.timeBase += vop.moduloTime;
        s.prevRefTime = s.lastRefTime;
        s.lastRefTime = s.timeBase * res + vop.timeIncrement;
    }
    VopContext c{};
    c.s = &s;
    c.t = in.t;
    c.w = in.w;
    c.cur = StoreFrame(s, init->buffers[curIdx]);
    c.fwd = StoreFrame(s, init->buffers[fwdIdx]);
    c.bwd = StoreFrame(s, init->buffers[bwdIdx]);
    c.trb = trb;
    c.trd = trd;
    c.trbField = trbField;
    c.trdField = trdField;
    // Only references are compared with their forward picture; for a B picture these pointers stay
    // null and MarkStore marks every row as changed.
    if (vop.type != kVopB) {
        c.curSame = s.sameAsFwd[curIdx];
        c.fwdSame = s.sameAsFwd[fwdIdx];
    }
    s.errorFlag = 0;
    const bool fwdWasValid = s.storeValid[fwdIdx] != 0;
    DecodeMacroblocks(c);
    // curQp belongs to the picture being decoded, while this one may be shown only after the next;
    // its map is therefore kept with its store.
    std::memcpy(s.qpMap[curIdx], s.curQp, sizeof(s.curQp));
    s.storeValid[curIdx] = 1;
    MarkStore(s, curIdx, fwdIdx, vop.type != kVopB && fwdWasValid);
    int show = curIdx;
    if (vop.type != kVopB) {
        // Later pictures may predict from beyond the edges of a reference, so its borders are
        // filled now. No picture is predicted from store B, which is why B pictures skip this.
        ExtendPlane(c.cur.y, s.yStride, s.width, s.height, kLumaBorder);
        ExtendPlane(c.cur.u, s.cStride, s.width / 2, s.height / 2, kChromaBorder);
        ExtendPlane(c.cur.v, s.cStride, s.width / 2, s.height / 2, kChromaBorder);
        s.refToggle ^= 1;
        if (s.refsDecoded < 2) {
            ++s.refsDecoded;
        }
        // In display order a reference waits until the next one arrives. Decoding I0 P3 B1 B2 P6
        // shows nothing, I0, B1, B2 and P3.
        if (!s.decodeOrder) {
            show = fwdIdx;
        }
    }
    Render(s, *init, *f, show);
    ++s.frameCounter;
    f->result = s.errorFlag;
    return VDEC_OK;
}

}  // namespace

void QueryMemory(int width, int height, int32_t sizes[kBufferCount]) {
    const int w = width;
    const int h = height;
    // For 352 x 288 a store takes 416 * 352 + 2 * 240 * 208 = 246272 bytes. The sizes include no
    // room for alignment; Init expects the state, tables and bit reader buffers on 16-byte
    // boundaries.
    const int store = (w + 64) * (h + 64) + 2 * (w / 2 + 64) * (h / 2 + 64);
    sizes[kBufStoreB] = store;
    sizes[kBufStoreA] = store;
    sizes[kBufStoreC] = store;
    sizes[kBufPostproc] = w * h + 2 * ((w * h) / 4);
    sizes[kBufState] = static_cast<int32_t>(kStateBytes + JpegBytes(w, h));
    sizes[kBufTables] = static_cast<int32_t>(sizeof(Tables));
    sizes[kBufBitReader] = static_cast<int32_t>(sizeof(Work));
}

int32_t VideoDecode(const void* handle, uint32_t command, void* param1, void* param2) {
    // The handle is only tested for null. The instance is found through the init record, which
    // comes in param1 or param2 depending on the command.
    if (handle == nullptr) {
        return VDEC_BAD_VALUE;
    }
    switch (command) {
        case VDEC_CMD_QUERY_MEMORY: {
            const auto* init = static_cast<const VideoDecodeInit*>(param1);
            auto* mem = static_cast<VideoDecodeMemory*>(param2);
            if (init == nullptr || mem == nullptr || !ValidSize(init->width, init->height)) {
                return VDEC_BAD_VALUE;
            }
            QueryMemory(init->width, init->height, mem->sizes);
            return VDEC_OK;
        }
        case VDEC_CMD_INIT:
            return Init(static_cast<const VideoDecodeInit*>(param1), param2);
        case VDEC_CMD_RELEASE:
        case VDEC_CMD_NOP:
            return VDEC_OK;
        case VDEC_CMD_POSTPROC: {
            Instance in{};
            if (param1 == nullptr ||
                !InstanceOf(static_cast<const VideoDecodeInit*>(param2), &in)) {
                return VDEC_BAD_VALUE;
            }
            // A level without a mask is refused and the present setting stays; a mask of 0
            // switches the filter off.
            const int mask = PostprocMaskForLevel(*static_cast<const int32_t*>(param1));
            if (mask < 0) {
                return VDEC_BAD_VALUE;
            }
            in.s->postprocOn = mask != 0;
            in.s->postprocMask = mask;
            return VDEC_OK;
        }
        case VDEC_CMD_OUTPUT_FORMAT: {
            Instance in{};
            const auto* init = static_cast<const VideoDecodeInit*>(param1);
            if (!InstanceOf(init, &in)) {
                return VDEC_BAD_VALUE;
            }
            SelectFormat(*in.s, init->format);
            return VDEC_OK;
        }
        case VDEC_CMD_PROBE_SIZE: {
            // Holds the stream length on entry and the probed size on return; on failure the
            // length is left in place.
            auto* io = static_cast<int32_t*>(param2);
            if (param1 == nullptr || io == nullptr) {
                return VDEC_BAD_VALUE;
            }
            const int32_t size = ProbeSize(static_cast<const uint8_t*>(param1), *io);
            if (size < 0) {
                return VDEC_BAD_STREAM;
            }
            *io = size;
            return VDEC_OK;
        }
        case VDEC_CMD_QUERY:
            return VDEC_QUERY_ANSWER;
        // Any other command number is taken as a request to decode a picture.
        default:
            return Decode(static_cast<VideoDecodeFrame*>(param1),
                          static_cast<const VideoDecodeInit*>(param2));
    }
}

}  // namespace vdec
