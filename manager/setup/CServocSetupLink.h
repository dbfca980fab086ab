// The setup session's Servoc calls, made on the CInfoServer itself, with the
// main window as the notify window of the connection.
#pragma once

#include "manager/setup/ISetupServoc.h"

#include <QPointer>

class QObject;

class CServocSetupLink final : public ISetupServoc {
public:
    explicit CServocSetupLink(QObject* notify);

    bool ServerConnect(CInfoServer* server) override;
    void SendLogin(CInfoServer* server) override;
    void ReceivePacketControl(CInfoServer* server) override;
    void SendLiveCheck(CInfoServer* server) override;
    void SetupLoad(CInfoServer* server, WORD page) override;
    void SetupSave(CInfoServer* server, int page, int length, const BYTE* data) override;
    void SetupEnd(CInfoServer* server) override;
    void ServerClose(CInfoServer* server) override;

private:
    QPointer<QObject> m_notify;
};
