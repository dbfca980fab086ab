// The events of the manager's monitor control (1340), delivered on its
// owner's thread.
#pragma once

class IZelkMonitor2Events {
public:
    virtual ~IZelkMonitor2Events() = default;
    // Event 1: the state of the information connection (1 logged in,
    // 2 refused, 3 lost) and its detail.
    virtual void OnMonitorState(long state, long detail) = 0;
    // Event 2: the link is gone; the host disconnects.
    virtual void OnMonitorDisconnect(long state, long detail) = 0;
};
