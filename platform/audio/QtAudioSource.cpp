#include "platform/audio/QtAudioSource.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

namespace platform {

QtAudioSource::QtAudioSource() = default;

QtAudioSource::~QtAudioSource() {
    Close();
}

AudioStatus QtAudioSource::Open(const AudioFormat& format, std::size_t chunkSamples) {
    Close();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        return AudioStatus::NoDevice;
    }
    QAudioFormat qf;
    qf.setSampleRate(format.sampleRate);
    qf.setChannelCount(format.channels);
    qf.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(qf) || chunkSamples == 0) {
        return AudioStatus::Unsupported;
    }
    m_source = std::make_unique<QAudioSource>(device, qf);
    m_chunk.assign(chunkSamples, 0);
    m_filledBytes = 0;
    return AudioStatus::Ok;
}

bool QtAudioSource::IsOpen() const {
    return m_source != nullptr;
}

AudioStatus QtAudioSource::Start(ChunkHandler handler) {
    if (m_source == nullptr) {
        return AudioStatus::NotOpen;
    }
    Stop();
    m_handler = std::move(handler);
    m_device = m_source->start();
    if (m_device == nullptr || m_source->error() != QAudio::NoError) {
        Stop();
        return AudioStatus::OpenFailed;
    }
    connect(m_device, &QIODevice::readyRead, this, &QtAudioSource::ReadAvailable);
    return AudioStatus::Ok;
}

void QtAudioSource::ReadAvailable() {
    const unsigned generation = m_generation;
    const std::size_t chunkBytes = m_chunk.size() * sizeof(std::int16_t);
    while (m_device != nullptr && generation == m_generation) {
        char* at = reinterpret_cast<char*>(m_chunk.data()) + m_filledBytes;
        const qint64 got = m_device->read(at, static_cast<qint64>(chunkBytes - m_filledBytes));
        if (got <= 0) {
            return;
        }
        m_filledBytes += static_cast<std::size_t>(got);
        if (m_filledBytes == chunkBytes) {
            m_filledBytes = 0;
            // A copy, so a handler that closes the source does not destroy
            // the function it is running in.
            const ChunkHandler handler = m_handler;
            if (handler) {
                handler(std::span<const std::int16_t>(m_chunk));
            }
        }
    }
}

void QtAudioSource::Stop() {
    ++m_generation;
    if (m_device != nullptr) {
        disconnect(m_device, nullptr, this, nullptr);
    }
    if (m_source != nullptr) {
        m_source->stop();
    }
    m_device = nullptr;
    m_filledBytes = 0;
}

void QtAudioSource::Close() {
    Stop();
    m_handler = nullptr;
    m_source.reset();
}

}  // namespace platform
