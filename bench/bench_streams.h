// MPEG-4 streams for the benchmarks, made with ffmpeg on first use and kept
// in the temporary folder:
// - still: a test pattern whose counter and gradient move over a still
//   background (the 352 x 240 one is the checked-in fixture);
// - noise: a moving pattern under strong temporal noise, so every part of
//   every picture changes, at 2 Mbit/s.
// Both at 25 pictures a second with a key picture every 25 and no B-VOPs, as
// a camera sends them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace benchstreams {

enum class Content { Still, Noise };

inline const char* ContentName(Content c) {
    return c == Content::Still ? "still" : "noise";
}

// The stream's path, or empty when ffmpeg could not make it. fixtureFolder
// holds testsrc-352x240.m4v.
inline std::string StreamFor(Content content, int width, int height,
                             const std::string& fixtureFolder) {
    if (content == Content::Still && width == 352 && height == 240) {
        return fixtureFolder + "/testsrc-352x240.m4v";
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/kx-bench-" +
                             ContentName(content) + "-" + size + ".m4v";
    if (std::filesystem::exists(path)) {
        return path;
    }
    const std::string source = content == Content::Still
                                   ? "testsrc=size=" + size + ":rate=25 -t 4 -b:v 1M"
                                   : "testsrc2=size=" + size +
                                         ":rate=25 -vf noise=alls=60:allf=t+u -t 10 "
                                         "-b:v 2M -maxrate 2M -bufsize 2M";
    const std::string made = path + ".part";
    const std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i " + source +
                            " -c:v mpeg4 -threads 1 -flags +bitexact -fflags +bitexact"
                            " -g 25 -bf 0 -f m4v '" +
                            made + "'";
    if (std::system(cmd.c_str()) != 0) {
        return {};
    }
    std::filesystem::rename(made, path);
    return path;
}

}  // namespace benchstreams
