/*
 * Passes each call on to the same-named method of the server given with it, arguments unchanged.
 * No state is kept, so one instance can serve several servers, and checking ranges is left to the
 * caller or the server object.
 */
#include "viewer/ptz/CServocDeviceCalls.h"

#include "outside/Servoc/CInfoServer.h"

std::uint16_t CServocDeviceCalls::String2Model(const CInfoServer& server) {
    return server.String2Model();
}

void CServocDeviceCalls::MovePTZCmd(CInfoServer& server, const std::uint8_t* block) {
    // The block goes as a bare pointer without a length, so the caller must supply a complete one.
    server.MovePTZCmd(block);
}

void CServocDeviceCalls::SendCamCtrl(CInfoServer& server, bool on, std::uint16_t channel,
                                     std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                     std::uint8_t b4) {
    server.SendCamCtrl(on, channel, b1, b2, b3, b4);
}

void CServocDeviceCalls::SendOSDCtrl(CInfoServer& server, std::uint8_t channel, std::uint8_t c1,
                                     std::uint8_t c2) {
    server.SendOSDCtrl(channel, c1, c2);
}

void CServocDeviceCalls::SetAudioCmd(CInfoServer& server, std::uint16_t command) {
    server.SetAudioCmd(command);
}

void CServocDeviceCalls::SendAudioIn(CInfoServer& server, bool send, int length,
                                     const std::uint8_t* data, bool raw) {
    server.SendAudioIn(send, length, data, raw);
}
