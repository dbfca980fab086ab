// The m4vdec command-line tool and its frame splitter.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "decoder_harness.h"

namespace {

// The tool sits beside the test program in the build's program folder.
std::string Tool() {
    // KX_BIN_DIR, when set, takes precedence over the location of the running test program.
    const char* bin = std::getenv("KX_BIN_DIR");
    if (bin != nullptr) {
        return std::string(bin) + "/m4vdec";
    }
    char self[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    // The fallback needs a slash for the rfind below: "./x" becomes "./m4vdec".
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : "./x";
    return dir.substr(0, dir.rfind('/')) + "/m4vdec";
}

// exitCode stays -1 if the tool could not be started or did not exit normally, so it can't match
// an expected code.
struct RunResult {
    int exitCode = -1;
    bool signalled = false;
    std::string out;
};

// The arguments go to a shell as they are, so callers must put paths in single quotes themselves.
// Only standard output is captured; error text is dropped.
RunResult RunTool(const std::string& args) {
    RunResult r;
    const std::string cmd = "'" + Tool() + "' " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) {
        return r;
    }
    char buf[4096];
    size_t n;
    // Reading to the end before pclose keeps the tool from blocking on a full pipe.
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
        r.out.append(buf, n);
    }
    const int status = pclose(p);
    r.signalled = WIFSIGNALED(status);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(M4vSplit, HeadersTravelWithTheFrameTheyPrecede) {
    const auto stream = dectest::ReadFile(dectest::FixturePath("plain_b1.m4v"));
    const auto frames = m4v::SplitFrames(stream.data(), stream.size());
    ASSERT_EQ(frames.size(), 25u);
    EXPECT_EQ(frames[0].offset, 0u);
    size_t total = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint8_t* f = stream.data() + frames[i].offset;
        // Every frame starts on a start code and holds exactly one VOP.
        EXPECT_EQ(f[0] | f[1], 0);
        EXPECT_EQ(f[2], 1);
        int vops = 0;
        // The four-byte window stays inside the frame, so a start code split between two frames
        // would count in neither and fail the check below.
        for (size_t j = 0; j + 3 < frames[i].length; ++j) {
            vops += f[j] == 0 && f[j + 1] == 0 && f[j + 2] == 1 && f[j + 3] == 0xB6;
        }
        EXPECT_EQ(vops, 1) << i;
        total += frames[i].length;
    }
    // Bytes lost between frames or after the last one would leave this sum short.
    EXPECT_EQ(total, stream.size());
    // The first frame carries the sequence, object and layer headers.
    EXPECT_EQ(stream[3], 0xB0);
}

// The display-order picture types of the tool's output lines.
std::string ShownTypes(const std::string& out, int* frameLines) {
    std::istringstream lines(out);
    std::string line;
    std::string shown;
    *frameLines = 0;
    while (std::getline(lines, line)) {
        // rfind with position 0 matches only at the start of the line.
        if (line.rfind("frame ", 0) == 0) {
            ++*frameLines;
        }
        // The type letter follows the six characters of "shows "; a dash there means no picture
        // came out. Lines of other kinds are searched too, so a picture released by the final
        // flush is included without raising the frame count.
        const size_t at = line.find("shows ");
        if (at != std::string::npos && line[at + 6] != '-') {
            shown += line[at + 6];
        }
    }
    return shown;
}

// The parameter is a fixture's base name; each needs a .m4v stream and a .types file with the
// expected letters.
class ToolTypes : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolTypes, EqualFfprobe) {
    const std::string name = GetParam();
    const RunResult r = RunTool("'" + dectest::FixturePath(name + ".m4v") + "'");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    int frames = 0;
    EXPECT_EQ(ShownTypes(r.out, &frames), dectest::ReadText(dectest::FixturePath(name + ".types")));
    EXPECT_EQ(frames, 25);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ToolTypes,
                         ::testing::Values("intra_q2", "intra_q31_altscan", "intra_ildct_mpegquant",
                                           "p_mv4_fast", "b2_mpegquant", "interlaced_b2",
                                           "plain_b1"));

// A stream as ffmpeg writes it by default (several threads, video packets,
// user data, no bit-exact mode): the tool's types against ffprobe's, live.
TEST(M4vdecTool, TypesOfADefaultFfmpegStreamEqualFfprobe) {
    KX_NEED_ORACLE("ffmpeg");
    KX_NEED_ORACLE("ffprobe");
    dectest::TempDir dir;
    const std::string m4v = dir.File("d.m4v");
    ASSERT_TRUE(
        dectest::Run("ffmpeg -nostdin -y -f lavfi -i testsrc2=size=352x240:rate=25 -vf "
                     "rotate=a=t -frames:v 30 -c:v mpeg4 -threads 4 -slices 3 -bf 2 "
                     "-f m4v '" +
                     m4v + "'"));
    // Leaves one unbroken string of letters, such as IBBP. The shell reports only the status of
    // tr, so a failing ffprobe shows up through the length check of 30 below.
    const std::string probe = "ffprobe -v error -show_frames '" + m4v +
                              "' | grep pict_type | cut -d= -f2 | tr -d '\\n' > '" +
                              dir.File("types") + "'";
    ASSERT_EQ(std::system(probe.c_str()), 0);
    const RunResult r = RunTool("'" + m4v + "'");
    ASSERT_EQ(r.exitCode, 0);
    int frames = 0;
    const std::string types = dectest::ReadText(dir.File("types"));
    EXPECT_EQ(types.size(), 30u);
    EXPECT_EQ(ShownTypes(r.out, &frames), types);
    EXPECT_EQ(r.out.find("(damaged"), std::string::npos) << r.out;
}

TEST(M4vdecTool, WritesDisplayOrderPicturesAndTypes) {
    dectest::TempDir dir;
    const std::string out = dir.File("out.yuv");
    const RunResult r = RunTool("'" + dectest::FixturePath("plain_b1.m4v") + "' '" + out + "'");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // One line per frame with its type and result, then the flush and a summary.
    std::istringstream lines(r.out);
    std::string line;
    std::string shown;
    int frameLines = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("frame ", 0) == 0) {
            ++frameLines;
            EXPECT_NE(line.find(" result 0"), std::string::npos) << line;
        }
        const size_t at = line.find("shows ");
        if (at != std::string::npos && line[at + 6] != '-') {
            shown += line[at + 6];
        }
    }
    EXPECT_EQ(frameLines, 25);
    EXPECT_EQ(shown, dectest::ReadText(dectest::FixturePath("plain_b1.types")));
    const auto yuv = dectest::ReadFile(out);
    // 4:2:0 takes one and a half bytes per pixel: 84480 luma plus 42240 chroma gives 126720 bytes
    // per picture.
    const size_t fs = 352 * 240 * 3 / 2;
    ASSERT_EQ(yuv.size(), 25 * fs);
    std::istringstream md5(dectest::ReadText(dectest::FixturePath("plain_b1.md5")));
    // The digest file has one line per picture in display order; if it runs out, expected stays
    // empty and the comparison fails.
    for (size_t i = 0; i < 25; ++i) {
        std::string expected;
        std::getline(md5, expected);
        EXPECT_EQ(dectest::Md5Hex(yuv.data() + i * fs, fs), expected) << "picture " << i;
    }
}

TEST(M4vdecTool, FormatsFramesAndBench) {
    dectest::TempDir dir;
    const std::string in = "'" + dectest::FixturePath("p_mv4_fast.m4v") + "'";
    RunResult r = RunTool("--format yuy2 --frames 5 " + in + " '" + dir.File("a.yuy2") + "'");
    ASSERT_EQ(r.exitCode, 0);
    // Five frames decoded, the delayed fifth picture flushed at the end.
    EXPECT_EQ(dectest::ReadFile(dir.File("a.yuy2")).size(), 5u * 352 * 240 * 2);
    r = RunTool("--bench --postproc 30 " + in);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("ms per frame"), std::string::npos) << r.out;
    // Bench mode prints the timing in place of the per-frame lines.
    EXPECT_EQ(r.out.find("frame 0"), std::string::npos);
}

TEST(M4vdecTool, BadInputFailsCleanly) {
    dectest::TempDir dir;
    std::vector<uint8_t> junk(5000);
    for (size_t i = 0; i < junk.size(); ++i) {
        // Each byte is the previous one plus 138, modulo 251, so zeros lie 251 bytes apart and the
        // junk can't contain a 00 00 01 start code.
        junk[i] = static_cast<uint8_t>(i * 7919 % 251);
    }
    // A stream that looks like VOPs but has no layer header, and one whose
    // layer is cut short.
    std::vector<uint8_t> noLayer = {0, 0, 1, 0xB6, 0x12, 0x34, 0, 0, 1, 0xB6, 0x56};
    auto fixture = dectest::ReadFile(dectest::FixturePath("p_mv4_fast.m4v"));
    fixture.resize(30);
    const std::pair<const char*, std::vector<uint8_t>> inputs[] = {
        {"junk", junk}, {"empty", {}}, {"no layer", noLayer}, {"cut layer", fixture}};
    for (const auto& [what, bytes] : inputs) {
        const std::string path = dir.File("in.m4v");
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // An empty vector may return a null data pointer, so fwrite is skipped and the file is
        // left at zero length.
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        }
        std::fclose(f);
        const RunResult r = RunTool("'" + path + "' '" + dir.File("out.yuv") + "'");
        // A crash is checked apart from the exit code, so the failure message tells it from a
        // wrong status.
        EXPECT_FALSE(r.signalled) << what;
        EXPECT_EQ(r.exitCode, 1) << what;
    }
    EXPECT_EQ(RunTool("'" + dir.File("missing.m4v") + "'").exitCode, 1);
    EXPECT_EQ(RunTool("--format nosuch x.m4v").exitCode, 2);
    EXPECT_EQ(RunTool("").exitCode, 2);
}

}  // namespace
