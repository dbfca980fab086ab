#include "livewnd/stream/CFrameAssembler.h"

#include "livewnd/stream/StreamPacket.h"
#include "stream_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using streamtest::Bytes;
using streamtest::ChunkReader;
using streamtest::Join;
using streamtest::MakeFrame;
using streamtest::MakePacket;
using streamtest::Packetize;

class AssemblerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CFrameAssembler::Hooks hooks;
        hooks.send = [this](const std::uint8_t* data, int length) {
            sent.emplace_back(data, data + length);
        };
        hooks.resolution = [this] { return resolution; };
        hooks.changeResolution = [this](int code) {
            resolutionChanges.push_back(code);
            resolution = code;
        };
        hooks.clearVideoStamp = [this] { ++stampClears; };
        assembler.SetHooks(hooks);
        assembler.SetReader(&reader);
        assembler.SetStream(3, 5, true);
        assembler.ResetStream();
        assembler.m_bHasVideo = 1;
    }

    // Hands each buffer over as one read, and reads until all is taken.
    void Feed(const std::vector<Bytes>& reads) {
        for (const auto& r : reads) {
            reader.Push(r);
            while (!reader.Empty()) {
                assembler.ReceivePacketVideo();
            }
        }
    }
    void FeedEach(const std::vector<Bytes>& packets) { Feed(packets); }

    Bytes Queued(int i) {
        const CFrameBuf* f = queue.GetAt(i);
        return f == nullptr ? Bytes{} : Bytes(f->m_pData, f->m_pData + f->m_nSize);
    }
    void Preload(int n) {
        for (int i = 0; i < n; ++i) {
            auto f = std::make_unique<CFrameBuf>();
            f->Alloc(40);
            queue.Add(std::move(f));
        }
    }
    // Command types sent so far.
    std::vector<int> SentTypes() const {
        std::vector<int> types;
        for (const auto& s : sent) {
            types.push_back(s.at(9));
        }
        return types;
    }

    CFrameQueue queue;
    CFrameAssembler assembler{queue};
    ChunkReader reader;
    std::vector<Bytes> sent;
    int resolution = 2;
    std::vector<int> resolutionChanges;
    int stampClears = 0;
};

TEST_F(AssemblerTest, JoinsCountedPacketsIntoOneFrame) {
    const Bytes frame = MakeFrame(0x00, 1, 3000);
    const auto packets = Packetize(frame);
    ASSERT_EQ(packets.size(), 3u);
    FeedEach(packets);
    ASSERT_EQ(queue.GetSize(), 1);
    EXPECT_EQ(Queued(0), frame);
    EXPECT_TRUE(sent.empty());
}

TEST_F(AssemblerTest, UncountedPacketsSkipTheCounterCheck) {
    const Bytes frame = MakeFrame(0x00, 1, 300);
    FeedEach({MakePacket(0x02, 0, frame.data(), 100), MakePacket(0x04, 9, frame.data() + 100, 100),
              MakePacket(0x16, 3, frame.data() + 200, static_cast<int>(frame.size()) - 200)});
    ASSERT_EQ(queue.GetSize(), 1);
    EXPECT_EQ(Queued(0), frame);
    EXPECT_TRUE(sent.empty());
}

TEST_F(AssemblerTest, CounterGapLosesTheFrameAndAsksOnce) {
    for (bool live : {true, false}) {
        SCOPED_TRACE(live);
        queue.RemoveAll();
        sent.clear();
        assembler.ResetStream();
        assembler.m_bHasVideo = 1;
        assembler.SetStream(3, 5, live);
        auto broken = Packetize(MakeFrame(0x00, 1, 6000));  // counters 0..4
        ASSERT_EQ(broken.size(), 5u);
        broken.erase(broken.begin() + 2);  // 0, 1, 3, 4
        FeedEach(broken);
        EXPECT_EQ(queue.GetSize(), 0);
        EXPECT_EQ(SentTypes(), std::vector<int>{live ? 0x11 : 0x23});

        const Bytes next = MakeFrame(0x01, 2, 2000, 9);
        FeedEach(Packetize(next));
        ASSERT_EQ(queue.GetSize(), 1);
        EXPECT_EQ(Queued(0), next);
        EXPECT_EQ(sent.size(), 1u);
    }
}

TEST_F(AssemblerTest, FirstPacketInsideAFrameRestartsTheAssembly) {
    auto lost = Packetize(MakeFrame(0x00, 1, 4000, 1));
    lost.pop_back();  // the last packet never comes
    const Bytes next = MakeFrame(0x01, 2, 3000, 2);
    auto all = lost;
    for (const auto& p : Packetize(next)) {
        all.push_back(p);
    }
    FeedEach(all);
    ASSERT_EQ(queue.GetSize(), 1);
    EXPECT_EQ(Queued(0), next);
    EXPECT_EQ(SentTypes(), std::vector<int>{0x11});
}

TEST_F(AssemblerTest, CounterWrapsInsideALongFrame) {
    const Bytes frame = MakeFrame(0x00, 1, 1260);
    const auto packets = Packetize(frame, 10);  // 130 packets: ..., 126, 127, 0, 1
    ASSERT_EQ(packets.size(), 130u);
    ASSERT_EQ(packets[128][10], 0);
    FeedEach(packets);
    ASSERT_EQ(queue.GetSize(), 1);
    EXPECT_EQ(Queued(0), frame);
    EXPECT_TRUE(sent.empty());
}

// A frame of more than 128 packets that is lost (a packet missing, or too big
// for the assembly buffer) is passed over to its end: the wrap of its 7-bit
// counter from 127 to 0 is not the start of a new frame. One request goes out
// for it, and the frame behind it arrives whole.
TEST_F(AssemblerTest, LostLongFrameIsPassedOverAcrossTheCounterWrap) {
    struct Case {
        const char* what;
        int frameSize;          // header included
        int packetPayload;      // bytes behind each packet header
        std::vector<int> lost;  // packets that never arrive
        std::uint8_t uncounted = 0;
    };
    // Too big: the frame passes the assembly buffer in packet 254 (counter
    // 126) of 1,100 bytes, so the counter wraps while the rest is passed over.
    const Case cases[] = {
        {"200,000 bytes, packet 3 lost", 200000, 1400, {3}},
        {"200,000 bytes, packet 126 lost", 200000, 1400, {126}},
        {"200,000 bytes, packets 3 and the last lost", 200000, 1400, {3, 142}},
        {"300,000 bytes, too big", 300000, 1100, {}},
        {"300,000 bytes, too big, in 1,400-byte packets", 300000, 1400, {}},
        {"600,040 bytes, too big, two wraps", 600040, 1400, {}},
        {"300,000 bytes, too big, uncounted packets", 300000, 1100, {}, 0x02},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : {0u, 1000u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", reads of " << chunk);
            queue.RemoveAll();
            sent.clear();
            assembler.ResetStream();
            assembler.m_bHasVideo = 1;
            auto packets = Packetize(MakeFrame(0x00, 1, c.frameSize - 40, 1), c.packetPayload);
            ASSERT_GT(packets.size(), 128u);
            for (auto it = c.lost.rbegin(); it != c.lost.rend(); ++it) {
                packets.erase(packets.begin() + *it);
            }
            for (auto& p : packets) {
                p[8] |= c.uncounted;
            }
            const Bytes next = MakeFrame(0x01, 2, 3000, 2);
            for (const auto& p : Packetize(next)) {
                packets.push_back(p);
            }
            if (chunk == 0) {
                FeedEach(packets);
            } else {
                reader.PushSplit(Join(packets), chunk);
                while (!reader.Empty()) {
                    assembler.ReceivePacketVideo();
                }
            }
            ASSERT_EQ(queue.GetSize(), 1);
            EXPECT_EQ(Queued(0), next);
            EXPECT_EQ(SentTypes(), std::vector<int>{0x11});
        }
    }
}

// A packet numbered 0 right behind 126 inside a frame is either the counter's
// wrap with packet 127 lost, or the first packet of a new frame after the
// lost frame's tail; only the frame header it would carry tells them apart.
// A frame of more than 128 packets that loses one packet near a wrap, or its
// whole tail from there, never leaves a junk frame (its own tail taken for a
// frame) behind: one request goes out for it, and the frame behind it
// arrives whole, whether the packets come as datagrams or as reads of a byte
// stream. Only a tail lost from a wrapped 0 on takes the next frame with it.
TEST_F(AssemblerTest, LongFrameLosingAPacketNearTheCounterWrapLeavesNoJunkFrame) {
    const int positions[] = {126, 127, 128, 254, 255, 256};
    const int frameSizes[] = {200000, 280000};  // header included
    // 1,400 bytes is what a device sends behind each packet header; with 700
    // bytes the frames reach the second wrap too.
    const int packetPayloads[] = {1400, 700};
    const std::size_t reads[] = {0, 1000, 1411};  // 0: one datagram per read
    int rows = 0;
    for (const bool wholeTail : {false, true}) {
        for (const int size : frameSizes) {
            for (const int payload : packetPayloads) {
                auto lostFrame = Packetize(MakeFrame(0x00, 1, size - 40, 1), payload);
                for (const int at : positions) {
                    if (at >= static_cast<int>(lostFrame.size()) - 1) {
                        continue;
                    }
                    auto packets = lostFrame;
                    packets.erase(packets.begin() + at,
                                  wholeTail ? packets.end() : packets.begin() + at + 1);
                    const Bytes next = MakeFrame(0x01, 2, 3000, 2);
                    for (const auto& p : Packetize(next)) {
                        packets.push_back(p);
                    }
                    // A tail lost from a wrapped 0 on makes the next frame's
                    // first packet read as the wrap: both frames are lost.
                    const bool merged = wholeTail && at % 128 == 0;
                    for (const std::size_t chunk : reads) {
                        SCOPED_TRACE(testing::Message()
                                     << size << " bytes in " << payload << "-byte packets, "
                                     << (wholeTail ? "tail lost from packet " : "packet ") << at
                                     << (wholeTail ? "" : " lost") << ", "
                                     << (chunk == 0 ? std::string("datagrams")
                                                    : "stream reads of " + std::to_string(chunk)));
                        ++rows;
                        queue.RemoveAll();
                        sent.clear();
                        assembler.ResetStream();
                        assembler.m_bHasVideo = 1;
                        if (chunk == 0) {
                            FeedEach(packets);
                        } else {
                            reader.PushSplit(Join(packets), chunk);
                            while (!reader.Empty()) {
                                assembler.ReceivePacketVideo();
                            }
                        }
                        if (merged) {
                            EXPECT_EQ(queue.GetSize(), 0);
                        } else {
                            EXPECT_EQ(queue.GetSize(), 1);
                            EXPECT_EQ(Queued(0), next);
                        }
                        EXPECT_EQ(SentTypes(), std::vector<int>{0x11});
                    }
                }
            }
        }
    }
    EXPECT_EQ(rows, 2 * (2 * 3 + 2 * 6) * 3);
}

// With a congested queue, a refused long frame stays refused past its
// counter wrap, whatever byte the wrapped packet carries where a first
// packet has its frame flags.
TEST_F(AssemblerTest, RefusedLongFrameStaysRefusedAcrossTheCounterWrap) {
    const int payload = 200000 - 40;
    // The seed that puts a "key frame" flags byte where the wrapped packet
    // (the 129th) would have its frame header's flags.
    int seed = 0;
    while (MakeFrame(0x01, 1, payload, seed)[128 * 1400 + 8] % 4 != 0) {
        ++seed;
    }
    Preload(9);
    FeedEach(Packetize(MakeFrame(0x01, 1, payload, seed)));
    EXPECT_EQ(queue.GetSize(), 9);
    const Bytes key = MakeFrame(0x00, 2, 3000, 3);
    FeedEach(Packetize(key));
    ASSERT_EQ(queue.GetSize(), 10);
    EXPECT_EQ(Queued(9), key);
    EXPECT_TRUE(sent.empty());
}

TEST_F(AssemblerTest, SeveralPacketsInOneReadAreAllHandled) {
    const Bytes f1 = MakeFrame(0x00, 1, 100, 1);
    const Bytes f2 = MakeFrame(0x01, 2, 100, 2);
    const Bytes f3 = MakeFrame(0x01, 3, 2000, 3);
    const auto p3 = Packetize(f3);
    Bytes first = Join({Packetize(f1)[0], Packetize(f2)[0]});
    const Bytes third = Join(p3);
    first.insert(first.end(), third.begin(), third.begin() + 500);
    ASSERT_LE(first.size(), 1412u);
    Feed({first});
    EXPECT_EQ(queue.GetSize(), 2);
    Feed({Bytes(third.begin() + 500, third.end())});
    ASSERT_EQ(queue.GetSize(), 3);
    EXPECT_EQ(Queued(0), f1);
    EXPECT_EQ(Queued(1), f2);
    EXPECT_EQ(Queued(2), f3);
}

TEST_F(AssemblerTest, TwelveBytesBehindAPacketWaitForTheNextRead) {
    const Bytes f = MakeFrame(0x00, 1, 200);
    // The frame's last packet is a bare 12-byte header.
    const Bytes both = Join({MakePacket(0x00, 0, f.data(), static_cast<int>(f.size())),
                             MakePacket(0x10, 1, nullptr, 0)});
    Feed({both});
    EXPECT_EQ(queue.GetSize(), 0);
    const Bytes g = MakeFrame(0x01, 2, 50);
    Feed({Packetize(g)[0]});
    ASSERT_EQ(queue.GetSize(), 2);
    EXPECT_EQ(Queued(0), f);
    EXPECT_EQ(Queued(1), g);
}

TEST_F(AssemblerTest, CongestedQueueTakesOnlyKeyFrames) {
    Preload(9);
    FeedEach(Packetize(MakeFrame(0x01, 1, 2000)));  // refused, continuation too
    EXPECT_EQ(queue.GetSize(), 9);
    const Bytes key = MakeFrame(0x00, 2, 2000, 4);
    FeedEach(Packetize(key));
    ASSERT_EQ(queue.GetSize(), 10);
    EXPECT_EQ(Queued(9), key);
    FeedEach(Packetize(MakeFrame(0x00, 3, 100)));  // 10 queued: still a key frame
    EXPECT_EQ(queue.GetSize(), 11);
    FeedEach(Packetize(MakeFrame(0x00, 4, 100)));  // 11 queued: every read resets
    EXPECT_EQ(queue.GetSize(), 11);
    EXPECT_TRUE(sent.empty());
}

TEST_F(AssemblerTest, CongestedKeyTestWaitsForTheFrameFlags) {
    Preload(9);
    // Leaves a non-key flags byte behind in the slot memory.
    FeedEach({Packetize(MakeFrame(0x01, 1, 100))[0]});
    ASSERT_EQ(queue.GetSize(), 9);
    const Bytes key = MakeFrame(0x00, 2, 100, 6);
    const Bytes packet = Packetize(key)[0];
    Feed({Bytes(packet.begin(), packet.begin() + 15), Bytes(packet.begin() + 15, packet.end())});
    ASSERT_EQ(queue.GetSize(), 10);
    EXPECT_EQ(Queued(9), key);
}

TEST_F(AssemblerTest, BadHeadersAreDroppedAndTheStreamGoesOn) {
    struct Case {
        const char* what;
        Bytes packet;
    };
    const Bytes body(64, 0xAB);
    Bytes badMagic = MakePacket(0x10, 0, body.data(), 64);
    badMagic[3] = 'X';
    Bytes shortLength = MakePacket(0x10, 0, body.data(), 64);
    shortLength[6] = 5;
    Bytes longLength = MakePacket(0x10, 0, body.data(), 64);
    longLength[6] = 0x85;  // 1413
    longLength[7] = 0x05;
    const Case cases[] = {
        {"magic", badMagic},
        {"length below the header", shortLength},
        {"length above a packet", longLength},
        {"command type", MakePacket(0x10, 0, body.data(), 64, 0x11)},
    };
    std::uint32_t sequence = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        queue.RemoveAll();
        Feed({c.packet});
        EXPECT_EQ(queue.GetSize(), 0);
        const Bytes good = MakeFrame(0x01, ++sequence, 300);
        FeedEach(Packetize(good));
        ASSERT_EQ(queue.GetSize(), 1);
        EXPECT_EQ(Queued(0), good);
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(AssemblerTest, OversizedFrameIsDroppedWithOneRequest) {
    const Bytes huge = MakeFrame(0x00, 1, kMaxFrameSize - 40 + 1);
    FeedEach(Packetize(huge));
    EXPECT_EQ(queue.GetSize(), 0);
    EXPECT_EQ(SentTypes(), std::vector<int>{0x11});
    const Bytes fits = MakeFrame(0x00, 2, kMaxFrameSize - 40, 3);
    FeedEach(Packetize(fits));
    ASSERT_EQ(queue.GetSize(), 1);
    EXPECT_EQ(Queued(0), fits);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(AssemblerTest, FramesBeforeTheFirstKeyFrameAreDroppedAndReplaced) {
    assembler.ResetStream();
    ASSERT_EQ(assembler.m_bHasVideo.load(), 0);
    const Bytes audio = MakeFrame(0x04, 0, 2112);
    const Bytes delta = MakeFrame(0x01, 76, 500);
    const Bytes stub = Bytes(20, 0);  // too short to hold a frame header
    const Bytes key = MakeFrame(0x00, 77, 900, 1, /*format=*/0x19);
    const Bytes later = MakeFrame(0x04, 0, 300);
    for (const auto& f : {audio, delta, stub, key, later}) {
        FeedEach(Packetize(f));
    }
    EXPECT_EQ(SentTypes(), (std::vector<int>{0x11, 0x11, 0x11}));
    ASSERT_EQ(queue.GetSize(), 2);
    EXPECT_EQ(Queued(0), key);
    EXPECT_EQ(Queued(1), later);
    EXPECT_EQ(assembler.m_bHasVideo.load(), 1);
    EXPECT_EQ(assembler.m_nLastSequence.load(), 76u);
    EXPECT_EQ(resolutionChanges, std::vector<int>{0});
    EXPECT_EQ(stampClears, 2);
}

TEST_F(AssemblerTest, AnyChunkingGivesTheSameFrames) {
    std::vector<Bytes> frames;
    const int sizes[] = {1, 100, 1359, 1360, 1361, 5000, 40000, 7, 2720, 333};
    std::uint32_t seq = 1;
    for (int n : sizes) {
        frames.push_back(MakeFrame(seq % 4 == 1 ? 0x00 : 0x01, seq, n, static_cast<int>(seq)));
        ++seq;
    }
    frames.push_back(MakeFrame(0x04, 0, 2112, 99));
    std::vector<Bytes> packets;
    for (const auto& f : frames) {
        for (const auto& p : Packetize(f)) {
            packets.push_back(p);
        }
    }
    const Bytes stream = Join(packets);

    auto run = [&](const std::vector<Bytes>& reads) {
        queue.RemoveAll();
        assembler.ResetStream();
        assembler.m_bHasVideo = 1;
        std::vector<Bytes> out;
        for (const auto& r : reads) {
            reader.Push(r);
            while (!reader.Empty()) {
                assembler.ReceivePacketVideo();
                while (queue.GetSize() > 0) {
                    auto f = queue.RemoveHead();
                    out.emplace_back(f->m_pData, f->m_pData + f->m_nSize);
                }
            }
        }
        return out;
    };

    for (std::size_t size : {1u, 2u, 7u, 12u, 13u, 100u, 1000u, 1411u, 1412u, 5000u}) {
        SCOPED_TRACE(size);
        std::vector<Bytes> reads;
        for (std::size_t at = 0; at < stream.size(); at += size) {
            reads.emplace_back(
                stream.begin() + static_cast<long>(at),
                stream.begin() + static_cast<long>(std::min(stream.size(), at + size)));
        }
        EXPECT_EQ(run(reads), frames);
    }
    // Datagrams one by one, then in twos and threes.
    EXPECT_EQ(run(packets), frames);
    for (std::size_t group : {2u, 3u}) {
        std::vector<Bytes> reads;
        for (std::size_t i = 0; i < packets.size(); i += group) {
            std::vector<Bytes> g(
                packets.begin() + static_cast<long>(i),
                packets.begin() + static_cast<long>(std::min(packets.size(), i + group)));
            reads.push_back(Join(g));
        }
        EXPECT_EQ(run(reads), frames) << group;
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(AssemblerTest, ByteStreamKeepsItsPacketBoundariesAfterARefusal) {
    Bytes garbage = MakePacket(0x10, 0, Bytes(28, 0x5A).data(), 28);
    garbage[3] = 'X';
    garbage.insert(garbage.end(), {'Q', 'D', 'V'});  // a false start of a magic
    auto gapped = Packetize(MakeFrame(0x00, 1, 6000, 1));
    gapped.erase(gapped.begin() + 2);
    const Bytes delta = MakeFrame(0x01, 5, 3000, 5);
    const Bytes key = MakeFrame(0x00, 6, 3000, 6);

    struct Case {
        const char* what;
        int preload;
        Bytes stream;
        Bytes expected;
        int requests;
    };
    const Case cases[] = {
        {"broken header glued to a frame", 0, Join({garbage, Join(Packetize(key))}), key, 0},
        {"counter gap followed by a frame", 0, Join({Join(gapped), Join(Packetize(key))}), key, 1},
        {"congested: refused frame, then a key frame", 9,
         Join({Join(Packetize(delta)), Join(Packetize(key))}), key, 0},
    };
    for (const auto& c : cases) {
        for (std::size_t chunk : {1u, 100u, 1000u, 1412u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", reads of " << chunk);
            queue.RemoveAll();
            sent.clear();
            assembler.ResetStream();
            assembler.m_bHasVideo = 1;
            Preload(c.preload);
            reader.PushSplit(c.stream, chunk);
            while (!reader.Empty()) {
                assembler.ReceivePacketVideo();
            }
            ASSERT_EQ(queue.GetSize(), c.preload + 1);
            EXPECT_EQ(Queued(c.preload), c.expected);
            EXPECT_EQ(static_cast<int>(sent.size()), c.requests);
        }
    }
}

TEST_F(AssemblerTest, CommandsAndModeFlags) {
    assembler.IFrameOnly();
    EXPECT_EQ(assembler.m_bIFrameOnly.load(), 1);
    assembler.AllFrameCall();
    EXPECT_EQ(assembler.m_bIFrameOnly.load(), 0);
    assembler.LineOff();
    EXPECT_EQ(assembler.m_bLineOff.load(), 1);
    assembler.LineOn();
    EXPECT_EQ(assembler.m_bLineOff.load(), 0);
    assembler.FrameRemoved();
    assembler.ReadyFrameCall();
    assembler.SendDataPacket(false, STREAM_CMD_LIVE_NEXT);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0],
              (Bytes{0x51, 0x44, 0x56, 0x52, 0, 0x13, 12, 0, 0x19, 0x13, 0, 5, 4, 0, 1, 0}));
    EXPECT_EQ(sent[1][14], 2);
    EXPECT_EQ(sent[2][9], 0x1B);
    EXPECT_EQ(sent[2][14], 1);
    EXPECT_EQ(sent[3][14], 2);
    EXPECT_EQ(sent[4], (Bytes{0x51, 0x44, 0x56, 0x52, 0, 0x13, 12, 0, 0x30, 0x11, 0x80, 5}));
    EXPECT_EQ(sent[5][9], 0x27);

    // A tile that is not live sends none of the mode commands.
    sent.clear();
    assembler.SetStream(3, 5, false);
    assembler.IFrameOnly();
    assembler.LineOff();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(assembler.m_bIFrameOnly.load(), 0);
    assembler.FrameRemoved();
    EXPECT_EQ(SentTypes(), std::vector<int>{0x23});
}

}  // namespace
