// The audio of one stream frame as handed to the host with WM_LIVE_AUDIO:
// the frame's bytes from offset 96 on (the two coder states, then the code
// bytes) and their count, as AudioBlockOfFrame cuts them. The notice carries
// the block; the receiver takes it with NoticeEvent::TakeBlock.
#pragma once

#include "platform/notice.h"

#include <cstdint>
#include <memory>
#include <vector>

class AudioBlock final : public platform::NoticeBlock {
public:
    // Null when the frame is too short to hold the coder states and one
    // group of codes.
    static std::unique_ptr<AudioBlock> FromFrame(const std::uint8_t* frame, int frameLength);

    // The frame length minus 96, cut to 16 bits as the host reads it.
    std::uint16_t m_nLength = 0;
    std::vector<std::uint8_t> m_data;
};
