// The Servoc calls that steer a device from the live view (PTZ, camera menu,
// talk), behind one interface so that tests can record them. The viewer
// uses CServocDeviceCalls, which calls the server object itself.
#pragma once

#include <cstdint>

class CInfoServer;

class IDeviceCalls {
public:
    virtual ~IDeviceCalls() = default;

    virtual std::uint16_t String2Model(const CInfoServer& server) = 0;
    virtual void MovePTZCmd(CInfoServer& server, const std::uint8_t* block) = 0;
    virtual void SendCamCtrl(CInfoServer& server, bool on, std::uint16_t channel, std::uint8_t b1,
                             std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) = 0;
    virtual void SendOSDCtrl(CInfoServer& server, std::uint8_t channel, std::uint8_t c1,
                             std::uint8_t c2) = 0;
    virtual void SetAudioCmd(CInfoServer& server, std::uint16_t command) = 0;
    virtual void SendAudioIn(CInfoServer& server, bool send, int length, const std::uint8_t* data,
                             bool raw) = 0;

protected:
    IDeviceCalls() = default;
    IDeviceCalls(const IDeviceCalls&) = default;
    IDeviceCalls& operator=(const IDeviceCalls&) = default;
};
