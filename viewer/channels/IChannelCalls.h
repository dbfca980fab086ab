// The Servoc call the channel panel makes, behind an interface so that tests
// can record it. The viewer uses CServocChannelCalls.
#pragma once

#include <cstdint>

class CInfoServer;

class IChannelCalls {
public:
    virtual ~IChannelCalls() = default;

    virtual void SendVideoCtrl(CInfoServer& server, std::uint16_t channel, std::uint8_t codec,
                               std::uint8_t resolution, std::uint8_t frameRate,
                               std::uint8_t bitrate) = 0;

protected:
    IChannelCalls() = default;
    IChannelCalls(const IChannelCalls&) = default;
    IChannelCalls& operator=(const IChannelCalls&) = default;
};
