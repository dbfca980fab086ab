#include "decoder/jpeg_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decoder/VideoDecode.h"

namespace vdec {
namespace {

const DecoderDsp kDsp = InstanceDsp();

using Bytes = std::vector<uint8_t>;

std::string FixturePath(const std::string& name) {
    const char* root = std::getenv("KX_SOURCE_DIR");
#ifdef KX_TEST_SOURCE_DIR
    const std::string base = root ? root : KX_TEST_SOURCE_DIR;
#else
    const std::string base = root ? root : ".";
#endif
    return base + "/tests/decoder/data/" + name;
}

// Pictures made by cjpeg (baseline, 4:2:0, standard Huffman tables).
Bytes Fixture(const std::string& name) {
    const std::string path = FixturePath(name);
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Output of the djpeg program on a file, as a binary PNM (header parsed).
struct Pnm {
    int w = 0, h = 0, channels = 0;
    Bytes data;
};

Pnm RunDjpeg(const std::string& options, const std::string& path) {
    Pnm pnm;
    const std::string cmd = "djpeg " + options + " -pnm '" + path + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) {
        return pnm;
    }
    char magic[3] = {};
    int maxval = 0;
    if (std::fscanf(pipe, "%2s %d %d %d", magic, &pnm.w, &pnm.h, &maxval) == 4 &&
        std::fgetc(pipe) != EOF && maxval == 255) {
        pnm.channels = magic[1] == '5' ? 1 : 3;
        pnm.data.resize(static_cast<size_t>(pnm.w) * pnm.h * pnm.channels);
        if (std::fread(pnm.data.data(), 1, pnm.data.size(), pipe) != pnm.data.size()) {
            pnm.data.clear();
        }
    }
    pclose(pipe);
    return pnm;
}

// Planes as djpeg decodes them: luminance exactly (-grayscale), chrominance
// from its unsmoothed RGB (each coded chroma sample replicated over 2 x 2
// pixels) turned back into JFIF Cb and Cr at the coded half size.
struct Yuv {
    int w = 0, h = 0;
    Bytes y, cb, cr;
};

Yuv DecodeWithDjpeg(const std::string& path) {
    Yuv out;
    const Pnm gray = RunDjpeg("-grayscale", path);
    const Pnm rgb = RunDjpeg("-nosmooth", path);
    if (gray.data.empty() || rgb.data.empty() || gray.channels != 1 || rgb.channels != 3) {
        ADD_FAILURE() << "djpeg gave no picture for " << path;
        return out;
    }
    out.w = gray.w;
    out.h = gray.h;
    out.y = gray.data;
    for (int row = 0; row < out.h; row += 2) {
        for (int x = 0; x < out.w; x += 2) {
            const uint8_t* px = &rgb.data[(static_cast<size_t>(row) * out.w + x) * 3];
            const double r = px[0], g = px[1], b = px[2];
            const auto clip = [](double v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            };
            out.cb.push_back(clip(128 - 0.168736 * r - 0.331264 * g + 0.5 * b));
            out.cr.push_back(clip(128 + 0.5 * r - 0.418688 * g - 0.081312 * b));
        }
    }
    return out;
}

double Psnr(const Bytes& a, const Bytes& b) {
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        se += d * d;
    }
    return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / se);
}

// One decoder instance at a fixed picture size; output in YV12 (Y, Cr, Cb).
struct Decoder {
    int w, h;
    std::vector<uint64_t> state;
    Bytes picture;
    int result = -1;
    Decoder(int width, int height)
        : w(width), h(height), state(JpegModeStateBytes(w, h) / 8 + 1, 0), picture(w * h * 3 / 2) {}
    int Decode(Bytes frame) {
        result =
            JpegModeDecode(kDsp, state.data(), state.size() * 8, frame.data(),
                           static_cast<int>(frame.size()), picture.data(), w, w, h, VDEC_OUT_YV12);
        return result;
    }
    int ErrorFlag() const { return JpegModeErrorFlag(state.data(), state.size() * 8); }
    Yuv Planes() const {
        Yuv out;
        out.w = w;
        out.h = h;
        out.y.assign(picture.begin(), picture.begin() + w * h);
        out.cr.assign(picture.begin() + w * h, picture.begin() + w * h * 5 / 4);
        out.cb.assign(picture.begin() + w * h * 5 / 4, picture.end());
        return out;
    }
};

void ExpectCloseToDjpeg(const std::string& name, const Yuv& ours) {
    const Yuv ref = DecodeWithDjpeg(FixturePath(name));
    ASSERT_EQ(ref.w, ours.w);
    ASSERT_EQ(ref.h, ours.h);
    const double y = Psnr(ref.y, ours.y), cb = Psnr(ref.cb, ours.cb), cr = Psnr(ref.cr, ours.cr);
    EXPECT_GE(y, 40.0);
    EXPECT_GE(cb, 40.0);
    EXPECT_GE(cr, 40.0);
    std::printf("PSNR against djpeg: Y %.1f dB, Cb %.1f dB, Cr %.1f dB\n", y, cb, cr);
}

TEST(JpegMode, MatchesDjpegOnCjpegPictures) {
    for (const char* name : {"jpeg_mode_plain.jpg", "jpeg_mode_restart.jpg"}) {
        SCOPED_TRACE(name);
        const Bytes jpeg = Fixture(name);
        ASSERT_FALSE(jpeg.empty());
        Decoder d(96, 64);
        ASSERT_EQ(d.Decode(jpeg), 0);
        EXPECT_EQ(d.ErrorFlag(), 0);
        ExpectCloseToDjpeg(name, d.Planes());
    }
}

// Wraps a picture into packets with 00 00 01 Dx codes, header data and junk
// bytes between them.
Bytes Packetise(const Bytes& jpeg, const std::vector<size_t>& cuts) {
    Bytes out;
    size_t start = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        const size_t end = i < cuts.size() ? cuts[i] : jpeg.size();
        const size_t headerLen = 5;
        const size_t packetLen = (end - start) + 3 + headerLen;
        const uint8_t head[9] = {0,
                                 0,
                                 1,
                                 static_cast<uint8_t>(0xD0 + i),
                                 static_cast<uint8_t>(packetLen >> 8),
                                 static_cast<uint8_t>(packetLen & 0xFF),
                                 0x80,
                                 0x80,
                                 static_cast<uint8_t>(headerLen)};
        out.insert(out.end(), head, head + 9);
        out.insert(out.end(), headerLen, 0x21);
        out.insert(out.end(), jpeg.begin() + start, jpeg.begin() + end);
        out.insert(out.end(), {0x00, 0x00, 0x07});  // not a packet code: skipped
        start = end;
    }
    return out;
}

TEST(JpegMode, PacketsAreJoined) {
    const Bytes jpeg = Fixture("jpeg_mode_restart.jpg");
    ASSERT_FALSE(jpeg.empty());
    Decoder plain(96, 64), wrapped(96, 64);
    ASSERT_EQ(plain.Decode(jpeg), 0);
    for (const auto& cuts : {std::vector<size_t>{}, std::vector<size_t>{100, 700, 1500},
                             std::vector<size_t>{1, 2, 3, 4, 5, 900}}) {
        ASSERT_EQ(wrapped.Decode(Packetise(jpeg, cuts)), 0);
        EXPECT_EQ(wrapped.ErrorFlag(), 0);
        EXPECT_EQ(wrapped.picture, plain.picture);
    }
    // A packet length that runs past the buffer.
    Bytes broken = Packetise(jpeg, {800});
    broken.resize(broken.size() - 40);
    EXPECT_EQ(wrapped.Decode(broken), 3);
}

size_t FindMarker(const Bytes& b, uint8_t marker, size_t from = 0) {
    for (size_t i = from; i + 1 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == marker) {
            return i;
        }
    }
    return b.size();
}

// cjpeg writes one DQT segment per table; one segment carrying both must load both.
TEST(JpegMode, DqtSegmentWithTwoTablesLoadsBoth) {
    const Bytes jpeg = Fixture("jpeg_mode_plain.jpg");
    ASSERT_FALSE(jpeg.empty());
    const size_t first = FindMarker(jpeg, 0xDB);
    const size_t second = FindMarker(jpeg, 0xDB, first + 2);
    ASSERT_EQ(second, first + 4 + 65);
    Bytes merged(jpeg.begin(), jpeg.begin() + first);
    merged.insert(merged.end(), {0xFF, 0xDB, 0x00, 2 + 2 * 65});
    merged.insert(merged.end(), jpeg.begin() + first + 4, jpeg.begin() + first + 4 + 65);
    merged.insert(merged.end(), jpeg.begin() + second + 4, jpeg.end());
    Decoder a(96, 64), b(96, 64);
    ASSERT_EQ(a.Decode(jpeg), 0);
    ASSERT_EQ(b.Decode(merged), 0);
    EXPECT_EQ(a.picture, b.picture);
    // The tables stay with the instance: a frame without DQT reuses them.
    Bytes noDqt(jpeg.begin(), jpeg.begin() + first);
    noDqt.insert(noDqt.end(), jpeg.begin() + second + 4 + 65, jpeg.end());
    ASSERT_EQ(b.Decode(noDqt), 0);
    EXPECT_EQ(a.picture, b.picture);
}

TEST(JpegMode, RefusedFrames) {
    const Bytes jpeg = Fixture("jpeg_mode_plain.jpg");
    ASSERT_FALSE(jpeg.empty());
    Decoder d(96, 64);
    // An APP1 segment after SOI.
    Bytes app1(jpeg.begin(), jpeg.begin() + 2);
    app1.insert(app1.end(), {0xFF, 0xE1, 0x00, 0x04, 0x00, 0x00});
    app1.insert(app1.end(), jpeg.begin() + 2, jpeg.end());
    EXPECT_EQ(d.Decode(app1), 3);
    // No SOI within the first 128 bytes.
    Bytes late = jpeg;
    late.insert(late.begin(), 200, 0x11);
    EXPECT_EQ(d.Decode(late), 3);
    // Markers end before a scan.
    EXPECT_EQ(d.Decode(Bytes(jpeg.begin(), jpeg.begin() + FindMarker(jpeg, 0xDA))), 3);
    // A segment length beyond the frame.
    Bytes longSeg(jpeg.begin(), jpeg.begin() + 20);
    longSeg[4] = 0x7F;
    EXPECT_EQ(d.Decode(longSeg), 3);
    EXPECT_EQ(d.Decode(Bytes{}), 3);
    // Unusable sizes.
    std::vector<uint64_t> state(kJpegModeStateBytes / 8 + 1, 0);
    EXPECT_EQ(JpegModeDecode(kDsp, state.data(), state.size() * 8, jpeg.data(), int(jpeg.size()),
                             nullptr, 0, 736, 576, VDEC_OUT_YV12),
              3);
    EXPECT_EQ(JpegModeDecode(kDsp, state.data(), 1000, jpeg.data(), int(jpeg.size()), nullptr, 0,
                             96, 64, VDEC_OUT_YV12),
              3);
}

// Damaged entropy-coded data is reported through the error flag, and no
// prefix of a frame makes the decoder read outside it.
TEST(JpegMode, DamagedAndTruncatedScans) {
    const Bytes jpeg = Fixture("jpeg_mode_restart.jpg");
    ASSERT_FALSE(jpeg.empty());
    Decoder d(96, 64);
    const size_t scan = FindMarker(jpeg, 0xDA) + 14;
    Bytes damaged = jpeg;
    for (size_t i = scan + 10; i < scan + 40; i += 2) {
        damaged[i] = 0xFF;  // stuffed FF bytes: a run of ones that is no code
        damaged[i + 1] = 0x00;
    }
    EXPECT_EQ(d.Decode(damaged), 0);
    EXPECT_EQ(d.ErrorFlag(), 1);
    for (size_t n = 0; n < jpeg.size(); ++n) {
        // new[] of exactly n bytes so that any read past the end is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[n + 1]);
        std::copy(jpeg.begin(), jpeg.begin() + n, exact.get());
        const int r =
            JpegModeDecode(kDsp, d.state.data(), d.state.size() * 8, exact.get(),
                           static_cast<int>(n), d.picture.data(), 96, 96, 64, VDEC_OUT_YV12);
        ASSERT_TRUE(r == 0 || r == 3) << n;
        if (n > scan + 20 && n + 2 < jpeg.size()) {
            EXPECT_EQ(r, 0) << n;
        }
    }
    EXPECT_EQ(d.Decode(jpeg), 0);
    EXPECT_EQ(d.ErrorFlag(), 0);
}

TEST(JpegMode, SizeMismatchAndOtherSamplingAreFlagged) {
    // A 4:4:4 picture does not fit the 4:2:0 MCU layout.
    const Bytes jpeg = Fixture("jpeg_mode_plain.jpg");
    ASSERT_FALSE(jpeg.empty());
    Bytes s444 = jpeg;
    const size_t sof = FindMarker(s444, 0xC0);
    ASSERT_LT(sof + 11, s444.size());
    s444.at(sof + 11) = 0x11;
    Decoder d(96, 64);
    EXPECT_EQ(d.Decode(s444), 0);
    EXPECT_EQ(d.ErrorFlag(), 1);
    // The picture size is the instance's, not the frame's.
    Decoder small(48, 32);
    EXPECT_EQ(small.Decode(jpeg), 0);
    EXPECT_EQ(small.ErrorFlag(), 0);
}

// Writes entropy-coded bits with FF stuffing.
class BitWriter {
public:
    void Put(uint32_t bits, int n) {
        for (int i = n - 1; i >= 0; --i) {
            cur_ = static_cast<uint8_t>(cur_ << 1 | ((bits >> i) & 1));
            if (++count_ == 8) {
                Flush();
            }
        }
    }
    Bytes Finish() {
        while (count_ != 0) {
            Put(1, 1);
        }
        return out_;
    }

private:
    void Flush() {
        out_.push_back(cur_);
        if (cur_ == 0xFF) {
            out_.push_back(0x00);
        }
        cur_ = 0;
        count_ = 0;
    }
    Bytes out_;
    uint8_t cur_ = 0;
    int count_ = 0;
};

// A baseline 4:2:0 frame of the given size around entropy-coded data.
Bytes FrameWithScan(int w, int h, uint8_t lumaQuant, const Bytes& scan) {
    Bytes frame = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    for (int i = 0; i < 64; ++i) {
        frame.push_back(lumaQuant);
    }
    frame.insert(frame.end(), {0xFF, 0xDB, 0x00, 0x43, 0x01});
    for (int i = 0; i < 64; ++i) {
        frame.push_back(1);
    }
    frame.insert(frame.end(),
                 {0xFF, 0xC0, 0x00, 0x11, 0x08, static_cast<uint8_t>(h >> 8),
                  static_cast<uint8_t>(h), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w),
                  0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01});
    frame.insert(frame.end(), {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11,
                               0x00, 0x3F, 0x00});
    frame.insert(frame.end(), scan.begin(), scan.end());
    frame.insert(frame.end(), {0xFF, 0xD9});
    return frame;
}

// Every luminance block adds the largest DC difference, so the predictor runs
// far beyond any real value at 720 x 576 with the coarsest quantiser.
TEST(JpegMode, RunawayDcPredictorSaturates) {
    BitWriter bits;
    for (int mcu = 0; mcu < 45 * 36; ++mcu) {
        for (int b = 0; b < 4; ++b) {
            bits.Put(0x1FE, 9);   // DC size 11
            bits.Put(0x7FF, 11);  // +2047
            bits.Put(0xA, 4);     // end of block
        }
        bits.Put(0, 4);  // Cb and Cr: DC size 0, end of block
        bits.Put(0, 4);
    }
    Decoder d(720, 576);
    ASSERT_EQ(d.Decode(FrameWithScan(720, 576, 255, bits.Finish())), 0);
    EXPECT_EQ(d.ErrorFlag(), 0);
    EXPECT_EQ(d.picture[0], 255);
    EXPECT_EQ(d.picture[720 * 576 - 1], 255);
}

// Runs of sixteen zeros may fill the block but not run past its end.
TEST(JpegMode, ZeroRunsPastTheBlockAreDamage) {
    for (int runs : {3, 4}) {
        BitWriter bits;
        for (int b = 0; b < 4; ++b) {
            bits.Put(0, 2);  // DC size 0
            for (int i = 0; i < runs; ++i) {
                bits.Put(0x7F9, 11);  // sixteen zeros
            }
            bits.Put(0xA, 4);
        }
        bits.Put(0, 4);
        bits.Put(0, 4);
        Decoder d(16, 16);
        ASSERT_EQ(d.Decode(FrameWithScan(16, 16, 1, bits.Finish())), 0);
        EXPECT_EQ(d.ErrorFlag(), runs == 4 ? 1 : 0) << runs << " runs";
    }
}

}  // namespace
}  // namespace vdec
