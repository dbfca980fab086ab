// Video fixtures cut into the frames a device would send one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

struct FixtureFrame {
    std::vector<std::uint8_t> data;
    bool key = true;
};

struct Fixture {
    bool mpeg4 = true;
    std::string path;
    std::vector<FixtureFrame> frames;
};

// An .m4v elementary stream is cut before the headers that precede each
// picture, so the headers travel with the frame they belong to. Anything
// else is JPEG: a folder of .jpg files in name order, or one file of
// pictures one after another.
bool LoadFixture(const std::string& path, Fixture* out, std::string* error);

// Splits an MPEG-4 elementary stream; exposed for tests.
std::vector<FixtureFrame> SplitMpeg4(const std::vector<std::uint8_t>& es);
std::vector<FixtureFrame> SplitJpegs(const std::vector<std::uint8_t>& bytes);

}  // namespace devsim
