/*
 * Copies the audio part of one stream frame into a heap block that owns its bytes, so the result
 * no longer depends on the frame buffer once FromFrame returns.
 */
#include "livewnd/pipeline/AudioBlock.h"

#include "livewnd/stream/StreamPacket.h"

#include <cstddef>
#include <span>

std::unique_ptr<AudioBlock> AudioBlock::FromFrame(const std::uint8_t* frame, int frameLength) {
    if (frame == nullptr || frameLength <= 0) {
        return nullptr;
    }
    const std::span<const std::uint8_t> cut =
        AudioBlockOfFrame({frame, static_cast<std::size_t>(frameLength)});
    if (cut.empty()) {
        return nullptr;
    }
    auto block = std::make_unique<AudioBlock>();
    block->m_nLength = static_cast<std::uint16_t>(cut.size());
    block->m_data.assign(cut.begin(), cut.end());
    return block;
}
