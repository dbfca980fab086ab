// An AudioSink that keeps what it is given: tests read the written buffers
// and play queued buffers out by hand.
#pragma once

#include "platform/audio/AudioSink.h"

#include <vector>

// Write copies each buffer and raises queued_, which only PlayOut lowers, so the test decides when
// there is room again. Nothing is locked, so a sink belongs to one thread at a time.
class FakeAudioSink final : public platform::AudioSink {
public:
    explicit FakeAudioSink(platform::AudioStatus openStatus = platform::AudioStatus::Ok)
        : m_openStatus(openStatus) {}

    platform::AudioStatus Open(const platform::AudioFormat& format, std::size_t bufferSamples,
                               int bufferCount) override {
        // The request is recorded even when the open is set to fail, so a test can still read what
        // was asked for.
        format_ = format;
        bufferSamples_ = bufferSamples;
        bufferCount_ = bufferCount;
        m_open = m_openStatus == platform::AudioStatus::Ok;
        return m_openStatus;
    }
    bool IsOpen() const override { return m_open; }
    int QueuedBuffers() const override { return queued_; }
    bool Write(std::span<const std::int16_t> samples) override {
        // Refuses without storing anything; a buffer shorter than bufferSamples_ is accepted.
        if (!m_open || queued_ >= bufferCount_ || samples.size() > bufferSamples_) {
            return false;
        }
        written_.emplace_back(samples.begin(), samples.end());
        ++queued_;
        return true;
    }
    void SetVolume(float volume) override { volume_ = volume; }
    float Volume() const override { return volume_; }
    // Keeps written_ and queued_, so the buffers can still be read after closing.
    void Close() override { m_open = false; }

    // The device finished playing the oldest buffers.
    void PlayOut(int buffers) { queued_ = buffers > queued_ ? 0 : queued_ - buffers; }

    platform::AudioFormat format_;
    float volume_ = 1.0f;
    std::size_t bufferSamples_ = 0;
    int bufferCount_ = 0;
    int queued_ = 0;
    // Played buffers stay here too, so the index is the order of writing.
    std::vector<std::vector<std::int16_t>> written_;

private:
    platform::AudioStatus m_openStatus;
    bool m_open = false;
};
