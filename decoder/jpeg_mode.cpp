#include "decoder/jpeg_mode.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "decoder/output.h"

namespace vdec {
namespace {

constexpr int kMaxSegments = 64;

// Everything that persists between frames of one instance; it sits at the
// start of the caller's state buffer, followed by the picture planes.
struct JpegState {
    uint8_t quant[4][64];  // in zigzag order, as the DQT segment carries them
    int32_t restartInterval;
    int32_t restartsOn;
    int32_t errorFlag;
};
static_assert(sizeof(JpegState) <= kJpegModeHeaderBytes);

constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The typical Huffman tables of the JPEG standard (luminance and chrominance,
// DC and AC); streams that define their own tables are decoded with these.
constexpr uint8_t kDcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kDcChromaBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kAcLumaBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr uint8_t kAcLumaValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr uint8_t kAcChromaBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kAcChromaValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// Canonical Huffman decoding limits per code length.
struct HuffTable {
    int32_t maxCode[17];  // largest code of each length, -1 when none
    int32_t valPtr[17];   // index of the first value of each length
    int32_t minCode[17];
    const uint8_t* values;
};

HuffTable BuildTable(const uint8_t (&bits)[16], const uint8_t* values) {
    HuffTable t{};
    t.values = values;
    int code = 0;
    int index = 0;
    for (int len = 1; len <= 16; ++len) {
        const int count = bits[len - 1];
        t.valPtr[len] = index;
        t.minCode[len] = code;
        code += count;
        index += count;
        t.maxCode[len] = count ? code - 1 : -1;
        code <<= 1;
    }
    return t;
}

// The joined payloads of a frame, read as one byte stream.
class Payload {
public:
    bool Add(const uint8_t* p, size_t n) {
        if (count_ == kMaxSegments) {
            return false;
        }
        seg_[count_] = p;
        len_[count_] = n;
        ++count_;
        total_ += n;
        return true;
    }
    size_t Size() const { return total_; }
    // Byte at a position of the joined stream; callers keep pos < Size().
    // Reads are mostly sequential, so the search starts at the last segment used.
    uint8_t At(size_t pos) const {
        if (pos < lastStart_) {
            last_ = 0;
            lastStart_ = 0;
        }
        for (int i = last_; i < count_; ++i) {
            if (pos - lastStart_ < len_[i]) {
                last_ = i;
                return seg_[i][pos - lastStart_];
            }
            lastStart_ += len_[i];
        }
        last_ = 0;
        lastStart_ = 0;
        return 0;
    }

private:
    const uint8_t* seg_[kMaxSegments] = {};
    size_t len_[kMaxSegments] = {};
    int count_ = 0;
    size_t total_ = 0;
    mutable int last_ = 0;
    mutable size_t lastStart_ = 0;
};

bool IsPacketCode(const uint8_t* b, size_t avail) {
    return avail >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 1 && (b[3] & 0xF0) == 0xD0;
}

// Splits a packetised buffer into its payloads; a buffer without a packet
// code at its start is one payload. False when a packet's lengths do not fit.
bool GatherPayloads(const uint8_t* data, size_t length, Payload* out) {
    if (!IsPacketCode(data, length)) {
        return out->Add(data, length);
    }
    size_t pos = 0;
    while (pos < length) {
        if (!IsPacketCode(data + pos, length - pos)) {
            ++pos;
            continue;
        }
        if (pos + 9 > length) {
            return false;
        }
        const size_t packetLen = static_cast<size_t>(data[pos + 4]) << 8 | data[pos + 5];
        const size_t headerLen = data[pos + 8];
        if (packetLen < 3 + headerLen || pos + 6 + packetLen > length) {
            return false;
        }
        if (!out->Add(data + pos + 9 + headerLen, packetLen - 3 - headerLen)) {
            return false;
        }
        pos += packetLen + 6;
    }
    return true;
}

// Entropy-coded data: FF 00 stands for FF; any other marker ends the data,
// after which zeros are read (damaged data then shows as an invalid code).
class ScanReader {
public:
    ScanReader(const Payload& p, size_t pos) : p_(p), pos_(pos) {}

    int Bit() {
        if (bitsLeft_ == 0) {
            Fill();
        }
        --bitsLeft_;
        return (cur_ >> bitsLeft_) & 1;
    }

    int Bits(int n) {
        int v = 0;
        for (int i = 0; i < n; ++i) {
            v = (v << 1) | Bit();
        }
        return v;
    }

    // Skips to the next marker, steps over it, and starts on a fresh byte.
    void Restart() {
        bitsLeft_ = 0;
        while (pos_ < p_.Size() && p_.At(pos_) != 0xFF) {
            ++pos_;
        }
        pos_ = std::min(pos_ + 2, p_.Size());
    }

private:
    void Fill() {
        bitsLeft_ = 8;
        cur_ = 0;
        if (pos_ >= p_.Size()) {
            return;
        }
        const uint8_t b = p_.At(pos_);
        if (b == 0xFF) {
            if (pos_ + 1 < p_.Size() && p_.At(pos_ + 1) == 0x00) {
                pos_ += 2;
                cur_ = 0xFF;
            }
            return;  // a marker: leave it for Restart
        }
        ++pos_;
        cur_ = b;
    }

    const Payload& p_;
    size_t pos_;
    int cur_ = 0;
    int bitsLeft_ = 0;
};

// Returns the decoded value, or -1 for a code that is in no table.
int DecodeHuffman(ScanReader& r, const HuffTable& t) {
    int code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code << 1) | r.Bit();
        if (t.maxCode[len] >= 0 && code <= t.maxCode[len] && code >= t.minCode[len]) {
            return t.values[t.valPtr[len] + code - t.minCode[len]];
        }
    }
    return -1;
}

int Extend(int v, int size) {
    return v < (1 << (size - 1)) ? v - (1 << size) + 1 : v;
}

// 64-bit so that a predictor driven far off by damaged data cannot overflow.
int16_t ClampCoef(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, -2048, 2047));
}

struct Tables {
    HuffTable dc[2];
    HuffTable ac[2];
};

const Tables& StandardTables() {
    static const Tables tables = {
        {BuildTable(kDcLumaBits, kDcValues), BuildTable(kDcChromaBits, kDcValues)},
        {BuildTable(kAcLumaBits, kAcLumaValues), BuildTable(kAcChromaBits, kAcChromaValues)}};
    return tables;
}

// Decodes one block's coefficients into natural order; false on damaged data.
bool DecodeBlock(ScanReader& r, const HuffTable& dc, const HuffTable& ac, const uint8_t* quant,
                 int* predictor, int16_t* block) {
    std::fill(block, block + 64, int16_t{0});
    const int dcSize = DecodeHuffman(r, dc);
    if (dcSize < 0 || dcSize > 11) {
        return false;
    }
    if (dcSize > 0) {
        *predictor += Extend(r.Bits(dcSize), dcSize);
    }
    block[0] = ClampCoef(int64_t{*predictor} * quant[0]);
    for (int k = 1; k < 64;) {
        const int rs = DecodeHuffman(r, ac);
        if (rs < 0) {
            return false;
        }
        const int run = rs >> 4;
        const int size = rs & 15;
        if (size == 0) {
            if (run == 0) {
                break;  // end of block
            }
            if (run != 15 || k + 16 > 64) {
                return false;  // no such code, or sixteen zeros that run past the block
            }
            k += 16;
            continue;
        }
        k += run;
        if (k > 63) {
            return false;
        }
        block[kZigzag[k]] = ClampCoef(Extend(r.Bits(size), size) * quant[k]);
        ++k;
    }
    return true;
}

void PutBlock(const int16_t* block, uint8_t* dst, int stride) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            dst[y * stride + x] = static_cast<uint8_t>(std::clamp(block[y * 8 + x] + 128, 0, 255));
        }
    }
}

struct Picture {
    uint8_t* y;
    uint8_t* cb;
    uint8_t* cr;
    int width;
    int height;
};

void DecodeScan(const DecoderDsp& dsp, JpegState& st, const Payload& p, size_t pos,
                const Picture& pic) {
    const Tables& t = StandardTables();
    ScanReader r(p, pos);
    int pred[3] = {0, 0, 0};
    const int mbw = pic.width / 16;
    const int mcus = mbw * (pic.height / 16);
    const int cw = pic.width / 2;
    alignas(16) int16_t block[64];
    // The error flag is looked at after each MCU, so the MCU in progress is finished.
    for (int mcu = 0; mcu < mcus; ++mcu) {
        if (st.restartsOn && st.restartInterval > 0 && mcu > 0 && mcu % st.restartInterval == 0) {
            r.Restart();
            pred[0] = pred[1] = pred[2] = 0;
        }
        const int mx = mcu % mbw;
        const int my = mcu / mbw;
        for (int b = 0; b < 6; ++b) {
            const int comp = b < 4 ? 0 : b - 3;
            const int cls = comp == 0 ? 0 : 1;
            if (!DecodeBlock(r, t.dc[cls], t.ac[cls], st.quant[cls], &pred[comp], block)) {
                st.errorFlag = 1;
            }
            dsp.idct(block);
            if (b < 4) {
                PutBlock(block, pic.y + (16 * my + 8 * (b / 2)) * pic.width + 16 * mx + 8 * (b % 2),
                         pic.width);
            } else {
                uint8_t* plane = b == 4 ? pic.cb : pic.cr;
                PutBlock(block, plane + 8 * my * cw + 8 * mx, cw);
            }
        }
        if (st.errorFlag) {
            break;
        }
    }
}

int Read16(const Payload& p, size_t pos) {
    return p.At(pos) << 8 | p.At(pos + 1);
}

// SOF0: only 8-bit, three-component 4:2:0 pictures fit the fixed MCU layout;
// anything else is decoded anyway but reported through the error flag.
void CheckFrameHeader(JpegState& st, const Payload& p, size_t seg, size_t end) {
    if (seg + 6 > end || p.At(seg) != 8 || p.At(seg + 5) != 3) {
        st.errorFlag = 1;
        return;
    }
    const uint8_t sampling[3] = {0x22, 0x11, 0x11};
    for (size_t i = 0; i < 3; ++i) {
        const size_t c = seg + 6 + 3 * i;
        if (c + 3 > end || p.At(c + 1) != sampling[i]) {
            st.errorFlag = 1;
        }
    }
}

bool LoadQuantTables(JpegState& st, const Payload& p, size_t seg, size_t end) {
    while (seg < end) {
        const int pqTq = p.At(seg);
        if ((pqTq >> 4) != 0 || seg + 65 > end) {
            return false;  // only 8-bit tables exist in baseline pictures
        }
        uint8_t* table = st.quant[(pqTq & 15) % 4];
        for (size_t i = 0; i < 64; ++i) {
            table[i] = p.At(seg + 1 + i);
        }
        seg += 65;
    }
    return true;
}

// Walks the markers from SOI to SOS and decodes the scan. Returns the result code.
int DecodeFrame(const DecoderDsp& dsp, JpegState& st, const Payload& p, size_t pos,
                const Picture& pic) {
    const size_t size = p.Size();
    while (true) {
        while (pos < size && p.At(pos) != 0xFF) {
            ++pos;
        }
        if (pos + 1 >= size) {
            return 3;  // markers ended before a scan
        }
        const int marker = p.At(pos + 1);
        if (marker == 0x00 || marker == 0xFF) {
            pos += marker == 0x00 ? 2 : 1;  // stuffed zero, or fill byte before a marker
            continue;
        }
        if (marker == 0xD8) {
            st.restartsOn = 0;
            pos += 2;
            continue;
        }
        if (marker != 0xC0 && marker != 0xC4 && marker != 0xDB && marker != 0xDD &&
            marker != 0xE0 && marker != 0xDA) {
            return 3;
        }
        if (pos + 4 > size) {
            return 3;
        }
        const size_t segLen = static_cast<size_t>(Read16(p, pos + 2));
        const size_t seg = pos + 4;
        const size_t end = pos + 2 + segLen;
        if (segLen < 2 || end > size) {
            return 3;
        }
        switch (marker) {
            case 0xC0:
                CheckFrameHeader(st, p, seg, end);
                break;
            case 0xDB:
                if (!LoadQuantTables(st, p, seg, end)) {
                    return 3;
                }
                break;
            case 0xDD:
                if (segLen != 4) {
                    return 3;
                }
                st.restartInterval = Read16(p, seg);
                st.restartsOn = st.restartInterval != 0 ? 1 : 0;
                break;
            case 0xDA:
                if (segLen < 3 || p.At(seg) != 3) {
                    st.errorFlag = 1;
                }
                DecodeScan(dsp, st, p, end, pic);
                return 0;
            default:
                break;  // DHT (the standard tables are used) and APP0
        }
        pos = end;
    }
}

bool FindStart(const Payload& p, size_t* pos) {
    const size_t limit = std::min<size_t>(p.Size(), 128);
    for (size_t i = 0; i + 3 <= limit; ++i) {
        if (p.At(i) == 0xFF && p.At(i + 1) == 0xD8 && p.At(i + 2) == 0xFF) {
            *pos = i;
            return true;
        }
    }
    return false;
}

}  // namespace

int JpegModeDecode(const DecoderDsp& dsp, void* stateBuf, size_t stateSize,
                   const uint8_t* bitstream, int length, uint8_t* picture, int stride, int width,
                   int height, int format) {
    if (stateBuf == nullptr || reinterpret_cast<uintptr_t>(stateBuf) % alignof(JpegState) != 0 ||
        width < 16 || height < 16 || width > 720 || height > 576 || width % 16 != 0 ||
        height % 16 != 0 || stateSize < JpegModeStateBytes(width, height) || length < 0 ||
        (bitstream == nullptr && length > 0)) {
        return 3;
    }
    JpegState& st = *static_cast<JpegState*>(stateBuf);
    uint8_t* planes = static_cast<uint8_t*>(stateBuf) + kJpegModeHeaderBytes;
    const size_t lumaBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    const Picture pic{planes, planes + lumaBytes, planes + lumaBytes + lumaBytes / 4, width,
                      height};

    Payload payload;
    size_t start = 0;
    if (!GatherPayloads(bitstream, static_cast<size_t>(length), &payload) ||
        !FindStart(payload, &start)) {
        return 3;
    }
    st.errorFlag = 0;
    const int result = DecodeFrame(dsp, st, payload, start, pic);
    if (result != 0) {
        return result;
    }
    if (picture != nullptr) {
        const Planes src{pic.y, pic.cb, pic.cr, width, width / 2, width, height};
        ConvertPicture(dsp, format, src, picture, stride);
    }
    return 0;
}

int JpegModeErrorFlag(const void* stateBuf, size_t stateSize) {
    if (stateBuf == nullptr || stateSize < sizeof(JpegState) ||
        reinterpret_cast<uintptr_t>(stateBuf) % alignof(JpegState) != 0) {
        return 0;
    }
    return static_cast<const JpegState*>(stateBuf)->errorFlag;
}

}  // namespace vdec
