/*
 * Captures from the default input through a QAudioSource and turns its byte stream into chunks for
 * the handler. Open prepares the stream without starting it; Start connects the device's readyRead
 * signal to ReadAvailable, which drains the device through the chunker. Stop undoes Start but
 * keeps the stream, so Start can follow again without another Open, while Close drops the stream
 * as well. The read loop relies on m_device being null once capture has stopped.
 */
#include "platform/audio/QtAudioSource.h"
#include "platform/audio/qt_audio_format.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>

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
    const QAudioFormat qf = ToQAudioFormat(format);
    if (!device.isFormatSupported(qf) || chunkSamples == 0) {
        return AudioStatus::Unsupported;
    }
    m_source = std::make_unique<QAudioSource>(device, qf);
    m_source->setVolume(m_volume);
    m_chunker = AudioChunker(chunkSamples);
    m_readBuffer.assign(chunkSamples * sizeof(std::int16_t), 0);
    return AudioStatus::Ok;
}

bool QtAudioSource::IsOpen() const {
    return m_source != nullptr;
}

AudioStatus QtAudioSource::Start(ChunkHandler handler) {
    if (m_source == nullptr) {
        return AudioStatus::NotOpen;
    }
    // Ends a capture still running, so its signal connection and partial chunk don't carry over
    // into the new one.
    Stop();
    m_handler = std::move(handler);
    // Room for four chunks, so a busy receiver never makes the device wait.
    m_source->setBufferSize(static_cast<qsizetype>(4 * m_readBuffer.size()));
    m_device = m_source->start();
    if (m_device == nullptr || m_source->error() != QAudio::NoError) {
        Stop();
        return AudioStatus::OpenFailed;
    }
    connect(m_device, &QIODevice::readyRead, this, &QtAudioSource::ReadAvailable);
    return AudioStatus::Ok;
}

void QtAudioSource::ReadAvailable() {
    // A copy, so a handler that closes the source does not destroy the
    // function it is running in.
    const ChunkHandler handler = m_handler;
    while (m_device != nullptr) {
        const qint64 got = m_device->read(reinterpret_cast<char*>(m_readBuffer.data()),
                                          static_cast<qint64>(m_readBuffer.size()));
        // Zero means the device is drained for now, a negative value that the read failed; either
        // way the loop ends until the next readyRead.
        if (got <= 0) {
            return;
        }
        // A handler that stops the capture resets the chunker and clears
        // m_device, which ends both loops.
        m_chunker.Append(
            std::span<const std::uint8_t>(m_readBuffer).first(static_cast<std::size_t>(got)),
            handler);
    }
}

void QtAudioSource::Stop() {
    m_chunker.Reset();
    if (m_device != nullptr) {
        // Disconnected before the stream stops, so no late readyRead reaches ReadAvailable.
        disconnect(m_device, nullptr, this, nullptr);
    }
    if (m_source != nullptr) {
        m_source->stop();
    }
    m_device = nullptr;
}

void QtAudioSource::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_source != nullptr) {
        m_source->setVolume(m_volume);
    }
}

void QtAudioSource::Close() {
    Stop();
    m_handler = nullptr;
    m_source.reset();
}

}  // namespace platform
