// Decoded pictures against ffmpeg's own decoder (-idct xvid, bit-exact mode):
// the checked-in fixtures by their recorded MD5s, and larger streams made and
// decoded by ffmpeg at test time.
#include <gtest/gtest.h>

#include <sstream>

#include "decoder_harness.h"

namespace {

// Blank lines are dropped so that entry i of a checksum file stays paired with picture i.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            out.push_back(line);
        }
    }
    return out;
}

// Display order of a decode-order type string: each I- or P-picture waits for
// the next one, a B-picture shows at once.
std::string DisplayOrder(const std::string& decodeOrder) {
    std::string out;
    char held = 0;
    for (char t : decodeOrder) {
        if (t == 'B') {
            out += t;
        } else {
            if (held != 0) {
                out += held;
            }
            held = t;
        }
    }
    // No later reference pushes out the last one, so it is released here. An empty input leaves
    // held at 0 and gives an empty string.
    if (held != 0) {
        out += held;
    }
    return out;
}

// The parameter is a base name shared by three fixture files: the stream (.m4v), one MD5 per
// picture (.md5) and the picture types (.types).
class Fixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(Fixtures, EqualFfmpegPictureByPictureAndFfprobeTypes) {
    const std::string name = GetParam();
    const auto stream = dectest::ReadFile(dectest::FixturePath(name + ".m4v"));
    const auto md5 = Lines(dectest::ReadText(dectest::FixturePath(name + ".md5")));
    const std::string types = dectest::ReadText(dectest::FixturePath(name + ".types"));
    ASSERT_FALSE(stream.empty());
    // The size is the same for each fixture, so a name added to the list below needs a 352 x 240
    // stream.
    const dectest::StreamResult r = dectest::DecodeStream(stream, 352, 240);
    // EXPECT rather than ASSERT, so one run reports each frame that failed or was marked damaged.
    for (size_t i = 0; i < r.codes.size(); ++i) {
        EXPECT_EQ(r.codes[i], 0) << "frame " << i;
        EXPECT_EQ(r.damaged[i], 0) << "frame " << i;
    }
    // The counts must match before the loop, which indexes r.pictures by the number of checksums.
    ASSERT_EQ(r.pictures.size(), md5.size());
    for (size_t i = 0; i < md5.size(); ++i) {
        EXPECT_EQ(dectest::Md5Hex(r.pictures[i].data(), r.pictures[i].size()), md5[i])
            << name << " picture " << i;
    }
    // r.types follows the stream, while the recorded string is in display order, hence the
    // reordering.
    EXPECT_EQ(DisplayOrder(r.types), types);
}

INSTANTIATE_TEST_SUITE_P(Decoder, Fixtures,
                         ::testing::Values("intra_q2", "intra_q31_altscan", "intra_ildct_mpegquant",
                                           "p_mv4_fast", "b2_mpegquant", "interlaced_b2",
                                           "plain_b1"));

// One generated stream. The strings are pasted into an ffmpeg command line, and the sizes must be
// even because 4:2:0 chroma halves both.
struct LiveCase {
    const char* name;
    const char* source;  // lavfi generator
    const char* filter;  // motion added to it, or ""
    int width;
    int height;
    int frames;
    // Appended after the fixed encoder arguments, so a row can override them: the video packet
    // rows raise -threads from 1 to 4.
    const char* options;
};

// Encodes with ffmpeg, decodes with ffmpeg and with us, and compares every
// picture. Returns the per-picture PSNR of luma and chroma together.
void CompareWithFfmpeg(const LiveCase& c) {
    KX_NEED_ORACLE("ffmpeg");
    dectest::TempDir dir;
    const std::string m4v = dir.File("s.m4v");
    const std::string ref = dir.File("ref.yuv");
    std::ostringstream enc;
    // Source and filter are put between single quotes, so neither may contain one. The first row
    // becomes 'testsrc2=size=720x576:rate=25'. An empty filter leaves out -vf altogether.
    enc << "ffmpeg -nostdin -y -threads 1 -f lavfi -i '" << c.source << "=size=" << c.width << "x"
        << c.height << ":rate=25' " << (*c.filter ? std::string("-vf '") + c.filter + "' " : "")
        << "-frames:v " << c.frames << " -pix_fmt yuv420p -c:v mpeg4 -threads 1 -flags +bitexact "
        << c.options << " -f m4v '" << m4v << "'";
    ASSERT_TRUE(dectest::Run(enc.str())) << enc.str();
    // Inverse transforms differ in rounding, so only the chosen one can match bit for bit. The
    // decoder flags stand before -i because ffmpeg applies options to the file that follows them.
    ASSERT_TRUE(dectest::Run("ffmpeg -nostdin -y -threads 1 -flags +bitexact -idct xvid -i '" +
                             m4v + "' -f rawvideo -pix_fmt yuv420p '" + ref + "'"));
    const auto stream = dectest::ReadFile(m4v);
    const auto expected = dectest::ReadFile(ref);
    const dectest::StreamResult r = dectest::DecodeStream(stream, c.width, c.height);
    // Bytes in one yuv420p picture: full-size luma plus two quarter-size chroma planes, 622080 for
    // 720 x 576.
    const size_t fs = static_cast<size_t>(c.width) * c.height * 3 / 2;
    // Equal counts keep the reference pointer below inside the expected data for each i.
    ASSERT_EQ(r.pictures.size(), expected.size() / fs) << c.name;
    size_t identical = 0;
    double minPsnr = 99.0;
    for (size_t i = 0; i < r.pictures.size(); ++i) {
        const uint8_t* e = expected.data() + i * fs;
        // Equality is tested first because identical pictures have no error and so no finite PSNR.
        // The comparison relies on decoded pictures being packed like the raw file, without row
        // padding.
        if (std::equal(r.pictures[i].begin(), r.pictures[i].end(), e)) {
            ++identical;
        } else {
            minPsnr = std::min(minPsnr, dectest::Psnr(r.pictures[i].data(), e, fs));
        }
    }
    // Not an ASSERT, so the summary line is still printed when pictures differ.
    EXPECT_EQ(identical, r.pictures.size()) << c.name << ": minimum PSNR " << minPsnr << " dB";
    std::printf("  %-28s %zu/%zu pictures identical\n", c.name, identical, r.pictures.size());
}

class Live : public ::testing::TestWithParam<LiveCase> {};

TEST_P(Live, EqualsFfmpeg) {
    CompareWithFfmpeg(GetParam());
}

// The rows vary quantiser, B-pictures, interlacing, scan and slices. With -g 1 each picture is
// intra coded; -g 250 allows long prediction chains, where a small mismatch carries into later
// pictures.
const LiveCase kLiveCases[] = {
    {"d1_default", "testsrc2", "", 720, 576, 20, "-qscale:v 4"},
    {"d1_mv4_pan", "testsrc2", "scroll=h=0.004:v=0.002", 720, 576, 20,
     "-flags +bitexact+mv4 -qscale:v 3"},
    {"d1_bf1", "testsrc", "rotate=a=t*2", 720, 576, 20, "-bf 1 -qscale:v 5"},
    {"d1_bf2_mv4", "testsrc2", "rotate=a=t*3", 720, 576, 20,
     "-bf 2 -flags +bitexact+mv4 -qscale:v 6"},
    {"d1_interlaced", "testsrc2", "scroll=h=0.01", 720, 576, 20,
     "-flags +bitexact+ildct+ilme -bf 2 -qscale:v 4"},
    {"d1_mpeg_quant", "testsrc", "rotate=a=t*2", 720, 576, 20, "-mpeg_quant 1 -bf 1 -qscale:v 3"},
    {"cif_q2_fast", "testsrc2", "rotate=a=t*4", 352, 240, 50, "-qscale:v 2 -flags +bitexact+mv4"},
    {"cif_q13", "testsrc2", "rotate=a=t", 352, 240, 50, "-qscale:v 13 -bf 2"},
    {"cif_q31", "testsrc2", "rotate=a=t*2", 352, 240, 50, "-qscale:v 31 -bf 1"},
    {"cif_rate_control", "testsrc", "scroll=h=0.02:v=0.01", 352, 240, 50,
     "-b:v 400k -bf 2 -flags +bitexact+mv4"},
    {"cif_interlaced_mpeg", "testsrc2", "rotate=a=t*2", 352, 240, 50,
     "-flags +bitexact+ildct+ilme+mv4 -mpeg_quant 1 -bf 1 -qscale:v 5"},
    {"cif_altscan_p", "testsrc2", "scroll=h=0.01", 352, 240, 50,
     "-flags +bitexact+ildct+ilme -alternate_scan 1 -qscale:v 6"},
    {"cif_intra_q1", "testsrc2", "rotate=a=t*2", 352, 240, 10, "-g 1 -qscale:v 1"},
    {"cif_intra_q6_ildct", "testsrc2", "scroll=h=0.01", 352, 240, 10,
     "-g 1 -qscale:v 6 -flags +bitexact+ildct"},
    {"cif_video_packets", "testsrc2", "rotate=a=t*2", 352, 240, 30,
     "-threads 4 -slices 5 -bf 2 -flags +bitexact+mv4 -qscale:v 4"},
    {"cif_video_packets_interlaced", "testsrc2", "scroll=h=0.01", 352, 240, 30,
     "-threads 4 -slices 7 -bf 1 -flags +bitexact+ildct+ilme -qscale:v 3"},
    {"cif_gop250", "testsrc2", "rotate=a=t*0.5", 352, 240, 250,
     "-g 250 -qscale:v 4 -flags +bitexact+mv4"},
};

// The row name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Decoder, Live, ::testing::ValuesIn(kLiveCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
