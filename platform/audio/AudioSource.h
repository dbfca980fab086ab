// Capture side of the audio layer: whole chunks of microphone samples handed
// to a callback.
#pragma once

#include "platform/audio/audio_format.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace platform {

class AudioSource {
public:
    // Called with each filled chunk, on whichever thread the implementation
    // captures on; the samples are valid only during the call.
    using ChunkHandler = std::function<void(std::span<const std::int16_t>)>;

    virtual ~AudioSource() = default;

    virtual AudioStatus Open(const AudioFormat& format, std::size_t chunkSamples) = 0;
    virtual bool IsOpen() const = 0;

    virtual AudioStatus Start(ChunkHandler handler) = 0;

    // After Stop no handler call starts, and a partly filled chunk is
    // discarded. From another thread Stop also waits for a running call to
    // return (handlers must not block on that thread); from inside the
    // handler it returns at once.
    virtual void Stop() = 0;

    // Linear capture volume, 0 to 1; kept across Close and Open.
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;

    virtual void Close() = 0;
};

}  // namespace platform
