// Playback side of the audio layer: a queue of whole buffers in front of an
// output device.
#pragma once

#include "platform/audio/audio_format.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Opens the default output with room for bufferCount buffers of
    // bufferSamples samples each.
    virtual AudioStatus Open(const AudioFormat& format, std::size_t bufferSamples,
                             int bufferCount) = 0;
    virtual bool IsOpen() const = 0;

    // Buffers written and not yet played out.
    virtual int QueuedBuffers() const = 0;

    // Queues one buffer of at most bufferSamples samples. Returns false, and
    // drops the data, when the sink is not open or its buffers are all still
    // queued: queued audio is never overwritten.
    virtual bool Write(std::span<const std::int16_t> samples) = 0;

    // Linear stream volume, 0 (silent) to 1 (full); kept across Close and
    // Open.
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;

    virtual void Close() = 0;
};

}  // namespace platform
