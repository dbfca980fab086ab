// The capture format table, the mixer scalings and the talk sender's paths
// by model, with the recorder's pieces paced on the window's thread.
#include "tests/ptz/device_calls_fake.h"
#include "viewer/talk/CTalkSender.h"
#include "viewer/talk/MixerScaling.h"
#include "viewer/talk/SoundCaptureConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

TEST(SoundCaptureFormat, TableByIndex) {
    const struct {
        std::uint32_t index, rate, channels, bits, align, bytesPerSecond;
    } cases[] = {
        {0, 8000, 1, 8, 1, 8000},     {1, 8000, 1, 16, 2, 16000},    {2, 11025, 1, 8, 1, 11025},
        {3, 11025, 1, 16, 2, 22050},  {4, 22050, 1, 8, 1, 22050},    {6, 44100, 1, 8, 1, 44100},
        {7, 44100, 1, 16, 2, 88200},  {8, 8000, 2, 8, 2, 16000},     {9, 8000, 2, 16, 4, 32000},
        {13, 22050, 2, 16, 4, 88200}, {15, 44100, 2, 16, 4, 176400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const SoundCaptureFormat f = SoundCaptureFormatFromIndex(c.index);
        EXPECT_EQ(f.sampleRate, c.rate);
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.bitsPerSample, c.bits);
        EXPECT_EQ(f.blockAlign, c.align);
        EXPECT_EQ(f.avgBytesPerSecond, c.bytesPerSecond);
    }
}

TEST(MixerScaling, StepsAndBothDirections) {
    EXPECT_EQ(MixerSliderSteps(0), 0u);
    EXPECT_EQ(MixerSliderSteps(1), 0u);
    EXPECT_EQ(MixerSliderSteps(101), 100u);
    EXPECT_EQ(MixerSliderSteps(65536), 32767u);
    EXPECT_EQ(MixerSliderSteps(0xFFFFFFFFu), 0x7FFFu);
    const struct {
        std::uint32_t steps, position, value;
    } toValue[] = {
        {100, 50, 32768}, {100, 0, 0},           {100, 100, 65535}, {32767, 32767, 65535},
        {32767, 1, 2},    {32767, 16384, 32769}, {3, 1, 21845},     {0, 50, 0},
    };
    for (const auto& c : toValue) {
        EXPECT_EQ(MixerSliderToValue(c.position, c.steps), c.value) << c.steps << " " << c.position;
    }
    const struct {
        std::uint32_t steps, value, position;
    } toSlider[] = {
        {100, 32768, 50},
        {100, 65535, 100},
        {100, 0, 0},
        {100, 327, 0},
        {100, 328, 1},
        {32767, 65535, 32767},
        {32767, 2, 1},
        {0, 65535, 0},
        // Beyond 32 bits in the product: a value over 65535 from a driver.
        {32767, 0xFFFFFFFFu, 2147450879u},
    };
    for (const auto& c : toSlider) {
        EXPECT_EQ(MixerValueToSlider(c.value, c.steps), c.position) << c.steps << " " << c.value;
    }
    // Every position of a 100-step slider comes back unchanged.
    for (std::uint32_t p = 0; p <= 100; ++p) {
        EXPECT_EQ(MixerValueToSlider(MixerSliderToValue(p, 100), 100), p);
    }
}

class TalkSenderTest : public testing::Test {
protected:
    void SetUp() override {
        SetUpServer(cam, "cam", "4001");
        SetUpServer(dvr, "dvr", "8002");
    }
    CInfoServer cam, dvr;
    CInfoServer* talking = nullptr;
    RecordingDeviceCalls calls;
    CTalkSender sender{calls, [this] { return talking; }};

    void RunFor(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
};

TEST_F(TalkSenderTest, PacketsGoToCamerasAndChunksToRecordersOnly) {
    const std::vector<std::uint8_t> packet(2112, 0x11);
    const std::vector<std::uint8_t> chunk(4096, 0x80);
    sender.OnTalkPacket(packet);  // not talking
    talking = &cam;
    sender.OnTalkPacket(packet);
    sender.OnTalkPacket(std::span(packet).first(2111));
    sender.OnCaptureChunk(chunk);  // a camera takes no raw PCM
    talking = &dvr;
    sender.OnTalkPacket(packet);  // a recorder takes no ADPCM
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"cam AUDIO_IN 1 2112 adpcm"}));
    EXPECT_EQ(sender.PendingPieces(), 0u);
}

TEST_F(TalkSenderTest, AChunkBecomesFourPiecesTenMsApartInOrder) {
    talking = &dvr;
    std::vector<std::uint8_t> chunk(4096);
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<std::uint8_t>(i * 7 + i / 1024);
    }
    sender.OnCaptureChunk(chunk);
    ASSERT_EQ(calls.audio.size(), 1u);  // the first piece goes at once
    RunFor(80);
    ASSERT_EQ(calls.audio.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(calls.audio[k].length, 1024);
        EXPECT_TRUE(calls.audio[k].raw);
        EXPECT_TRUE(std::equal(calls.audio[k].bytes.begin(), calls.audio[k].bytes.end(),
                               chunk.begin() + static_cast<std::ptrdiff_t>(k * 1024)));
        if (k > 0) {
            EXPECT_GE(calls.audio[k].atMs - calls.audio[k - 1].atMs, 8) << k;
        }
    }
}

TEST_F(TalkSenderTest, TalkOffDropsThePiecesStillDue) {
    talking = &dvr;
    sender.OnCaptureChunk(std::vector<std::uint8_t>(4096, 0x80));
    talking = nullptr;
    RunFor(50);
    EXPECT_EQ(calls.audio.size(), 1u);
    EXPECT_EQ(sender.PendingPieces(), 0u);
    talking = &dvr;
    sender.OnCaptureChunk(std::vector<std::uint8_t>(4096, 0x80));
    sender.Cancel();
    RunFor(30);
    EXPECT_EQ(calls.audio.size(), 2u);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
