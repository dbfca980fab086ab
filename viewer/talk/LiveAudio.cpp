/*
 * Plays one audio notice on the device if it belongs to the selected tile. The block is owned
 * locally from the start, so each early return frees it too.
 */
#include "viewer/talk/LiveAudio.h"

#include "livewnd/pipeline/AudioBlock.h"
#include "viewer/audio/CAudioDevice.h"

#include <algorithm>
#include <span>

bool PlayLiveAudio(CAudioDevice* device, bool closing, platform::WPARAM selectedTile,
                   platform::NoticeEvent& notice) {
    // Taken first, so it goes with this scope in every case.
    const std::unique_ptr<platform::NoticeBlock> block = notice.TakeBlock();
    const auto* audio = dynamic_cast<const AudioBlock*>(block.get());
    if (closing || device == nullptr || audio == nullptr || selectedTile == 0 ||
        notice.WParam() != selectedTile) {
        return false;
    }
    // The stated length is capped by the bytes present: 800 stated with 640 held plays 640.
    const std::size_t length = std::min<std::size_t>(audio->m_nLength, audio->m_data.size());
    return device->PlayAudioBlock(std::span(audio->m_data.data(), length));
}
