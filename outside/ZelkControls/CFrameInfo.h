// The frame information the monitor control hands out with each frame.
#pragma once

#include "outside/ZelkControls/IFrameInfo.h"
#include "outside/ZelkControls/ZelkExport.h"

#include <cstdint>

class ZELK_API CFrameInfo final : public IFrameInfo {
public:
    std::uint32_t m_nLength = 0;
    std::uint16_t m_nValue = 0;
    std::uint8_t m_byDraw = 0;
    std::uint16_t m_nChannel = 0;
    std::uint32_t m_nSequence = 0;

    bool ReadPlace(int place, std::int32_t* value) const override;
};
