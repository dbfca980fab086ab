// What the PTZ panel and the camera menu ask of the main window.
#pragma once

#include "viewer/ptz/PtzCommand.h"

#include <cstdint>

class IPtzPanelOwner {
public:
    virtual ~IPtzPanelOwner() = default;

    virtual void SendPtzCommand(const PtzBlock& block) = 0;
    virtual void SendCameraKey(bool on, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                               std::uint8_t b4, std::uint8_t c1, std::uint8_t c2) = 0;
    // Channel action 4 (PTZ panel) or 5 (camera menu) with flag 0: hide the
    // panel and show the channel panel again.
    virtual void ChannelAction(int action, int flag) = 0;

protected:
    IPtzPanelOwner() = default;
    IPtzPanelOwner(const IPtzPanelOwner&) = default;
    IPtzPanelOwner& operator=(const IPtzPanelOwner&) = default;
};
