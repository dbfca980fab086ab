#include "viewer/channels/CServocChannelCalls.h"

#include "outside/Servoc/CInfoServer.h"

void CServocChannelCalls::SendVideoCtrl(CInfoServer& server, std::uint16_t channel,
                                        std::uint8_t codec, std::uint8_t resolution,
                                        std::uint8_t frameRate, std::uint8_t bitrate) {
    server.SendVideoCtrl(channel, codec, resolution, frameRate, bitrate);
}
