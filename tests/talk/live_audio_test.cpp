// Listening: only the selected tile's blocks are played, into a WAV file as
// KX_AUDIO_OUT would have it, and every block is freed.
#include "common/audio/adpcm.h"
#include "common/audio/audio_block.h"
#include "livewnd/pipeline/AudioBlock.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "platform/audio/WavFileAudioSink.h"
#include "platform/audio/WavFileAudioSource.h"
#include "tests/audio/FakeAudioSource.h"
#include "viewer/audio/CAudioDevice.h"
#include "viewer/talk/LiveAudio.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a full-size block whose bytes depend only on the seed, so a second call with the same
// seed gives the same input to decode. After the state bytes, each byte is its index times the
// seed, cut to 8 bits: with seed 3, index 200 holds 600 mod 256 = 88.
std::unique_ptr<AudioBlock> Block(std::uint8_t seed) {
    auto b = std::make_unique<AudioBlock>();
    b->m_data.assign(kAudioBlockBytes, 0);
    b->m_data[4] = 0x20;
    b->m_data[6] = 30;
    for (std::size_t i = kAudioBlockStateBytes; i < b->m_data.size(); ++i) {
        b->m_data[i] = static_cast<std::uint8_t>(i * seed);
    }
    b->m_nLength = static_cast<std::uint16_t>(b->m_data.size());
    return b;
}

TEST(LiveAudio, OnlyTheSelectedTilesBlocksArePlayedAndEveryBlockIsFreed) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.wav").toStdString();
    CAudioDevice device(std::make_unique<platform::WavFileAudioSink>(path),
                        std::make_unique<FakeAudioSource>());
    ASSERT_EQ(device.Open(1, 8000, 2048), 0);
    const platform::WPARAM selected = 0x1000;
    const platform::WPARAM other = 0x2000;
    // The third case has the selected tile but is closing, so it must stay silent; the fourth
    // shows that playing resumes afterwards.
    const struct {
        platform::WPARAM tile;
        bool closing;
        bool played;
    } cases[] = {
        {selected, false, true},
        {other, false, false},
        {selected, true, false},
        {selected, false, true},
    };
    std::size_t played = 0;
    for (const auto& c : cases) {
        platform::NoticeEvent notice(WM_LIVE_AUDIO, c.tile, 0, Block(3));
        EXPECT_EQ(PlayLiveAudio(&device, c.closing, selected, notice), c.played);
        // Holds for refused blocks too: PlayLiveAudio takes the block out of the notice whether or
        // not it plays it.
        EXPECT_FALSE(notice.HasBlock());
        played += c.played ? 1 : 0;
    }
    // A notice that carries no block, and then a missing device, are refused without a crash.
    platform::NoticeEvent none(WM_LIVE_AUDIO, selected, 0);
    EXPECT_FALSE(PlayLiveAudio(&device, false, selected, none));
    EXPECT_FALSE(PlayLiveAudio(nullptr, false, selected, none));

    // What was played is our decoder's output of the blocks, sample for sample.
    platform::AudioFormat format;
    // The device is still open here, so the sink's file has to be readable before it is closed.
    // Two of the four cases play, which makes 2 * 4096 = 8192 samples; a refused block that
    // slipped through would raise the count.
    std::vector<std::int16_t> samples;
    ASSERT_TRUE(platform::ReadPcmWav(path, &format, &samples));
    EXPECT_EQ(format.sampleRate, 8000);
    EXPECT_EQ(samples.size(), played * 4096);
    std::vector<std::int16_t> expected(4096);
    const std::unique_ptr<AudioBlock> b = Block(3);
    ASSERT_EQ(DecodeAudioBlock(b->m_data, 1, expected), 4096u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), samples.begin()));
}

}  // namespace
