#include "tools/devsim/Fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace devsim {

namespace {

constexpr std::uint8_t kVopStartCode = 0xB6;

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

}  // namespace

std::vector<FixtureFrame> SplitMpeg4(const std::vector<std::uint8_t>& es) {
    std::vector<FixtureFrame> frames;
    std::size_t start = 0;
    bool sawVop = false;
    bool key = true;
    for (std::size_t i = 0; i + 3 < es.size(); ++i) {
        if (es[i] != 0 || es[i + 1] != 0 || es[i + 2] != 1) {
            continue;
        }
        // The first start code after a picture begins the next frame.
        if (sawVop) {
            frames.push_back({std::vector<std::uint8_t>(es.begin() + static_cast<long>(start),
                                                        es.begin() + static_cast<long>(i)),
                              key});
            start = i;
            sawVop = false;
        }
        if (es[i + 3] == kVopStartCode) {
            sawVop = true;
            // vop_coding_type: the two bits after the start code; 0 is intra.
            key = i + 4 < es.size() && (es[i + 4] >> 6) == 0;
        }
        i += 2;
    }
    if (sawVop) {
        frames.push_back(
            {std::vector<std::uint8_t>(es.begin() + static_cast<long>(start), es.end()), key});
    }
    return frames;
}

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
    if (fs::is_directory(path, ec)) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path, ec)) {
            const std::string name = entry.path().string();
            if (EndsWith(name, ".jpg") || EndsWith(name, ".jpeg")) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            std::vector<std::uint8_t> bytes;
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
    std::rotate(out->frames.begin(), firstKey, out->frames.end());
    return true;
}

}  // namespace devsim
