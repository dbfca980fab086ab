/*
 * Unpacks a format index by its bits and derives the byte sizes: 13 gives 22050 Hz, stereo,
 * 16-bit, 4-byte blocks and 88200 bytes per second.
 */
#include "viewer/talk/SoundCaptureConfig.h"

SoundCaptureFormat SoundCaptureFormatFromIndex(std::uint32_t index) {
    static constexpr std::uint32_t kRates[4] = {8000, 11025, 22050, 44100};
    index &= 15;
    SoundCaptureFormat f{};
    f.sampleRate = kRates[(index >> 1) & 3];
    f.channels = index >= 8 ? 2 : 1;
    f.bitsPerSample = (index & 1) != 0 ? 16 : 8;
    f.blockAlign = static_cast<std::uint16_t>((1 + (index & 1)) * f.channels);
    f.avgBytesPerSecond = f.blockAlign * f.sampleRate;
    return f;
}
