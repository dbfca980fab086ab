#include "livewnd/pipeline/AudioBlock.h"

std::unique_ptr<AudioBlock> AudioBlock::FromFrame(const std::uint8_t* frame, int frameLength) {
    const int n = frameLength - kFrameOffset;
    if (frame == nullptr || n < kMinBytes) {
        return nullptr;
    }
    auto block = std::make_unique<AudioBlock>();
    block->m_nLength = static_cast<std::uint16_t>(n);
    // The length field is 16 bits; what it cannot count is not handed on.
    const int kept = block->m_nLength;
    block->m_data.assign(frame + kFrameOffset, frame + kFrameOffset + kept);
    return block;
}
