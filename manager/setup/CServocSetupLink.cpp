/*
 * Passes each setup call straight on to the CInfoServer it is given and keeps nothing but the
 * notify object. No method checks the server pointer, so callers must pass a live one, and the
 * order of calls is theirs to keep.
 */
#include "manager/setup/CServocSetupLink.h"

#include "outside/Servoc/CInfoServer.h"

#include <QObject>

CServocSetupLink::CServocSetupLink(QObject* notify) : m_notify(notify) {}

bool CServocSetupLink::ServerConnect(CInfoServer* server) {
    // The QPointer turns null once the notify object is destroyed, so no dangling pointer is
    // passed.
    return server->ServerConnect(m_notify.data(), 1, 0);
}

void CServocSetupLink::SendLogin(CInfoServer* server) {
    server->SendLogin();
}

void CServocSetupLink::ReceivePacketControl(CInfoServer* server) {
    server->ReceivePacketControl();
}

void CServocSetupLink::SendLiveCheck(CInfoServer* server) {
    server->SendLiveCheck();
}

void CServocSetupLink::SetupLoad(CInfoServer* server, WORD page) {
    server->SetupLoad(page);
}

void CServocSetupLink::SetupSave(CInfoServer* server, int page, int length, const BYTE* data) {
    server->SetupSave(page, length, data);
}

void CServocSetupLink::SetupEnd(CInfoServer* server) {
    server->SetupEnd();
}

void CServocSetupLink::ServerClose(CInfoServer* server) {
    server->ServerClose();
}
