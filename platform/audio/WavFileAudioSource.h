// AudioSource that plays a WAV file in as if it were a microphone: 16-bit or
// 8-bit PCM of the opened rate and channel count, delivered in whole chunks
// at the pace of real time from a thread of its own, from the file's start
// at every Start. When the file ends, capture goes quiet (no more chunks).
// Chosen with KX_AUDIO_IN=FILE.wav, so tests and demos talk without a
// microphone.
#pragma once

#include "platform/audio/AudioSource.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class WavFileAudioSource final : public AudioSource {
public:
    explicit WavFileAudioSource(std::string path);
    ~WavFileAudioSource() override;

    // NoDevice when the file cannot be read or is not PCM WAV; Unsupported
    // when its rate or channel count differ from the format's.
    AudioStatus Open(const AudioFormat& format, std::size_t chunkSamples) override;
    bool IsOpen() const override { return m_open; }
    AudioStatus Start(ChunkHandler handler) override;
    void Stop() override;
    void SetVolume(float volume) override { m_volume = volume; }
    float Volume() const override { return m_volume; }
    void Close() override;

    // The samples read from the file (for tests).
    const std::vector<std::int16_t>& Samples() const { return m_samples; }

private:
    void Run(ChunkHandler handler);

    std::string m_path;
    bool m_open = false;
    AudioFormat m_format;
    std::size_t m_chunkSamples = 0;
    std::vector<std::int16_t> m_samples;
    float m_volume = 1.0f;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopRequested = false;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
};

// Reads a PCM WAV file (8-bit unsigned or 16-bit signed) as 16-bit samples.
// False when it is not one.
bool ReadPcmWav(const std::string& path, AudioFormat* format, std::vector<std::int16_t>* samples);

}  // namespace platform
