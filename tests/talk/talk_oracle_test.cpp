// Talk with a network camera from a WAV microphone (the KX_AUDIO_IN back
// end): the packets that reach SendAudioIn decode with ffmpeg's
// adpcm_ima_wav exactly as with our decoder, and stay close to the input.
#include "common/audio/audio_block.h"
#include "platform/audio/WavFileAudioSource.h"
#include "tests/audio/FakeAudioSink.h"
#include "tests/audio/tool_runner.h"
#include "tests/ptz/device_calls_fake.h"
#include "viewer/audio/CAudioDevice.h"
#include "viewer/talk/CTalkSender.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>

namespace {

using audiotest::ScratchDir;

// Forwards each talk packet, posted with its block or sent with a pointer.
class TalkWindow : public QObject {
public:
    // Keeps only a reference, so the sender must outlive the window.
    explicit TalkWindow(CTalkSender& sender) : m_sender(sender) {}
    bool event(QEvent* e) override {
        platform::NoticeEvent* n = platform::AsNotice(e);
        if (n == nullptr || n->Message() != WM_TALK_PACKET) {
            return QObject::event(e);
        }
        if (auto block = n->TakeValue<TalkPacketBytes>()) {
            m_sender.OnTalkPacket(block->value);
        } else {
            // No block: WParam carries the address and LParam the length in bytes. The span only
            // borrows the memory.
            m_sender.OnTalkPacket(std::span(reinterpret_cast<const std::uint8_t*>(n->WParam()),
                                            static_cast<std::size_t>(n->LParam())));
        }
        return true;
    }

private:
    CTalkSender& m_sender;
};

// Writes mono 16-bit PCM at 8000 Hz, low byte first. Sizes count bytes, so one second of sound is
// 16000 and the RIFF size is 36 header bytes plus twice the sample count.
void WriteS16Wav(const std::string& path, const std::vector<std::int16_t>& pcm) {
    std::ofstream out(path, std::ios::binary);
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.put(static_cast<char>(v >> (8 * i)));
    };
    const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    put(36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(bytes, 4);
    for (std::int16_t s : pcm)
        put(static_cast<std::uint16_t>(s), 2);
}

// Gives the signal-to-noise ratio of got against ref in dB, with got read lag samples later; an
// error of a tenth of the amplitude gives 20 dB. Only the overlap counts. Without any noise it
// returns 200 in place of infinity, and an empty overlap gives 200 too, so check the lengths
// first.
double SnrDb(const std::vector<std::int16_t>& ref, const std::vector<std::int16_t>& got,
             std::size_t lag) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i + lag < got.size() && i < ref.size(); ++i) {
        const double r = ref[i];
        const double d = static_cast<double>(got[i + lag]) - r;
        signal += r * r;
        noise += d * d;
    }
    return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

TEST(TalkOracle, CameraPacketsFromAWavMicrophoneDecodeAsFfmpegDoesAndKeepTheInput) {
    if (audiotest::RunTool("ffmpeg -version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    ScratchDir dir;
    const std::size_t packets = 2;
    // Two packets of 4096 samples and 2000 to spare, so the file does not end with the second
    // packet.
    std::vector<std::int16_t> input(packets * 4096 + 2000);
    for (std::size_t i = 0; i < input.size(); ++i) {
        const double t = static_cast<double>(i) / 8000.0;
        // 440 Hz at -6 dBFS, the codec's own reference tone.
        input[i] = static_cast<std::int16_t>(16384 * std::sin(2 * M_PI * 440 * t));
    }
    WriteS16Wav(dir.Path("mic.wav").string(), input);

    CInfoServer cam;
    SetUpServer(cam, "cam", "4001");
    RecordingDeviceCalls calls;
    CTalkSender sender(calls, [&] { return &cam; });
    TalkWindow window(sender);
    CAudioDevice device(std::make_unique<FakeAudioSink>(),
                        std::make_unique<platform::WavFileAudioSource>(dir.Path("mic.wav")));
    device.SetNotifyWindow(&window);
    ASSERT_EQ(device.Open(1, 8000, 2048), 0) << device.ErrorText();
    ASSERT_EQ(device.StartCapture(), 0);
    QElapsedTimer t;
    t.start();
    // Two packets hold 1.024 s of sound, well inside the 4 s limit. The loop must process events,
    // as the packets reach the sender through the window.
    while (calls.audio.size() < packets && t.elapsed() < 4000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    device.StopCapture();
    ASSERT_EQ(calls.audio.size(), packets);

    std::vector<std::uint8_t> wavBlocks;
    std::vector<std::int16_t> ours;
    for (const auto& a : calls.audio) {
        // The length breaks down as 60 bytes that the WAV block leaves out, 4 of state and 2048 of
        // codes. Our decoder starts at byte 56, 4 bytes before the state that ffmpeg gets.
        ASSERT_EQ(a.length, 2112);
        EXPECT_FALSE(a.raw);
        // A mono WAV block: state B, then the 2048 code bytes.
        wavBlocks.insert(wavBlocks.end(), a.bytes.begin() + 60, a.bytes.end());
        std::vector<std::int16_t> out(kAudioBlockMaxSamples);
        ASSERT_EQ(DecodeAudioBlock(std::span(a.bytes).subspan(56), 1, out), out.size());
        ours.insert(ours.end(), out.begin(), out.end());
    }
    // 2052 bytes are 4 of state and 2048 of codes; at two codes a byte that is 4096 samples, and
    // the header sample makes 4097.
    audiotest::WriteBytes(dir.Path("talk.wav"),
                          audiotest::MakeImaWav(1, 8000, 2052, 4097, wavBlocks));
    const std::string cmd = "ffmpeg -nostdin -v error -y -c:a adpcm_ima_wav -i " +
                            dir.Path("talk.wav").string() + " -f s16le -c:a pcm_s16le " +
                            dir.Path("talk.raw").string();
    ASSERT_EQ(audiotest::RunTool(cmd), 0) << cmd;
    const std::vector<std::int16_t> raw = audiotest::ReadS16(dir.Path("talk.raw"));
    // ffmpeg puts each block's header sample first; the codes follow.
    std::vector<std::int16_t> theirs;
    // Skips the first sample of each 4097 and drops an incomplete block at the end; two blocks
    // leave 8192 samples.
    for (std::size_t at = 0; at + 4097 <= raw.size(); at += 4097) {
        theirs.insert(theirs.end(), raw.begin() + static_cast<std::ptrdiff_t>(at + 1),
                      raw.begin() + static_cast<std::ptrdiff_t>(at + 4097));
    }
    ASSERT_EQ(theirs.size(), ours.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
        differ += ours[i] != theirs[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u);
    // Lags of 0 to 2 samples are tried and the best counts, so a slightly late output is not taken
    // for noise. 25 dB means a noise power of at most about 1/316 of the signal's.
    double best = -100;
    for (std::size_t lag = 0; lag <= 2; ++lag)
        best = std::max(best, SnrDb(input, ours, lag));
    EXPECT_GE(best, 25.0);
    std::cout << "[ figures ] talk from a WAV microphone: " << ours.size()
              << " samples, ffmpeg differs on " << differ << ", SNR " << best << " dB\n";
}

}  // namespace
