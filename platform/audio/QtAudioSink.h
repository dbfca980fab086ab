// AudioSink over Qt Multimedia's QAudioSink in push mode. Lives on the thread
// that creates it.
#pragma once

#include "platform/audio/AudioSink.h"

#include <QtGlobal>

#include <memory>

class QAudioSink;
class QIODevice;

namespace platform {

class QtAudioSink final : public AudioSink {
public:
    QtAudioSink();
    ~QtAudioSink() override;

    AudioStatus Open(const AudioFormat& format, std::size_t bufferSamples,
                     int bufferCount) override;
    bool IsOpen() const override;
    int QueuedBuffers() const override;
    bool Write(std::span<const std::int16_t> samples) override;
    void SetVolume(float volume) override;
    float Volume() const override { return m_volume; }
    void Close() override;

private:
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_device = nullptr;  // owned by m_sink
    qsizetype m_bufferBytes = 0;
    int m_bufferCount = 0;
    float m_volume = 1.0f;
};

}  // namespace platform
