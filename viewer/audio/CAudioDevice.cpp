/*
 * Turns microphone chunks into coded talk packets for a notify window, and decodes received audio
 * blocks for the speaker. Open sets the format, the code byte count and the decode buffer that
 * playback depends on, so it comes before capture or playback. A captured chunk passes through
 * OnCaptureChunk and the coder to Deliver, possibly on a capture thread. For that reason an atomic
 * flag gates capture, and separate mutexes guard the coder and the window pointer.
 */
#include "viewer/audio/CAudioDevice.h"

#include "common/audio/audio_block.h"
#include "platform/audio/QtAudioSink.h"
#include "platform/audio/QtAudioSource.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// The steady clock is not moved by changes of the system time. The cast to 32 bits makes the value
// wrap after about 49.7 days.
std::uint32_t MonotonicTickMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

CAudioDevice::CAudioDevice()
    : CAudioDevice(std::make_unique<platform::QtAudioSink>(),
                   std::make_unique<platform::QtAudioSource>()) {}

CAudioDevice::CAudioDevice(std::unique_ptr<platform::AudioSink> sink,
                           std::unique_ptr<platform::AudioSource> source, TickSource tick)
    : m_sink(std::move(sink)),
      m_source(std::move(source)),
      m_tick(tick ? std::move(tick) : TickSource(MonotonicTickMs)) {}

CAudioDevice::~CAudioDevice() {
    // The capture callback holds this object's pointer, so capture stops before the source is
    // closed and the members go away.
    StopCapture();
    if (m_source != nullptr) {
        m_source->Close();
    }
    if (m_sink != nullptr) {
        m_sink->Close();
    }
}

void CAudioDevice::SetNotifyWindow(QObject* window) {
    std::lock_guard lock(m_windowMutex);
    m_window = window;
}

int CAudioDevice::Open(int channels, int sampleRate, int codeBytes) {
    // Both streams are closed first, so Open can be called again with another format. If the
    // format is then rejected, the decode buffer stays empty and PlayAudioBlock refuses blocks.
    StopCapture();
    if (m_source != nullptr) {
        m_source->Close();
    }
    if (m_sink != nullptr) {
        m_sink->Close();
    }
    m_decodeBuffer.clear();
    m_errorText.clear();
    m_channels = channels;
    m_codeBytes = codeBytes;
    {
        // OnCaptureChunk encodes with the same coder under this lock.
        std::lock_guard lock(m_coderMutex);
        m_coder.previousCode = 0;
    }
    if ((channels != 1 && channels != 2) || sampleRate <= 0 || codeBytes <= 0) {
        m_errorText = "audio: unusable format";
        std::fprintf(stderr, "CAudioDevice: %s\n", m_errorText.c_str());
        return static_cast<int>(platform::AudioStatus::Unsupported);
    }
    // Each code byte stands for two samples, so 2048 code bytes ask for 4096 samples, subject to
    // the block maximum. The cast comes before the doubling so that it cannot overflow an int.
    const std::size_t pcmSamples =
        std::min<std::size_t>(2 * static_cast<std::size_t>(codeBytes), kAudioBlockMaxSamples);
    m_decodeBuffer.assign(pcmSamples, 0);

    const platform::AudioFormat format{sampleRate, channels};
    const platform::AudioStatus out = m_sink != nullptr
                                          ? m_sink->Open(format, pcmSamples, kOutputBuffers)
                                          : platform::AudioStatus::NoDevice;
    const platform::AudioStatus in =
        m_source != nullptr ? m_source->Open(format, 2 * static_cast<std::size_t>(codeBytes))
                            : platform::AudioStatus::NoDevice;
    const auto report = [this](const std::string& line) {
        std::fprintf(stderr, "CAudioDevice: %s\n", line.c_str());
        // Lines are appended, so a failed output and a failed input both stay readable in the
        // error text.
        m_errorText += (m_errorText.empty() ? "" : "\n") + line;
    };
    if (out != platform::AudioStatus::Ok) {
        report("audio output: " + platform::AudioStatusText(out) + "; live sound is off");
    }
    if (in != platform::AudioStatus::Ok) {
        report("audio input: " + platform::AudioStatusText(in) + "; talk is off");
    }
    // Only the input's status is returned; a failed output shows in ErrorText and IsPlaybackOpen.
    return static_cast<int>(in);
}

void CAudioDevice::SetOutputVolume(float volume) {
    if (m_sink != nullptr) {
        m_sink->SetVolume(volume);
    }
}

float CAudioDevice::OutputVolume() const {
    // Without a sink the volume reads as 0, and setting it has no effect.
    return m_sink != nullptr ? m_sink->Volume() : 0.0f;
}

void CAudioDevice::SetInputVolume(float volume) {
    if (m_source != nullptr) {
        m_source->SetVolume(volume);
    }
}

float CAudioDevice::InputVolume() const {
    return m_source != nullptr ? m_source->Volume() : 0.0f;
}

bool CAudioDevice::IsPlaybackOpen() const {
    return m_sink != nullptr && m_sink->IsOpen();
}

bool CAudioDevice::IsCaptureOpen() const {
    return m_source != nullptr && m_source->IsOpen();
}

int CAudioDevice::StartCapture() {
    if (m_captureOn.load()) {
        return kCaptureAlreadyOn;
    }
    if (!IsCaptureOpen()) {
        return static_cast<int>(platform::AudioStatus::NotOpen);
    }
    // The flag is set before Start, because OnCaptureChunk drops chunks while it is off and the
    // first one may arrive before Start returns.
    m_captureOn.store(true);
    const platform::AudioStatus status =
        m_source->Start([this](std::span<const std::int16_t> chunk) { OnCaptureChunk(chunk); });
    if (status != platform::AudioStatus::Ok) {
        m_captureOn.store(false);
        m_source->Stop();
    }
    return static_cast<int>(status);
}

void CAudioDevice::StopCapture() {
    // The flag is cleared first, so chunks that still arrive while the source is stopping are
    // dropped.
    m_captureOn.store(false);
    if (m_source != nullptr) {
        m_source->Stop();
    }
}

void CAudioDevice::OnCaptureChunk(std::span<const std::int16_t> samples) {
    // The packet holds exactly one chunk of 4096 samples; other chunk sizes
    // (other code-byte counts) make no packets.
    if (!m_captureOn.load() || samples.size() != kTalkSamples) {
        return;
    }
    auto packet = std::make_unique<TalkPacketBlock>(TalkPacketBytes{});
    {
        std::lock_guard lock(m_coderMutex);
        // Capture may have been stopped while this thread waited for the lock; checking again
        // leaves the coder untouched by a packet that would not be sent.
        if (!m_captureOn.load()) {
            return;
        }
        ADPCM_PES_PACKET coded = EncodeTalkPacket(
            std::span<const std::int16_t, kTalkSamples>(samples.data(), kTalkSamples), m_coder);
        coded.timeStamp = TalkTimeStamp(m_tick());
        WriteTalkPacket(coded, packet->value);
    }
    Deliver(std::move(packet));
}

void CAudioDevice::Deliver(std::unique_ptr<TalkPacketBlock> packet) {
    QObject* window = nullptr;
    {
        std::lock_guard lock(m_windowMutex);
        // The pointer is copied and the lock released before the notice goes out. A handler run
        // synchronously may call SetNotifyWindow, which takes the same mutex and would deadlock if
        // it were still held.
        window = m_window.data();
    }
    if (window == nullptr) {
        return;
    }
    // Taken before the packet is moved away. The bytes live in the heap block, so the address
    // stays good when ownership passes on.
    const auto wParam = reinterpret_cast<platform::WPARAM>(packet->value.data());
    const auto lParam = static_cast<platform::LPARAM>(kTalkPacketBytes);
    if (QThread::currentThread() == window->thread()) {
        platform::SendNotice(window, WM_TALK_PACKET, wParam, lParam, std::move(packet));
    } else {
        // A capture thread never waits for the window's thread: that thread
        // may itself be stopping the capture and waiting for this one. The
        // packet travels as the notice's block, freed after it is handled.
        platform::PostNotice(window, WM_TALK_PACKET, wParam, lParam, std::move(packet));
    }
}

bool CAudioDevice::PlayAudioBlock(std::span<const std::uint8_t> block) {
    if (!IsPlaybackOpen() || m_decodeBuffer.empty()) {
        return false;
    }
    // All output buffers still queued: the new block is not heard.
    if (m_sink->QueuedBuffers() >= kOutputBuffers) {
        return false;
    }
    // Bytes past the state header and the code bytes set in Open are ignored, which keeps the
    // input in step with the buffer sized there.
    const std::size_t usable =
        std::min(block.size(), kAudioBlockStateBytes + static_cast<std::size_t>(m_codeBytes));
    const std::size_t samples = DecodeAudioBlock(block.first(usable), m_channels, m_decodeBuffer);
    if (samples == 0) {
        return false;
    }
    // Only the samples actually decoded are queued, not the whole buffer.
    return m_sink->Write(std::span<const std::int16_t>(m_decodeBuffer).first(samples));
}

bool CAudioDevice::PlayAudioBlock(const std::uint8_t* audioBlock, std::size_t blockBytes) {
    // This check also keeps the subtraction below from wrapping under zero.
    if (audioBlock == nullptr || blockBytes < sizeof(std::uint16_t)) {
        return false;
    }
    std::uint16_t length = 0;
    // Copied bytewise because the block may start at an address not aligned for a 16-bit read.
    std::memcpy(&length, audioBlock, sizeof length);
    // The length came from a device: it must lie inside the block we hold.
    if (length > blockBytes - sizeof length) {
        // With 100 bytes in hand, a length of 98 is the largest accepted and 99 is refused.
        return false;
    }
    return PlayAudioBlock(std::span<const std::uint8_t>(audioBlock + sizeof length, length));
}
