/*
 * Forwards each call to the method of the same name on the CInfoServer it is given, so that
 * sessions depend only on the IServerCalls interface. It adds no checks, locking or state, and
 * arguments and results pass through unchanged.
 */
#include "viewer/session/CServocCalls.h"

#include "outside/Servoc/CInfoServer.h"

// The result matters to callers: on false, CServerSession::ConnectVirtual lets the next place with
// the same real server try.
bool CServocCalls::ServerConnect(CInfoServer& server, QObject* notify, int nType, int nSlot) {
    return server.ServerConnect(notify, nType, nSlot);
}

void CServocCalls::SendLogin(CInfoServer& server) {
    server.SendLogin();
}

void CServocCalls::ReceivePacketControl(CInfoServer& server) {
    server.ReceivePacketControl();
}

void CServocCalls::SendLiveCheck(CInfoServer& server) {
    server.SendLiveCheck();
}

void CServocCalls::ServerCHClose(CInfoServer& server) {
    server.ServerCHClose();
}

void CServocCalls::ServerClose(CInfoServer& server) {
    server.ServerClose();
}

bool CServocCalls::Reconnect(CInfoServer& server) {
    return server.Reconnect();
}

void CServocCalls::SetSearchTime(CInfoServer& server, std::int64_t start) {
    server.SetSearchTime(start);
}

void CServocCalls::SetSearchPause(CInfoServer& server, std::uint16_t pause) {
    server.SetSearchPause(pause);
}

void CServocCalls::SetSearchDirectSpeed(CInfoServer& server, std::uint16_t speed) {
    server.SetSearchDirectSpeed(speed);
}

void CServocCalls::SetSearchStop(CInfoServer& server) {
    server.SetSearchStop();
}

void CServocCalls::SetRelayCmd(CInfoServer& server, std::uint16_t relay) {
    server.SetRelayCmd(relay);
}
