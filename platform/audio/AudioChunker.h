// Cuts a captured byte stream into whole chunks of 16-bit samples, whatever
// sizes the audio system reads in (reads may even end inside a sample).
#pragma once

#include "platform/audio/AudioSource.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class AudioChunker {
public:
    explicit AudioChunker(std::size_t chunkSamples = 0);

    // Hands every chunk completed by these bytes to the handler, in order.
    // A Reset from inside the handler drops the rest of the bytes.
    void Append(std::span<const std::uint8_t> bytes, const AudioSource::ChunkHandler& handler);

    // Discards a partly filled chunk.
    void Reset();

    std::size_t ChunkSamples() const { return m_chunk.size(); }

private:
    std::vector<std::int16_t> m_chunk;
    std::size_t m_filledBytes = 0;
    unsigned m_generation = 0;
};

}  // namespace platform
