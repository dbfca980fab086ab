// AudioSource over Qt Multimedia's QAudioSource in push mode. Chunks are
// handed over on the thread that creates the source (its event loop).
#pragma once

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
    void Close() override;

private:
    void ReadAvailable();

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_device = nullptr;  // owned by m_source
    ChunkHandler m_handler;
    std::vector<std::int16_t> m_chunk;
    std::size_t m_filledBytes = 0;
    // Bumped by every Stop, so a handler that stops the capture ends the
    // read loop that called it.
    unsigned m_generation = 0;
};

}  // namespace platform
