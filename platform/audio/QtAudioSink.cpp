/*
 * Plays 16-bit samples through a QAudioSink by writing straight into the device that its start
 * call returns. Open builds a fresh stream each time, Write pushes whole buffers into it, and
 * QueuedBuffers derives its answer from the free space left. A non-null m_device is what marks the
 * sink open, so Close clears it along with the stream that owns it.
 */
#include "platform/audio/QtAudioSink.h"
#include "platform/audio/qt_audio_format.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace platform {

QtAudioSink::QtAudioSink() = default;

QtAudioSink::~QtAudioSink() {
    Close();
}

AudioStatus QtAudioSink::Open(const AudioFormat& format, std::size_t bufferSamples,
                              int bufferCount) {
    Close();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return AudioStatus::NoDevice;
    }
    const QAudioFormat qf = ToQAudioFormat(format);
    if (!device.isFormatSupported(qf)) {
        return AudioStatus::Unsupported;
    }
    m_bufferBytes = static_cast<qsizetype>(bufferSamples * sizeof(std::int16_t));
    m_bufferCount = std::max(bufferCount, 1);
    m_sink = std::make_unique<QAudioSink>(device, qf);
    // The device's own queue is the buffer rotation: room for exactly
    // bufferCount buffers, so a full queue refuses the next one.
    m_sink->setBufferSize(m_bufferBytes * m_bufferCount);
    // The new stream knows nothing of earlier SetVolume calls, so the remembered volume is applied
    // here.
    m_sink->setVolume(m_volume);
    m_device = m_sink->start();
    if (m_device == nullptr || m_sink->error() != QAudio::NoError) {
        Close();
        return AudioStatus::OpenFailed;
    }
    return AudioStatus::Ok;
}

bool QtAudioSink::IsOpen() const {
    return m_device != nullptr;
}

int QtAudioSink::QueuedBuffers() const {
    if (m_device == nullptr || m_bufferBytes <= 0) {
        return 0;
    }
    const qsizetype queued = std::max<qsizetype>(m_sink->bufferSize() - m_sink->bytesFree(), 0);
    // Rounds up, so a partly played buffer still counts: with 320-byte buffers, 321 queued bytes
    // give (321 + 319) / 320 = 2.
    return static_cast<int>((queued + m_bufferBytes - 1) / m_bufferBytes);
}

bool QtAudioSink::Write(std::span<const std::int16_t> samples) {
    if (m_device == nullptr) {
        return false;
    }
    const auto bytes = static_cast<qsizetype>(samples.size_bytes());
    // The space is checked first so that a buffer is refused whole instead of being cut short.
    if (bytes > m_bufferBytes || m_sink->bytesFree() < bytes) {
        return false;
    }
    return m_device->write(reinterpret_cast<const char*>(samples.data()), bytes) == bytes;
}

void QtAudioSink::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_sink != nullptr) {
        m_sink->setVolume(m_volume);
    }
}

void QtAudioSink::Close() {
    if (m_sink != nullptr) {
        m_sink->reset();
    }
    m_device = nullptr;
    m_sink.reset();
}

}  // namespace platform
