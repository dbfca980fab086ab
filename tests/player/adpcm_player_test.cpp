// The player's audio: blocks decoded exactly as ffmpeg's adpcm_ima_wav
// decodes the same codes, four output buffers in strict rotation with a
// block dropped rather than written over queued sound, damaged blocks
// dropped, and no device meaning audio off without a crash.
#include "audio/FakeAudioSink.h"
#include "audio/tool_runner.h"
#include "common/audio/talk_packet.h"
#include "player/audio/CAdpcmPlayer.h"
#include "support/oracle_tools.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One block as a recording carries it: state A, state B, 2,048 code bytes.
Bytes RandomBlock(std::mt19937& rng, ADPCMState* b = nullptr) {
    // Eight state bytes and 2,048 code bytes make 2,056. Each code byte holds two 4-bit codes, so
    // one block decodes to 2,048 * 2 = 4,096 samples.
    Bytes block(8 + 2048);
    ADPCMState a;
    // The IMA step table has 89 entries, so % 89 keeps the index at 0 to 88; the predictor is
    // shifted into the signed 16-bit range, -32768 to 32767.
    a.index = static_cast<int>(rng() % 89);
    a.valprev = static_cast<int>(rng() % 65536) - 32768;
    ADPCMState s;
    s.index = static_cast<int>(rng() % 89);
    s.valprev = static_cast<int>(rng() % 65536) - 32768;
    WriteStateBytes(a, block.data());
    WriteStateBytes(s, block.data() + 4);
    for (std::size_t i = 8; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(rng());
    }
    if (b != nullptr) {
        *b = s;
    }
    return block;
}

// sink points to the object that player owns, so it may be used only while player lives.
struct Player {
    FakeAudioSink* sink;
    std::unique_ptr<CAdpcmPlayer> player;
};

Player Make(platform::AudioStatus status = platform::AudioStatus::Ok) {
    auto sink = std::make_unique<FakeAudioSink>(status);
    FakeAudioSink* raw = sink.get();
    auto p = std::make_unique<CAdpcmPlayer>(nullptr, std::move(sink));
    return {raw, std::move(p)};
}

TEST(AdpcmPlayer, OpensMonoEightKilohertzWithFourBuffersOfOneBlock) {
    Player p = Make();
    EXPECT_EQ(p.player->Open(1, 8000, 2048), 0);
    EXPECT_EQ(p.sink->format_.sampleRate, 8000);
    EXPECT_EQ(p.sink->format_.channels, 1);
    EXPECT_EQ(p.sink->bufferCount_, 4);
    EXPECT_EQ(p.sink->bufferSamples_, 4096u);
    EXPECT_EQ(p.player->PcmBytes(), 8192);
    EXPECT_TRUE(p.player->ErrorText().isEmpty());
}

TEST(AdpcmPlayer, RotatesFourBuffersAndDropsABlockWhenAllFourAreQueued) {
    Player p = Make();
    ASSERT_EQ(p.player->Open(1, 8000, 2048), 0);
    std::mt19937 rng(5);
    std::vector<Bytes> blocks;
    for (int i = 0; i < 6; ++i) {
        blocks.push_back(RandomBlock(rng));
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(p.player->PlayAudioBlock(blocks[static_cast<std::size_t>(i)]));
        // The rotation wraps after the fourth buffer: for i = 3 it is (3 + 1) % 4 = 0.
        EXPECT_EQ(p.player->Rotation(), (i + 1) % 4);
    }
    // Four blocks (about two seconds) wait: the fifth is dropped, and the
    // queued sound is left as it was.
    EXPECT_FALSE(p.player->PlayAudioBlock(blocks[4]));
    EXPECT_EQ(p.player->Rotation(), 0);
    ASSERT_EQ(p.sink->written_.size(), 4u);
    // One buffer has played out, so the next block is taken. The totals follow: 4 + 1 blocks
    // played, one dropped.
    p.sink->PlayOut(1);
    EXPECT_TRUE(p.player->PlayAudioBlock(blocks[5]));
    ASSERT_EQ(p.sink->written_.size(), 5u);
    EXPECT_EQ(p.sink->written_[4].size(), 4096u);
    EXPECT_EQ(p.player->PlayedBlocks(), 5);
    EXPECT_EQ(p.player->DroppedBlocks(), 1);
}

TEST(AdpcmPlayer, EachBlockStartsFromItsOwnStates) {
    Player p = Make();
    ASSERT_EQ(p.player->Open(1, 8000, 2048), 0);
    std::mt19937 rng(9);
    Bytes one = RandomBlock(rng);
    // The copy differs from one only in state B. Playing one twice must give equal samples, which
    // shows that nothing is carried over between blocks; the changed state must then alter the
    // output.
    Bytes two = one;
    ADPCMState other{40, -1200};
    WriteStateBytes(other, two.data() + 4);
    ASSERT_TRUE(p.player->PlayAudioBlock(one));
    ASSERT_TRUE(p.player->PlayAudioBlock(one));
    ASSERT_TRUE(p.player->PlayAudioBlock(two));
    EXPECT_EQ(p.sink->written_[0], p.sink->written_[1]);
    EXPECT_NE(p.sink->written_[0], p.sink->written_[2]);
}

TEST(AdpcmPlayer, DropsBlocksWhoseCodeAreaIsNotOneBlockOrWhoseIndexIsPastTheTable) {
    Player p = Make();
    ASSERT_EQ(p.player->Open(1, 8000, 2048), 0);
    std::mt19937 rng(11);
    const Bytes good = RandomBlock(rng);
    // Eight bytes fewer leave 2,040 code bytes and eight more make 2,056; both miss the 2,048 that
    // Open was given.
    Bytes shortBlock(good.begin(), good.end() - 8);
    Bytes longBlock = good;
    longBlock.resize(good.size() + 8, 0x77);
    Bytes badIndexA = good;
    // Byte 2 holds state A's index and byte 6 state B's. 89 is the first value past 0 to 88, and a
    // bad index in either state refuses the block.
    badIndexA[2] = 89;
    Bytes badIndexB = good;
    badIndexB[6] = 200;
    for (const Bytes* b : {&shortBlock, &longBlock, &badIndexA, &badIndexB}) {
        EXPECT_FALSE(p.player->PlayAudioBlock(*b));
    }
    EXPECT_FALSE(p.player->PlayAudioBlock(Bytes{}));
    EXPECT_FALSE(p.player->PlayAudioBlock(Bytes(7, 0)));
    EXPECT_TRUE(p.sink->written_.empty());
    // A good block still plays after six refusals, so a refused block does not leave the player
    // stuck.
    EXPECT_TRUE(p.player->PlayAudioBlock(good));
}

TEST(AdpcmPlayer, WithoutAnAudioDeviceEveryBlockIsDroppedAndOneLineSaysSo) {
    Player p = Make(platform::AudioStatus::NoDevice);
    EXPECT_EQ(p.player->Open(1, 8000, 2048), static_cast<int>(platform::AudioStatus::NoDevice));
    EXPECT_FALSE(p.player->ErrorText().isEmpty());
    EXPECT_FALSE(p.player->ErrorText().contains('\n'));
    std::mt19937 rng(3);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(p.player->PlayAudioBlock(RandomBlock(rng)));
    }
    EXPECT_TRUE(p.sink->written_.empty());
}

TEST(AdpcmPlayer, DecodesEveryBlockAsFfmpegAdpcmImaWav) {
    KX_NEED_ORACLE("ffmpeg");
    constexpr int kBlocks = 200;
    std::mt19937 rng(20261217u);
    std::vector<Bytes> blocks;
    Bytes wavBlocks;
    for (int i = 0; i < kBlocks; ++i) {
        ADPCMState b;
        blocks.push_back(RandomBlock(rng, &b));
        // Every tenth block keeps only the top bit of each 4-bit code, giving 0 or 8. These have
        // no magnitude bits, so the step index falls towards 0 and the smallest steps are compared
        // too.
        if (i % 10 == 9) {
            for (std::size_t k = 8; k < blocks.back().size(); ++k) {
                blocks.back()[k] &= 0x88;  // small steps as well
            }
        }
        // A mono IMA WAV block: the one state (B's), then the same codes.
        wavBlocks.insert(wavBlocks.end(), blocks.back().begin() + 4, blocks.back().end());
    }
    audiotest::ScratchDir dir;
    // Each WAV block is one 4-byte state plus 2,048 code bytes and yields 1 + 4,096 samples,
    // because the state's own value counts as a sample.
    audiotest::WriteBytes(dir.Path("in.wav"),
                          audiotest::MakeImaWav(1, 8000, 4 + 2048, 1 + 4096, wavBlocks));
    const std::string cmd = "ffmpeg -nostdin -v error -y -c:a adpcm_ima_wav -i " +
                            dir.Path("in.wav").string() + " -f s16le -c:a pcm_s16le " +
                            dir.Path("out.raw").string();
    ASSERT_EQ(audiotest::RunTool(cmd), 0) << cmd;
    const std::vector<std::int16_t> theirs = audiotest::ReadS16(dir.Path("out.raw"));
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(kBlocks) * 4097);

    Player p = Make();
    ASSERT_EQ(p.player->Open(1, 8000, 2048), 0);
    std::size_t compared = 0;
    std::size_t differ = 0;
    for (int i = 0; i < kBlocks; ++i) {
        ASSERT_TRUE(p.player->PlayAudioBlock(blocks[static_cast<std::size_t>(i)]));
        // Playing one buffer out each time keeps one free; without it the fifth block would be
        // dropped and the assertion above would fail.
        p.sink->PlayOut(1);
        const std::vector<std::int16_t>& ours = p.sink->written_.back();
        ASSERT_EQ(ours.size(), 4096u);
        // ffmpeg puts the header's sample first.
        for (std::size_t k = 0; k < 4096; ++k) {
            // For block 1 and k = 0 the index is 4097 + 1 = 4098, stepping over that block's
            // header sample at 4097.
            differ += ours[k] != theirs[static_cast<std::size_t>(i) * 4097 + 1 + k] ? 1 : 0;
            ++compared;
        }
    }
    EXPECT_EQ(differ, 0u);
    std::cout << "[ figures ] player audio vs ffmpeg adpcm_ima_wav: " << compared << " samples of "
              << kBlocks << " random blocks compared, " << differ << " differ\n";
}

}  // namespace
