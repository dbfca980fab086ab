// IChannelCalls on the server object itself.
#pragma once

#include "viewer/channels/IChannelCalls.h"

// Forwards the panel's video settings to whichever server object comes with the call, so it keeps
// no state between calls.
class CServocChannelCalls final : public IChannelCalls {
public:
    void SendVideoCtrl(CInfoServer& server, std::uint16_t channel, std::uint8_t codec,
                       std::uint8_t resolution, std::uint8_t frameRate,
                       std::uint8_t bitrate) override;
};
