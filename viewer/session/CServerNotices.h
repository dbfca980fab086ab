// What each Servoc notice and a live window's event notice do to the tabs
// of the viewer's connections: a socket event is read or answered with the
// login, a refused login frees its tab, an accepted one brings the tab live
// (after writing back what the login told), and reconnects, disconnects,
// closes and events change the tab that shows that server. Part of
// CViewerConnections, whose state it works on; it runs on the GUI thread.
#pragma once

#include "platform/notice.h"
#include "viewer/session/CServerListWriteBack.h"

class CInfoServer;
class CServerSession;
class CViewerConnections;
class IServerCalls;
class IViewerShell;

class CServerNotices {
public:
    explicit CServerNotices(CViewerConnections& connections);

    // Dispatches a WM_SERVER_ notice or WM_LIVE_EVENT; false for others.
    bool Handle(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam);

    void OnServerSocket(platform::WPARAM socket, platform::LPARAM lParam);
    void OnLoginFail(CInfoServer* server, platform::LPARAM lParam);
    void OnLoginOK(CInfoServer* server, platform::LPARAM lParam);
    void OnServerReconnect(CInfoServer* server, platform::LPARAM lParam);
    void OnServerDisconnected(CInfoServer* server, platform::LPARAM lParam);
    void OnServerClosed(CInfoServer* server, platform::LPARAM lParam);
    void OnServerEvent(CInfoServer* server, platform::LPARAM lParam);
    void OnLiveEvent(platform::WPARAM window, platform::LPARAM lParam);

private:
    void LoginOkLocked(CInfoServer* server);
    void ApplyLoginLayout(CServerSession& session, CInfoServer& server, bool current);

    CViewerConnections& m_c;
    IViewerShell& m_shell;
    IServerCalls& m_calls;
    CServerListWriteBack m_writeBack;
};
