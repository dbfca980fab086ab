/*
 * Copies incoming bytes into one reused chunk buffer and passes it to the handler each time it
 * fills, carrying the remainder over to the next Append.
 */
#include "platform/audio/AudioChunker.h"

#include <algorithm>
#include <cstring>

namespace platform {

AudioChunker::AudioChunker(std::size_t chunkSamples) : m_chunk(chunkSamples, 0) {}

void AudioChunker::Append(std::span<const std::uint8_t> bytes,
                          const AudioSource::ChunkHandler& handler) {
    const std::size_t chunkBytes = m_chunk.size() * sizeof(std::int16_t);
    if (chunkBytes == 0) {
        return;
    }
    // Reset bumps the counter, so a handler that calls it ends this loop too.
    const unsigned generation = m_generation;
    while (!bytes.empty() && generation == m_generation) {
        const std::size_t take = std::min(bytes.size(), chunkBytes - m_filledBytes);
        std::memcpy(reinterpret_cast<std::uint8_t*>(m_chunk.data()) + m_filledBytes, bytes.data(),
                    take);
        m_filledBytes += take;
        bytes = bytes.subspan(take);
        if (m_filledBytes == chunkBytes) {
            // Cleared before the call, so whatever follows starts a new chunk at offset zero.
            m_filledBytes = 0;
            if (handler) {
                handler(std::span<const std::int16_t>(m_chunk));
            }
        }
    }
}

void AudioChunker::Reset() {
    ++m_generation;
    m_filledBytes = 0;
}

}  // namespace platform
