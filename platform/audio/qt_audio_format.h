// Our PCM format in Qt Multimedia's terms, shared by the Qt sink and source.
#pragma once

#include "platform/audio/audio_format.h"

#include <QAudioFormat>

namespace platform {

inline QAudioFormat ToQAudioFormat(const AudioFormat& format) {
    QAudioFormat qf;
    qf.setSampleRate(format.sampleRate);
    qf.setChannelCount(format.channels);
    qf.setSampleFormat(QAudioFormat::Int16);
    return qf;
}

}  // namespace platform
