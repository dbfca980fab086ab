/*
 * Checks the talk packet byte by byte and as part of a running code stream. Build encodes one
 * packet's worth of samples, stamps it and serializes it; the tests then compare fixed header
 * bytes, read the packet back, or decode its tail as an ordinary audio block. The TalkCoder passed
 * in is changed by every packet, so the order of Build calls on one coder matters. State A
 * occupies bytes 56 to 59 and state B bytes 60 to 63, ahead of the codes.
 */
#include "common/audio/talk_packet.h"
#include "common/audio/audio_block.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

using Packet = std::array<std::uint8_t, kTalkPacketBytes>;

// The fixed-size span takes its length on trust, so samples must hold at least kTalkSamples
// values. The stamp is set after encoding and does not affect the codes.
Packet Build(const std::vector<std::int16_t>& samples, TalkCoder& coder, std::uint32_t tick) {
    ADPCM_PES_PACKET packet = EncodeTalkPacket(
        std::span<const std::int16_t, kTalkSamples>(samples.data(), kTalkSamples), coder);
    packet.timeStamp = TalkTimeStamp(tick);
    Packet bytes{};
    WriteTalkPacket(packet, bytes);
    return bytes;
}

// The seed makes runs repeatable, but the standard leaves the distribution's algorithm to the
// library, so tests should compare against a decoder and not against literal samples. The
// amplitude must fit in 16 bits.
std::vector<std::int16_t> Noise(std::uint32_t seed, int amplitude) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-amplitude, amplitude);
    std::vector<std::int16_t> v(kTalkSamples);
    for (auto& s : v) {
        s = static_cast<std::int16_t>(d(rng));
    }
    return v;
}

TEST(TalkPacket, HeaderBytesAtTickZeroAndOne) {
    TalkCoder coder;
    const std::vector<std::int16_t> silence(kTalkSamples, 0);
    const Packet p0 = Build(silence, coder, 0);
    const std::vector<std::uint8_t> head0(p0.begin(), p0.begin() + 32);
    // The length field 0x083A is 2106 and counts what follows it, so the packet is 6 + 2106 = 2112
    // bytes. The header data length 0x17 is 23, which puts the payload at 9 + 23 = 32.
    EXPECT_EQ(head0,
              (std::vector<std::uint8_t>{
                  0x00, 0x00, 0x01, 0xC0, 0x08, 0x3A, 0x87, 0xC0, 0x17,        //
                  0x31, 0x00, 0x01, 0x00, 0x01, 0x11, 0x00, 0x01, 0x00, 0x01,  //
                  0x0F, 0x8B, 0x80, 0x18, 0x00, 0x80, 0x18, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF}));
    for (std::size_t i = 32; i < 56; ++i) {
        EXPECT_EQ(p0[i], 0xFF) << i;
    }
    const Packet p1 = Build(silence, coder, 1);
    // Tick 1 gives stamp 90. Its low 7 bits sit above a marker bit, so the last byte of each stamp
    // is 90 * 2 + 1 = 0xB5. The leading 3 and 1 mark the PTS and the DTS.
    EXPECT_EQ(
        std::vector<std::uint8_t>(p1.begin() + 9, p1.begin() + 19),
        (std::vector<std::uint8_t>{0x31, 0x00, 0x01, 0x00, 0xB5, 0x11, 0x00, 0x01, 0x00, 0xB5}));
}

TEST(TalkPacket, StampIs90TimesTheTickModulo2To33In64Bits) {
    EXPECT_EQ(TalkTimeStamp(1000), 90000u);
    EXPECT_EQ(TalkTimeStamp(0x02000000u), 90ull * 0x02000000u);  // beyond 32 bits, below 2^33
    EXPECT_EQ(TalkTimeStamp(0xFFFFFFFFu), (1ull << 33) - 90);
    std::uint8_t five[5];
    for (const std::uint64_t stamp : {0ull, 90ull, 0x1FFFFFFFFull, 0x123456789ull}) {
        WritePesTimeStamp(stamp, 3, five);
        EXPECT_EQ(ReadPesTimeStamp(five), stamp);
        // The mask skips bits 1 to 3, which carry the top three stamp bits, and leaves the prefix
        // 3 and the marker bit.
        EXPECT_EQ(five[0] & 0xF1, 0x31);
        EXPECT_EQ(five[2] & 1, 1);
        EXPECT_EQ(five[4] & 1, 1);
    }
}

TEST(TalkPacket, StateAIsZeroAndStateBDecodesTheFirstCode) {
    TalkCoder coder;
    coder.stateB = {33, -1200};
    coder.previousCode = 5;
    const std::vector<std::int16_t> samples = Noise(1, 3000);
    const Packet p = Build(samples, coder, 77);
    EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + 56, p.begin() + 60),
              (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(p[63], 0);

    // State B in the header is the coder's state after it decoded the code
    // that ended the previous packet (5 from {33, -1200}).
    ADPCMState expected{33, -1200};
    DecodeADPCMC(5, &expected);
    const auto read = ReadTalkPacket(p);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->stateB.index, expected.index);
    EXPECT_EQ(read->stateB.valprev, expected.valprev);
    EXPECT_EQ(read->timeStamp, 90u * 77u);
    EXPECT_EQ(p[62], expected.index);
    // The predictor is stored low byte first and must be narrowed to 16 bits to get its sign back.
    EXPECT_EQ(static_cast<std::int16_t>(p[60] | (p[61] << 8)), expected.valprev);
}

TEST(TalkPacket, PacketsDecodedOneByOneEqualTheContinuousCodeStream) {
    // The coder carries over from packet to packet (and from talk to talk),
    // so each packet's header state must continue the stream exactly.
    TalkCoder coder;
    ADPCMState continuous;
    std::vector<std::int16_t> out(kAudioBlockMaxSamples);
    for (std::uint32_t k = 0; k < 4; ++k) {
        const Packet p = Build(Noise(k + 10, 8000), coder, k * 512);
        ASSERT_EQ(DecodeAudioBlock(std::span(p).subspan(kTalkStateOffset), 1, out), kTalkSamples);
        // Only the first header seeds the reference. Later packets are checked against the state
        // carried over, so a header state that broke the stream would show up as differing
        // samples.
        if (k == 0) {
            continuous = ReadStateBytes(&p[60]);
        }
        for (std::size_t n = 0; n < kTalkSamples; ++n) {
            const std::uint8_t byte = p[kTalkHeaderBytes + n / 2];
            const int code = n % 2 == 0 ? byte & 0x0F : byte >> 4;
            ASSERT_EQ(out[n], DecodeADPCMC(code, &continuous)) << "packet " << k << " sample " << n;
        }
    }
}

TEST(TalkPacket, ReaderRefusesWrongSizeOrFixedBytes) {
    TalkCoder coder;
    const Packet good = Build(std::vector<std::int16_t>(kTalkSamples, 100), coder, 5);
    ASSERT_TRUE(ReadTalkPacket(good).has_value());
    EXPECT_FALSE(ReadTalkPacket(std::span(good).first(kTalkPacketBytes - 1)).has_value());
    // In bytes 9, 14 and 18 the flipped bit belongs to a stamp value, not to a prefix or marker,
    // so there the PTS and DTS no longer agree.
    for (const std::size_t at : {0u, 3u, 5u, 7u, 8u, 9u, 14u, 18u, 19u, 31u}) {
        Packet bad = good;
        bad[at] ^= 0x02;
        EXPECT_FALSE(ReadTalkPacket(bad).has_value()) << at;
    }
}

}  // namespace
