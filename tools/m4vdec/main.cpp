// m4vdec: decodes an MPEG-4 visual elementary stream frame by frame with
// VideoDecode and writes the pictures in display order as raw frames.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "tools/toolargs/ToolArgs.h"

#include <sys/resource.h>

#include "decoder/VideoDecode.h"
#include "tools/m4vdec/m4v_split.h"

namespace {

// Defaults stand for a plain run. A frames value of -1 means no limit, and an empty output means
// the stream is decoded and reported on but no picture is stored.
struct Options {
    int format = vdec::VDEC_OUT_YV12;
    int postproc = 0;
    long frames = -1;
    bool bench = false;
    bool full = false;  // write every picture whole, not only its changed bands
    std::string input;
    std::string output;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: m4vdec [--format NAME] [--postproc LEVEL] [--frames N] [--bench] [--full] "
                 "INPUT.m4v [OUTPUT]\n");
}

// Accepts s only when the whole of it is one decimal number from lo to hi. "12x" fails because
// strtol stops at the x, and an empty string fails because end never moves from s. A number too
// big for long comes back clamped to the limit of long, which the callers' hi of at most 1 << 30
// turns away. *out is written only on success.
bool ParseInt(const char* s, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || v < lo || v > hi) {
        return false;
    }
    *out = v;
    return true;
}

// Fills o from the arguments and returns false on the first bad one. The caller prints the usage
// text after any failure, so the messages here only name the cause. Options may stand before,
// between or after the file names.
bool ParseArgs(int argc, char** argv, Options* o) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that wants a value but stands last matches none of the value branches and ends
        // up in the unknown option branch, so argv[++i] never runs past the end.
        const bool hasValue = i + 1 < argc;
        long v = 0;
        if (a == "--format" && hasValue) {
            o->format = vdec::FormatFromName(argv[++i]);
            // FormatFromName answers 0 for a name it does not know, so 0 cannot be used as a real
            // format here.
            if (o->format == 0) {
                std::fprintf(stderr, "m4vdec: unknown format '%s'\n", argv[i]);
                return false;
            }
        } else if (a == "--postproc" && hasValue) {
            if (!ParseInt(argv[++i], 0, 100, &v)) {
                std::fprintf(stderr, "m4vdec: post-processing level must be 0..100\n");
                return false;
            }
            o->postproc = static_cast<int>(v);
        } else if (a == "--frames" && hasValue) {
            if (!ParseInt(argv[++i], 0, 1L << 30, &v)) {
                std::fprintf(stderr, "m4vdec: bad frame count\n");
                return false;
            }
            o->frames = v;
        } else if (a == "--bench") {
            o->bench = true;
        } else if (a == "--full") {
            // A lone "-" is let through as a file name; anything else that starts with a dash and
            // was not matched above is refused.
            o->full = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "m4vdec: unknown option '%s'\n", a.c_str());
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty() || positional.size() > 2) {
        return false;
    }
    o->input = positional[0];
    if (positional.size() == 2) {
        o->output = positional[1];
    }
    return true;
}

// Memory from std::aligned_alloc has to go back through std::free, not delete, hence a deleter of
// its own.
struct AlignedFree {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, AlignedFree>;

// Returns n bytes, zeroed and aligned to 64, or an empty Buffer when memory runs out. The size is
// rounded up to a multiple of 64 because aligned_alloc expects a multiple of the alignment: 100
// becomes 128, and 128 stays 128.
Buffer Allocate(size_t n) {
    const size_t rounded = (n + 63) & ~size_t{63};
    auto* p = static_cast<uint8_t*>(std::aligned_alloc(64, rounded));
    if (p != nullptr) {
        std::memset(p, 0, rounded);
    }
    return Buffer(p);
}

char TypeLetter(int t) {
    switch (t) {
        case 0:
            return 'I';
        case 1:
            return 'P';
        case 2:
            return 'B';
        default:
            return '?';
    }
}

// The YV12 conversion puts Cr before Cb; the file carries Y, U, V.
void WritePicture(std::FILE* out, int format, const std::vector<uint8_t>& pic, int w, int h) {
    if (format == vdec::VDEC_OUT_YV12) {
        // The planes lie as Y, Cr, Cb without padding, each chroma plane a quarter of the luma. At
        // 176x144 that is 25344 bytes of Y, Cr at offset 25344 and Cb at 31680, so the plane at y
        // + c is written first to get U before V.
        const size_t y = static_cast<size_t>(w) * h;
        const size_t c = y / 4;
        std::fwrite(pic.data(), 1, y, out);
        std::fwrite(pic.data() + y + c, 1, c, out);
        std::fwrite(pic.data() + y, 1, c, out);
        return;
    }
    // The other formats go out just as the decoder laid them down. Passing w as the stride matches
    // the stride set for each decoding call, so rows have no gaps.
    std::fwrite(pic.data(), 1, vdec::PictureBytes(format, w, h, w), out);
}

// The whole file in one read; a stream is a few megabytes at most.
bool ReadFile(const std::string& path, std::vector<uint8_t>* data) {
    // Opening at the end makes tellg give the file's size, so the vector is sized once before
    // seekg goes back to the start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    data->resize(static_cast<size_t>(size));
    in.seekg(0);
    // Fewer bytes than the size promised counts as a failure. An empty file succeeds with no data
    // and is caught later, when no VOP is found in it.
    return in.read(reinterpret_cast<char*>(data->data()), size).gcount() == size;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: m4vdec [--format NAME] [--postproc LEVEL] [--frames N] [--bench] [--full] "
        "INPUT.m4v [OUTPUT]\n"
        "Decodes an MPEG-4 Part 2 elementary stream through the decoder.\n";
    if (const int exit = toolargs::Check(
            argc, argv,
            {{"--format", true}, {"--postproc", true}, {"--frames", true}, {"--bench"}, {"--full"}},
            kUsage);
        exit >= 0) {
        return exit;
    }
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        Usage();
        return 2;
    }
    std::vector<uint8_t> stream;
    if (!ReadFile(opt.input, &stream)) {
        std::fprintf(stderr, "m4vdec: cannot read %s\n", opt.input.c_str());
        return 1;
    }
    const std::vector<m4v::FrameSpan> frames = m4v::SplitFrames(stream.data(), stream.size());
    if (frames.empty()) {
        std::fprintf(stderr, "m4vdec: %s holds no VOP\n", opt.input.c_str());
        return 1;
    }
    const int handle = 1;
    // The picture size of the first layer header, wherever it stands.
    int32_t size = static_cast<int32_t>(std::min<size_t>(stream.size(), INT32_MAX));
    // The variable size works both ways: it goes in as the number of bytes to search, capped at
    // INT32_MAX, and comes back as the picture size packed into one number.
    if (vdec::VideoDecode(&handle, vdec::VDEC_CMD_PROBE_SIZE, const_cast<uint8_t*>(stream.data()),
                          &size) != vdec::VDEC_OK) {
        std::fprintf(stderr, "m4vdec: %s carries no usable layer header\n", opt.input.c_str());
        return 1;
    }
    vdec::VideoDecodeInit init;
    // The packed value is width * 4096 + height. For 352x288 it is 1442080, which divides into 352
    // with a remainder of 288.
    init.width = size / 4096;
    init.height = size % 4096;
    init.format = opt.format;
    vdec::VideoDecodeMemory mem;
    // The decoder is set up in a fixed order: the size and format give the memory needs, the
    // buffers are allocated from those, and only then can VDEC_CMD_INIT receive them.
    if (vdec::VideoDecode(&handle, vdec::VDEC_CMD_QUERY_MEMORY, &init, &mem) != vdec::VDEC_OK) {
        std::fprintf(stderr, "m4vdec: picture size %dx%d is not supported\n", init.width,
                     init.height);
        return 1;
    }
    // This vector owns the working memory while init holds bare pointers into it, so it has to
    // live until the last decoding call.
    std::vector<Buffer> buffers;
    for (int i = 0; i < vdec::kBufferCount; ++i) {
        buffers.push_back(Allocate(static_cast<size_t>(mem.sizes[i])));
        if (!buffers.back()) {
            std::fprintf(stderr, "m4vdec: out of memory\n");
            return 1;
        }
        init.buffers[i] = buffers.back().get();
    }
    if (vdec::VideoDecode(&handle, vdec::VDEC_CMD_INIT, &init, nullptr) != vdec::VDEC_OK) {
        std::fprintf(stderr, "m4vdec: initialisation failed\n");
        return 1;
    }
    if (opt.postproc > 0) {
        int32_t level = opt.postproc;
        vdec::VideoDecode(&handle, vdec::VDEC_CMD_POSTPROC, &level, &init);
    }
    std::FILE* out = nullptr;
    // With --bench an output name is accepted but no file is opened, which keeps disk writes out
    // of the measured time. The file is opened only after the decoder has started, so a stream
    // refused earlier does not wipe an existing output.
    if (!opt.bench && !opt.output.empty()) {
        out = std::fopen(opt.output.c_str(), "wb");
        if (out == nullptr) {
            std::fprintf(stderr, "m4vdec: cannot write %s\n", opt.output.c_str());
            return 1;
        }
    }
    const size_t picBytes = vdec::PictureBytes(opt.format, init.width, init.height, init.width);
    std::vector<uint8_t> picture(picBytes);
    long decoded = 0;
    long failed = 0;
    long damaged = 0;
    long written = 0;
    // The smaller of the limit and the frames found: --frames 10 on a stream of 4 frames gives 4,
    // and --frames 0 leaves only the flushing pass below.
    const size_t count = opt.frames >= 0 && static_cast<size_t>(opt.frames) < frames.size()
                             ? static_cast<size_t>(opt.frames)
                             : frames.size();
    const std::vector<uint8_t> flush = m4v::EmptyVop();
    // Type of the reference picture not shown yet: after an I- or P-VOP the
    // decoder shows the reference before it.
    char heldRef = '?';
    rusage cpu0{};
    getrusage(RUSAGE_SELF, &cpu0);
    const auto t0 = std::chrono::steady_clock::now();
    // Runs one pass more than there are frames. With count 3, passes 0 to 2 decode the stream and
    // pass 3 sends the empty VOP, which brings out the reference still held back. The last flag
    // also keeps frames[i] from being read in that pass, where i may equal its size.
    for (size_t i = 0; i <= count; ++i) {
        const bool last = i == count;
        vdec::VideoDecodeFrame f;
        f.picture = picture.data();
        f.capacity = static_cast<int32_t>(picture.size());
        f.bitstream = last ? flush.data() : stream.data() + frames[i].offset;
        f.length = static_cast<int32_t>(last ? flush.size() : frames[i].length);
        f.render = 1;
        f.stride = init.width;
        // Nothing but the decoder writes the picture buffer, so it may leave
        // the bands that did not change as they are.
        f.keep = opt.full ? 0 : 1;
        const int32_t rc = vdec::VideoDecode(&handle, vdec::VDEC_CMD_DECODE, &f, &init);
        char shownType = '-';
        if (rc == 0 && f.shown) {
            shownType = f.vopType == 2 ? 'B' : heldRef;
        }
        if (rc == 0 && (f.vopType == 0 || f.vopType == 1) && !last) {
            heldRef = TypeLetter(f.vopType);
        }
        // The flushing call belongs to no frame of the stream and is left out of these three
        // counts. A frame can be damaged without being refused, as f.result and rc are counted
        // apart.
        if (!last) {
            ++decoded;
            failed += rc != 0 ? 1 : 0;
            damaged += f.result != 0 ? 1 : 0;
        }
        if (!opt.bench) {
            if (last) {
                std::printf("end shows %c\n", shownType);
            } else {
                std::printf("frame %zu %c result %d shows %c%s\n", i, TypeLetter(f.vopType), rc,
                            shownType, f.result ? " (damaged macroblock data)" : "");
            }
        }
        // A picture is passed on only if the call succeeded and the decoder marked it as shown;
        // otherwise the buffer may still hold an earlier one. The count includes the flushed
        // picture and rises even when no file is open.
        if (rc == 0 && f.shown) {
            if (out != nullptr) {
                WritePicture(out, opt.format, picture, init.width, init.height);
            }
            ++written;
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    rusage cpu1{};
    getrusage(RUSAGE_SELF, &cpu1);
    // Buffered bytes may reach the file only at fclose, so its result decides whether the output
    // is reported as failed.
    if (out != nullptr && std::fclose(out) != 0) {
        std::fprintf(stderr, "m4vdec: writing %s failed\n", opt.output.c_str());
        return 1;
    }
    if (opt.bench) {
        std::printf("%ld frames %dx%d: %.3f ms per frame\n", decoded, init.width, init.height,
                    decoded ? ms / static_cast<double>(decoded) : 0.0);
        // The decoding loop's CPU time, as ffmpeg -benchmark gives its own
        // (start-up, reading and probing left out on both sides).
        const auto seconds = [](const timeval& a, const timeval& b) {
            // The microsecond part may be negative and still add up: from 1 s 900000 us to 3 s
            // 100000 us gives 2 - 0.8 = 1.2 seconds.
            return static_cast<double>(b.tv_sec - a.tv_sec) +
                   static_cast<double>(b.tv_usec - a.tv_usec) * 1e-6;
        };
        std::printf("bench: utime=%.6fs stime=%.6fs rtime=%.6fs\n",
                    seconds(cpu0.ru_utime, cpu1.ru_utime), seconds(cpu0.ru_stime, cpu1.ru_stime),
                    ms / 1000.0);
    } else {
        std::printf("%ld frames, %ld pictures written, %ld refused, %ld damaged\n", decoded,
                    written, failed, damaged);
    }
    // Single refused frames leave the exit status at 0; only a run in which every frame was
    // refused ends with 1. The test on decoded keeps --frames 0 from counting as such a failure.
    if (decoded > 0 && failed == decoded) {
        std::fprintf(stderr, "m4vdec: no frame of %s could be decoded\n", opt.input.c_str());
        return 1;
    }
    return 0;
}
