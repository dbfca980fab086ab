// Video fixtures cut into the frames a device would send one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

struct FixtureFrame {
    std::vector<std::uint8_t> data;
    bool key = true;
    // Picture size from the frame's own headers, or from the last frame
    // that had them; 0 when the fixture never says.
    int width = 0;
    int height = 0;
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

// The picture size in an MPEG-4 video object layer header or a JPEG frame
// header found in data; false when there is none.
bool PictureSizeOf(const std::vector<std::uint8_t>& data, bool mpeg4, int* width, int* height);

// The resolution code of the stream's format byte for a picture size; 2
// (352 x 240) for sizes the devices do not send.
int ResolutionCodeFor(int width, int height);

}  // namespace devsim
