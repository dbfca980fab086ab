// The Servoc calls a remote setup session makes on a server. The program
// passes them to CInfoServer (CServocSetupLink); tests give a scripted fake
// and read back what was called, in order.
#pragma once

#include "outside/Servoc/ServocTypes.h"

class CInfoServer;

class ISetupServoc {
public:
    virtual ~ISetupServoc() = default;
    // ServerConnect(notify window, 1, 0) in the server's m_byConnectMode.
    virtual bool ServerConnect(CInfoServer* server) = 0;
    virtual void SendLogin(CInfoServer* server) = 0;
    virtual void ReceivePacketControl(CInfoServer* server) = 0;
    virtual void SendLiveCheck(CInfoServer* server) = 0;
    virtual void SetupLoad(CInfoServer* server, WORD page) = 0;
    virtual void SetupSave(CInfoServer* server, int page, int length, const BYTE* data) = 0;
    virtual void SetupEnd(CInfoServer* server) = 0;
    virtual void ServerClose(CInfoServer* server) = 0;
};
