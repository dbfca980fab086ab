// The capture format table, the mixer scalings and the talk sender's paths
// by model, with the recorder's pieces paced on the window's thread.
#include "platform/audio/WavFileAudioSource.h"
#include "tests/ptz/device_calls_fake.h"
#include "viewer/talk/CSoundCapture.h"
#include "viewer/talk/CTalkSender.h"
#include "viewer/talk/CTalkSwitch.h"
#include "viewer/talk/MixerScaling.h"
#include "viewer/talk/SoundCaptureConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace {

// Checks the parts of talk one by one and then together: the format table, the slider arithmetic,
// the sender and the switch. The sender tests share a fixture with a camera, a recorder and a
// pointer to the one being talked to; the sender asks for it anew as it works, so a test redirects
// or ends talk by setting it. Later pieces of a chunk go out only while the test processes events.
// The last test joins a WAV source, the capture and the sender into one path.
TEST(SoundCaptureFormat, TableByIndex) {
    // The index reads as bits in the rows here: bit 0 picks 16 over 8 bits, bits 1 and 2 the rate,
    // bit 3 stereo. 13 is 1101 in binary: stereo, third rate 22050, 16 bits.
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
        // Channels times bytes per sample; the byte rate is that times the sample rate. For index
        // 13, 2 * 2 = 4 and 22050 * 4 = 88200.
        EXPECT_EQ(f.blockAlign, c.align);
        EXPECT_EQ(f.avgBytesPerSecond, c.bytesPerSecond);
    }
}

TEST(MixerScaling, StepsAndBothDirections) {
    // A control with no steps must give 0, not wrap around from 0 - 1.
    EXPECT_EQ(MixerSliderSteps(0), 0u);
    EXPECT_EQ(MixerSliderSteps(1), 0u);
    EXPECT_EQ(MixerSliderSteps(101), 100u);
    EXPECT_EQ(MixerSliderSteps(65536), 32767u);
    EXPECT_EQ(MixerSliderSteps(0xFFFFFFFFu), 0x7FFFu);
    // position * 65535 / steps, rounded to nearest with halves going up: 50 of 100 gives 32767.5
    // and so 32768. Zero steps give 0 instead of a division by zero.
    const struct {
        std::uint32_t steps, position, value;
    } toValue[] = {
        {100, 50, 32768}, {100, 0, 0},           {100, 100, 65535}, {32767, 32767, 65535},
        {32767, 1, 2},    {32767, 16384, 32769}, {3, 1, 21845},     {0, 50, 0},
    };
    for (const auto& c : toValue) {
        EXPECT_EQ(MixerSliderToValue(c.position, c.steps), c.value) << c.steps << " " << c.position;
    }
    // The reverse, value * steps / 65535, also rounded: 327 * 100 / 65535 is 0.499 and gives 0,
    // while 328 gives 0.5005 and so 1.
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
        // One step spans about 655 values and rounding moves a value by at most 0.5, far too
        // little to change the position.
        EXPECT_EQ(MixerValueToSlider(MixerSliderToValue(p, 100), 100), p);
    }
}

class TalkSenderTest : public testing::Test {
protected:
    // 4001 puts cam on the ADPCM path and 8002 puts dvr on the raw PCM path.
    void SetUp() override {
        SetUpServer(cam, "cam", "4001");
        SetUpServer(dvr, "dvr", "8002");
    }
    CInfoServer cam, dvr;
    CInfoServer* talking = nullptr;
    RecordingDeviceCalls calls;
    // Built from calls, so calls must be declared before it.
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
    // One byte short of a full packet, so it is dropped.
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
        // i * 7 repeats every 256 bytes, so without i / 1024 the four pieces would be equal and
        // their order could not be checked.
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
            // 8 instead of 10 allows for timers that fire a little early.
            EXPECT_GE(calls.audio[k].atMs - calls.audio[k - 1].atMs, 8) << k;
        }
    }
}

TEST_F(TalkSenderTest, TalkOffDropsThePiecesStillDue) {
    talking = &dvr;
    sender.OnCaptureChunk(std::vector<std::uint8_t>(4096, 0x80));
    // Talk ends with three pieces queued. By the end of RunFor the sender has found no server and
    // emptied its queue.
    talking = nullptr;
    RunFor(50);
    EXPECT_EQ(calls.audio.size(), 1u);
    EXPECT_EQ(sender.PendingPieces(), 0u);
    talking = &dvr;
    sender.OnCaptureChunk(std::vector<std::uint8_t>(4096, 0x80));
    sender.Cancel();
    RunFor(30);
    // One piece from each chunk: the first goes out at once, before Cancel drops the rest.
    EXPECT_EQ(calls.audio.size(), 2u);
}

struct SwitchCase {
    const char* name;
    const char* model;
    int state;
    // Returned by either start hook: 0 and 1 count as success, 2 as a failure, which takes the
    // talk back and logs.
    int startResult;
    bool talking;          // after the first press
    const char* expected;  // device lines and hook calls of press, press
};

TEST(TalkSwitch, ByStateModelAndCaptureResult) {
    const SwitchCase cases[] = {
        {"recorder", "8002", 1, 0, true, "AUDIO_CMD 1|pcm on|AUDIO_CMD 2|pcm off|"},
        {"camera", "4001", 1, 0, true, "AUDIO_CMD 1|packets on|AUDIO_CMD 2|packets off|"},
        {"already on", "4001", 1, 1, true, "AUDIO_CMD 1|packets on|AUDIO_CMD 2|packets off|"},
        {"gateway", "0000", 11, 0, false, ""},
        {"search", "8002", 2, 0, false, ""},
        {"no device", "8002", 1, 2, false, "AUDIO_CMD 1|pcm on|AUDIO_CMD 2|pcm off|log|"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        CInfoServer server;
        SetUpServer(server, "", c.model);
        RecordingDeviceCalls calls;
        std::string trace;
        CTalkSwitch::Hooks hooks;
        hooks.tab = [&] { return CTalkSwitch::CurrentTab{&server, c.state}; };
        hooks.startPackets = [&] {
            trace += "packets on|";
            return c.startResult;
        };
        hooks.stopPackets = [&] { trace += "packets off|"; };
        hooks.startPcm = [&] {
            trace += "pcm on|";
            return c.startResult;
        };
        hooks.stopPcm = [&] { trace += "pcm off|"; };
        hooks.logEvent = [&](const QString&) { trace += "log|"; };
        CTalkSender sender(calls, [] { return nullptr; });
        CTalkSwitch talk(calls, &sender, hooks);
        EXPECT_EQ(talk.OnTalk(), c.talking);
        EXPECT_EQ(talk.TalkServer(), c.talking ? &server : nullptr);
        // In the failed case OnTalk has already undone the talk, so this adds no second AUDIO_CMD
        // 2.
        talk.TalkOff();
        EXPECT_FALSE(talk.IsTalking());
        std::string all;
        std::size_t h = 0;
        // Interleave the device lines with the hook calls in the order made.
        for (const std::string& line : calls.lines) {
            // The server's name is empty, so each line begins with a blank to cut off.
            all += line.substr(1) + "|";
            // The two records carry no common clock: each AUDIO_CMD line is simply followed by the
            // next hook call, and what is left over, such as the log in the "no device" case, goes
            // last.
            if (line.find("AUDIO_CMD") != std::string::npos) {
                const std::size_t next = trace.find('|', h);
                if (next != std::string::npos) {
                    all += trace.substr(h, next - h + 1);
                    h = next + 1;
                }
            }
        }
        all += trace.substr(h);
        EXPECT_EQ(all, c.expected);
    }
}

TEST(TalkSwitch, TalkOffAfterTheTabLeftLiveStillEndsTheCapture) {
    CInfoServer server;
    SetUpServer(server, "dvr", "8002");
    RecordingDeviceCalls calls;
    int state = 1;
    int stops = 0;
    CTalkSwitch::Hooks hooks;
    hooks.tab = [&] { return CTalkSwitch::CurrentTab{&server, state}; };
    hooks.startPcm = [] { return 0; };
    hooks.stopPcm = [&] { ++stops; };
    CTalkSwitch talk(calls, nullptr, hooks);
    ASSERT_TRUE(talk.OnTalk());
    state = 0;
    EXPECT_EQ(talk.TalkServer(), nullptr);
    talk.TalkOff();
    EXPECT_EQ(stops, 1);
    // AUDIO_CMD 2 is not sent, as the tab no longer gives a server to send it to, but the capture
    // is still stopped.
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"dvr AUDIO_CMD 1"}));
}

// The header is fixed at 8000 Hz, mono, 8 bits. Pass an even count, as no pad byte is written.
void WriteU8Wav(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.put(static_cast<char>(v >> (8 * i)));
    };
    out.write("RIFF", 4);
    put(static_cast<std::uint32_t>(36 + data.size()), 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(8000, 4);
    put(1, 2);
    put(8, 2);
    out.write("data", 4);
    put(static_cast<std::uint32_t>(data.size()), 4);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

// The window's side: each posted chunk goes to the sender.
class ChunkWindow : public QObject {
public:
    explicit ChunkWindow(CTalkSender& sender) : m_sender(sender) {}
    bool event(QEvent* e) override {
        if (platform::NoticeEvent* n = platform::AsNotice(e)) {
            // Goes by the type of the block and not by the message; a notice without such a block
            // is swallowed.
            if (auto block = n->TakeValue<std::vector<std::uint8_t>>()) {
                m_sender.OnCaptureChunk(std::move(block->value));
            }
            return true;
        }
        return QObject::event(e);
    }

private:
    CTalkSender& m_sender;
};

TEST_F(TalkSenderTest, ARecorderGetsTheMicrophonesBytesInPacedPieces) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("talk.wav").toStdString();
    std::vector<std::uint8_t> input(4096 * 2 + 500);
    for (std::size_t i = 0; i < input.size(); ++i) {
        // A square wave of 40 samples a period, 200 Hz, with a small ripple. Values run from 28 to
        // 234, so nothing wraps in the byte.
        input[i] = static_cast<std::uint8_t>(128 + 100 * ((i / 20) % 2 ? 1 : -1) + i % 7);
    }
    WriteU8Wav(path, input);
    talking = &dvr;
    ChunkWindow window(sender);
    CSoundCapture capture(std::make_unique<platform::WavFileAudioSource>(path));
    const SoundCaptureConfig config{0, 0x8000, 0x1000, 0};
    ASSERT_TRUE(capture.Init(&window, &config));
    ASSERT_EQ(capture.Start(), 0);
    QElapsedTimer t;
    t.start();
    // The second chunk is complete at 1.024 s and its last piece is due 30 ms later, so 3 s is
    // ample.
    while (calls.audio.size() < 8 && t.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    capture.Stop();
    ASSERT_EQ(calls.audio.size(), 8u);
    std::vector<std::uint8_t> sent;
    for (std::size_t k = 0; k < calls.audio.size(); ++k) {
        EXPECT_EQ(calls.audio[k].length, 1024);
        EXPECT_TRUE(calls.audio[k].raw);
        sent.insert(sent.end(), calls.audio[k].bytes.begin(), calls.audio[k].bytes.end());
        // Every fourth piece starts a new chunk and follows the sound's timing, not the 10 ms
        // pacing, so its gap is left out.
        if (k % 4 != 0) {
            EXPECT_GE(calls.audio[k].atMs - calls.audio[k - 1].atMs, 8) << k;
        }
    }
    // Four pieces per 512 ms chunk.
    EXPECT_GE(calls.audio[4].atMs - calls.audio[0].atMs, 400);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), input.begin()));
}

}  // namespace

// Paced pieces and posted chunks both need the application's event loop, so it is created before
// any test runs.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
