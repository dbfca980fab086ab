// AudioSource over Qt Multimedia's QAudioSource in push mode. Chunks are
// handed over on the thread that creates the source (its event loop).
#pragma once

#include "platform/audio/AudioChunker.h"
#include "platform/audio/AudioSource.h"

#include <QObject>

#include <memory>
#include <vector>

class QAudioSource;
class QIODevice;

namespace platform {

class QtAudioSource final : public QObject, public AudioSource {
    Q_OBJECT

public:
    QtAudioSource();
    ~QtAudioSource() override;

    AudioStatus Open(const AudioFormat& format, std::size_t chunkSamples) override;
    bool IsOpen() const override;
    AudioStatus Start(ChunkHandler handler) override;
    void Stop() override;
    // Not from inside the handler: the stream it reads from goes with it.
    void SetVolume(float volume) override;
    float Volume() const override { return m_volume; }
    void Close() override;

private:
    void ReadAvailable();

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_device = nullptr;  // owned by m_source
    ChunkHandler m_handler;
    AudioChunker m_chunker;
    std::vector<std::uint8_t> m_readBuffer;
    float m_volume = 1.0f;
};

}  // namespace platform
