// Helpers shared by the decoder tests: an instance over its seven buffers, a
// whole-stream decode in display order, fixtures, MD5, PSNR, ffmpeg runs and a
// bit writer for hand-made streams.
#pragma once

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decoder/VideoDecode.h"
#include "support/oracle_tools.h"
#include "tools/m4vdec/m4v_split.h"

namespace dectest {

// The environment variable KX_SOURCE_DIR wins over the path compiled in as KX_TEST_SOURCE_DIR. A
// variable that is set but empty still counts as set and gives an empty prefix.
inline std::string SourceDir() {
    const char* env = std::getenv("KX_SOURCE_DIR");
    return env != nullptr ? env : KX_TEST_SOURCE_DIR;
}

inline std::string FixturePath(const std::string& name) {
    return SourceDir() + "/tests/fixtures/decoder/" + name;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty vector and no error, so a
// caller that needs data has to test for that itself.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> d = ReadFile(path);
    return std::string(d.begin(), d.end());
}

// Two lower-case digits per byte with the leading zero kept (byte 0x0A becomes "0a"), so the
// result compares as plain text with the lines of the .md5 fixtures.
inline std::string Md5Hex(const uint8_t* data, size_t n) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data, n, md, &len, EVP_md5(), nullptr);
    std::string hex;
    char buf[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof(buf), "%02x", md[i]);
        hex += buf;
    }
    return hex;
}

// Peak signal-to-noise ratio for 8-bit samples. When each sample is off by 1, the mean square
// error is 1 and the result is 10 * log10(65025), about 48.1 dB.
inline double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
    double se = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        se += d * d;
    }
    // Equal inputs would divide by zero below, so they get the finite value 99. An empty range
    // ends here too.
    if (se == 0) {
        return 99.0;
    }
    return 10.0 * std::log10(255.0 * 255.0 / (se / static_cast<double>(n)));
}

// The buffers come from std::aligned_alloc, which pairs with free; the default deleter of
// unique_ptr would use delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// One decoder over caller-owned buffers, as the adapter drives it.
class Instance {
public:
    // fill: every byte of the buffers before initialisation (the decoder takes
    // nothing from the caller's zeroing).
    int32_t Init(int w, int h, int format = vdec::VDEC_OUT_YV12, int mode = vdec::VDEC_MODE_MPEG4,
                 uint8_t fill = 0) {
        // Starting from a fresh struct keeps the buffer pointers of an earlier Init out of the new
        // query.
        init_ = vdec::VideoDecodeInit{};
        init_.mode = mode;
        init_.width = w;
        init_.height = h;
        init_.format = format;
        vdec::VideoDecodeMemory mem;
        // Initialisation takes two steps: ask for the sizes, then hand over memory of those sizes.
        // A refused size or mode returns here, before a negative width could reach the allocation
        // arithmetic below.
        const int32_t rc = vdec::VideoDecode(this, vdec::VDEC_CMD_QUERY_MEMORY, &init_, &mem);
        if (rc != vdec::VDEC_OK) {
            return rc;
        }
        buffers_.clear();
        for (int i = 0; i < vdec::kBufferCount; ++i) {
            // Rounds up to a multiple of 64, because aligned_alloc wants a size that is a multiple
            // of the alignment: 100 becomes 163 & ~63 = 128.
            const size_t n = (static_cast<size_t>(mem.sizes[i]) + 63) & ~size_t{63};
            void* p = std::aligned_alloc(64, n);
            std::memset(p, fill, n);
            buffers_.emplace_back(static_cast<uint8_t*>(p));
            // init_ holds plain pointers while buffers_ owns the memory, so they stay usable until
            // the next Init or the end of this object.
            init_.buffers[i] = p;
            // Keeps the size the decoder asked for, without the rounding.
            sizes_[i] = mem.sizes[i];
        }
        // Four bytes per pixel leave room for RGB32. A YV12 picture fills just the first w * h * 3
        // / 2 bytes.
        picture_.assign(static_cast<size_t>(w) * h * 4, 0);
        // The null last argument leaves display order in force; a pointer to 1 in its place
        // selects decode order.
        return vdec::VideoDecode(this, vdec::VDEC_CMD_INIT, &init_, nullptr);
    }

    // Decodes one frame; the picture (when shown) lands in picture().
    int32_t Decode(const uint8_t* data, size_t n, bool render = true) {
        // Clears the results of the previous call, so shown, result and vopType cannot be mistaken
        // for those of this frame.
        frame_ = vdec::VideoDecodeFrame{};
        frame_.picture = picture_.data();
        frame_.capacity = static_cast<int32_t>(picture_.size());
        frame_.bitstream = data;
        frame_.length = static_cast<int32_t>(n);
        frame_.render = render ? 1 : 0;
        // A stride equal to the width leaves no gap between rows, which Yuv420() relies on when it
        // computes the plane offsets.
        frame_.stride = init_.width;
        return vdec::VideoDecode(this, vdec::VDEC_CMD_DECODE, &frame_, &init_);
    }
    int32_t Decode(const std::vector<uint8_t>& d, bool render = true) {
        return Decode(d.data(), d.size(), render);
    }

    // The shown picture as Y, U, V planes (the YV12 output holds V first).
    std::vector<uint8_t> Yuv420() const {
        // For 352x240 the luma takes 84480 bytes, V follows at 84480 and U at 105600. U is
        // appended first, then V. The offsets hold for YV12 output and not for the RGB formats.
        const size_t y = static_cast<size_t>(init_.width) * init_.height;
        std::vector<uint8_t> out(picture_.begin(), picture_.begin() + static_cast<long>(y));
        out.insert(out.end(), picture_.begin() + static_cast<long>(y + y / 4),
                   picture_.begin() + static_cast<long>(y + y / 2));
        out.insert(out.end(), picture_.begin() + static_cast<long>(y),
                   picture_.begin() + static_cast<long>(y + y / 4));
        return out;
    }

    // Describes the latest Decode call and is overwritten by the next one.
    const vdec::VideoDecodeFrame& frame() const { return frame_; }
    // Writable, because tests pass it straight to VideoDecode as the argument that names the
    // instance, or change the format first.
    vdec::VideoDecodeInit& init() { return init_; }
    std::vector<uint8_t>& picture() { return picture_; }
    uint8_t* buffer(int i) { return buffers_[static_cast<size_t>(i)].get(); }
    int32_t size(int i) const { return sizes_[i]; }

private:
    vdec::VideoDecodeInit init_{};
    vdec::VideoDecodeFrame frame_{};
    std::vector<std::unique_ptr<uint8_t, FreeDeleter>> buffers_;
    int32_t sizes_[vdec::kBufferCount] = {};
    std::vector<uint8_t> picture_;
};

// codes, damaged and types grow by one entry per decoded frame. pictures is counted separately: a
// call may show nothing, and the closing flush can add a picture without adding a code.
struct StreamResult {
    std::vector<std::vector<uint8_t>> pictures;  // display order, Y U V
    std::vector<int32_t> codes;                  // per frame
    std::vector<int32_t> damaged;                // per frame
    std::string types;                           // per frame, decode order
};

// Decodes a whole elementary stream frame by frame, flushing the last picture.
inline StreamResult DecodeStream(const std::vector<uint8_t>& stream, int w, int h,
                                 size_t maxFrames = 1u << 30) {
    StreamResult r;
    Instance dec;
    // A refused size gives an empty result, which a caller sees as no pictures and no codes.
    if (dec.Init(w, h) != vdec::VDEC_OK) {
        return r;
    }
    const auto frames = m4v::SplitFrames(stream.data(), stream.size());
    const size_t count = std::min(frames.size(), maxFrames);
    for (size_t i = 0; i < count; ++i) {
        const int32_t rc = dec.Decode(stream.data() + frames[i].offset, frames[i].length);
        r.codes.push_back(rc);
        r.damaged.push_back(dec.frame().result);
        // A negative type, left when no VOP was recognised, selects the '?' at index 4; 0 to 3
        // select I, P, B and S.
        r.types += "IPBS?"[dec.frame().vopType < 0 ? 4 : dec.frame().vopType];
        if (rc == vdec::VDEC_OK && dec.frame().shown) {
            r.pictures.push_back(dec.Yuv420());
        }
    }
    const std::vector<uint8_t> flush = m4v::EmptyVop();
    if (dec.Decode(flush) == vdec::VDEC_OK && dec.frame().shown) {
        r.pictures.push_back(dec.Yuv420());
    }
    return r;
}

// True just for exit status 0. The redirection is appended to the text, so in a command such as
// "a; b" it silences b alone.
inline bool Run(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

// A private temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/kx_dectest_XXXXXX";
        const char* p = mkdtemp(tmpl);
        path_ = p != nullptr ? p : "/tmp";
    }
    ~TempDir() { Run("rm -rf '" + path_ + "'"); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Most-significant-bit-first writer for hand-made headers and macroblocks.
class BitWriter {
public:
    // Writes the low bits of value, highest first, and drops what lies above them: Put(5, 4) gives
    // 0101. bits may be 0 to 32.
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            PutBit((value >> i) & 1);
        }
    }
    void PutBit(uint32_t b) {
        // A new byte starts as zero and one bits are set into it, so an unfinished last byte
        // already reads as padded with zeros. After three bits, the next 1 sets 0x80 >> 3 = 0x10.
        if (nbits_ % 8 == 0) {
            bytes_.push_back(0);
        }
        if (b) {
            bytes_.back() = static_cast<uint8_t>(bytes_.back() | (0x80 >> (nbits_ % 8)));
        }
        ++nbits_;
    }
    void PutString(const char* bits) {
        for (; *bits != '\0'; ++bits) {
            // Other characters are skipped, so a code can be written in groups with spaces.
            if (*bits == '0' || *bits == '1') {
                PutBit(*bits == '1');
            }
        }
    }
    // Standard stuffing: a 0 bit and 1 bits up to the boundary, or 0x7F when aligned.
    void Stuff() {
        PutBit(0);
        while (nbits_ % 8 != 0) {
            PutBit(1);
        }
    }
    void StartCode(uint8_t code) {
        // Start codes lie on byte boundaries. The gap is filled with zero bits, which merge with
        // the zeros of the prefix; 0xB6 then gives the bytes 00 00 01 B6.
        while (nbits_ % 8 != 0) {
            PutBit(0);
        }
        Put(0x000001, 24);
        Put(code, 8);
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t bits() const { return nbits_; }

private:
    std::vector<uint8_t> bytes_;
    size_t nbits_ = 0;
};

// The defaults describe a plain rectangular layer, so a test can change one field and know what
// caused a refusal. Some fields reach the stream under a condition: quantPrecision needs
// notEightBit, intraMatrix needs quantType, and quarterSample, newpred and reducedResolution need
// a verid other than 1.
struct VolOptions {
    int width = 352;
    int height = 240;
    int verid = 1;  // 1, or 2 with the identifier
    // Also fixes the width of the time field in each VOP: increments 0 to 24 need 5 bits, the
    // default of VopOptions::timeBits.
    int resolution = 25;
    int shape = 0;
    int interlaced = 0;
    int spriteEnable = 0;
    int notEightBit = 0;
    int quantPrecision = 5;
    int quantType = 0;
    std::vector<int> intraMatrix;  // written when not empty (0 ends early)
    int quarterSample = 0;
    int complexityDisable = 1;
    int dataPartitioned = 0;
    int newpred = 0;
    int reducedResolution = 0;
    int scalability = 0;
};

// A video object start code and a layer header with the given fields.
inline void WriteVol(BitWriter& bw, const VolOptions& o) {
    bw.StartCode(0x00);
    bw.StartCode(0x20);
    bw.Put(0, 1);  // random_accessible_vol
    bw.Put(1, 8);  // simple object type
    if (o.verid != 1) {
        bw.Put(1, 1);
        bw.Put(static_cast<uint32_t>(o.verid), 4);
        bw.Put(1, 3);
    } else {
        bw.Put(0, 1);
    }
    bw.Put(1, 4);  // aspect ratio 1:1
    bw.Put(0, 1);  // no control parameters
    bw.Put(static_cast<uint32_t>(o.shape), 2);
    // A marker bit. The single 1 bits between the fields keep long runs of zeros from looking like
    // a start code.
    bw.Put(1, 1);
    bw.Put(static_cast<uint32_t>(o.resolution), 16);
    bw.Put(1, 1);
    bw.Put(0, 1);  // fixed_vop_rate
    // Other shapes end here without a size and without stuffing, which is enough for a decoder
    // that refuses them on the shape field.
    if (o.shape != 0) {
        return;
    }
    bw.Put(1, 1);
    bw.Put(static_cast<uint32_t>(o.width), 13);
    bw.Put(1, 1);
    bw.Put(static_cast<uint32_t>(o.height), 13);
    bw.Put(1, 1);
    bw.Put(static_cast<uint32_t>(o.interlaced), 1);
    bw.Put(1, 1);  // obmc_disable
    // The field is one bit wide in version 1 and two bits wide from version 2 on.
    bw.Put(static_cast<uint32_t>(o.spriteEnable), o.verid == 1 ? 1 : 2);
    bw.Put(static_cast<uint32_t>(o.notEightBit), 1);
    if (o.notEightBit) {
        bw.Put(static_cast<uint32_t>(o.quantPrecision), 4);
        bw.Put(8, 4);
    }
    bw.Put(static_cast<uint32_t>(o.quantType), 1);
    if (o.quantType) {
        // The flag says whether a matrix follows; an empty vector leaves the default one in use.
        // The later 0 bit does the same for the non-intra matrix.
        bw.Put(o.intraMatrix.empty() ? 0 : 1, 1);
        for (int v : o.intraMatrix) {
            bw.Put(static_cast<uint32_t>(v), 8);
        }
        bw.Put(0, 1);
    }
    if (o.verid != 1) {
        bw.Put(static_cast<uint32_t>(o.quarterSample), 1);
    }
    bw.Put(static_cast<uint32_t>(o.complexityDisable), 1);
    bw.Put(1, 1);  // resync_marker_disable
    bw.Put(static_cast<uint32_t>(o.dataPartitioned), 1);
    if (o.dataPartitioned) {
        bw.Put(0, 1);
    }
    if (o.verid != 1) {
        bw.Put(static_cast<uint32_t>(o.newpred), 1);
        if (o.newpred) {
            bw.Put(0, 3);
        }
        bw.Put(static_cast<uint32_t>(o.reducedResolution), 1);
    }
    bw.Put(static_cast<uint32_t>(o.scalability), 1);
    bw.Stuff();
}

struct VopOptions {
    int type = 0;  // 0 I, 1 P, 2 B, 3 S
    // Has to match the resolution in force in the decoder, or each later header field is read from
    // the wrong position.
    int timeBits = 5;
    int coded = 1;
    int quant = 8;
    int fcode = 1;
    int interlaced = 0;
    int dcThr = 0;
};

// A VOP header; the macroblock data follows.
inline void WriteVopHeader(BitWriter& bw, const VopOptions& o) {
    bw.StartCode(0xB6);
    bw.Put(static_cast<uint32_t>(o.type), 2);
    bw.Put(0, 1);  // modulo_time_base
    bw.Put(1, 1);
    // The time increment is 1 in each header, whatever its width, so these VOPs carry no real
    // timing.
    bw.Put(1, o.timeBits);
    bw.Put(1, 1);
    bw.Put(static_cast<uint32_t>(o.coded), 1);
    // A VOP that is not coded ends after this flag, so it is stuffed here. A coded header stays
    // unaligned, because macroblock bits follow directly.
    if (!o.coded) {
        bw.Stuff();
        return;
    }
    if (o.type == 1) {
        bw.Put(0, 1);  // rounding type
    }
    bw.Put(static_cast<uint32_t>(o.dcThr), 3);
    if (o.interlaced) {
        bw.Put(1, 1);
        bw.Put(0, 1);
    }
    // Written with 5 bits even if the layer asked for another quantiser precision.
    bw.Put(static_cast<uint32_t>(o.quant), 5);
    // P, B and S carry a forward range code. B adds a backward one below, with the same value.
    if (o.type != 0) {
        bw.Put(static_cast<uint32_t>(o.fcode), 3);
    }
    if (o.type == 2) {
        bw.Put(static_cast<uint32_t>(o.fcode), 3);
    }
}

}  // namespace dectest
