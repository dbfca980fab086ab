// The public state of a live tile that its host reads. The tile writes it;
// the pump thread and the GUI thread both read and write some of it, so every
// member is an atomic of the width the host expects.
#pragma once

#include <atomic>
#include <cstdint>

class CLiveTileState {
public:
    std::atomic<std::uint32_t> m_tLastFrame{0};
    std::atomic<std::uint8_t> m_bHasVideo{0};
    std::atomic<std::uint8_t> m_bDoubleSize{0};
    std::atomic<std::uint8_t> m_bPause{0};
    std::atomic<std::uint8_t> m_bRecordOn{0};
    std::atomic<std::uint8_t> m_bLive{1};
    std::atomic<std::uint8_t> m_bFilePlay{0};
    std::atomic<std::uint8_t> m_bIFrameOnly{0};
    std::atomic<std::uint8_t> m_bLineOff{0};
    std::atomic<std::uint8_t> m_bMpeg4{1};
    std::atomic<int> m_nFrameState{0};
    std::atomic<int> m_nSessionIndex{0};
    std::atomic<int> m_nPlaceIndex{0};
    std::atomic<int> m_nServerIndex{0};
    std::atomic<int> m_nBasePort{0};
    std::atomic<int> m_nChannel{0};
    std::atomic<int> m_bStepMode{0};
    std::atomic<std::uint8_t> m_bVirtualChannel{0};
    std::atomic<int> m_nResolution{2};
    std::atomic<int> m_nBitrate{-1};
    std::atomic<int> m_nFrameRate{-1};
};
