// IDeviceCalls over the Servoc server object.
#pragma once

#include "viewer/ptz/IDeviceCalls.h"

// Stateless adapter: the server is borrowed for the length of a call and never stored, so its
// lifetime stays the caller's concern. A new pure virtual method in the interface needs an
// override here, or this class becomes abstract.
class CServocDeviceCalls final : public IDeviceCalls {
public:
    std::uint16_t String2Model(const CInfoServer& server) override;
    void MovePTZCmd(CInfoServer& server, const std::uint8_t* block) override;
    void SendCamCtrl(CInfoServer& server, bool on, std::uint16_t channel, std::uint8_t b1,
                     std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) override;
    void SendOSDCtrl(CInfoServer& server, std::uint8_t channel, std::uint8_t c1,
                     std::uint8_t c2) override;
    void SetAudioCmd(CInfoServer& server, std::uint16_t command) override;
    void SendAudioIn(CInfoServer& server, bool send, int length, const std::uint8_t* data,
                     bool raw) override;
};
