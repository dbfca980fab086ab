// The PCM capture over the WAV file back end and over a source that never
// rests, the WAV sink, and the mixer lines over a scripted mixer.
#include "platform/audio/WavFileAudioSink.h"
#include "platform/audio/WavFileAudioSource.h"
#include "viewer/talk/CMixerVolumes.h"
#include "viewer/talk/CSoundCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

namespace {

// Runs CSoundCapture, the WAV sink and CMixerVolumes against back ends that need no sound
// hardware. In the capture tests a source hands 16-bit samples to the capture, which posts 8-bit
// chunks as notices to a ChunkReceiver. The receiver sees them only while the test thread
// processes events, so a test must pump the loop before it counts chunks. The mixer tests compare
// slider positions with the raw values of scripted lines.
class ChunkReceiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (platform::NoticeEvent* n = platform::AsNotice(e)) {
            if (n->Message() == WM_CAPTURE_CHUNK) {
                // A notice without a block is stored as an empty chunk, so chunks and lengths stay
                // in step and index k means the same notice in both.
                auto block = n->TakeValue<std::vector<std::uint8_t>>();
                lengths.push_back(n->LParam());
                chunks.push_back(block ? block->value : std::vector<std::uint8_t>{});
            }
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::vector<std::uint8_t>> chunks;
    std::vector<platform::LPARAM> lengths;
};

void WriteU8Wav(const std::string& path, const std::vector<std::uint8_t>& data, int rate) {
    std::ofstream out(path, std::ios::binary);
    // WAV numbers are little-endian: 8000, or 0x1F40, goes out as 40 1F 00 00.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes of WAVE, 24 for fmt and 8 for the
    // data header make 36. An odd data size would need a pad byte, which is not written, so pass
    // an even count, as 9192 and 8000 here.
    put32(static_cast<std::uint32_t>(36 + data.size()));
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate));
    put16(1);
    put16(8);
    out.write("data", 4);
    put32(static_cast<std::uint32_t>(data.size()));
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

// Pumps events on this thread until done or the time is up. A timeout is not reported, so the
// caller must check the result itself.
void WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Index 0 is 8000 Hz, mono, 8 bits. 0x8000 is a whole multiple of 0x1000, 32768 = 8 * 4096, which
// Init insists on.
const SoundCaptureConfig kViewerConfig{0, 0x8000, 0x1000, 0};

TEST(SoundCapture, AWavFileArrivesAsTheSameBytesInWholeChunksAtEveryStart) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("in.wav").toStdString();
    std::vector<std::uint8_t> input(4096 * 2 + 1000);
    for (std::size_t i = 0; i < input.size(); ++i) {
        // i * 37 alone repeats every 256 bytes and would make both chunks equal; i / 91 sets them
        // apart, as input[0] is 0 and input[4096] is 45.
        input[i] = static_cast<std::uint8_t>((i * 37 + i / 91) & 0xFF);
    }
    WriteU8Wav(path, input, 8000);

    ChunkReceiver window;
    CSoundCapture capture(std::make_unique<platform::WavFileAudioSource>(path));
    ASSERT_TRUE(capture.Init(&window, &kViewerConfig));
    std::uint8_t before[16];
    EXPECT_FALSE(capture.Read(before, sizeof before));  // not started
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window.chunks.clear();
        QElapsedTimer t;
        t.start();
        ASSERT_EQ(capture.Start(), 0);
        // A second Start while running is refused without harm to the first: the chunks below
        // still arrive.
        EXPECT_EQ(capture.Start(), CSoundCapture::kNotInitialisedOrStarted);
        WaitFor([&] { return window.chunks.size() >= 2; }, 30000);
        // Real time: two 512 ms chunks take about a second.
        EXPECT_GE(t.elapsed(), 1000);
        ASSERT_EQ(window.chunks.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            ASSERT_EQ(window.chunks[k].size(), 4096u);
            EXPECT_EQ(window.lengths[k], 4096);
            // The samples pass through 16 bits on the way, since the source's handler takes int16.
            // Equal bytes show that the round trip loses nothing and, in the second round, that
            // Start begins at the head of the file again.
            EXPECT_TRUE(std::equal(window.chunks[k].begin(), window.chunks[k].end(),
                                   input.begin() + static_cast<std::ptrdiff_t>(k * 4096)));
        }
        // Longer than a chunk and zeroed, so a copy past 4096 bytes would show. Read returns the
        // latest chunk, here the second, which begins at input[4096].
        std::vector<std::uint8_t> last(5000, 0);
        ASSERT_TRUE(capture.Read(last.data(), last.size()));
        EXPECT_TRUE(std::equal(last.begin(), last.begin() + 4096, input.begin() + 4096));
        EXPECT_EQ(last[4096], 0);  // no more than a chunk is copied
        EXPECT_TRUE(capture.Stop());
        EXPECT_FALSE(capture.Read(last.data(), last.size()));
    }
    capture.Close();
    EXPECT_FALSE(capture.IsInitialised());
}

TEST(SoundCapture, InitRefusesWhatCannotWork) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("in.wav").toStdString();
    WriteU8Wav(path, std::vector<std::uint8_t>(8000, 0x80), 8000);
    {
        CSoundCapture capture(std::make_unique<platform::WavFileAudioSource>(path));
        EXPECT_EQ(capture.Start(), CSoundCapture::kNotInitialisedOrStarted);
        EXPECT_FALSE(capture.Init(nullptr, nullptr));
        const SoundCaptureConfig uneven{0, 30000, 4096, 0};
        // 30000 / 4096 is about 7.3, not a whole number of chunks.
        EXPECT_FALSE(capture.Init(nullptr, &uneven));
        const SoundCaptureConfig wrongRate{2, 0x8000, 0x1000, 0};  // 11025 Hz
        // The file holds 8000 Hz, and a different rate is refused instead of converted.
        EXPECT_FALSE(capture.Init(nullptr, &wrongRate));
        EXPECT_TRUE(capture.Stop());
        // The refusals above leave the object usable, and a null window is accepted.
        EXPECT_TRUE(capture.Init(nullptr, &kViewerConfig));
        EXPECT_TRUE(capture.Init(nullptr, &wrongRate));  // already initialised: no change
        EXPECT_EQ(capture.Format().sampleRate, 8000u);
    }
    CSoundCapture missing(
        std::make_unique<platform::WavFileAudioSource>(dir.filePath("none.wav").toStdString()));
    EXPECT_FALSE(missing.Init(nullptr, &kViewerConfig));
}

// Hands chunks over as fast as it can, from its own thread, until stopped;
// Stop waits for a handler call that is running, as the platform sources do.
class BusySource final : public platform::AudioSource {
public:
    platform::AudioStatus Open(const platform::AudioFormat&, std::size_t chunkSamples) override {
        m_chunk.assign(chunkSamples, 1000);
        return platform::AudioStatus::Ok;
    }
    bool IsOpen() const override { return !m_chunk.empty(); }
    platform::AudioStatus Start(ChunkHandler handler) override {
        // Set before the thread starts; otherwise its loop could read false and end at once.
        m_run = true;
        m_thread = std::thread([this, handler] {
            while (m_run.load()) {
                handler(m_chunk);
                // Counted after the handler returns, so the figure covers finished hand-offs only.
                ++delivered;
            }
        });
        return platform::AudioStatus::Ok;
    }
    // Clears the flag, then joins. The joinable test lets it be called twice or before Start. The
    // handler itself must not call it, as a thread cannot join itself.
    void Stop() override {
        m_run = false;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    void SetVolume(float) override {}
    float Volume() const override { return 1.0f; }
    void Close() override { Stop(); }
    std::atomic<int> delivered{0};

private:
    std::vector<std::int16_t> m_chunk;
    std::atomic<bool> m_run{false};
    // Must be joined before it is assigned again or destroyed: std::thread ends the program if it
    // is still joinable.
    std::thread m_thread;
};

TEST(SoundCapture, StopDuringAHandOffJoinsWithoutWaitingForTheWindow) {
    ChunkReceiver window;
    auto owned = std::make_unique<BusySource>();
    BusySource* source = owned.get();
    CSoundCapture capture(std::move(owned));
    ASSERT_TRUE(capture.Init(&window, &kViewerConfig));
    qint64 longest = 0;
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(capture.Start(), 0);
        // The count is never reset, so the bound rises from 20 to 100 over the five rounds. If an
        // earlier round has already passed it, Stop follows Start at once.
        while (source->delivered.load() < 20 * (round + 1)) {
            std::this_thread::yield();
        }
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(capture.Stop());
        longest = std::max(longest, t.elapsed());
    }
    // The window's thread is not running its loop here: a stop that waited
    // for the window would hang, not merely be slow. The bound only keeps a
    // loaded machine from failing the test.
    EXPECT_LT(longest, 1000);
    std::cout << "[ figures ] longest stop during a hand-off: " << longest << " ms\n";
    // Every posted chunk is delivered whole and then freed by the receiver.
    QCoreApplication::processEvents();
    ASSERT_FALSE(window.chunks.empty());
    for (const auto& c : window.chunks) {
        ASSERT_EQ(c.size(), 4096u);
        // A signed 16-bit sample becomes an unsigned byte: 1000 >> 8 is 3, plus the midpoint 128
        // gives 131.
        EXPECT_EQ(c[0], (1000 >> 8) + 128);
    }
}

TEST(WavFileAudioSink, WritesWhatIsPlayedAsAReadableWav) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.wav").toStdString();
    platform::WavFileAudioSink sink(path);
    ASSERT_EQ(sink.Open({8000, 1}, 4, 4), platform::AudioStatus::Ok);
    const std::int16_t a[] = {1, -2, 32767, -32768};
    const std::int16_t b[] = {7, 8};
    const std::int16_t tooLong[] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(sink.Write(a));
    EXPECT_TRUE(sink.Write(b));
    // Five samples exceed the buffer of four, and the refused write leaves nothing in the file:
    // six samples are read back below.
    EXPECT_FALSE(sink.Write(tooLong));
    EXPECT_EQ(sink.QueuedBuffers(), 0);
    // Readable before Close, as after a crash.
    platform::AudioFormat format;
    std::vector<std::int16_t> samples;
    ASSERT_TRUE(platform::ReadPcmWav(path, &format, &samples));
    EXPECT_EQ(format.sampleRate, 8000);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(samples, (std::vector<std::int16_t>{1, -2, 32767, -32768, 7, 8}));
    sink.Close();
    EXPECT_FALSE(sink.Write(b));
}

// A mixer whose lines, steps and values the test sets.
class ScriptedMixer final : public platform::Mixer {
public:
    struct Line {
        std::uint32_t steps = 0;
        bool mute = false;
        std::vector<std::uint32_t> volume;
        std::vector<std::uint32_t> muteItems;
    };
    bool HasLine(platform::MixerLine l) const override { return lines.count(l) != 0; }
    std::string LineName(platform::MixerLine) const override { return "line"; }
    // at() throws for a line that is not there, so callers must ask HasLine first.
    std::uint32_t VolumeSteps(platform::MixerLine l) const override { return lines.at(l).steps; }
    bool HasMute(platform::MixerLine l) const override { return lines.at(l).mute; }
    // Fills the items even when it reports failure, so a caller that ignores the result is caught.
    bool GetVolume(platform::MixerLine l, std::vector<std::uint32_t>* items) override {
        *items = lines.at(l).volume;
        return !failReads;
    }
    bool SetVolume(platform::MixerLine l, std::uint32_t value) override {
        for (auto& v : lines.at(l).volume)
            v = value;
        return true;
    }
    bool GetMute(platform::MixerLine l, std::vector<std::uint32_t>* items) override {
        *items = lines.at(l).muteItems;
        return !failReads;
    }
    bool SetMute(platform::MixerLine l, std::uint32_t value) override {
        for (auto& v : lines.at(l).muteItems)
            v = value;
        return true;
    }
    std::map<platform::MixerLine, Line> lines;
    bool failReads = false;
};

TEST(MixerVolumes, SlidersOverTheLinesAndWithoutAMixer) {
    using L = platform::MixerLine;
    ScriptedMixer mixer;
    mixer.lines[L::Speakers] = {65536, true, {0, 65535}, {0, 1}};
    mixer.lines[L::Microphone] = {101, false, {32768}, {}};
    mixer.lines[L::MicrophoneMonitor] = {0, true, {}, {}};
    CMixerVolumes v;
    v.InitMixer(&mixer);
    // One less than the step count, capped at 32767: 65536 gives 32767 and 101 gives 100.
    EXPECT_EQ(v.SpeakerRange(), 32767);
    EXPECT_EQ(v.MicrophoneRange(), 100);
    EXPECT_EQ(v.SpeakerPosition(), 32767);  // the last item counts
    EXPECT_EQ(v.MicrophonePosition(), 50);
    v.SetMicrophonePosition(50);
    EXPECT_EQ(mixer.lines[L::Microphone].volume, (std::vector<std::uint32_t>{32768}));
    v.SetSpeakerPosition(1);
    // 65535 / 32767 rounds to 2, and both items are set.
    EXPECT_EQ(mixer.lines[L::Speakers].volume, (std::vector<std::uint32_t>{2, 2}));
    EXPECT_EQ(v.GetMute(L::Speakers), 1u);
    v.SetMute(L::Speakers, 0);
    EXPECT_EQ(mixer.lines[L::Speakers].muteItems, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(v.GetMute(L::MicrophoneMonitor), 1u);  // a control without items
    EXPECT_EQ(v.GetMute(L::Microphone), 0u);         // no mute control
    EXPECT_EQ(v.GetMute(L::WaveIn), 0u);             // no line
    mixer.failReads = true;
    // The items still hold 2, which would read as position 1; 0 shows that the failed read is
    // heeded.
    EXPECT_EQ(v.SpeakerPosition(), 0);
    EXPECT_EQ(v.GetMute(L::Speakers), 0u);

    CMixerVolumes none;
    platform::NullMixer nullMixer;
    none.InitMixer(&nullMixer);
    // Without a usable line the range falls back to 100, the position reads 0, and the setters
    // below must do nothing rather than fail.
    EXPECT_EQ(none.SpeakerRange(), 100);
    EXPECT_EQ(none.MicrophoneRange(), 100);
    EXPECT_EQ(none.SpeakerPosition(), 0);
    none.SetSpeakerPosition(30);
    none.SetMute(L::Speakers, 1);
    CMixerVolumes absent;
    absent.InitMixer(nullptr);
    EXPECT_EQ(absent.SpeakerRange(), 100);
    EXPECT_FALSE(absent.HasMixer());
}

}  // namespace

// The application object has to outlive the tests, as posted notices are delivered through its
// event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
