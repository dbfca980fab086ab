// Where the main window's monitor controls report, each event with the
// control's id (event 1: state; event 3: frame).
#pragma once

#include <cstdint>

class IFrameInfo;

class IMonitorEventSink {
public:
    virtual ~IMonitorEventSink() = default;
    virtual void OnMonitorState(int id, long state, long second) = 0;
    // info may be null; data is the control's and valid only during the call.
    virtual void OnMonitorFrame(int id, IFrameInfo* info, const std::uint8_t* data) = 0;

protected:
    IMonitorEventSink() = default;
    IMonitorEventSink(const IMonitorEventSink&) = default;
    IMonitorEventSink& operator=(const IMonitorEventSink&) = default;
};
