// The Servoc calls as the CInfoServer object makes them.
#pragma once

#include "viewer/session/IServerCalls.h"

// Has no data of its own, so one object can serve several sessions. They keep a plain pointer to
// it, so it must live as long as they may call it. Servers come in by reference, which leaves null
// tests to the caller.
class CServocCalls final : public IServerCalls {
public:
    bool ServerConnect(CInfoServer& server, QObject* notify, int nType, int nSlot) override;
    void SendLogin(CInfoServer& server) override;
    void ReceivePacketControl(CInfoServer& server) override;
    void SendLiveCheck(CInfoServer& server) override;
    void ServerCHClose(CInfoServer& server) override;
    void ServerClose(CInfoServer& server) override;
    bool Reconnect(CInfoServer& server) override;
    void SetSearchTime(CInfoServer& server, std::int64_t start) override;
    void SetSearchPause(CInfoServer& server, std::uint16_t pause) override;
    void SetSearchDirectSpeed(CInfoServer& server, std::uint16_t speed) override;
    void SetSearchStop(CInfoServer& server) override;
    void SetRelayCmd(CInfoServer& server, std::uint16_t relay) override;
};
