// The Servoc calls that sessions and connections make on a CInfoServer,
// gathered behind one interface so that tests can count and script them.
// The viewer uses CServocCalls, which calls the object itself.
#pragma once

#include <QObject>

#include <cstdint>

class CInfoServer;

class IServerCalls {
public:
    virtual ~IServerCalls() = default;

    virtual bool ServerConnect(CInfoServer& server, QObject* notify, int nType, int nSlot) = 0;
    virtual void SendLogin(CInfoServer& server) = 0;
    virtual void ReceivePacketControl(CInfoServer& server) = 0;
    virtual void SendLiveCheck(CInfoServer& server) = 0;
    virtual void ServerCHClose(CInfoServer& server) = 0;
    virtual void ServerClose(CInfoServer& server) = 0;
    virtual bool Reconnect(CInfoServer& server) = 0;
    // Start of a search on the device: local time in seconds since 1970.
    virtual void SetSearchTime(CInfoServer& server, std::int64_t start) = 0;
    virtual void SetSearchPause(CInfoServer& server, std::uint16_t pause) = 0;
    virtual void SetSearchDirectSpeed(CInfoServer& server, std::uint16_t speed) = 0;
    virtual void SetSearchStop(CInfoServer& server) = 0;
    // relay << 8, low byte 0 on, 1 off.
    virtual void SetRelayCmd(CInfoServer& server, std::uint16_t relay) = 0;

protected:
    IServerCalls() = default;
    IServerCalls(const IServerCalls&) = default;
    IServerCalls& operator=(const IServerCalls&) = default;
};
