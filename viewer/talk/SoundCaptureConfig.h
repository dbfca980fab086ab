// How CSoundCapture records: a PCM format chosen by index, a ring of
// bufferBytes cut into chunks of notifyBytes.
#pragma once

#include <cstdint>

struct SoundCaptureConfig {
    std::uint32_t formatIndex = 0;
    std::uint32_t bufferBytes = 0x8000;
    std::uint32_t notifyBytes = 0x1000;
    std::uint32_t reserved = 0;
};

struct SoundCaptureFormat {
    std::uint32_t sampleRate;
    std::uint16_t channels;
    std::uint16_t bitsPerSample;
    std::uint16_t blockAlign;
    std::uint32_t avgBytesPerSecond;
};

// Index 0-15: rate 8000/11025/22050/44100 by bits 1-2, stereo from 8 on,
// 16-bit when odd. Only the low four bits count.
SoundCaptureFormat SoundCaptureFormatFromIndex(std::uint32_t index);
