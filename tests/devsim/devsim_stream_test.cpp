// The simulator is the reference peer of the stream tests, so its own
// records are checked against hand-written bytes.
#include "tools/devsim/AudioPackets.h"
#include "tools/devsim/BackupFeed.h"
#include "tools/devsim/CaptureClock.h"
#include "tools/devsim/Fixture.h"
#include "tools/devsim/Options.h"
#include "tools/devsim/SearchFeed.h"
#include "tools/devsim/SessionTable.h"
#include "tools/devsim/StreamFrames.h"
#include "tools/devsim/StreamPeer.h"
#include "tools/devsim/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using devsim::Bytes;

// The 33-bit value is cut into groups of 3, 8, 7, 8 and 7 bits. The prefix goes before the first
// group, and a marker bit of 1 closes the first, third and fifth bytes. For 0x123456789 the top
// group is 4, so prefix 2 gives 2<<4 | 4<<1 | 1 = 0x29; the lowest group is 9, giving 9<<1 | 1 =
// 0x13.
TEST(DevsimFramesTest, PesStampsUseTheFiveByteForm) {
    Bytes out;
    devsim::AppendPesStamp(out, 2, 0x123456789ULL);
    EXPECT_EQ(out, (Bytes{0x29, 0x8D, 0x15, 0xCF, 0x13}));
    // AppendPesStamp adds to what the buffer holds, so it is emptied between the two stamps. A
    // value of zero leaves just the prefix and the three marker bits, which shows a misplaced
    // marker by itself.
    out.clear();
    devsim::AppendPesStamp(out, 1, 0);
    EXPECT_EQ(out, (Bytes{0x11, 0x00, 0x01, 0x00, 0x01}));
}

// A frame is a 40-byte header, a PES header and the picture. The PES header takes 9 + 23 bytes for
// a JPEG, which puts the picture at offset 72, and 9 + 5 bytes for MPEG-4, which puts it at 54.
TEST(DevsimFramesTest, VideoFramesCarryHeaderPesAndPicture) {
    devsim::FrameFields f;
    f.time = 0x01020304;
    f.flags = 0x01;
    f.format = 0x59;
    f.codec = 2;
    f.sequence = 0x0A0B0C0D;
    // The name field holds 16 bytes, so a longer name must be cut; otherwise it would run into the
    // PES start code at offset 40.
    f.cameraName = "NAME-THAT-IS-TOO-LONG";
    const Bytes picture = {0xFF, 0xD8, 0xFF, 0xD9};
    const Bytes jpeg = devsim::BuildVideoFrame(f, picture, 3600, true);
    // The picture is the frame's payload length minus 72 bytes from offset
    // 72, and 40 bytes of filler follow it to the frame's end.
    ASSERT_EQ(jpeg.size(), 72u + 4u + 40u);
    // The length leaves out the 40-byte header: 116 - 40 = 76. Time and sequence go low byte
    // first, which shows because the four bytes of each value differ.
    EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + 24),
              (Bytes{76,   0,    0,    0,    4, 3, 2, 1, 0x01, 0x59, 0, 2,
                     0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0, 0,    0,    0, 0}));
    EXPECT_EQ(std::string(jpeg.begin() + 24, jpeg.begin() + 40), "NAME-THAT-IS-TOO");
    // PES: start code, id E0, length 3 + 23 + 4 + 40, flags, PTS alone, 23
    // header bytes.
    EXPECT_EQ(Bytes(jpeg.begin() + 40, jpeg.begin() + 54),
              (Bytes{0, 0, 1, 0xE0, 0, 70, 0x80, 0x80, 23, 0x21, 0x00, 0x01, 0x1C, 0x21}));
    // Two length bytes are enough for a frame this small, and 76 - 72 gives the four picture bytes
    // without the filler.
    const std::size_t imageBytes = (jpeg[0] | (jpeg[1] << 8)) - 72u;
    EXPECT_EQ(Bytes(jpeg.begin() + 72, jpeg.begin() + 72 + static_cast<long>(imageBytes)), picture);
    EXPECT_EQ(Bytes(jpeg.begin() + 72 + static_cast<long>(imageBytes), jpeg.end()),
              Bytes(40, 0x00));

    // The shape of a device that lets the picture run to the frame's end.
    const Bytes toEnd = devsim::BuildVideoFrame(f, picture, 3600, true, true);
    ASSERT_EQ(toEnd.size(), 72u + 4u);
    // The length still counts all that follows the header, 76 - 40 = 36, so here the rule of
    // taking 72 away gives no picture size. The PES length shrinks with it to 3 + 23 + 4 = 30.
    EXPECT_EQ(toEnd[0], 36);
    EXPECT_EQ(toEnd[45], 30);
    EXPECT_EQ(Bytes(toEnd.begin() + 72, toEnd.end()), picture);

    const Bytes mpeg4 = devsim::BuildVideoFrame(f, picture, 3600, false);
    ASSERT_EQ(mpeg4.size(), 40u + 14u + 4u);
    // The last argument matters for JPEG frames alone; an MPEG-4 frame must come out byte for byte
    // the same with it.
    EXPECT_EQ(devsim::BuildVideoFrame(f, picture, 3600, false, true), mpeg4);
    EXPECT_EQ(mpeg4[48], 5);
    EXPECT_EQ(Bytes(mpeg4.begin() + 54, mpeg4.end()), picture);
}

// The PES length does not count its first six bytes, hence 2112 - 6 = 2106, or 0x083A, high byte
// first, unlike the frame's own length. The 23 header bytes are five of PTS, five of DTS and the
// thirteen compared from offset 59.
TEST(DevsimFramesTest, AudioFramesHoldOneAdpcmRecord) {
    devsim::FrameFields f;
    f.flags = 0x04;
    const Bytes a = devsim::BuildAudioFrame(f, 90);
    ASSERT_EQ(a.size(), 40u + 2112u);
    EXPECT_EQ(a[0] | (a[1] << 8), 2112);
    EXPECT_EQ(Bytes(a.begin() + 40, a.begin() + 49),
              (Bytes{0, 0, 1, 0xC0, 0x08, 0x3A, 0x87, 0xC0, 0x17}));
    // PES marks a PTS that has a DTS after it with prefix 3, and one that stands alone, as in the
    // video frames, with 2.
    EXPECT_EQ(a[49] >> 4, 3);  // PTS of a pair
    EXPECT_EQ(a[54] >> 4, 1);  // DTS
    EXPECT_EQ(
        Bytes(a.begin() + 59, a.begin() + 72),
        (Bytes{0x0F, 0x8B, 0x80, 0x18, 0x00, 0x80, 0x18, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(a[95], 0xFF);
}

// The 2805 bytes go out as 1400, 1400 and 5. The length field includes the 12-byte packet header
// and is low byte first: 1412 is 0x84, 0x05, and the last packet says 17. Byte 8 turns from 0 in
// the first packet to 0x10 in the last, and byte 10 counts from 0.
TEST(DevsimFramesTest, PacketsAreAtMost1412BytesWithCountersAndLastFlag) {
    const Bytes frame(1400 * 2 + 5, 0x5A);
    const auto packets = devsim::Packetize(frame, devsim::kSearchData, 0x13, 9);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(Bytes(packets[0].begin(), packets[0].begin() + 12),
              (Bytes{'Q', 'D', 'V', 'R', 0, 0x13, 0x84, 0x05, 0x00, 0x24, 0, 9}));
    EXPECT_EQ(packets[1][10], 1);
    EXPECT_EQ(Bytes(packets[2].begin(), packets[2].begin() + 12),
              (Bytes{'Q', 'D', 'V', 'R', 0, 0x13, 17, 0, 0x10, 0x24, 2, 9}));
}

TEST(DevsimFixtureTest, HeadersTravelWithThePictureTheyPrecede) {
    const Bytes es = {0,    0,    1,    0xB0, 0x01, 0,    0,    1,    0x20, 0x08, 0,    0,   1,
                      0xB6, 0x10, 0xAA, 0,    0,    1,    0xB6, 0x50, 0xBB, 0,    0,    1,   0xB0,
                      0x01, 0,    0,    1,    0xB3, 0x00, 0,    0,    1,    0xB6, 0x00, 0xCC};
    // The cuts fall at offsets 16 and 22, ahead of the headers and not at the picture's own start
    // code, so a decoder that begins at a key frame has its headers. The top two bits after 0xB6
    // tell the kind: 0x10 and 0x00 give 0, a key picture, while 0x50 gives 1, a dependent one.
    const auto frames = devsim::SplitMpeg4(es);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].data, Bytes(es.begin(), es.begin() + 16));
    EXPECT_TRUE(frames[0].key);
    EXPECT_EQ(frames[1].data, Bytes(es.begin() + 16, es.begin() + 22));
    EXPECT_FALSE(frames[1].key);
    EXPECT_EQ(frames[2].data, Bytes(es.begin() + 22, es.end()));
    EXPECT_TRUE(frames[2].key);

    const Bytes jpegs = {0xFF, 0xD8, 0xFF, 0xE0, 0x11, 0xFF, 0xD9,
                         0xFF, 0xD8, 0xFF, 0xDB, 0xFF, 0xD9};
    // A picture runs from FF D8 to FF D9. The first takes seven bytes, so the second must begin at
    // offset 7 with nothing lost between them.
    const auto pictures = devsim::SplitJpegs(jpegs);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1].data, Bytes(jpegs.begin() + 7, jpegs.end()));
}

// Command 0x13 takes 16 bytes although its length field says 12, so the peer has to size it by the
// kind in byte 9. Going by the field, it would read the last four bytes as the start of the next
// command and lose its place in the stream.
TEST(DevsimPeerTest, SixteenByteCommandsAreReadByTheirKind) {
    devsim::Fixture fixture;
    fixture.frames.push_back({Bytes{0, 0, 1, 0xB6, 0x00}, true});
    fixture.frames.push_back({Bytes{0, 0, 1, 0xB6, 0x40}, false});
    devsim::Trace trace;
    devsim::StreamPeer peer(fixture, 3, devsim::StreamFaults{}, 0, "tcp", trace);
    // Key frames only (length field 12), then a request, split across reads.
    Bytes input = {'Q', 'D', 'V', 'R', 0, 0x13, 12,  0,   0x19, 0x13, 0,
                   5,   4,   0,   1,   0, 'Q',  'D', 'V', 'R',  0,    0x13};
    // OnBytes removes what it has used from the caller's buffer: 16 of the 22 bytes go, and the
    // six of the unfinished request stay. They must remain in front of the bytes of the next read.
    peer.OnBytes(input, 0);
    EXPECT_EQ(input.size(), 6u);
    EXPECT_TRUE(peer.Output().empty());
    const Bytes rest = {12, 0, 0x30, 0x11, 0x80, 5};
    input.insert(input.end(), rest.begin(), rest.end());
    peer.OnBytes(input, 0);
    EXPECT_TRUE(input.empty());
    ASSERT_EQ(peer.Output().size(), 1u);
    peer.Output().clear();
    // The next request skips the dependent picture.
    Bytes again = {'Q', 'D', 'V', 'R', 0, 0x13, 12, 0, 0x30, 0x11, 0x80, 5};
    peer.OnBytes(again, 0);
    ASSERT_EQ(peer.Output().size(), 1u);
    const Bytes& packet = peer.Output().front().bytes;
    // The dependent picture was next in the fixture and would have carried flags 1. A 0 here means
    // it was passed over and the fixture began again at its key picture.
    EXPECT_EQ(packet[12 + 8], 0x00);  // key frame flags
    // The sequence counts pictures sent, not places in the fixture; if the skipped picture had
    // used a number, this would be 3.
    EXPECT_EQ(packet[12 + 12], 2);    // second picture sent
}

// A file of talk packets, each with its number in its first code byte.
std::string WritePackets(const std::string& name, std::size_t count, std::size_t extraBytes = 0,
                         bool startCode = true) {
    // The process id keeps test runs that overlap from writing the same file. Removing the file is
    // left to the caller.
    const std::string path =
        "/tmp/devsim-audio-" + std::to_string(::getpid()) + "-" + name + ".bin";
    std::ofstream out(path, std::ios::binary);
    for (std::size_t k = 0; k < count; ++k) {
        Bytes p(devsim::AudioPackets::kPacketBytes, 0xFF);
        if (startCode) {
            p[0] = 0;
            p[1] = 0;
            p[2] = 1;
            p[3] = 0xC0;
        }
        // Numbers begin at 1, which leaves 0 free to mean a picture in the table of the timing
        // test.
        p[64] = static_cast<std::uint8_t>(k + 1);
        out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
    }
    // The literal has eight characters, so extraBytes must not be above 8.
    out.write("xxxxxxxx", static_cast<std::streamsize>(extraBytes));
    return path;
}

TEST(DevsimAudioPacketsTest, OnlyWholePacketsWithTheirStartCodeAreTaken) {
    const struct {
        const char* name;
        std::size_t count, extra;
        bool startCode, ok;
    } cases[] = {{"two", 2, 0, true, true},
                 {"empty", 0, 0, true, false},
                 {"short", 1, 5, true, false},
                 {"nocode", 1, 0, false, false}};
    // The pointer and the error text have to agree: packets come with no text, and null comes with
    // one. An empty file is refused too, and five stray bytes after a whole packet refuse the file
    // instead of being dropped.
    for (const auto& c : cases) {
        const std::string path = WritePackets(c.name, c.count, c.extra, c.startCode);
        std::string error;
        const auto packets = devsim::AudioPackets::Load(path, &error);
        EXPECT_EQ(packets != nullptr, c.ok) << c.name << ": " << error;
        EXPECT_EQ(error.empty(), c.ok) << c.name;
        std::remove(path.c_str());
    }
    std::string error;
    EXPECT_EQ(devsim::AudioPackets::Load("/nonexistent/audio.bin", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(DevsimAudioPacketsTest, LiveAnswersCarryThePacketsInTurnEvery512Ms) {
    const std::string path = WritePackets("turn", 2);
    std::string error;
    devsim::StreamFaults faults;
    faults.audioPackets = devsim::AudioPackets::Load(path, &error);
    // The file goes before the first request, so the packets must be served from memory. Removing
    // it ahead of the assertion also leaves nothing behind when loading fails.
    std::remove(path.c_str());
    ASSERT_NE(faults.audioPackets, nullptr) << error;
    devsim::Fixture fixture;
    fixture.frames.push_back({Bytes{0, 0, 1, 0xB6, 0x00}, true});
    devsim::Trace trace;
    devsim::StreamPeer peer(fixture, 1, faults, 0, "tcp", trace);
    // (time asked, the packet number an audio record carries, or 0 for a
    // picture). The first answer is a picture; from then on a record is due
    // every 512 ms and goes with the next answer.
    const std::pair<std::int64_t, int> asks[] = {{100, 0}, {110, 1},  {600, 0},  {612, 2},
                                                 {620, 0}, {1124, 1}, {1130, 0}, {2000, 2}};
    // Records are due on a grid counted from the first answer: 100, 612, 1124, 1636. The one
    // fetched late at 110 therefore does not push the next to 622, and the one due at 1636 waits
    // for the request at 2000. With two packets the numbers run 1, 2, 1, 2.
    for (const auto& [now, packet] : asks) {
        Bytes input = {'Q', 'D', 'V', 'R', 0, 0x11, 12, 0, 0x30, 0x11, 0x80, 5};
        peer.OnBytes(input, now);
        ASSERT_FALSE(peer.Output().empty()) << now;
        const Bytes& first = peer.Output().front().bytes;
        EXPECT_EQ(first[12 + 8], packet != 0 ? 4 : 0) << now;  // flags: audio or key
        if (packet != 0) {
            EXPECT_EQ(Bytes(first.begin() + 52, first.begin() + 56), (Bytes{0, 0, 1, 0xC0}));
            // The talk packet follows 12 bytes of packet header and 40 of frame header, so its
            // numbered byte 64 lies at offset 116.
            EXPECT_EQ(first[12 + 40 + 64], packet) << now;
        }
        peer.Output().clear();
    }
}

TEST(DevsimOptionsTest, RejectsBadValues) {
    // The rows sit just outside the limits where there are any: 0 and 17 channels, rates of -1 and
    // 31. The lone --trace lacks its value, and a fraction is refused instead of being cut to a
    // whole rate.
    const std::vector<std::vector<std::string>> bad = {
        {"--channels", "0"},  {"--channels", "17"}, {"--base-port", "x"}, {"--fixture", "3"},
        {"--fixture", "0=a"}, {"--slow-ms", "-1"},  {"--nonsense", "1"},  {"--trace"},
        {"--rate", "31"},     {"--rate", "-1"},     {"--rate", "1.5"}};
    for (const auto& args : bad) {
        std::vector<std::string> all = {"devsim"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings' own storage, so the strings must not change or go
        // away before ParseOptions returns. No null pointer ends the list; the parser has to go by
        // the count.
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        devsim::Options o;
        std::string error;
        EXPECT_FALSE(devsim::ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error))
            << args[0];
        EXPECT_FALSE(error.empty());
    }
    devsim::Options defaults;
    EXPECT_EQ(defaults.rate, 25);
    // Rate 0 is a valid choice, unlike -1, and must not be taken for a missing value and replaced
    // by the default of 25.
    std::vector<std::string> good = {"devsim", "--fixture", "2=/x/y.m4v", "--channels",
                                     "3",      "--rate",    "0"};
    std::vector<char*> argv;
    for (auto& a : good) {
        argv.push_back(a.data());
    }
    devsim::Options o;
    std::string error;
    ASSERT_TRUE(devsim::ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error));
    EXPECT_EQ(o.channels, 3);
    EXPECT_EQ(o.fixtures.at(2), "/x/y.m4v");
    EXPECT_EQ(o.rate, 0);
}

// The first picture ties its stamp to the time it was asked, and later ones are due at that time
// plus the stamp difference over 90 ticks a millisecond. Asked at 1070 for 1040, the clock is 30
// ms late, less than one 40 ms picture, and keeps its line; asked at 5000 it starts a new one.
TEST(DevsimCaptureClockTest, LivePicturesComeNoEarlierThanTheirCapture) {
    struct Step {
        std::uint64_t pts;
        std::int64_t now;
        std::int64_t due;
    };
    struct Case {
        const char* name;
        int rate;
        std::vector<Step> steps;
    };
    constexpr std::uint64_t p = 90000;
    // Due times are worked out from the starting point, not added up. At 30 per second a picture
    // takes 33.33 ms, so the third step is due at 100; adding a rounded 33 three times would give
    // 99 and drift. Twelve pictures at once are 43200 ticks, or 480 ms.
    const Case cases[] = {
        {"asked early: waits for the capture",
         25,
         {{p, 1000, 1000}, {p + 3600, 1005, 1040}, {p + 7200, 1041, 1080}}},
        {"asked up to a picture late: the timeline holds",
         25,
         {{p, 1000, 1000}, {p + 3600, 1070, 1040}, {p + 7200, 1071, 1080}}},
        {"asked long after: starts again at now, no burst",
         25,
         {{p, 1000, 1000}, {p + 3600, 5000, 5000}, {p + 7200, 5001, 5040}}},
        {"pictures passed over still take their time",
         25,
         {{p, 1000, 1000}, {p + 12 * 3600, 1001, 1480}}},
        {"30 per second",
         30,
         {{p, 0, 0}, {p + 3000, 0, 33}, {p + 6000, 0, 66}, {p + 9000, 0, 100}}},
        {"rate 0: on demand", 0, {{p, 1000, 1000}, {p + 3600, 1001, 1001}}},
    };
    for (const Case& c : cases) {
        // The steps of a case share one clock because each depends on the starting point left by
        // those before; a new case needs a new clock.
        devsim::CaptureClock clock(c.rate);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(clock.DueMs(s.pts, s.now), s.due) << c.name << ", step " << i;
        }
    }
    EXPECT_EQ(devsim::CaptureClock(25).TicksPerPicture(), 3600u);
    EXPECT_EQ(devsim::CaptureClock(10).TicksPerPicture(), 9000u);
    // Rate 0 gives no spacing of its own, so stamps keep that of 25 per second.
    EXPECT_EQ(devsim::CaptureClock(0).TicksPerPicture(), 3600u);
}

TEST(DevsimPeerTest, LiveAnswersWaitForTheCaptureAndSearchAnswersDoNot) {
    devsim::Fixture fixture;
    fixture.frames.push_back({Bytes{0, 0, 1, 0xB6, 0x00}, true});
    fixture.frames.push_back({Bytes{0, 0, 1, 0xB6, 0x40}, false});
    devsim::Trace trace;
    devsim::StreamFaults faults;
    // An audio record follows two pictures. In the live rows it is asked at 520 and takes the 700
    // of the picture behind it, which keeps that time when asked at 701. At 2000 the next picture,
    // due at 900, is more than 100 ms late, so the clock starts again there for both record and
    // picture.
    faults.audioEvery = 2;
    struct Ask {
        std::int64_t now;
        std::int64_t notBefore;
        std::uint8_t flags;  // 0 key, 1 dependent, 4 audio
    };
    struct Case {
        const char* name;
        std::uint8_t command;
        std::vector<Ask> asks;
    };
    // 10 pictures per second: 100 ms apart. An audio record goes with the
    // picture after it.
    const Case cases[] = {
        {"live",
         0x11,
         {{500, 500, 0},
          {510, 600, 1},
          {520, 700, 4},
          {701, 700, 0},
          {705, 800, 1},
          {2000, 2000, 4},
          {2001, 2000, 0}}},
        {"search", 0x23, {{100, 100, 0}, {101, 101, 1}, {102, 102, 4}}},
    };
    for (const Case& c : cases) {
        // A new peer for each case starts the clock, the place in the fixture and the audio count
        // afresh.
        devsim::StreamPeer peer(fixture, 1, faults, 10, "tcp", trace);
        for (std::size_t i = 0; i < c.asks.size(); ++i) {
            Bytes input = {'Q', 'D', 'V', 'R', 0, 0x11, 12, 0, 0x30, c.command, 0x80, 5};
            peer.OnBytes(input, c.asks[i].now);
            ASSERT_FALSE(peer.Output().empty()) << c.name << i;
            const devsim::OutItem& item = peer.Output().front();
            EXPECT_EQ(item.notBeforeMs, c.asks[i].notBefore) << c.name << i;
            EXPECT_EQ(item.bytes[12 + 8], c.asks[i].flags) << c.name << i;
            EXPECT_EQ(item.bytes[12 + 9] & 0x1F, 10) << c.name << i;  // frame-rate code
            peer.Output().clear();
        }
    }
    // A flood comes at once, and the pictures after it are captured afresh.
    devsim::StreamFaults flood;
    // Each request now brings three pictures, all marked with the time of asking. On the live
    // timeline those asked at 510 could not be due before 600.
    flood.push = 3;
    devsim::StreamPeer peer(fixture, 1, flood, 10, "tcp", trace);
    for (const std::int64_t now : {500, 510}) {
        Bytes input = {'Q', 'D', 'V', 'R', 0, 0x11, 12, 0, 0x30, 0x11, 0x80, 5};
        peer.OnBytes(input, now);
        ASSERT_EQ(peer.Output().size(), 3u);
        for (const auto& item : peer.Output()) {
            EXPECT_EQ(item.notBeforeMs, now);
        }
        peer.Output().clear();
    }
}

// The 90 kHz stamp of the PES header at frame offset 40 of a first packet.
std::uint64_t PacketPts(const Bytes& packet) {
    // The stamp comes after the packet header (12), the frame header (40) and the fixed part of
    // the PES header (9).
    const std::uint8_t* b = packet.data() + 12 + 40 + 9;
    // This undoes the 3, 8, 7, 8 and 7 bit split and shifts the marker bits out. For 21 00 01 1C
    // 21, 0x1C<<7 is 3584 and 0x21>>1 is 16, together 3600.
    return (static_cast<std::uint64_t>((b[0] >> 1) & 7) << 30) |
           (static_cast<std::uint64_t>(b[1]) << 22) |
           (static_cast<std::uint64_t>(b[2] >> 1) << 15) | (static_cast<std::uint64_t>(b[3]) << 7) |
           (b[4] >> 1);
}

// Recorded pictures (backup and search answers) carry PES stamps at the
// recording's own picture rate, so a player shows them at the pace they were
// recorded: at --rec-fps 2 they lie 500 ms apart, not the 40 ms of a live
// picture. A search played faster moves several recorded pictures a request,
// and its stamps move as far; played backwards they still go forwards, as a
// tile paces only forwards.
TEST(DevsimPeerTest, RecordedPicturesAreStampedAtTheRecordingRate) {
    devsim::Fixture fixture;
    fixture.frames.push_back({Bytes{0, 0, 1, 0xB6, 0x00}, true});
    fixture.frames.push_back({Bytes{0, 0, 1, 0xB6, 0x40}, false});
    devsim::Trace trace;
    struct Case {
        const char* name;
        bool backup;
        int fps;
        int step;  // search only
        bool forward;
        std::vector<std::uint64_t> steps;  // between one stamp and the next
    };
    // At 7 a second a picture lasts 12857.14 ticks. The stamps are cut down from the running
    // total, so six steps of 12857 are followed by one of 12858 and the seven make exactly 90000.
    // In a search the step multiplies the distance: 4 x 45000 = 180000.
    const Case cases[] = {
        {"backup at 2 a second", true, 2, 1, true, {45000, 45000, 45000, 45000, 45000}},
        {"backup at 25 a second", true, 25, 1, true, {3600, 3600, 3600, 3600, 3600}},
        {"backup at 7 a second",
         true,
         7,
         1,
         true,
         {12857, 12857, 12857, 12857, 12857, 12857, 12858}},
        {"backup at 30 a second", true, 30, 1, true, {3000, 3000, 3000, 3000, 3000}},
        {"search at 2 a second", false, 2, 1, true, {45000, 45000, 45000, 45000, 45000}},
        {"search at 1 a second", false, 1, 1, true, {90000, 90000, 90000, 90000, 90000}},
        {"search at 2 a second, step 4", false, 2, 4, true, {180000, 180000, 180000, 180000}},
        {"search at 10 a second, back by 2", false, 10, 2, false, {18000, 18000, 18000, 18000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devsim::SessionTable sessions;
        devsim::BackupFeed backup(c.fps);
        devsim::SearchFeed search(c.fps);
        sessions.SetBackupFeed(&backup);
        sessions.SetSearchFeed(&search);
        const std::int64_t from = 1000000;
        if (c.backup) {
            backup.Start(5, from, from + 60);
        } else {
            search.Start(5, from, from + 60);
            if (!c.forward) {
                // Backwards from the middle of the recording.
                std::int64_t seconds = 0;
                // The place is kept per channel, so it is moved on channel 2, the one the peer
                // serves. 30 seconds of pictures leave room to go back, and this must happen
                // before SetSpeed turns the direction.
                for (int i = 0; i < 30 * c.fps; ++i) {
                    search.Next(5, 2, &seconds);
                }
            }
            search.SetSpeed(5, c.step, c.forward);
        }
        // The peer serves channel 2; a live picture first, as a search tile
        // may have shown before.
        devsim::StreamPeer peer(fixture, 2, devsim::StreamFaults{}, 0, "tcp", trace);
        peer.SetGate(&sessions, 0x7F000001);
        std::vector<std::uint64_t> stamps;
        // One more picture than steps is needed, since a step lies between two stamps. The time
        // passed in stays 0, so the distances can come from the recording alone.
        for (std::size_t i = 0; i <= c.steps.size(); ++i) {
            Bytes input = {'Q', 'D', 'V', 'R', 0, 0x12, 12, 0, 0x30, 0x23, 0x80, 5};
            peer.OnBytes(input, 0);
            ASSERT_EQ(peer.Output().size(), 1u) << i;
            const Bytes& packet = peer.Output().front().bytes;
            EXPECT_EQ(packet[9], 0x24);
            stamps.push_back(PacketPts(packet));
            peer.Output().clear();
        }
        std::vector<std::uint64_t> steps;
        for (std::size_t i = 1; i < stamps.size(); ++i) {
            steps.push_back(stamps[i] - stamps[i - 1]);
        }
        EXPECT_EQ(steps, c.steps);
    }
}

// A stopped or ended search answers no more requests on its connections,
// until a new search starts; a connection that never served one answers as
// a device without a search does.
TEST(DevsimPeerTest, AStoppedSearchAnswersNothingMoreUntilTheNextStarts) {
    devsim::Fixture fixture;
    fixture.frames.push_back({Bytes{0, 0, 1, 0xB6, 0x00}, true});
    devsim::Trace trace;
    devsim::SessionTable sessions;
    devsim::SearchFeed search(25);
    sessions.SetSearchFeed(&search);
    devsim::StreamPeer peer(fixture, 1, devsim::StreamFaults{}, 0, "tcp", trace);
    peer.SetGate(&sessions, 0x7F000001);
    // The output is emptied after each request; otherwise an old answer would count for the next
    // one.
    auto ask = [&] {
        Bytes input = {'Q', 'D', 'V', 'R', 0, 0x11, 12, 0, 0x30, 0x23, 0x80, 5};
        peer.OnBytes(input, 0);
        const bool answered = !peer.Output().empty();
        peer.Output().clear();
        return answered;
    };
    EXPECT_TRUE(ask());  // no search yet: a plain answer
    search.Start(5, 1000, 1060);
    // This answer ties the connection to the search. Without it the peer would still be one that
    // had served none, and the silence after End would not be tested.
    EXPECT_TRUE(ask());
    search.End(5);
    // Asking twice shows that the silence lasts and does not cover just the first request after
    // the end.
    EXPECT_FALSE(ask());
    EXPECT_FALSE(ask());
    search.Start(5, 1000, 1060);
    EXPECT_TRUE(ask());
}

}  // namespace
