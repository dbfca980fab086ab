// The pipeline's pure parts: the PES time-stamp scan, pacing, the stall
// watch, the audio block, the picture size table and the JPEG decoder.
#include "livewnd/pipeline/AudioBlock.h"
#include "livewnd/pipeline/CFramePacer.h"
#include "livewnd/pipeline/CFramePipeline.h"
#include "livewnd/pipeline/CJpegDecoder.h"
#include "livewnd/pipeline/CStallWatch.h"
#include "livewnd/pipeline/PesTimeStamp.h"
#include "livewnd_wnd/tile_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using livewnd::CFramePacer;
using livewnd::CJpegDecoder;
using tiletest::Bytes;
using V = CFramePacer::Verdict;

namespace {

// Both stamps are written whatever ptsDtsBits says, so the two flag bits alone decide which one a
// reader should take. The PTS lies at offsets 9 to 13 and the DTS at 14 to 18. The length field is
// fixed at 0x0020, the result the tests expect back, and the 0x55 filler cannot form a start code.
Bytes PesWith(std::uint8_t id, std::uint8_t ptsDtsBits, std::uint64_t pts, std::uint64_t dts) {
    Bytes p = {0x00, 0x00, 0x01, id, 0x00, 0x20, 0x80, static_cast<std::uint8_t>(ptsDtsBits << 6),
               10};
    tiletest::AppendStamp(p, ptsDtsBits == 3 ? 3 : 2, pts);
    tiletest::AppendStamp(p, 1, dts);
    p.insert(p.end(), 16, 0x55);
    return p;
}

}  // namespace

TEST(GetDTSInfo, FindsTheStampOrSaysThereIsNone) {
    struct Case {
        const char* name;
        Bytes payload;
        // The PES length field, handed back as it stands; 0 when there is none to read or it is
        // zero.
        int result;
        // Half the 90 kHz stamp, so 33 bits fit into 32: 90000 gives 45000. A negative entry
        // stands for 0xFFFFFFFF, which is compared as unsigned.
        int stamp;
    };
    // The first header alone would give 45000; the second carries 180000, so 90000 shows that the
    // later one replaced it.
    Bytes twoHeaders = PesWith(0xE0, 2, 90000, 0);
    const Bytes second = PesWith(0xC0, 2, 180000, 0);
    twoHeaders.insert(twoHeaders.end(), second.begin(), second.end());
    Bytes noLength = PesWith(0xE0, 2, 90000, 0);
    noLength[4] = 0;
    noLength[5] = 0;
    Bytes cut = PesWith(0xE0, 3, 90000, 450000);
    // Nine fixed bytes and the 5-byte PTS make 14. The flags announce a DTS at 14 to 18, which is
    // gone, and the expected stamp is 0: there is no falling back to the PTS that is still whole.
    cut.resize(14);  // the DTS would lie past the end
    const Case cases[] = {
        {"PTS alone", PesWith(0xE0, 2, 90000, 0), 0x20, 45000},
        {"PTS and DTS take the DTS", PesWith(0xC0, 3, 270000, 180000), 0x20, 90000},
        {"no stamp flags", PesWith(0xE0, 0, 90000, 0), 0x20, 0},
        {"length 0", noLength, 0, 0},
        {"the last header wins", twoHeaders, 0x20, 90000},
        {"stamp past the end is not read", cut, 0x20, 0},
        {"33-bit stamp", PesWith(0xE0, 2, (1ULL << 33) - 2, 0), 0x20, -1},
        {"too short for a length", Bytes{0, 0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        // A start value no case expects, so the rows with stamp 0 prove that the function writes
        // the stamp even when it finds none or returns 0.
        int stamp = 12345;
        // A copy of exactly the payload's size, so a read past it shows up
        // under the address sanitizer.
        auto heap = std::make_unique<std::uint8_t[]>(c.payload.size());
        std::copy(c.payload.begin(), c.payload.end(), heap.get());
        EXPECT_EQ(GetDTSInfo(heap.get(), static_cast<int>(c.payload.size()), &stamp), c.result)
            << c.name;
        if (c.stamp >= 0) {
            EXPECT_EQ(stamp, c.stamp) << c.name;
        } else {
            EXPECT_EQ(static_cast<std::uint32_t>(stamp), 0xFFFFFFFFu) << c.name;
        }
    }
}

namespace {

// The scan as the byte walk it stands for: a window of the last three bytes
// seen, restarted after each header, whose 4 bytes after the id are passed
// over; the last header wins.
int GetDTSInfoByteWalk(const std::uint8_t* payload, int length, int* stamp) {
    *stamp = 0;
    // The length field sits in bytes 4 and 5, so six bytes are the least that can be read.
    if (length < 6) {
        return 0;
    }
    // Taken from the fixed place at the front, without a look at the start code before it; later
    // headers do not change the returned length.
    const int pesLength = (payload[4] << 8) | payload[5];
    if (pesLength == 0) {
        return 0;
    }
    // A value that cannot match 00 00 01, so bytes from before a restart take no part in the next
    // match.
    std::uint32_t window = 0xFFFFFF;
    int seen = 0;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = payload[i];
        // The window holds the three bytes before b, so b is the id that follows a start code.
        // 0xC0 to 0xEF are the audio and video stream ids; other codes, such as the video's own
        // B6, fall through and are shifted into the window.
        if (seen >= 3 && window == 0x000001 && b >= 0xC0 && b <= 0xEF) {
            int at = -1;
            if (i + 4 < length) {
                const int bits = payload[i + 4] >> 6;
                // Offsets count from the id at i: the flags are at i + 4, the PTS at i + 6 and the
                // DTS at i + 11. For a header at offset 0, i is 3, which gives 7, 9 and 14. Flag
                // values 0 and 1 leave at negative, so an earlier stamp stays as it was.
                at = bits == 2 ? i + 6 : bits == 3 ? i + 11 : -1;
            }
            // The five stamp bytes must all lie inside the payload; a stamp ending exactly at the
            // end, at + 5 == length, still counts.
            if (at >= 0 && at + 5 <= length) {
                const std::uint8_t* p = payload + at;
                // The parts hold 3, 8, 7, 8 and 7 bits, 33 in all; the shifts to the right drop
                // the marker bits. Halving v leaves 32 bits, so the largest stamps come out
                // negative as an int.
                const std::uint64_t v = (static_cast<std::uint64_t>((p[0] >> 1) & 0x07) << 30) |
                                        (static_cast<std::uint64_t>(p[1]) << 22) |
                                        (static_cast<std::uint64_t>(p[2] >> 1) << 15) |
                                        (static_cast<std::uint64_t>(p[3]) << 7) | (p[4] >> 1);
                *stamp = static_cast<int>(static_cast<std::uint32_t>(v >> 1));
            }
            // Together with the loop's own step the walk goes on at id + 5. The skip happens for
            // headers without a stamp too, so a start code hidden in those four bytes is not seen.
            i += 4;
            window = 0xFFFFFF;
            seen = 0;
            continue;
        }
        window = ((window << 8) | b) & 0xFFFFFF;
        ++seen;
    }
    return pesLength;
}

}  // namespace

// Payloads thick with start codes, ids in and out of range, headers that
// overlap or run into the end: the scan finds what the byte walk finds.
TEST(GetDTSInfo, EqualsTheByteWalkOnPayloadsFullOfStartCodes) {
    // The fixed seed gives the same payloads on each run, so the number in a failure message leads
    // back to its payload.
    std::mt19937 rng(5101);
    // Zeros and ones are repeated to make start codes frequent. 0xBF and 0xF0 lie just outside the
    // id range, while 0x80 and 0xC0 as flag bytes select the PTS and the DTS.
    const std::uint8_t alphabet[] = {0x00, 0x00, 0x00, 0x01, 0x01, 0xC0, 0xE0, 0xEF,
                                     0xF0, 0xBF, 0x80, 0xC0, 0x40, 0x55, 0xFF, 0x21};
    for (int n = 0; n < 20000; ++n) {
        // Lengths run from 0 to 63, which takes in payloads too short for the length field and
        // headers cut off by the end.
        const int length = static_cast<int>(rng() % 64);
        auto payload = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(length) + 1);
        for (int i = 0; i < length; ++i) {
            payload[static_cast<std::size_t>(i)] = rng() % 4 == 0
                                                       ? static_cast<std::uint8_t>(rng())
                                                       : alphabet[rng() % std::size(alphabet)];
        }
        // A zero length field ends the scan before it looks for headers. Setting 0x0020 in about
        // half of the payloads makes sure that many get as far as the search.
        if (length >= 6 && rng() % 2 == 0) {
            payload[4] = 0;
            payload[5] = 0x20;
        }
        // The two start values differ, so a path on which either scan left its stamp unwritten
        // would show up as a mismatch.
        int fast = 1;
        int walk = 2;
        const int a = GetDTSInfo(payload.get(), length, &fast);
        const int b = GetDTSInfoByteWalk(payload.get(), length, &walk);
        ASSERT_EQ(a, b) << "payload " << n;
        ASSERT_EQ(fast, walk) << "payload " << n;
    }
    // Whole frames: a header, then picture bytes with start codes of the
    // video inside (00 00 01 B6) and, now and then, a further header.
    for (int n = 0; n < 200; ++n) {
        Bytes frame = PesWith(0xE0, 2 + rng() % 2, rng(), rng());
        for (int k = 0; k < 2000; ++k) {
            frame.push_back(static_cast<std::uint8_t>(rng() % 3 == 0 ? 0 : rng()));
            // About one byte in 300 is followed by a start code, some six or seven in a frame. Its
            // id is random, and 48 of the 256 values fall in 0xC0 to 0xEF, so a few of these count
            // as further headers.
            if (rng() % 300 == 0) {
                const std::uint8_t code[] = {0, 0, 1, static_cast<std::uint8_t>(rng())};
                frame.insert(frame.end(), std::begin(code), std::end(code));
            }
        }
        int fast = 0;
        int walk = 0;
        ASSERT_EQ(GetDTSInfo(frame.data(), static_cast<int>(frame.size()), &fast),
                  GetDTSInfoByteWalk(frame.data(), static_cast<int>(frame.size()), &walk));
        ASSERT_EQ(fast, walk) << "frame " << n;
    }
}

// The table pins a margin of 8 ms. Stamps 40 ms apart at speed 1 are released after 32 ms: 5031
// holds and 5032 takes. At speed 4 the distance shrinks to 10 ms, so 5002 is enough after 5000. A
// held frame is offered again with the same stamp and a later clock, and that is why stamps repeat
// in the steps.
TEST(FramePacer, HoldsFramesUntilTheirTimeAndResyncsOnJumps) {
    struct Step {
        char kind;  // 'v' video forward, 'b' video backward, 'a' audio
        std::uint32_t t;
        // The clock reading in ms at which the frame is offered; the stamp t is compared with the
        // last one, and now with the time that one was taken.
        std::uint32_t now;
        // Play speed: the distance between two stamps is divided by it.
        int divisor;
        V expect;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Jumps are treated by kind. Forward video drops the frame that jumped, backward video (1960
    // to 5000) and audio (1064 to 9000) take it at once. After a drop the following frames are
    // paced from the new place: 4080 is held at 5090 because 4040 was taken at 5080.
    const Case cases[] = {
        {"40 ms apart at speed 1",
         {{'v', 1000, 5000, 1, V::Take},
          {'v', 1040, 5020, 1, V::Hold},
          {'v', 1040, 5031, 1, V::Hold},
          {'v', 1040, 5032, 1, V::Take},
          {'v', 1080, 5064, 1, V::Take}}},
        {"10 ms apart at speed 4",
         {{'v', 1000, 5000, 4, V::Take},
          {'v', 1040, 5001, 4, V::Hold},
          {'v', 1040, 5002, 4, V::Take}}},
        {"a 3 s jump is dropped and the next frame shows at once",
         {{'v', 1000, 5000, 1, V::Take},
          {'v', 4000, 5040, 1, V::Drop},
          {'v', 4040, 5080, 1, V::Take},
          {'v', 4080, 5090, 1, V::Hold}}},
        {"a stamp before the last one is dropped",
         {{'v', 5000, 5000, 1, V::Take},
          {'v', 4500, 5040, 1, V::Drop},
          {'v', 4540, 5080, 1, V::Take}}},
        {"the same stamp twice is not held",
         {{'v', 1000, 5000, 1, V::Take}, {'v', 1000, 5001, 1, V::Take}}},
        {"backward play holds by the distance to the earlier frame",
         {{'b', 2000, 5000, 1, V::Take},
          {'b', 1960, 5010, 1, V::Hold},
          {'b', 1960, 5032, 1, V::Take},
          {'b', 5000, 5033, 1, V::Take}}},
        {"audio is paced but never dropped on a jump",
         {{'a', 1000, 5000, 1, V::Take},
          {'a', 1064, 5010, 1, V::Hold},
          {'a', 1064, 5056, 1, V::Take},
          {'a', 9000, 5057, 1, V::Take}}},
    };
    for (const Case& c : cases) {
        // The pacer carries the last stamp and time from step to step, so each case needs a new
        // one.
        CFramePacer pacer;
        int i = 0;
        for (const Step& s : c.steps) {
            const V got = s.kind == 'a' ? pacer.Audio(s.t, s.now, s.divisor)
                                        : pacer.Video(s.t, s.now, s.divisor, s.kind != 'b');
            EXPECT_EQ(got, s.expect) << c.name << ", step " << i;
            ++i;
        }
    }
}

// Without Clear the leap from 1000 to 90000 would be dropped like the 3 s jump in the table above.
// The second frame comes 1 ms after the first, so it also shows that no hold is left over.
TEST(FramePacer, ClearStartsAfresh) {
    CFramePacer pacer;
    EXPECT_EQ(pacer.Video(1000, 5000, 1, true), V::Take);
    pacer.Clear();
    // After a pause a far-away stamp is the new start, not a jump.
    EXPECT_EQ(pacer.Video(90000, 5001, 1, true), V::Take);
    EXPECT_EQ(pacer.LastVideo(), 90000u);
}

// Two limits count from the request: after 3000 ms without a frame the watch asks again, after
// 10000 ms it reports the link lost. The second limit is not restarted by the repeated request,
// and each verdict is given once per wait; the checks at 3008 and 30000 return None.
TEST(StallWatch, AsksAgainOnceThenGivesUpUnlessAFrameComes) {
    using A = livewnd::CStallWatch::Action;
    struct Step {
        char op;  // 'r' request sent, 'c' check, 'C' check while not watching, 'x' reset
        std::uint32_t now;
        // Running count of frames. A wait remembers the count given with its request, and a higher
        // one at a check ends it.
        std::uint64_t arrivals;
        A expect;
    };
    // Starts near the clock's wrap, so the 32-bit counter wraps in between.
    constexpr std::uint32_t t0 = 0xFFFFF000u;
    // t0 lies 4096 ms before the wrap, so the check at 3000 is still in front of it and the one at
    // 10000 reads 5904. Elapsed time has to be an unsigned difference, yet a clock one tick older
    // than the request must not pass for a huge wait. The 'C' row moves the start to t0 + 9000,
    // hence the new request at t0 + 12000. A first check later than 10000 ms goes straight to
    // LinkLost.
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"silent device",
         {{'c', t0, 5, A::None},
          {'r', t0, 5, A::None},
          {'c', t0 + 2999, 5, A::None},
          {'r', t0 + 2999, 5, A::None},  // a repeated request keeps the wait
          {'c', t0 + 3000, 5, A::ReRequest},
          {'c', t0 + 3008, 5, A::None},
          {'c', t0 + 9999, 5, A::None},
          {'c', t0 + 10000, 5, A::LinkLost},
          {'c', t0 + 30000, 5, A::None}}},
        {"a frame ends the wait",
         {{'r', t0, 5, A::None},
          {'c', t0 + 2000, 6, A::None},
          {'c', t0 + 12000, 6, A::None},
          {'r', t0 + 12000, 6, A::None},
          {'c', t0 + 14999, 6, A::None},
          {'c', t0 + 15000, 6, A::ReRequest}}},
        {"reads older than the wait change nothing",
         {{'r', t0, 7, A::None},
          {'c', t0 - 1, 7, A::None},      // clock read before the request
          {'c', t0 + 20000, 6, A::None},  // count read before the last arrival
          {'c', t0 + 20000, 7, A::LinkLost}}},
        {"not watching starts the wait afresh",
         {{'r', t0, 5, A::None},
          {'c', t0 + 2000, 5, A::None},
          {'C', t0 + 9000, 5, A::None},
          {'c', t0 + 11999, 5, A::None},
          {'c', t0 + 12000, 5, A::ReRequest},
          {'x', t0 + 12000, 5, A::None},
          {'c', t0 + 30000, 5, A::None}}},
    };
    for (const auto& [name, steps] : cases) {
        livewnd::CStallWatch watch;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            // Request and reset steps produce no verdict, so their rows expect None.
            A got = A::None;
            if (s.op == 'r') {
                watch.Requested(s.now, s.arrivals);
            } else if (s.op == 'x') {
                watch.Reset();
            } else {
                got = watch.Check(s.now, s.arrivals, s.op == 'c').action;
            }
            EXPECT_EQ(got, s.expect) << name << ", step " << i;
        }
    }
}

// Check hands back the action and the wait it belongs to, so that a caller acting later can ask
// whether the verdict still holds. It does while that wait is the current one and the arrival
// count has not moved.
TEST(StallWatch, AVerdictStandsOnlyWhileItsWaitGoesOn) {
    livewnd::CStallWatch watch;
    watch.Requested(100, 3);
    const auto v = watch.Check(3100, 3, true);
    ASSERT_EQ(v.action, livewnd::CStallWatch::Action::ReRequest);
    EXPECT_TRUE(watch.IsWaiting(v.wait, 3));
    EXPECT_FALSE(watch.IsWaiting(v.wait, 4));  // a frame came meanwhile
    // The count has moved from 3 to 4, so this request starts a new wait instead of keeping the
    // old one. The old verdict then fails on its wait, although the count passed with it matches.
    watch.Requested(3200, 4);
    EXPECT_FALSE(watch.IsWaiting(v.wait, 4));  // a newer wait
    watch.Reset();
    EXPECT_FALSE(watch.IsWaiting(watch.Check(20000, 4, true).wait, 4));
}

// The frame is 40 header bytes, a 56-byte PES header and 2056 bytes of sound: 8 for the coder
// states and 2048 codes. That makes 2152, and 2152 - 96 leaves the 2056 in the block.
TEST(AudioBlockTest, CarriesTheFrameFromOffset96) {
    const Bytes frame = tiletest::BuildAudioFrame(3, 90000);
    ASSERT_EQ(frame.size(), 2152u);
    auto block = AudioBlock::FromFrame(frame.data(), static_cast<int>(frame.size()));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->m_nLength, 2056);
    ASSERT_EQ(block->m_data.size(), 2056u);
    EXPECT_TRUE(std::equal(block->m_data.begin(), block->m_data.end(), frame.begin() + 96));
    // The states are filled with 0xA0 to 0xA7, so a start that is off by a byte would show here.
    EXPECT_EQ(block->m_data[0], 0xA0);
    EXPECT_EQ(block->m_data[7], 0xA7);

    // Without both coder states and one group of codes there is nothing to
    // hand on.
    EXPECT_EQ(AudioBlock::FromFrame(frame.data(), 96 + 15), nullptr);
    // A length below the offset: 60 - 96 is negative and must not turn into a block size.
    EXPECT_EQ(AudioBlock::FromFrame(frame.data(), 60), nullptr);
    EXPECT_EQ(AudioBlock::FromFrame(nullptr, 2152), nullptr);
    // 16 bytes are the least accepted, 8 of states and 8 of codes; one byte fewer was refused
    // above.
    const auto shortest = AudioBlock::FromFrame(frame.data(), 96 + 16);
    ASSERT_NE(shortest, nullptr);
    EXPECT_EQ(shortest->m_nLength, 16);
    EXPECT_EQ(shortest->m_data.size(), 16u);
}

// Codes 4 to 6 repeat 0 to 2 with 576 or 288 lines in place of 480 or 240. Codes 3 and 7 name no
// size and keep the current one; 123 x 45 matches no other row, so a kept size cannot be mistaken
// for a looked-up one.
TEST(PictureSize, FollowsTheResolutionCode) {
    const livewnd::PictureSize current{123, 45};
    const struct {
        int code, w, h;
    } cases[] = {{0, 704, 480}, {1, 704, 240}, {2, 352, 240}, {3, 123, 45},
                 {4, 704, 576}, {5, 704, 288}, {6, 352, 288}, {7, 123, 45}};
    for (const auto& c : cases) {
        const livewnd::PictureSize s = livewnd::PictureSizeForCode(c.code, current);
        EXPECT_EQ(s.width, c.w) << c.code;
        EXPECT_EQ(s.height, c.h) << c.code;
    }
}

TEST(JpegDecoder, DecodesOnlyPicturesOfTheExpectedSize) {
    const Bytes jpeg = tiletest::ReadFile(KX_TILE_FIXTURES "/small-176x120.jpg");
    // ReadFile gives an empty vector for a missing file, so a lost fixture stops the test here and
    // not inside the decoder.
    ASSERT_GT(jpeg.size(), 100u);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(CJpegDecoder::ReadSize(jpeg.data(), jpeg.size(), &w, &h));
    EXPECT_EQ(w, 176);
    EXPECT_EQ(h, 120);

    // Three bytes for each pixel, 63360 in all, cleared first so that the brightness count below
    // sees what Decode wrote.
    Bytes out(176 * 120 * 3, 0);
    EXPECT_EQ(CJpegDecoder::Decode(jpeg.data(), jpeg.size(), out.data(), 176, 120),
              CJpegDecoder::kOk);
    // More than a quarter of the bytes, 15840, must be brighter than 40; a decoder that reported
    // success over an untouched buffer would fail.
    EXPECT_GT(std::count_if(out.begin(), out.end(), [](std::uint8_t b) { return b > 40; }),
              static_cast<long>(out.size() / 4));

    // A picture of another size is refused and the old one is kept.
    Bytes old(352 * 240 * 3, 0x5A);
    EXPECT_EQ(CJpegDecoder::Decode(jpeg.data(), jpeg.size(), old.data(), 352, 240),
              CJpegDecoder::kWrongSize);
    EXPECT_TRUE(std::all_of(old.begin(), old.end(), [](std::uint8_t b) { return b == 0x5A; }));

    // Damaged input: a result, never a crash or a write outside the buffer.
    const Bytes garbage(500, 0x33);
    EXPECT_EQ(CJpegDecoder::Decode(garbage.data(), garbage.size(), out.data(), 176, 120),
              CJpegDecoder::kCorrupt);
    // The cuts keep the 2-byte start marker, a piece of the headers, a third of the file, and all
    // but its last 3 bytes. Whether such a picture counts as decoded or corrupt is left open; it
    // just must not be reported as one of another size.
    for (std::size_t cut : {std::size_t{2}, std::size_t{20}, jpeg.size() / 3, jpeg.size() - 3}) {
        const int r = CJpegDecoder::Decode(jpeg.data(), cut, out.data(), 176, 120);
        EXPECT_NE(r, CJpegDecoder::kWrongSize) << cut;
    }
}
