// The main window's information connections: a short login to a device that
// reads its details (right, model, channels, relay address) into the device
// list, refreshes its tree item and whichever page shows it, and closes
// again. The window routes them the Servoc notices that its setup session
// did not take.
#pragma once

#include "platform/notice.h"

class CInfoServer;
class CManagerDlg;

class CInfoConnections {
public:
    explicit CInfoConnections(CManagerDlg& window);

    // Logs in to read the server's details; says so when it cannot.
    void StartInfoConnection(CInfoServer* server);

    // A Servoc notice: socket events drive the connection they belong to,
    // the rest go to the handlers below.
    void OnNotice(const platform::NoticeEvent& notice);

    void OnLoginOk(CInfoServer* server);
    void OnLoginFail(CInfoServer* server, platform::LPARAM lParam);
    void OnServerAddress(CInfoServer* server);
    void OnServerClosed(CInfoServer* server);

private:
    // The server a notice names, when it is still in the list.
    CInfoServer* FindByNotice(platform::WPARAM wParam) const;
    CInfoServer* FindBySocket(platform::WPARAM socket) const;

    CManagerDlg& m_window;
};
