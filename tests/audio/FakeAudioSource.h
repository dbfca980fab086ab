// An AudioSource fed by the test, from any thread, in pieces of any size;
// whole chunks go to the handler like a capture thread would hand them.
#pragma once

#include "platform/audio/AudioSource.h"

#include <mutex>
#include <vector>

class FakeAudioSource final : public platform::AudioSource {
public:
    explicit FakeAudioSource(platform::AudioStatus openStatus = platform::AudioStatus::Ok,
                             platform::AudioStatus startStatus = platform::AudioStatus::Ok)
        : m_openStatus(openStatus), m_startStatus(startStatus) {}

    platform::AudioStatus Open(const platform::AudioFormat& format,
                               std::size_t chunkSamples) override {
        std::lock_guard lock(m_mutex);
        format_ = format;
        m_chunk.assign(chunkSamples, 0);
        m_open = m_openStatus == platform::AudioStatus::Ok;
        return m_openStatus;
    }
    bool IsOpen() const override { return m_open; }
    platform::AudioStatus Start(ChunkHandler handler) override {
        std::lock_guard lock(m_mutex);
        if (!m_open) {
            return platform::AudioStatus::NotOpen;
        }
        if (m_startStatus != platform::AudioStatus::Ok) {
            return m_startStatus;
        }
        m_handler = std::move(handler);
        m_started = true;
        ++starts_;
        return platform::AudioStatus::Ok;
    }
    void Stop() override {
        // Waits for a handler running on another thread, as the contract says.
        std::lock_guard lock(m_mutex);
        m_started = false;
        m_filled = 0;
    }
    void SetVolume(float volume) override { volume_ = volume; }
    float Volume() const override { return volume_; }
    void Close() override {
        Stop();
        m_open = false;
    }

    // Microphone input arriving; returns the number of chunks handed over.
    int Feed(std::span<const std::int16_t> samples) {
        std::lock_guard lock(m_mutex);
        int chunks = 0;
        for (const std::int16_t s : samples) {
            if (!m_started || m_chunk.empty()) {
                break;
            }
            m_chunk[m_filled++] = s;
            if (m_filled == m_chunk.size()) {
                m_filled = 0;
                const ChunkHandler handler = m_handler;
                handler(std::span<const std::int16_t>(m_chunk));
                ++chunks;
            }
        }
        return chunks;
    }

    platform::AudioFormat format_;
    float volume_ = 1.0f;
    int starts_ = 0;

private:
    std::recursive_mutex m_mutex;
    platform::AudioStatus m_openStatus;
    platform::AudioStatus m_startStatus;
    bool m_open = false;
    bool m_started = false;
    ChunkHandler m_handler;
    std::vector<std::int16_t> m_chunk;
    std::size_t m_filled = 0;
};
