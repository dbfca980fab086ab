// AudioSink that writes what is played into a 16-bit PCM WAV file instead
// of a sound card; every buffer counts as played at once. Chosen with
// KX_AUDIO_OUT=FILE.wav, so tests can compare what the program played.
#pragma once

#include "platform/audio/AudioSink.h"

#include <cstdio>
#include <string>

namespace platform {

class WavFileAudioSink final : public AudioSink {
public:
    explicit WavFileAudioSink(std::string path);
    ~WavFileAudioSink() override;

    // OpenFailed when the file cannot be created; a new Open starts it anew.
    AudioStatus Open(const AudioFormat& format, std::size_t bufferSamples,
                     int bufferCount) override;
    bool IsOpen() const override { return m_file != nullptr; }
    int QueuedBuffers() const override { return 0; }
    bool Write(std::span<const std::int16_t> samples) override;
    void SetVolume(float volume) override { m_volume = volume; }
    float Volume() const override { return m_volume; }
    void Close() override;

private:
    void WriteHeader();

    std::string m_path;
    std::FILE* m_file = nullptr;
    AudioFormat m_format;
    std::size_t m_bufferSamples = 0;
    std::uint32_t m_dataBytes = 0;
    float m_volume = 1.0f;
};

}  // namespace platform
