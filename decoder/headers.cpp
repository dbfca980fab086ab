/*
 * Parses the MPEG-4 headers that precede macroblock data and prepares the scan and matrix tables.
 * ParseUpToVop hops from start code to start code, hands layer and GOV headers to their parsers
 * and stops on the VOP start code, where ParseVop takes over. ParseVop needs the Layer filled
 * before it, because field widths and optional fields depend on it. ProbeSize runs the same layer
 * parser on scratch records to learn the picture size. Reads past the end give zeros, so
 * truncation is tested at a few points instead of after each field.
 */
#include "decoder/headers.h"

#include <algorithm>
#include <cstring>

namespace vdec {
namespace {

// Maps a position in stream order to a raster index, row * 8 + column: entry 2 is 8, which is row
// 1, column 0.
constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr uint8_t kAltVertical[64] = {
    0,  8,  16, 24, 1,  9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49, 41, 33, 26, 18, 3,  11,
    4,  12, 19, 27, 34, 42, 50, 58, 35, 43, 51, 59, 20, 28, 5,  13, 6,  14, 21, 29, 36, 44,
    52, 60, 37, 45, 53, 61, 22, 30, 7,  15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63};

constexpr uint8_t kDefaultIntra[64] = {
    8,  17, 18, 19, 21, 23, 25, 27, 17, 18, 19, 21, 23, 25, 27, 28, 20, 21, 22, 23, 24, 26,
    28, 30, 21, 22, 23, 24, 26, 28, 30, 32, 22, 23, 24, 26, 28, 30, 32, 35, 23, 24, 26, 28,
    30, 32, 35, 38, 25, 26, 28, 30, 32, 35, 38, 41, 27, 28, 30, 32, 35, 38, 41, 45};

constexpr uint8_t kDefaultInter[64] = {
    16, 17, 18, 19, 20, 21, 22, 23, 17, 18, 19, 20, 21, 22, 23, 24, 18, 19, 20, 21, 22, 23,
    24, 25, 19, 20, 21, 22, 23, 24, 26, 27, 20, 21, 22, 23, 25, 26, 27, 28, 21, 22, 23, 24,
    26, 27, 28, 30, 22, 23, 24, 26, 27, 28, 30, 31, 23, 24, 25, 27, 28, 30, 31, 33};

// Returns the byte after the 00 00 01 prefix, or -1 when the reader is unaligned or not on a
// prefix. The reader does not move, so callers skip the 32 bits themselves.
int StartCodeAt(const BitReader& br) {
    if (!br.Aligned() || br.Peek(24) != 1) {
        return -1;
    }
    return static_cast<int>(br.Peek(32) & 0xFF);
}

// Moves the reader to the next byte-aligned start code; false when none follows.
bool SeekStartCode(BitReader& br) {
    br.Align();
    const long at =
        FindStartCode(br.data, static_cast<long>(br.length), static_cast<long>(br.pos >> 3));
    if (at < 0) {
        br.pos = br.length * 8;
        return false;
    }
    br.pos = static_cast<size_t>(at) * 8;
    return true;
}

// Values arrive in zigzag order and a zero byte ends the list early; the last value then fills the
// remaining positions. The bytes 8, 17, 0 put 8 at raster index 0 and 17 everywhere else. A full
// list of 64 has no terminator.
void ReadMatrix(BitReader& br, uint8_t* matrix) {
    int last = 0;
    int i = 0;
    for (; i < 64; ++i) {
        const int v = static_cast<int>(br.Read(8));
        if (v == 0) {
            break;
        }
        last = v;
        matrix[kZigzag[i]] = static_cast<uint8_t>(v);
    }
    for (; i < 64; ++i) {
        matrix[kZigzag[i]] = static_cast<uint8_t>(last);
    }
}

HeaderResult ParseGov(BitReader& br, StreamHeaders* out) {
    br.Skip(32);
    const int hours = static_cast<int>(br.Read(5));
    const int minutes = static_cast<int>(br.Read(6));
    br.Marker();
    const int seconds = static_cast<int>(br.Read(6));
    br.Skip(2);  // closed_gov, broken_link
    out->govSeen = true;
    // Time of day in seconds: 1:02:03 gives 3600 + 120 + 3 = 3723.
    out->govSeconds = hours * 3600 + minutes * 60 + seconds;
    return HeaderResult::kOk;
}

}  // namespace

void InitTables(Tables* t) {
    std::memcpy(t->scan[kScanZigzag], kZigzag, 64);
    std::memcpy(t->scan[kScanAltV], kAltVertical, 64);
    // The horizontal scan is the vertical one transposed.
    for (int i = 0; i < 64; ++i) {
        const int p = kAltVertical[i];
        // Swaps row and column: p = 8 (row 1, column 0) becomes 1 (row 0, column 1).
        t->scan[kScanAltH][i] = static_cast<uint8_t>((p % 8) * 8 + p / 8);
    }
    std::memcpy(t->intraMatrix, kDefaultIntra, 64);
    std::memcpy(t->interMatrix, kDefaultInter, 64);
    for (int k = 0; k < 3; ++k) {
        int rows = 1;
        for (int i = 0; i < 64; ++i) {
            // A running maximum: scanRows[k][i] is the number of leading rows that scan positions
            // 0 to i can touch. In zigzag order position 3 is raster 16, giving 3 rows, and
            // position 4 is raster 9, which leaves it at 3.
            rows = std::max(rows, t->scan[k][i] / 8 + 1);
            t->scanRows[k][i] = static_cast<uint8_t>(rows);
        }
    }
}

// Smallest n from 1 to 16 with 2^n at least the resolution: 25 gives 5, since 16 is too small and
// 32 suffices. Resolutions 0 and 1 give 1.
int TimeBits(int resolution) {
    int n = 1;
    while (n < 16 && (1 << n) < resolution) {
        ++n;
    }
    return n;
}

long FindStartCode(const uint8_t* data, long length, long from) {
    // The bound demands a fourth byte, so a reported start code has a readable code value.
    for (long i = from < 0 ? 0 : from; i + 3 < length; ++i) {
        // A byte above 1 cannot belong to a prefix starting at i, i + 1 or i + 2, so with the
        // loop's own increment the search advances three bytes.
        if (data[i + 2] > 1) {
            i += 2;
            continue;
        }
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            return i;
        }
    }
    return -1;
}

// Accepts a layer header, optionally preceded by a video object start code. Fields collect in a
// copy that is also stored on the failures from the shape test onwards, which lets ProbeSize read
// a size from a layer that cannot be decoded. A failure before that leaves *layer as it was.
HeaderResult ParseLayer(BitReader& br, Layer* layer, Tables* tables) {
    int code = StartCodeAt(br);
    if (code >= 0x00 && code <= 0x1F) {
        br.Skip(32);
        code = StartCodeAt(br);
    }
    if (code < 0x20 || code > 0x2F) {
        return HeaderResult::kFail;
    }
    br.Skip(32);
    Layer l = *layer;
    br.Skip(1 + 8);  // random_accessible_vol, video_object_type_indication
    if (br.Bit()) {
        l.verid = static_cast<int>(br.Read(4));
        br.Skip(3);
    } else {
        l.verid = 1;
    }
    // The value 15 means that the pixel aspect ratio follows as two explicit 8-bit numbers.
    if (br.Read(4) == 15) {
        br.Skip(16);
    }
    if (br.Bit()) {
        const int chroma = static_cast<int>(br.Read(2));
        l.lowDelay = static_cast<int>(br.Read(1));
        if (br.Bit()) {
            br.Skip(79);
        }
        // The value 1 is 4:2:0, the layout with chroma planes of half the width and height.
        if (chroma != 1) {
            return HeaderResult::kFail;
        }
    }
    l.shape = static_cast<int>(br.Read(2));
    if (l.shape != 0) {
        // Only rectangular layers are decoded.
        *layer = l;
        return HeaderResult::kFail;
    }
    br.Marker();
    l.timeResolution = static_cast<int>(br.Read(16));
    l.timeBits = TimeBits(l.timeResolution);
    br.Marker();
    // A fixed VOP rate carries its increment in timeBits bits, so that width must be known before
    // this point.
    if (br.Bit()) {
        br.Skip(l.timeBits);
    }
    br.Marker();
    l.width = static_cast<int>(br.Read(13));
    br.Marker();
    l.height = static_cast<int>(br.Read(13));
    br.Marker();
    l.interlaced = static_cast<int>(br.Read(1));
    br.Skip(1);  // obmc_disable
    // The field is one bit wide in version 1 layers and two bits in later ones; a wrong width
    // would shift the fields after it.
    l.spriteEnable = static_cast<int>(br.Read(l.verid == 1 ? 1 : 2));
    if (l.spriteEnable != 0) {
        *layer = l;
        return HeaderResult::kFail;
    }
    if (br.Bit()) {
        l.quantPrecision = static_cast<int>(br.Read(4));
        l.bitsPerPixel = static_cast<int>(br.Read(4));
    } else {
        l.quantPrecision = 5;
        l.bitsPerPixel = 8;
    }
    if (l.bitsPerPixel != 8 || l.quantPrecision < 3 || l.quantPrecision > 5) {
        *layer = l;
        return HeaderResult::kFail;
    }
    l.quantType = static_cast<int>(br.Read(1));
    if (l.quantType) {
        if (br.Bit()) {
            ReadMatrix(br, tables->intraMatrix);
        }
        if (br.Bit()) {
            ReadMatrix(br, tables->interMatrix);
        }
    }
    l.quarterSample = l.verid != 1 ? static_cast<int>(br.Read(1)) : 0;
    l.complexityDisable = static_cast<int>(br.Read(1));
    l.resyncDisable = static_cast<int>(br.Read(1));
    l.dataPartitioned = static_cast<int>(br.Read(1));
    // Unsupported features are noted here and rejected at the end, so the remaining fields are
    // still read and the layer is stored first.
    bool unsupported = !l.complexityDisable || l.dataPartitioned || l.quarterSample;
    if (l.dataPartitioned) {
        br.Skip(1);  // reversible_vlc
    }
    if (l.verid != 1) {
        if (br.Bit()) {  // newpred_enable
            br.Skip(3);
            unsupported = true;
        }
        if (br.Bit()) {  // reduced_resolution_vop_enable
            unsupported = true;
        }
    }
    if (br.Bit()) {  // scalability
        unsupported = true;
    }
    *layer = l;
    // One test covers truncation: if the header ran out of data, no bits are left here.
    if (unsupported || br.BitsLeft() == 0) {
        return HeaderResult::kFail;
    }
    return HeaderResult::kOk;
}

// On success the reader still stands on the VOP start code, as ParseVop expects. It fails when the
// data ends without a VOP or a layer header is refused.
HeaderResult ParseUpToVop(BitReader& br, Layer* layer, Tables* tables, StreamHeaders* out) {
    while (SeekStartCode(br)) {
        const int code = StartCodeAt(br);
        if (code <= 0x2F) {
            if (ParseLayer(br, layer, tables) != HeaderResult::kOk) {
                return HeaderResult::kFail;
            }
            out->layerSeen = true;
        } else if (code == 0xB3) {
            ParseGov(br, out);
        } else if (code == 0xB6) {
            return HeaderResult::kOk;
        } else {
            // Sequence and visual object headers, user data: nothing we use.
            br.Skip(32);
        }
    }
    return HeaderResult::kFail;
}

// Fills a local record and copies it to *vop on success, so a refused header leaves the caller's
// record unchanged.
HeaderResult ParseVop(BitReader& br, const Layer& layer, Vop* vop) {
    if (StartCodeAt(br) != 0xB6) {
        return HeaderResult::kFail;
    }
    br.Skip(32);
    Vop v{};
    v.type = static_cast<int>(br.Read(2));
    // Each 1 bit stands for one whole second and a 0 ends the run, so 110 gives 2. A run that
    // reaches the last bit of the data is refused.
    while (br.Bit()) {
        if (br.AtEnd()) {
            return HeaderResult::kFail;
        }
        ++v.moduloTime;
    }
    br.Marker();
    v.timeIncrement = static_cast<int>(br.Read(layer.timeBits));
    br.Marker();
    v.coded = static_cast<int>(br.Read(1));
    v.topFieldFirst = 1;
    // An uncoded VOP has no further fields. It is accepted with quant and the vector codes left at
    // their initial values, so callers must look at coded first.
    if (!v.coded) {
        *vop = v;
        return br.AtEnd() ? HeaderResult::kFail : HeaderResult::kOk;
    }
    if (v.type == kVopS) {
        return HeaderResult::kFail;
    }
    if (v.type == kVopP) {
        v.rounding = static_cast<int>(br.Read(1));
    }
    v.dcThr = static_cast<int>(br.Read(3));
    if (layer.interlaced) {
        v.topFieldFirst = static_cast<int>(br.Read(1));
        v.altScan = static_cast<int>(br.Read(1));
    }
    v.quant = static_cast<int>(br.Read(layer.quantPrecision));
    if (v.type != kVopI) {
        v.fcodeF = static_cast<int>(br.Read(3));
    }
    if (v.type == kVopB) {
        v.fcodeB = static_cast<int>(br.Read(3));
    }
    // A valid quantiser is 1 to 31. Ending exactly here also fails, because a coded VOP needs
    // macroblock data after its header.
    if (v.quant == 0 || v.quant > 31 || br.AtEnd()) {
        return HeaderResult::kFail;
    }
    // Zero is a forbidden vector range code; P needs the forward one and B needs both.
    if ((v.type != kVopI && v.fcodeF == 0) || (v.type == kVopB && v.fcodeB == 0)) {
        return HeaderResult::kFail;
    }
    *vop = v;
    return HeaderResult::kOk;
}

int32_t ProbeSize(const uint8_t* data, int length) {
    if (data == nullptr || length <= 0) {
        return -1;
    }
    BitReader br;
    br.Reset(data, static_cast<size_t>(length));
    while (SeekStartCode(br)) {
        const int code = StartCodeAt(br);
        if (code <= 0x2F) {
            Layer layer{};
            layer.quantPrecision = 5;
            layer.bitsPerPixel = 8;
            layer.complexityDisable = 1;
            Tables scratch{};
            // The result is ignored on purpose: a layer refused for an unsupported feature may
            // still have given its size. A width or height left at 0 shows that parsing stopped
            // too early.
            ParseLayer(br, &layer, &scratch);
            if (layer.shape != 0 || layer.width == 0 || layer.height == 0) {
                return -1;
            }
            // A 720 x 576 layer gives 720 * 4096 + 576 = 2949696.
            return layer.width * 4096 + layer.height;
        }
        // Sequence, user data and visual object headers may stand before the layer; another code
        // ends the probe with -1.
        if (code != 0xB0 && code != 0xB2 && code != 0xB5) {
            return -1;
        }
        br.Skip(32);
    }
    return -1;
}

}  // namespace vdec
