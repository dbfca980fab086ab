// A caller that keeps its picture buffer between decodes gets only the bands
// that changed written; the picture must come out the same as a full write
// into a fresh buffer, for every stream shape (skipped macroblocks, B-frames,
// field pictures) and across a change of buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/decoder_harness.h"

namespace {

std::string StreamFixture(const std::string& name) {
    return dectest::SourceDir() + "/tests/fixtures/stream/" + name;
}

uint64_t AllBands(int h) {
    return (uint64_t{1} << (h / 16)) - 1;
}

TEST(KeptPicture, OnlyChangedBandsAreWrittenAndThePictureMatchesAFullWrite) {
    const std::string streams[] = {
        StreamFixture("testsrc-352x240.m4v"), dectest::FixturePath("p_mv4_fast.m4v"),
        dectest::FixturePath("plain_b1.m4v"), dectest::FixturePath("interlaced_b2.m4v")};
    for (const std::string& path : streams) {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> stream = dectest::ReadFile(path);
        ASSERT_FALSE(stream.empty());
        constexpr int w = 352;
        constexpr int h = 240;
        dectest::Instance kept;
        dectest::Instance fresh;
        ASSERT_EQ(kept.Init(w, h, vdec::VDEC_OUT_YUY2), vdec::VDEC_OK);
        ASSERT_EQ(fresh.Init(w, h, vdec::VDEC_OUT_YUY2), vdec::VDEC_OK);
        const size_t bytes = static_cast<size_t>(w) * h * 2;
        const auto frames = m4v::SplitFrames(stream.data(), stream.size());
        int partial = 0;
        int shown = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const uint8_t* data = stream.data() + frames[i].offset;
            // The fresh buffer holds garbage before every decode, so a band
            // that a full write missed would show.
            std::fill(fresh.picture().begin(), fresh.picture().end(), uint8_t{0xA5});
            ASSERT_EQ(fresh.Decode(data, frames[i].length), vdec::VDEC_OK);
            vdec::VideoDecodeFrame f{};
            f.picture = kept.picture().data();
            f.capacity = static_cast<int32_t>(kept.picture().size());
            f.bitstream = data;
            f.length = static_cast<int32_t>(frames[i].length);
            f.render = 1;
            f.stride = w;
            f.keep = 1;
            ASSERT_EQ(vdec::VideoDecode(&kept, vdec::VDEC_CMD_DECODE, &f, &kept.init()),
                      vdec::VDEC_OK);
            ASSERT_EQ(f.shown, fresh.frame().shown) << "frame " << i;
            if (!f.shown) {
                continue;
            }
            ++shown;
            EXPECT_EQ(fresh.frame().changedBands, AllBands(h)) << "frame " << i;
            partial += f.changedBands != AllBands(h) ? 1 : 0;
            ASSERT_TRUE(std::equal(kept.picture().begin(), kept.picture().begin() + bytes,
                                   fresh.picture().begin()))
                << "frame " << i << " bands " << std::hex << f.changedBands;
        }
        EXPECT_GT(shown, 10);
        if (path.find("testsrc") != std::string::npos) {
            // Its background stands still: most pictures change in a few bands.
            EXPECT_GT(partial, shown / 2);
        }
    }
}

TEST(KeptPicture, AnotherBufferOrStrideIsWrittenWhole) {
    const std::vector<uint8_t> stream = dectest::ReadFile(StreamFixture("testsrc-352x240.m4v"));
    const auto frames = m4v::SplitFrames(stream.data(), stream.size());
    ASSERT_GT(frames.size(), 4u);
    dectest::Instance dec;
    ASSERT_EQ(dec.Init(352, 240, vdec::VDEC_OUT_YUY2), vdec::VDEC_OK);
    std::vector<uint8_t> other(dec.picture().size());
    for (size_t i = 0; i < 4; ++i) {
        vdec::VideoDecodeFrame f{};
        const bool swap = i == 3;
        f.picture = swap ? other.data() : dec.picture().data();
        f.capacity = static_cast<int32_t>(dec.picture().size());
        f.bitstream = stream.data() + frames[i].offset;
        f.length = static_cast<int32_t>(frames[i].length);
        f.render = 1;
        f.stride = 352;
        f.keep = 1;
        ASSERT_EQ(vdec::VideoDecode(&dec, vdec::VDEC_CMD_DECODE, &f, &dec.init()), vdec::VDEC_OK);
        if (f.shown && (i == 1 || swap)) {
            EXPECT_EQ(f.changedBands, AllBands(240)) << "frame " << i;
        }
    }
}

}  // namespace
