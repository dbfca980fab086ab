/*
 * Loads a video fixture and cuts it into frames. LoadFixture takes a folder as one JPEG per file,
 * a .m4v file through SplitMpeg4 and any other file through SplitJpegs. It then turns the list so
 * that it begins at a key frame, and only after that fills in the picture sizes, because each
 * frame without headers inherits the size of the one before it. The result is built directly in
 * *out, so a failed load can leave it partly changed.
 */
#include "tools/devsim/Fixture.h"

#include "tools/m4vdec/m4v_split.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace devsim {

namespace {

constexpr std::uint8_t kVopStartCode = 0xB6;

// False means the file could not be opened. An empty file succeeds with no bytes, and LoadFixture
// then reports that it has no frames.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads bits from the highest of each byte down. Past the end it supplies zeros but keeps
// counting, so a parser can read a whole header without checks and ask Ok once at the end. A read
// of more than 32 bits keeps only the last 32, which does no harm where it just skips a field.
class BitReader {
public:
    BitReader(const std::uint8_t* p, std::size_t n) : m_p(p), m_n(n) {}
    unsigned Read(int bits) {
        unsigned v = 0;
        for (int i = 0; i < bits; ++i) {
            const std::size_t byte = m_pos / 8;
            const unsigned bit = byte < m_n ? (m_p[byte] >> (7 - m_pos % 8)) & 1u : 0u;
            v = (v << 1) | bit;
            ++m_pos;
        }
        return v;
    }
    // Standing exactly behind the last bit still counts as inside the data.
    bool Ok() const { return m_pos <= m_n * 8; }

private:
    const std::uint8_t* m_p;
    std::size_t m_n;
    std::size_t m_pos = 0;
};

// video_object_layer() up to its width and height (rectangular shape only).
bool VolSize(const std::uint8_t* p, std::size_t n, int* width, int* height) {
    // The fields have no offsets of their own: each one must be read, even if its value is unused,
    // or all that follow are taken from the wrong bits.
    BitReader r(p, n);
    r.Read(1);  // random_accessible_vol
    r.Read(8);  // video_object_type_indication
    unsigned verid = 1;
    if (r.Read(1) != 0) {
        verid = r.Read(4);
        r.Read(3);
    }
    // The value 15 means that the aspect ratio follows as two explicit bytes.
    if (r.Read(4) == 15) {  // extended aspect ratio
        r.Read(16);
    }
    if (r.Read(1) != 0) {  // vol_control_parameters
        r.Read(3);
        if (r.Read(1) != 0) {  // vbv_parameters
            r.Read(79);
        }
    }
    const unsigned shape = r.Read(2);
    if (shape == 3 && verid != 1) {
        r.Read(4);
    }
    r.Read(1);
    const unsigned resolution = r.Read(16);
    r.Read(1);
    if (r.Read(1) != 0) {  // fixed_vop_rate
        // Finds how many bits the fixed increment takes, at least one. A resolution of 30 needs 5,
        // since 16 is too small and 32 is enough; a resolution of 1 stays at 1 bit.
        int bits = 1;
        while ((1u << bits) < resolution) {
            ++bits;
        }
        r.Read(bits);
    }
    // Only a rectangular layer (0) has its width and height at this place.
    if (shape != 0) {
        return false;
    }
    // Single marker bits stand before the width and between the width and the height.
    r.Read(1);
    const unsigned w = r.Read(13);
    r.Read(1);
    const unsigned h = r.Read(13);
    if (!r.Ok() || w == 0 || h == 0) {
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace

bool PictureSizeOf(const std::vector<std::uint8_t>& data, bool mpeg4, int* width, int* height) {
    const std::size_t n = data.size();
    // The bound leaves at least one byte behind a four-byte start code.
    for (std::size_t i = 0; i + 4 < n; ++i) {
        if (mpeg4) {
            // Codes 20 to 2F open a video object layer. The first one found decides the result,
            // even if its header turns out to be unreadable.
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] >= 0x20 &&
                data[i + 3] <= 0x2F) {
                return VolSize(data.data() + i + 4, n - i - 4, width, height);
            }
        } else if (data[i] == 0xFF &&
                   (data[i + 1] == 0xC0 || data[i + 1] == 0xC1 || data[i + 1] == 0xC2) &&
                   i + 8 < n) {
            *height = (data[i + 5] << 8) | data[i + 6];
            *width = (data[i + 7] << 8) | data[i + 8];
            // The marker and the segment length take two bytes each and the sample precision one,
            // so the height starts at offset 5 and the width at 7, high byte first: 01 E0 is 480.
            return *width > 0 && *height > 0;
        }
    }
    return false;
}

// Only exact sizes match: 704 x 576 gives 4, while 640 x 480 falls through to 2, the same code as
// 352 x 240.
int ResolutionCodeFor(int width, int height) {
    struct Size {
        int w, h, code;
    };
    static constexpr Size kSizes[] = {{704, 480, 0}, {704, 240, 1}, {352, 240, 2},
                                      {704, 576, 4}, {704, 288, 5}, {352, 288, 6}};
    for (const Size& s : kSizes) {
        if (s.w == width && s.h == height) {
            return s.code;
        }
    }
    return 2;
}

std::vector<FixtureFrame> SplitMpeg4(const std::vector<std::uint8_t>& es) {
    std::vector<FixtureFrame> frames;
    for (const m4v::FrameSpan& span : m4v::SplitFrames(es.data(), es.size())) {
        const auto begin = es.begin() + static_cast<long>(span.offset);
        std::vector<std::uint8_t> bytes(begin, begin + static_cast<long>(span.length));
        // vop_coding_type: the two bits after the VOP start code; 0 is intra.
        bool key = true;
        for (std::size_t i = 0; i + 4 < bytes.size(); ++i) {
            if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 &&
                bytes[i + 3] == kVopStartCode) {
                // The first picture in the span decides. A byte of 50 hex gives 1, so the frame is
                // not a key frame; 10 hex gives 0 and it is. A span without a picture start code
                // keeps key true.
                key = (bytes[i + 4] >> 6) == 0;
                break;
            }
        }
        frames.push_back({std::move(bytes), key});
    }
    return frames;
}

// Each picture runs up to the next start, and the last to the end of the data. Bytes before the
// first start are dropped, and without any start the list is empty.
std::vector<FixtureFrame> SplitJpegs(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
        // Start of image followed by another marker; entropy-coded data
        // never holds FF D8.
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xD8 && bytes[i + 2] == 0xFF) {
            starts.push_back(i);
        }
    }
    std::vector<FixtureFrame> frames;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : bytes.size();
        frames.push_back({std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(starts[k]),
                                                    bytes.begin() + static_cast<long>(end)),
                          true});
    }
    return frames;
}

bool LoadFixture(const std::string& path, Fixture* out, std::string* error) {
    namespace fs = std::filesystem;
    out->path = path;
    out->frames.clear();
    std::error_code ec;
    // With ec a missing path gives false instead of throwing, and then fails below as a file that
    // cannot be read.
    if (fs::is_directory(path, ec)) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path, ec)) {
            const std::string name = entry.path().string();
            if (EndsWith(name, ".jpg") || EndsWith(name, ".jpeg")) {
                names.push_back(name);
            }
        }
        // Directory order is unspecified. The sort compares text, so 10.jpg comes before 2.jpg
        // unless the numbers are padded with zeros.
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            std::vector<std::uint8_t> bytes;
            // A picture that cannot be opened is left out and the load goes on.
            if (ReadFile(name, &bytes)) {
                out->frames.push_back({std::move(bytes), true});
            }
        }
        out->mpeg4 = false;
    } else {
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(path, &bytes)) {
            *error = "cannot read fixture " + path;
            return false;
        }
        // The ending is compared with case, so a name in .M4V is cut as JPEG.
        out->mpeg4 = EndsWith(path, ".m4v");
        out->frames = out->mpeg4 ? SplitMpeg4(bytes) : SplitJpegs(bytes);
    }
    if (out->frames.empty()) {
        *error = "no frames in fixture " + path;
        return false;
    }
    // A device starts a stream at a key frame.
    auto firstKey = std::find_if(out->frames.begin(), out->frames.end(),
                                 [](const FixtureFrame& f) { return f.key; });
    if (firstKey == out->frames.end()) {
        *error = "no key frame in fixture " + path;
        return false;
    }
    // Frames ahead of the first key frame move to the end and are not lost: P1 P2 I P3 becomes I
    // P3 P1 P2.
    std::rotate(out->frames.begin(), firstKey, out->frames.end());
    int width = 0;
    int height = 0;
    for (FixtureFrame& f : out->frames) {
        // The result is ignored on purpose: when a frame has no size header, width and height
        // still hold the values of an earlier frame.
        PictureSizeOf(f.data, out->mpeg4, &width, &height);
        f.width = width;
        f.height = height;
    }
    return true;
}

}  // namespace devsim
