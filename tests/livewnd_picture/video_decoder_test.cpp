/*
 * Checks the video decoder adapter through its cycle of open, decode and close, using the frames
 * of one MPEG-4 test stream. The stream tests load the file, cut it into frames, open an adapter
 * at 352 x 240 and pass the frames in stream order, since P-VOPs build on earlier pictures.
 * Decoded pictures land as YUY2, two bytes a pixel, in a buffer the test owns. The last test
 * decodes on one thread while another closes and reopens the same adapters.
 */
#include "livewnd/picture/CVideoDecoder.h"
#include "tools/m4vdec/m4v_split.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace livewnd {
namespace {

constexpr int kW = 352;
constexpr int kH = 240;

// The frames of an MPEG-4 elementary stream as a device sends them.
std::vector<std::vector<uint8_t>> LoadFrames(const char* name) {
    // A file that cannot be opened leaves data empty instead of raising an error, so each caller
    // asserts the frame count before it indexes.
    std::ifstream in(std::string(KX_FIXTURE_DIR) + "/" + name, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::vector<std::vector<uint8_t>> frames;
    for (const m4v::FrameSpan& f : m4v::SplitFrames(data.data(), data.size())) {
        // The span's bytes are copied out, because data is freed on return.
        const auto begin = data.begin() + static_cast<ptrdiff_t>(f.offset);
        frames.emplace_back(begin, begin + static_cast<ptrdiff_t>(f.length));
    }
    return frames;
}

const int kOwner = 0;

TEST(VideoDecoder, OpenAndCloseResults) {
    CVideoDecoder d;
    EXPECT_FALSE(d.Close()) << "never opened";
    EXPECT_FALSE(d.Open(nullptr, kW, kH, 0)) << "the decoder refuses a null owner";
    EXPECT_FALSE(d.Open(&kOwner, kW, kH, 1)) << "only the YUY2 display mode exists";
    EXPECT_FALSE(d.Open(&kOwner, 0, kH, 0));
    EXPECT_FALSE(d.Open(&kOwner, 1920, 1080, 0)) << "larger than the decoder's stores";
    EXPECT_FALSE(d.IsOpen());
    EXPECT_TRUE(d.Open(&kOwner, kW, kH, 0));
    // The decoder is still open at 352 x 240 here. One Close ends the second opening, and the next
    // one returns false.
    EXPECT_TRUE(d.Open(&kOwner, 704, 480, 0)) << "reopening releases and re-creates";
    EXPECT_EQ(d.Width(), 704);
    EXPECT_TRUE(d.Close());
    EXPECT_FALSE(d.Close());
}

// A reopened adapter keeps its buffers; what they held from the stream
// before, at that size or another, shows nowhere: its pictures equal a fresh
// adapter's, from a key picture on and for P-VOPs before any.
TEST(VideoDecoder, AReopenedAdapterDecodesAsAFreshOne) {
    const auto frames = LoadFrames("stream/testsrc-352x240.m4v");
    ASSERT_GT(frames.size(), 10u);
    const size_t bytes = static_cast<size_t>(kW * kH * 2);
    const auto decode = [&](CVideoDecoder& d, size_t from) {
        std::vector<std::vector<uint8_t>> out;
        for (size_t n = from; n < from + 4; ++n) {
            // A fresh fill for each frame makes a picture that Decode leaves unwritten come out as
            // plain 0x33, not as the frame before it.
            std::vector<uint8_t> picture(bytes, 0x33);
            d.Decode(frames[n].data(), static_cast<int>(frames[n].size()), picture.data(), false);
            out.push_back(picture);
        }
        return out;
    };
    CVideoDecoder fresh;
    ASSERT_TRUE(fresh.Open(&kOwner, kW, kH, 0));
    const auto expectedFromKey = decode(fresh, 0);
    ASSERT_TRUE(fresh.Open(&kOwner, kW, kH, 0));
    const auto expectedMidway = decode(fresh, 5);

    CVideoDecoder reused;
    ASSERT_TRUE(reused.Open(&kOwner, kW, kH, 0));
    decode(reused, 0);
    // The detour covers a change of size in both directions after real pictures were decoded.
    ASSERT_TRUE(reused.Open(&kOwner, 704, 480, 0));
    ASSERT_TRUE(reused.Open(&kOwner, kW, kH, 0));
    EXPECT_EQ(decode(reused, 5), expectedMidway);
    ASSERT_TRUE(reused.Open(&kOwner, kW, kH, 0));
    EXPECT_EQ(decode(reused, 0), expectedFromKey);
}

TEST(VideoDecoder, OpenRetryingGivesUpAfterItsAttempts) {
    CVideoDecoder d;
    const auto start = std::chrono::steady_clock::now();
    // Mode 7 is refused each time, so the call has to use up its 3 attempts and return. The 5
    // second limit leaves ample room for a slow machine.
    EXPECT_FALSE(d.OpenRetrying(&kOwner, kW, kH, 7, 3, std::chrono::milliseconds(1)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(d.OpenRetrying(&kOwner, kW, kH, 0));
}

TEST(VideoDecoder, DecodesAStreamAndRefusesAfterClose) {
    const auto frames = LoadFrames("stream/testsrc-352x240.m4v");
    ASSERT_GT(frames.size(), 10u);
    CVideoDecoder d;
    ASSERT_TRUE(d.Open(&kOwner, kW, kH, 0));
    std::vector<uint8_t> picture(static_cast<size_t>(kW * kH * 2), 0);
    int shown = 0;
    for (const auto& f : frames) {
        EXPECT_TRUE(d.Decode(f.data(), static_cast<int>(f.size()), picture.data(), false));
        shown += d.LastShown() ? 1 : 0;
    }
    EXPECT_GE(shown, static_cast<int>(frames.size()) - 1);
    // A decoded test pattern is not flat.
    size_t distinct = 0;
    // Even bytes of YUY2 are luma. The 168960 bytes hold 84480 luma samples, and size / 8 = 21120
    // asks for more than a quarter of them to differ from the first.
    for (size_t i = 2; i < picture.size(); i += 2) {
        distinct += picture[i] != picture[0] ? 1 : 0;
    }
    EXPECT_GT(distinct, picture.size() / 8);

    EXPECT_FALSE(d.Decode(frames[0].data(), static_cast<int>(frames[0].size()), picture.data(),
                          false, picture.size() - 1))
        << "a picture buffer smaller than the picture is refused";
    ASSERT_TRUE(d.Close());
    EXPECT_FALSE(
        d.Decode(frames[0].data(), static_cast<int>(frames[0].size()), picture.data(), false));
}

TEST(VideoDecoder, GarbageIsRefusedAndTheNextKeyFrameDecodes) {
    const auto frames = LoadFrames("stream/testsrc-352x240.m4v");
    ASSERT_FALSE(frames.empty());
    CVideoDecoder d;
    ASSERT_TRUE(d.Open(&kOwner, kW, kH, 0));
    std::vector<uint8_t> picture(static_cast<size_t>(kW * kH * 2));
    // A run of 0x5A holds no 00 00 01 start code, so there is no picture to find in it. The
    // refusal must leave the decoder open for the key frame that follows.
    const std::vector<uint8_t> garbage(500, 0x5A);
    EXPECT_FALSE(d.Decode(garbage.data(), static_cast<int>(garbage.size()), picture.data(), false));
    EXPECT_TRUE(
        d.Decode(frames[0].data(), static_cast<int>(frames[0].size()), picture.data(), false));
}

// Decodes race with Close and Open on another thread: a decode either runs
// on an open decoder or is refused, never touches released buffers.
TEST(VideoDecoder, CloseRacingDecodesOnAnotherThread) {
    const auto frames = LoadFrames("stream/testsrc-352x240.m4v");
    ASSERT_FALSE(frames.empty());
    constexpr int kAdapters = 4;
    constexpr int kDecodes = 1000;
    CVideoDecoder adapters[kAdapters];
    for (auto& a : adapters) {
        ASSERT_TRUE(a.Open(&kOwner, kW, kH, 0));
    }
    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    // The picture buffer belongs to this thread and the frames are only read, so the threads
    // contend for the adapters alone. A refused decode is expected here and simply not counted.
    std::thread decoder([&] {
        std::vector<uint8_t> picture(static_cast<size_t>(kW * kH * 2));
        for (int n = 0; n < kDecodes; ++n) {
            for (int a = 0; a < kAdapters; ++a) {
                const auto& f = frames[static_cast<size_t>(n) % frames.size()];
                if (adapters[a].Decode(f.data(), static_cast<int>(f.size()), picture.data(),
                                       false)) {
                    accepted.fetch_add(1);
                }
            }
        }
        done = true;
    });
    std::thread closer([&] {
        int n = 0;
        while (!done) {
            CVideoDecoder& a = adapters[n % kAdapters];
            // Each pass reopens what it closed before done is read again. The yield gives the
            // decoding thread a chance to meet the adapter while it is closed.
            a.Close();
            std::this_thread::yield();
            a.Open(&kOwner, kW, kH, 0);
            ++n;
        }
    });
    decoder.join();
    closer.join();
    EXPECT_GT(accepted.load(), 0);
}

}  // namespace
}  // namespace livewnd
