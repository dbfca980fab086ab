// The events of the monitor control, delivered on its owner's thread.
#pragma once

#include "outside/ZelkControls/IFrameInfo.h"

#include <cstdint>

class IZelkMonitorEvents {
public:
    virtual ~IZelkMonitorEvents() = default;
    // Event 1: the state of the connection (CZelkMonitor::kState...); the
    // second value is a detail (the refusal code, else 0).
    virtual void OnState(long state, long detail) = 0;
    // Event 3: one compressed frame. info and data are valid only during
    // the call; data holds the number of bytes that place 19 tells.
    virtual void OnFrame(IFrameInfo* info, const std::uint8_t* data) = 0;
};
