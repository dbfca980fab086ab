/*
 * Drives CAudioDevice mostly through a fake sink and source, and in two tests through its default
 * backend. Playback tests pass encoded blocks to PlayAudioBlock and compare what the sink stored
 * with DecodeAudioBlock's output. Talk tests feed samples into the source, from which the device
 * makes WM_TALK_PACKET notices for a TalkReceiver; the packets are compared with those of a
 * separate coder. The device owns the fakes, so the raw pointers kept by the tests are good only
 * while it lives.
 */
#include "viewer/audio/CAudioDevice.h"

#include "audio/FakeAudioSink.h"
#include "audio/FakeAudioSource.h"
#include "common/audio/audio_block.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Stands in for the viewer's main window: records every talk packet.
class TalkReceiver : public QObject {
public:
    bool event(QEvent* e) override {
        platform::NoticeEvent* n = platform::AsNotice(e);
        if (n == nullptr || n->Message() != WM_TALK_PACKET) {
            return QObject::event(e);
        }
        // WParam carries the packet's address and LParam its length. The bytes are copied during
        // the event, so the tests don't depend on how long the sender keeps them.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(n->WParam());
        packets.emplace_back(bytes, bytes + n->LParam());
        onThread.push_back(QThread::currentThread());
        // Runs after the packet is recorded, so a callback that stops the capture still leaves
        // this packet counted.
        if (onPacket) {
            onPacket();
        }
        return true;
    }
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<QThread*> onThread;
    std::function<void()> onPacket;
};

// Members are built in declaration order: the fakes and the tick must come before the device,
// whose initializer takes the pointers and a clock reading tick. That clock captures this, so a
// Rig must stay where it was made.
struct Rig {
    FakeAudioSink* sink = new FakeAudioSink;
    FakeAudioSource* source = new FakeAudioSource;
    std::uint32_t tick = 1000;
    CAudioDevice device{std::unique_ptr<platform::AudioSink>(sink),
                        std::unique_ptr<platform::AudioSource>(source), [this] { return tick; }};
};

std::vector<std::int16_t> Tone(std::size_t n, int period) {
    std::vector<std::int16_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A sawtooth around zero: period 37 runs from -18 * 200 = -3600 to 18 * 200 = 3600 and
        // then starts over.
        v[i] = static_cast<std::int16_t>(((static_cast<int>(i) % period) - period / 2) * 200);
    }
    return v;
}

std::vector<std::uint8_t> DeviceBlock(std::uint8_t seed) {
    std::vector<std::uint8_t> block(kAudioBlockBytes);
    block[4] = 0x20;  // state B: valprev 32, index 30
    block[6] = 30;
    for (std::size_t i = kAudioBlockStateBytes; i < block.size(); ++i) {
        // Codes are cut to 8 bits. Different seeds give different blocks, so a test can tell which
        // block was played and in what order.
        block[i] = static_cast<std::uint8_t>(i * seed);
    }
    return block;
}

TEST(CAudioDevice, OpensMonoAt8000WithFourBuffersOfOneBlock) {
    Rig rig;
    EXPECT_EQ(rig.device.Open(1, 8000, 2048), 0);
    EXPECT_EQ(rig.sink->format_.sampleRate, 8000);
    EXPECT_EQ(rig.sink->format_.channels, 1);
    // 2048 bytes of 4-bit codes hold 4096 samples, about half a second at 8000 a second.
    EXPECT_EQ(rig.sink->bufferSamples_, 4096u);
    EXPECT_EQ(rig.sink->bufferCount_, 4);
    EXPECT_EQ(rig.source->format_.sampleRate, 8000);
    EXPECT_TRUE(rig.device.ErrorText().empty());
}

// One Open reports both sides: a failed output doesn't keep the input from being tried. ErrorText
// holds the same two lines as stderr, without the prefix and the final line break.
TEST(CAudioDevice, WithoutDevicesReportsAndTurnsTheFeaturesOff) {
    auto* sink = new FakeAudioSink(platform::AudioStatus::NoDevice);
    auto* source = new FakeAudioSource(platform::AudioStatus::NoDevice);
    CAudioDevice device{std::unique_ptr<platform::AudioSink>(sink),
                        std::unique_ptr<platform::AudioSource>(source)};
    TalkReceiver window;
    device.SetNotifyWindow(&window);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device.Open(1, 8000, 2048), static_cast<int>(platform::AudioStatus::NoDevice));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "CAudioDevice: audio output: no audio device; live sound is off\n"
              "CAudioDevice: audio input: no audio device; talk is off\n");
    EXPECT_EQ(device.ErrorText(),
              "audio output: no audio device; live sound is off\n"
              "audio input: no audio device; talk is off");

    // The object stays usable after the failure: capture answers with a status and playback with
    // false, and nothing reaches the sink.
    EXPECT_EQ(device.StartCapture(), static_cast<int>(platform::AudioStatus::NotOpen));
    EXPECT_FALSE(device.IsCapturing());
    const std::vector<std::uint8_t> block = DeviceBlock(3);
    EXPECT_FALSE(device.PlayAudioBlock(block));
    EXPECT_TRUE(sink->written_.empty());
}

TEST(CAudioDevice, UnusableFormatLeavesBothSidesClosed) {
    Rig rig;
    // Opened properly first, so the first bad format has to close two sides that were open; the
    // later ones meet a closed device.
    ASSERT_EQ(rig.device.Open(1, 8000, 2048), 0);
    for (const auto& [channels, rate, codeBytes] :
         {std::tuple{3, 8000, 2048}, std::tuple{1, 0, 2048}, std::tuple{1, 8000, 0}}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(rig.device.Open(channels, rate, codeBytes),
                  static_cast<int>(platform::AudioStatus::Unsupported));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "CAudioDevice: audio: unusable format\n");
        EXPECT_FALSE(rig.device.IsPlaybackOpen());
        EXPECT_FALSE(rig.device.IsCaptureOpen());
        EXPECT_FALSE(rig.device.PlayAudioBlock(DeviceBlock(1)));
    }
}

TEST(CAudioDevice, QtBackendOpensOrReportsWithoutHanging) {
    // On machines without sound (CI) this is the no-device path; with a
    // sound card it opens. Either way it returns promptly.
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner block destroys the device before the clock is read, so closing it counts
        // towards the ten seconds as well.
        CAudioDevice device;
        ::testing::internal::CaptureStderr();
        const int opened = device.Open(1, 8000, 2048);
        ::testing::internal::GetCapturedStderr();
        if (opened != 0) {
            EXPECT_FALSE(device.IsCaptureOpen());
            EXPECT_FALSE(device.ErrorText().empty());
            EXPECT_NE(device.StartCapture(), 0);
        } else {
            EXPECT_EQ(device.StartCapture(), 0);
            device.StopCapture();
        }
        const std::vector<std::uint8_t> block = DeviceBlock(5);
        // Output and input can fail separately, so the expected answer is whether playback is
        // open, not whether Open returned 0.
        EXPECT_EQ(device.PlayAudioBlock(block), device.IsPlaybackOpen());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Volumes set before Open must survive it, whatever its result, which is why that result isn't
// checked. Values are held to 0..1: 2.0 becomes 1.0 and -1.0 becomes 0.0.
TEST(CAudioDevice, QtBackendKeepsClampedVolumesWithOrWithoutADevice) {
    CAudioDevice device;
    device.SetOutputVolume(0.25f);
    device.SetInputVolume(2.0f);
    ::testing::internal::CaptureStderr();
    device.Open(1, 8000, 2048);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(device.OutputVolume(), 0.25f);
    EXPECT_FLOAT_EQ(device.InputVolume(), 1.0f);
    device.SetOutputVolume(-1.0f);
    EXPECT_FLOAT_EQ(device.OutputVolume(), 0.0f);
}

TEST(CAudioDevice, PlaysDecodedBlocksAndDropsTheFifthWhileFourAreQueued) {
    Rig rig;
    ASSERT_EQ(rig.device.Open(1, 8000, 2048), 0);
    std::vector<std::int16_t> expected(kAudioBlockMaxSamples);
    for (std::uint8_t k = 1; k <= 4; ++k) {
        EXPECT_TRUE(rig.device.PlayAudioBlock(DeviceBlock(k))) << int(k);
    }
    // The sink has four buffers and all are queued, so this block is refused at once rather than
    // kept for later; its seed is therefore absent from the list below.
    EXPECT_FALSE(rig.device.PlayAudioBlock(DeviceBlock(5)));
    ASSERT_EQ(rig.sink->written_.size(), 4u);
    // One buffer played out makes room for exactly one more block.
    rig.sink->PlayOut(1);
    EXPECT_TRUE(rig.device.PlayAudioBlock(DeviceBlock(6)));
    ASSERT_EQ(rig.sink->written_.size(), 5u);

    // What is queued is the block decoded whole: 4096 samples, 8192 bytes.
    const std::uint8_t seeds[] = {1, 2, 3, 4, 6};
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(DecodeAudioBlock(DeviceBlock(seeds[i]), 1, expected), 4096u);
        // expected keeps its full length of kAudioBlockMaxSamples, so the comparison checks the
        // buffer's length along with its samples.
        EXPECT_EQ(rig.sink->written_[i], expected) << i;
    }
}

TEST(CAudioDevice, ChecksTheRecordLengthAgainstTheBlockItHolds) {
    Rig rig;
    ASSERT_EQ(rig.device.Open(1, 8000, 2048), 0);
    // An AudioBlock in memory: 16-bit length, then that many bytes.
    const std::vector<std::uint8_t> payload = DeviceBlock(7);
    std::vector<std::uint8_t> record(2 + payload.size());
    const auto length = static_cast<std::uint16_t>(payload.size());
    // The length is copied in the machine's own byte order, as it lies in memory.
    std::memcpy(record.data(), &length, 2);
    std::copy(payload.begin(), payload.end(), record.begin() + 2);

    EXPECT_TRUE(rig.device.PlayAudioBlock(record.data(), record.size()));
    // The length claims one byte more than the block holds.
    EXPECT_FALSE(rig.device.PlayAudioBlock(record.data(), record.size() - 1));
    // One byte can't even hold the length field, so the size has to be checked before the length
    // is read.
    EXPECT_FALSE(rig.device.PlayAudioBlock(record.data(), 1));
    EXPECT_FALSE(rig.device.PlayAudioBlock(nullptr, 100));
    // Shorter than the states and one group of codes.
    const std::uint16_t tiny = 10;
    std::memcpy(record.data(), &tiny, 2);
    EXPECT_FALSE(rig.device.PlayAudioBlock(record.data(), record.size()));
    // Only the first, intact record was written; the refused ones left nothing in the sink.
    EXPECT_EQ(rig.sink->written_.size(), 1u);
}

TEST(CAudioDevice, SendsOnePacketPerChunkAndKeepsTheCoderAcrossTalks) {
    Rig rig;
    TalkReceiver window;
    rig.device.SetNotifyWindow(&window);
    ASSERT_EQ(rig.device.Open(1, 8000, 2048), 0);
    const std::vector<std::int16_t> input = Tone(3 * kTalkSamples, 37);

    ASSERT_EQ(rig.device.StartCapture(), 0);
    // A second start is refused with a code of its own and doesn't reach the source, whose count
    // stays at 1.
    EXPECT_EQ(rig.device.StartCapture(), CAudioDevice::kCaptureAlreadyOn);
    EXPECT_EQ(rig.source->starts_, 1);
    // The 100 samples beyond the chunk stay in the source and are dropped by StopCapture. The
    // second talk begins at kTalkSamples and feeds them again, so the three packets cover the
    // input without a gap.
    EXPECT_EQ(rig.source->Feed(std::span(input).first(kTalkSamples + 100)), 1);
    rig.device.StopCapture();
    EXPECT_FALSE(rig.device.IsCapturing());
    // The partial chunk was dropped with the stop; a new talk starts afresh.
    rig.tick = 1512;
    ASSERT_EQ(rig.device.StartCapture(), 0);
    EXPECT_EQ(rig.source->Feed(std::span(input).subspan(kTalkSamples)), 2);
    rig.device.StopCapture();

    // Sent on the window's own thread, synchronously: no event loop needed.
    ASSERT_EQ(window.packets.size(), 3u);
    for (QThread* t : window.onThread) {
        EXPECT_EQ(t, QThread::currentThread());
    }
    // Same packets as one coder running over the three chunks.
    TalkCoder coder;
    // The first talk ran at tick 1000, and both chunks of the second at 1512.
    const std::uint32_t ticks[] = {1000, 1512, 1512};
    for (std::size_t k = 0; k < 3; ++k) {
        // The coder carries its state from one chunk to the next. If the device reset its own at
        // StartCapture, the packets of the second talk would differ from these.
        ADPCM_PES_PACKET expected =
            EncodeTalkPacket(std::span<const std::int16_t, kTalkSamples>(
                                 input.data() + k * kTalkSamples, kTalkSamples),
                             coder);
        expected.timeStamp = TalkTimeStamp(ticks[k]);
        TalkPacketBytes bytes{};
        WriteTalkPacket(expected, bytes);
        ASSERT_EQ(window.packets[k].size(), kTalkPacketBytes);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), window.packets[k].begin())) << k;
    }
}

TEST(CAudioDevice, StartFailureLeavesCaptureOff) {
    // This source opens normally and fails only in Start, so the failure reaches the device after
    // a successful Open.
    auto* source =
        new FakeAudioSource(platform::AudioStatus::Ok, platform::AudioStatus::OpenFailed);
    CAudioDevice device{std::make_unique<FakeAudioSink>(),
                        std::unique_ptr<platform::AudioSource>(source)};
    ASSERT_EQ(device.Open(1, 8000, 2048), 0);
    EXPECT_EQ(device.StartCapture(), static_cast<int>(platform::AudioStatus::OpenFailed));
    EXPECT_FALSE(device.IsCapturing());
}

// StopCapture is called here from inside the source's own handler. The fake's recursive mutex lets
// the same thread in again, and Feed sees the stop before its next sample, so one of three chunks
// is handed over.
TEST(CAudioDevice, ReceiverMayStopTheTalkWhileHandlingAPacket) {
    Rig rig;
    TalkReceiver window;
    window.onPacket = [&] { rig.device.StopCapture(); };
    rig.device.SetNotifyWindow(&window);
    ASSERT_EQ(rig.device.Open(1, 8000, 2048), 0);
    ASSERT_EQ(rig.device.StartCapture(), 0);
    const std::vector<std::int16_t> input = Tone(3 * kTalkSamples, 50);
    EXPECT_EQ(rig.source->Feed(input), 1);
    EXPECT_EQ(window.packets.size(), 1u);
    EXPECT_FALSE(rig.device.IsCapturing());
}

TEST(CAudioDevice, CaptureThreadPostsAndStopNeverWaitsOnTheWindow) {
    Rig rig;
    TalkReceiver window;
    rig.device.SetNotifyWindow(&window);
    ASSERT_EQ(rig.device.Open(1, 8000, 2048), 0);
    ASSERT_EQ(rig.device.StartCapture(), 0);

    // The capture thread keeps producing while the window's thread, without
    // running its event loop, stops the capture: a synchronous hand-over to
    // the window would deadlock here.
    std::atomic<int> handed{0};
    std::atomic<bool> quit{false};
    std::thread capture([&] {
        const std::vector<std::int16_t> chunk = Tone(kTalkSamples, 29);
        while (!quit.load()) {
            // Feeding from a thread other than the window's makes the device post its packets
            // instead of sending them directly.
            handed += rig.source->Feed(chunk);
            std::this_thread::yield();
        }
    });
    // Waits for three chunks, so the stop meets a capture in full flow and at least three packets
    // are already posted.
    while (handed.load() < 3) {
        std::this_thread::yield();
    }
    const auto before = std::chrono::steady_clock::now();
    rig.device.StopCapture();
    const auto stopTook = std::chrono::steady_clock::now() - before;
    // The producer is told to quit only after the stop has been timed; ending it earlier would
    // remove the contention being tested.
    quit = true;
    capture.join();
    EXPECT_LT(stopTook, std::chrono::milliseconds(500));

    // Packets arrive through the window's event loop, on its thread.
    EXPECT_TRUE(window.packets.empty());
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_GE(window.packets.size(), 3u);
    // Bounds rather than an exact count, since the producer's progress up to the stop depends on
    // thread timing.
    EXPECT_LE(static_cast<int>(window.packets.size()), handed.load());
    const std::size_t received = window.packets.size();
    // After the stop the source hands over nothing, and another round of events brings no late
    // packet.
    EXPECT_EQ(rig.source->Feed(Tone(kTalkSamples, 29)), 0);
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.packets.size(), received);
    for (std::size_t k = 0; k < window.packets.size(); ++k) {
        EXPECT_TRUE(ReadTalkPacket(window.packets[k]).has_value()) << k;
        EXPECT_EQ(window.onThread[k], QThread::currentThread());
    }
}

}  // namespace
