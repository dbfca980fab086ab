// The codec against outside tools used as black boxes: ffmpeg's IMA WAV
// decoder computes the predictor difference as the same exact product and
// must agree sample for sample; sox uses the textbook shift-and-add sum and
// must not; ffprobe must read the talk packet's PES header.
#include "audio/tool_runner.h"
#include "common/audio/adpcm.h"
#include "common/audio/audio_block.h"
#include "common/audio/talk_packet.h"
#include "support/oracle_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

namespace {

using namespace audiotest;

// Random blocks: random states (every index, any predictor) and codes, with
// every tenth block silent-ish so small steps are covered as well.
std::vector<std::uint8_t> RandomBlocks(std::size_t count, int channels, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> blocks;
    for (std::size_t b = 0; b < count; ++b) {
        for (int c = 0; c < channels; ++c) {
            ADPCMState s;
            s.index = static_cast<std::int32_t>(rng() % 89);
            s.valprev = static_cast<std::int32_t>(rng() % 65536) - 32768;
            std::uint8_t bytes[4];
            WriteStateBytes(s, bytes);
            blocks.insert(blocks.end(), bytes, bytes + 4);
        }
        for (std::size_t i = 0; i < kAudioBlockCodeBytes; ++i) {
            const std::uint8_t codes = static_cast<std::uint8_t>(rng());
            blocks.push_back(b % 10 == 9 ? static_cast<std::uint8_t>(codes & 0x88) : codes);
        }
    }
    return blocks;
}

// Our decoding of consecutive blocks laid out as in the stream (the WAV block
// of the same bytes holds one state per channel then the codes).
std::vector<std::int16_t> DecodeOurs(const std::vector<std::uint8_t>& blocks, int channels) {
    const std::size_t blockBytes = 4 * static_cast<std::size_t>(channels) + kAudioBlockCodeBytes;
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> out(kAudioBlockMaxSamples);
    std::vector<std::uint8_t> block(kAudioBlockBytes, 0);
    for (std::size_t at = 0; at + blockBytes <= blocks.size(); at += blockBytes) {
        // A mono WAV block has only state B; state A's bytes stay zero.
        const std::size_t stateOffset = channels == 1 ? 4 : 0;
        std::copy(blocks.begin() + static_cast<std::ptrdiff_t>(at),
                  blocks.begin() + static_cast<std::ptrdiff_t>(at + blockBytes),
                  block.begin() + static_cast<std::ptrdiff_t>(stateOffset));
        const std::size_t n = DecodeAudioBlock(block, channels, out);
        EXPECT_EQ(n, kAudioBlockMaxSamples);
        all.insert(all.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return all;
}

// Drops the first sample frame of every block: the IMA WAV decoders output the
// header's predictor itself before the block's codes.
std::vector<std::int16_t> DropHeaderFrames(const std::vector<std::int16_t>& pcm, int channels,
                                           std::size_t framesPerBlock) {
    std::vector<std::int16_t> kept;
    const std::size_t perBlock = framesPerBlock * static_cast<std::size_t>(channels);
    for (std::size_t at = 0; at + perBlock <= pcm.size(); at += perBlock) {
        kept.insert(kept.end(), pcm.begin() + static_cast<std::ptrdiff_t>(at + channels),
                    pcm.begin() + static_cast<std::ptrdiff_t>(at + perBlock));
    }
    return kept;
}

std::size_t CountDifferent(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

// The textbook IMA decoder (shift-and-add difference), mono.
std::vector<std::int16_t> DecodeTextbookMono(const std::vector<std::uint8_t>& blocks) {
    std::vector<std::int16_t> all;
    const std::size_t blockBytes = 4 + kAudioBlockCodeBytes;
    for (std::size_t at = 0; at + blockBytes <= blocks.size(); at += blockBytes) {
        ADPCMState s = ReadStateBytes(&blocks[at]);
        for (std::size_t i = 0; i < 2 * kAudioBlockCodeBytes; ++i) {
            const std::uint8_t byte = blocks[at + 4 + i / 2];
            const int code = i % 2 == 0 ? byte & 0x0F : byte >> 4;
            const int step = adpcm::StepSize(s.index);
            int diff = step >> 3;
            diff += (code & 4) ? step : 0;
            diff += (code & 2) ? step >> 1 : 0;
            diff += (code & 1) ? step >> 2 : 0;
            s.valprev = std::clamp(code & 8 ? s.valprev - diff : s.valprev + diff, -32768, 32767);
            s.index = std::clamp(s.index + adpcm::IndexAdjust(code), 0, 88);
            all.push_back(static_cast<std::int16_t>(s.valprev));
        }
    }
    return all;
}

struct WavCase {
    int channels;
    std::size_t blocks;
};

class FfmpegImaWav : public ::testing::TestWithParam<WavCase> {};

TEST_P(FfmpegImaWav, DecodesEverySampleAsFfmpeg) {
    KX_NEED_ORACLE("ffmpeg");
    const WavCase c = GetParam();
    const std::size_t blockAlign = 4 * static_cast<std::size_t>(c.channels) + kAudioBlockCodeBytes;
    const std::size_t framesPerBlock =
        1 + 2 * kAudioBlockCodeBytes / static_cast<std::size_t>(c.channels);
    const std::vector<std::uint8_t> blocks =
        RandomBlocks(c.blocks, c.channels, 20261217u + static_cast<std::uint32_t>(c.channels));

    ScratchDir dir;
    WriteBytes(dir.Path("in.wav"),
               MakeImaWav(c.channels, 8000, blockAlign, framesPerBlock, blocks));
    const std::string cmd = "ffmpeg -nostdin -v error -y -c:a adpcm_ima_wav -i " +
                            dir.Path("in.wav").string() + " -f s16le -c:a pcm_s16le " +
                            dir.Path("out.raw").string();
    ASSERT_EQ(RunTool(cmd), 0) << cmd;
    const std::vector<std::int16_t> theirs =
        DropHeaderFrames(ReadS16(dir.Path("out.raw")), c.channels, framesPerBlock);
    const std::vector<std::int16_t> ours = DecodeOurs(blocks, c.channels);

    ASSERT_EQ(ours.size(), c.blocks * kAudioBlockMaxSamples);
    ASSERT_EQ(theirs.size(), ours.size());
    EXPECT_EQ(CountDifferent(ours, theirs), 0u);
    std::cout << "[ figures ] ffmpeg adpcm_ima_wav, " << c.channels
              << " channel(s): " << ours.size() << " samples compared, "
              << CountDifferent(ours, theirs) << " differ\n";
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, FfmpegImaWav,
                         ::testing::Values(WavCase{1, 50}, WavCase{2, 20}));

TEST(SoxImaWav, UsesTheTextbookSumWhichThisCodecDoesNot) {
    KX_NEED_ORACLE("sox");
    const std::size_t count = 20;
    const std::vector<std::uint8_t> blocks = RandomBlocks(count, 1, 7u);
    const std::size_t framesPerBlock = 1 + 2 * kAudioBlockCodeBytes;
    ScratchDir dir;
    WriteBytes(dir.Path("in.wav"),
               MakeImaWav(1, 8000, 4 + kAudioBlockCodeBytes, framesPerBlock, blocks));
    const std::string cmd = "sox -V1 -D " + dir.Path("in.wav").string() +
                            " -t raw -e signed-integer -b 16 " + dir.Path("out.raw").string();
    ASSERT_EQ(RunTool(cmd), 0) << cmd;
    const std::vector<std::int16_t> sox =
        DropHeaderFrames(ReadS16(dir.Path("out.raw")), 1, framesPerBlock);
    const std::vector<std::int16_t> ours = DecodeOurs(blocks, 1);
    ASSERT_EQ(sox.size(), ours.size());

    // sox reads the same blocks the same way: a textbook decoder matches it
    // exactly, so the difference below is the difference formula alone.
    EXPECT_EQ(CountDifferent(sox, DecodeTextbookMono(blocks)), 0u);
    const std::size_t differ = CountDifferent(sox, ours);
    EXPECT_GT(differ, ours.size() / 10);
    std::cout << "[ figures ] sox IMA: " << differ << " of " << ours.size()
              << " samples differ from this codec\n";
}

// An MPEG-2 pack header with SCR 0, ahead of each talk packet, makes a program
// stream that ffprobe reads.
std::vector<std::uint8_t> PackHeader() {
    return {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
}

struct ProbeCase {
    std::uint32_t tick;
    const char* expected;  // pts,dts,size as ffprobe prints them
};

class FfprobeTalkPacket : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(FfprobeTalkPacket, ReadsTimeStampsAndLengthOfThePesHeader) {
    KX_NEED_ORACLE("ffprobe");
    TalkCoder coder;
    std::vector<std::int16_t> silence(kTalkSamples, 0);
    ADPCM_PES_PACKET packet =
        EncodeTalkPacket(std::span<const std::int16_t, kTalkSamples>(silence), coder);
    packet.timeStamp = TalkTimeStamp(GetParam().tick);
    std::array<std::uint8_t, kTalkPacketBytes> bytes{};
    WriteTalkPacket(packet, bytes);
    std::vector<std::uint8_t> stream = PackHeader();
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    stream.insert(stream.end(), {0x00, 0x00, 0x01, 0xB9});

    ScratchDir dir;
    WriteBytes(dir.Path("talk.mpg"), stream);
    std::string out;
    const std::string cmd =
        "ffprobe -v error -f mpeg -show_entries packet=pts,dts,size -of csv=p=0 " +
        dir.Path("talk.mpg").string();
    ASSERT_EQ(RunTool(cmd, &out), 0) << cmd;
    EXPECT_EQ(out, std::string(GetParam().expected) + "\n");
    std::cout << "[ figures ] ffprobe at tick " << GetParam().tick << " (pts,dts,size): " << out;
}

// The last tick shows the stamp taken modulo 2^33 in 64 bits: 90 * (2^32 - 1)
// wraps to 2^33 - 90, which ffprobe, unwrapping a first stamp from the upper
// half of the 33-bit range, prints as -90 (a 32-bit product would give
// 2^32 - 90 and print as 4294967206).
INSTANTIATE_TEST_SUITE_P(Ticks, FfprobeTalkPacket,
                         ::testing::Values(ProbeCase{1000, "90000,90000,2080"},
                                           ProbeCase{0xFFFFFFFFu, "-90,-90,2080"}));

double SnrDb(const std::vector<std::int16_t>& ref, const std::vector<std::int16_t>& got) {
    double signal = 0;
    double noise = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        signal += static_cast<double>(ref[i]) * ref[i];
        const double e = static_cast<double>(ref[i]) - got[i];
        noise += e * e;
    }
    return 10.0 * std::log10(signal / std::max(noise, 1.0));
}

struct ToneCase {
    const char* synth;  // sox synth arguments
};

class TalkRoundTrip : public ::testing::TestWithParam<ToneCase> {};

TEST_P(TalkRoundTrip, KeepsAtLeast25DbSnrThroughTalkPackets) {
    KX_NEED_ORACLE("sox");
    ScratchDir dir;
    const std::string cmd = "sox -V1 -D -n -r 8000 -c 1 -b 16 -e signed-integer -t raw " +
                            dir.Path("in.raw").string() + " synth 8 " + GetParam().synth +
                            " gain -n -6";
    ASSERT_EQ(RunTool(cmd), 0) << cmd;
    std::vector<std::int16_t> input = ReadS16(dir.Path("in.raw"));
    input.resize(input.size() / kTalkSamples * kTalkSamples);
    ASSERT_GE(input.size(), 15 * kTalkSamples);

    TalkCoder coder;
    std::vector<std::int16_t> decoded;
    std::vector<std::int16_t> out(kAudioBlockMaxSamples);
    for (std::size_t at = 0; at < input.size(); at += kTalkSamples) {
        ADPCM_PES_PACKET packet = EncodeTalkPacket(
            std::span<const std::int16_t, kTalkSamples>(input.data() + at, kTalkSamples), coder);
        std::array<std::uint8_t, kTalkPacketBytes> bytes{};
        WriteTalkPacket(packet, bytes);
        // The receiver decodes each packet on its own, from its header state.
        const std::size_t n = DecodeAudioBlock(std::span(bytes).subspan(kTalkStateOffset), 1, out);
        ASSERT_EQ(n, kTalkSamples);
        decoded.insert(decoded.end(), out.begin(), out.end());
    }
    const double snr = SnrDb(input, decoded);
    EXPECT_GE(snr, 25.0);
    std::cout << "[ figures ] round trip SNR, synth " << GetParam().synth << ": " << snr
              << " dB over " << input.size() << " samples\n";
}

INSTANTIATE_TEST_SUITE_P(VoiceBandTones, TalkRoundTrip,
                         ::testing::Values(ToneCase{"sine 440"}, ToneCase{"sine 100-1000"},
                                           ToneCase{"sine 300-800 sine 150:1200 remix -"}));

}  // namespace
