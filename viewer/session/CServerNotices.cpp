/*
 * Receives the server and live window messages and turns them into changes of the tabs, the server
 * objects and the main window. Handle picks the handler; the server handlers then find the tab
 * concerned and tell apart three cases: the tab's own server, one real server behind a virtual
 * tab, and a server that no tab shows, such as an information connection. A login connects the
 * channels and sets the layout, a disconnect or reconnect closes them, and a close releases the
 * server. While the viewer is closing most notices are dropped, but OnServerClosed still tidies
 * up.
 */
#include "viewer/session/CServerNotices.h"

#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/ConnectionModes.h"
#include "viewer/session/IServerCalls.h"
#include "viewer/session/ISessionWindow.h"
#include "viewer/session/IViewerShell.h"

using namespace kxconn;

// The shell and the calls are dereferenced here, so both must be set in connections before this
// object is built. The database is handed on as a pointer and may be null.
CServerNotices::CServerNotices(CViewerConnections& connections)
    : m_c(connections),
      m_shell(*connections.m_parts.shell),
      m_calls(*connections.m_pCalls),
      m_writeBack(connections.m_parts.database, *connections.m_parts.shell) {}

bool CServerNotices::Handle(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) {
    // For WM_SERVER_SOCKET and WM_LIVE_EVENT wParam is a socket or a window id, not an object;
    // those cases pass on the raw value and this pointer must not be followed there.
    auto* server = reinterpret_cast<CInfoServer*>(wParam);
    switch (message) {
        case WM_SERVER_SOCKET:
            OnServerSocket(wParam, lParam);
            return true;
        case WM_SERVER_LOGIN_FAIL:
            OnLoginFail(server, lParam);
            return true;
        case WM_SERVER_LOGIN_OK:
            OnLoginOK(server, lParam);
            return true;
        case WM_SERVER_RECONNECT:
            OnServerReconnect(server, lParam);
            return true;
        case WM_SERVER_DISCONNECTED:
            OnServerDisconnected(server, lParam);
            return true;
        case WM_SERVER_CLOSED:
            OnServerClosed(server, lParam);
            return true;
        case WM_SERVER_EVENT:
            OnServerEvent(server, lParam);
            return true;
        case WM_LIVE_EVENT:
            OnLiveEvent(wParam, lParam);
            return true;
        default:
            return false;
    }
}

void CServerNotices::OnServerSocket(platform::WPARAM socket, platform::LPARAM lParam) {
    // A socket of 0 would match any server object whose m_hSocket is 0.
    if (m_c.m_bClosing || socket == 0) {
        return;
    }
    CInfoServer* found = nullptr;
    if (m_c.m_parts.lists != nullptr) {
        for (CInfoServer* server : m_c.m_parts.lists->Servers()) {
            if (server->m_hSocket == socket) {
                found = server;
                break;
            }
        }
    }
    // A server the manager deleted is out of the list but still in use by
    // its tab until that tab lets it go: its replies and its reconnects
    // must still be read.
    for (const auto& session : m_c.m_pSession) {
        // A match from the list wins; the tabs are asked when the list has none.
        if (found == nullptr && session->m_pServer != nullptr &&
            session->m_pServer->m_hSocket == socket) {
            found = session->m_pServer;
        }
    }
    for (const auto& session : m_c.m_pSession) {
        if (found != nullptr) {
            break;
        }
        if (session->m_pServer == nullptr || !session->IsVirtual()) {
            continue;
        }
        for (int i = 0; i < CServerSession::kPlaces; ++i) {
            CInfoServer& place = *session->ChannelServer(i);
            // A real channel of -1 marks an unused place, whose socket must not be matched.
            if (session->m_nRealChannel[static_cast<std::size_t>(i)] != -1 &&
                place.m_hSocket == socket) {
                found = &place;
                break;
            }
        }
    }
    // The low 16 bits hold the event and the high 16 bits an error code, as in Winsock's socket
    // messages. With 0x274D0010 the high word is 0x274D, so the notice is dropped and no login is
    // sent on a failed connection.
    const auto value = static_cast<std::uint32_t>(lParam);
    if (found == nullptr || (value >> 16) != 0) {
        return;
    }
    const int event = static_cast<int>(value & 0xFFFFu);
    if (event == kFdRead) {
        m_calls.ReceivePacketControl(*found);
    } else if (event == kFdConnect) {
        m_calls.SendLogin(*found);
    }
}

void CServerNotices::OnLoginFail(CInfoServer* server, platform::LPARAM lParam) {
    if (m_c.m_bClosing || server == nullptr) {
        return;
    }
    const int tab = server->m_nSession;
    CServerSession* session = m_c.Session(tab);
    // Only the tab that shows this very object changes: a place of a
    // virtual server, or an information connection on slot 0, is just reset.
    if (session == nullptr || session->m_pServer != server || session->IsVirtual()) {
        // Clearing the pointer also keeps a later OnServerClosed from starting that live connect.
        if (server->m_byConnectMode == kModeInfo && server == m_c.m_pConnectAfterInfo) {
            // The account was refused: a live connect would be too.
            m_c.m_pConnectAfterInfo = nullptr;
        }
        ResetObject(*server);
        return;
    }
    QString message;
    // An unknown code leaves the message empty, but the failure is still logged and shown and the
    // tab is still released.
    switch (static_cast<int>(lParam & 0xFFFF)) {
        case SERVER_FAIL_ACCOUNT:
            message = m_c.Text(165);
            break;
        case SERVER_FAIL_USERS:
            message = m_c.Text(166);
            break;
        case SERVER_FAIL_BUSY:
            message = m_c.Text(167);
            break;
        case SERVER_FAIL_VERSION:
            message = m_c.Text(168);
            break;
        case SERVER_FAIL_SILENT:
            message = m_c.Text(169);
            break;
        default:
            break;
    }
    m_c.Log(CViewerConnections::kLogLoginFail, server->m_strName, message);
    m_c.Notice(m_c.Title(kTextConnectTitle, *server), QString(), message, QString(), kNoticeMs);
    m_shell.SetTabText(tab, CViewerConnections::IdleTabText(tab));
    // Tab and server let go of each other together: the session returns to idle with no server,
    // and the server no longer names a tab. Leaving either half behind would make later notices
    // match a tab that has moved on.
    session->m_bEstablished = 0;
    session->m_pServer = nullptr;
    session->m_byState = CServerSession::kIdle;
    server->m_nSession = -1;
    server->m_byConnectMode = kModeNone;
}

void CServerNotices::OnLoginOK(CInfoServer* server, platform::LPARAM /*lParam*/) {
    if (m_c.m_bClosing || server == nullptr) {
        return;
    }
    // Held for the whole login handling. The mutex is recursive, so code called from here can lock
    // it again on this thread.
    std::lock_guard<std::recursive_mutex> guard(*m_c.m_pLock);
    LoginOkLocked(server);
}

// Expects m_pLock to be held by the caller. The connect mode is looked at first, because
// information and search logins must not touch a tab's channels; what remains is a live login, for
// a virtual tab or a plain one.
void CServerNotices::LoginOkLocked(CInfoServer* server) {
    const WORD model = server->String2Model();
    // An information connection has done its work once the row is written, so it is closed at
    // once. A live connect waiting in m_pConnectAfterInfo starts when the close is reported to
    // OnServerClosed.
    if (server->m_byConnectMode == kModeInfo) {
        m_writeBack.WriteBack(*server, true);
        if (IsCameraModel(model)) {
            m_calls.ServerCHClose(*server);
        }
        m_calls.ServerClose(*server);
        return;
    }
    if (server->m_byConnectMode == kModeSearch) {
        CServerListWriteBack::RenameChannels(*server);
        return;
    }
    const int tab = server->m_nSession;
    CServerSession* session = m_c.Session(tab);
    if (session == nullptr || !session->Holds(server)) {
        return;
    }
    const bool current = tab == m_c.m_nCurrentTab;
    if (session->IsVirtual()) {
        // A login that arrives after the virtual tab left the live state is ignored.
        if (session->m_byState != CServerSession::kLive) {
            return;
        }
        CInfoServer& virt = *session->m_pServer;
        // The index and connection number are those of the real server that logged in, while the
        // tab text and the log below use the virtual server's name. Each real server of the tab
        // comes through here with its own login.
        session->ConnectVirtualChannels(server->m_nIndex, server->m_byConnNo);
        session->m_bEstablished = 1;
        session->m_bDisconnected = 0;
        m_shell.SetTabText(tab, virt.m_strName);
        m_c.Log(CViewerConnections::kLogLoginOk, virt.m_strName, QString());
        m_shell.RepaintTree();
        if (current) {
            // The hold is set before the layout is applied, and its timer starts after the tab has
            // been set up.
            session->m_bHoldDisplay = 1;
            m_shell.ApplyLayout();
            m_shell.ShowLiveTabControls(tab);
            m_shell.ClearSelectedLiveWindow();
            m_shell.StartHoldTimer();
        }
        return;
    }
    if (session->m_pServer != server || (session->m_byState != CServerSession::kLive &&
                                         session->m_byState != CServerSession::kSearch)) {
        return;
    }
    m_writeBack.WriteBack(*server, false);
    CServerListWriteBack::RenameChannels(*server);
    // The flag is true for models 0x8002 to 0x8FFF, so false for 0x8001 and true for 0x8003.
    session->ConnectLive(server->m_byConnNo, model >= 0x8002 && model <= 0x8FFF);
    session->m_bEstablished = 1;
    session->m_bDisconnected = 0;
    m_shell.SetTabText(tab, server->m_strName);
    m_c.Log(CViewerConnections::kLogLoginOk, server->m_strName, QString());
    m_shell.RepaintTree();
    // A tab in the search state counts as not current here: its split is stored, but the screen is
    // left as it is.
    ApplyLoginLayout(*session, *server, current && session->m_byState == CServerSession::kLive);
    m_shell.ClearSelectedLiveWindow();
}

// Chooses the split from the model. 0x8003 gets 3, whatever its quad flag; below 0x8000, 0x2001
// and models above 0x4000 get 1 and the rest 2, so 0x4001 gives 1 and 0x4000 gives 2. Other models
// keep the tab's split unless the quad flag is set, which gives 2 and locks the buttons.
void CServerNotices::ApplyLoginLayout(CServerSession& session, CInfoServer& server, bool current) {
    const WORD model = server.String2Model();
    int split = 0;  // 0: the layout stays
    bool quad = false;
    if (model == 0x8003) {
        split = 3;
    } else if (model < 0x8000) {
        split = (model == 0x2001 || model > 0x4000) ? 1 : 2;
    } else if (server.m_byQuad != 0) {
        split = 2;
        quad = true;
    }
    // The window shows another tab, so the split is just remembered in the session; drawing it or
    // switching buttons now would change the wrong tab.
    if (!current) {
        if (split != 0) {
            session.m_bySplit = static_cast<std::uint8_t>(split);
        }
        return;
    }
    m_shell.ApplyLayout();
    m_shell.ShowLiveTabControls(session.m_nTab);
    if (split != 0) {
        session.m_bySplit = static_cast<std::uint8_t>(split);
        m_shell.SetSplit(split, 1);
    }
    if (quad) {
        // Comes after the calls that set up the tab's controls and split, so the disabled state is
        // the last one asked for.
        m_shell.EnableSplitButtons(false, false);
        m_shell.EnableRecordButton(false);
    }
}

void CServerNotices::OnServerReconnect(CInfoServer* server, platform::LPARAM /*lParam*/) {
    if (m_c.m_bClosing || server == nullptr) {
        return;
    }
    // The tab may be missing or not live; then nothing is closed, but the notice and the reconnect
    // still follow.
    const int tab = m_c.OwningTab(server);
    CServerSession* session = m_c.Session(tab);
    if (session != nullptr && session->m_byState == CServerSession::kLive) {
        if (session->m_pServer != server && session->IsVirtual()) {
            // One real server of a virtual tab: only its places close, and
            // the pump runs on for the others; its login reconnects them.
            session->CloseVirtualChannels(server->m_nIndex);
        } else {
            // The channels close before the reconnect is asked for; OnLoginOK connects them again
            // after the new login.
            session->CloseLive();
        }
    }
    m_c.Notice(QStringLiteral("%1 Live %2").arg(server->m_strName, m_c.Text(kTextReconnectTitle)),
               m_c.Text(kTextReconnect1), m_c.Text(kTextReconnect2), QString(), kLongNoticeMs);
    m_calls.Reconnect(*server);
}

void CServerNotices::OnServerDisconnected(CInfoServer* server, platform::LPARAM /*lParam*/) {
    if (m_c.m_bClosing || server == nullptr) {
        return;
    }
    const int tab = m_c.OwningTab(server);
    CServerSession* session = m_c.Session(tab);
    if (session == nullptr) {
        ResetObject(*server);
        return;
    }
    if (session->m_pServer == server) {
        // Stays set until a successful login on this tab clears it.
        session->m_bDisconnected = 1;
        const bool current = tab == m_c.m_nCurrentTab;
        // Talk and the control bar belong to the tab on screen, so a loss on a background tab
        // leaves them alone.
        if (current) {
            m_shell.TalkOff();
            m_shell.ResetControlBarIndicators();
        }
        const CServerSession* cur = m_c.CurrentSession();
        if (session->m_byState == CServerSession::kLive ||
            (cur != nullptr && cur->m_byState == CServerSession::kSearch)) {
            session->CloseLive();
        }
        return;
    }
    // A place of a virtual server: only that real server's places close.
    session->m_bDisconnected = 1;
    session->CloseVirtualChannels(server->m_nIndex);
    m_c.Log(CViewerConnections::kLogConnectionLost, server->m_strName, QString());
}

// Unlike the other server handlers this one has no early return while the viewer closes, so
// objects are still reset; just the follow-up connect is held back.
void CServerNotices::OnServerClosed(CInfoServer* server, platform::LPARAM lParam) {
    if (server == nullptr) {
        return;
    }
    const int tab = SlotOf(lParam);
    CServerSession* session = m_c.Session(tab);
    if (session == nullptr || session->m_pServer != server || session->IsVirtual()) {
        // Worked out before ResetObject, since it depends on the object's connect mode. The
        // waiting pointer is cleared before Connect, so the same request is not started twice.
        const bool pending =
            server->m_byConnectMode == kModeInfo && server == m_c.m_pConnectAfterInfo;
        if (pending) {
            m_c.m_pConnectAfterInfo = nullptr;
        }
        ResetObject(*server);
        if (pending && !m_c.m_bClosing) {
            m_c.Connect(server);
        }
        return;
    }
    // Channels are closed and logo panes shown just for a tab whose login had succeeded; otherwise
    // the server merely loses its tab number.
    if (session->m_bEstablished == 1) {
        if (session->m_byState == CServerSession::kLive && tab == m_c.m_nCurrentTab) {
            m_shell.TalkOff();
        }
        server->m_byConnectMode = kModeNone;
        session->CloseChannels();
        if (tab == m_c.m_nCurrentTab) {
            // The pane count is the split squared: a split of 3 shows 9.
            m_shell.ShowLogoPanes(session->m_bySplit * session->m_bySplit);
        }
    }
    server->m_nSession = -1;
    m_shell.RepaintTree();
}

void CServerNotices::OnServerEvent(CInfoServer* server, platform::LPARAM lParam) {
    if (m_c.m_bClosing || server == nullptr) {
        return;
    }
    const int tab = m_c.OwningTab(server);
    // The event indicators show the current tab, so events of other tabs, or of a server without a
    // tab, are dropped.
    if (tab < 0 || tab != m_c.m_nCurrentTab) {
        return;
    }
    CServerSession& session = *m_c.Session(tab);
    int channel = static_cast<int>(ServerEventChannel(lParam));
    const int state = static_cast<int>(ServerEventState(lParam));
    if (channel >= CServerSession::kPlaces) {
        return;
    }
    if (session.m_pServer == server) {
        // A camera's events go to place 0, whatever channel number they carry.
        if (IsCameraModel(server->String2Model())) {
            channel = 0;
        }
        if (ISessionWindow* wnd = session.Window(channel)) {
            wnd->SetEventDisplay(state == 1);
        }
        m_shell.SetEventIndicator(channel, state);
        return;
    }
    // In a virtual tab the device's channel number is not the place number. If channel 3 of this
    // server sits at place 9, indicator 9 changes; a negative result means the tab does not show
    // that channel.
    const int place = session.FindPlace(server->m_nIndex, channel);
    if (place >= 0) {
        m_shell.SetEventIndicator(place, state);
    }
}

// Finds the window by its notice id across all tabs and stops at the first match, even when that
// tab is not on screen and nothing is changed.
void CServerNotices::OnLiveEvent(platform::WPARAM window, platform::LPARAM lParam) {
    for (const auto& session : m_c.m_pSession) {
        for (int i = 0; i < CServerSession::kPlaces; ++i) {
            ISessionWindow* wnd = session->Window(i);
            if (wnd == nullptr || wnd->NoticeId() != window) {
                continue;
            }
            if (session->m_nTab != m_c.m_nCurrentTab) {
                return;
            }
            // Bit 0x20 means the event is on: 0x21 gives indicator state 1, 0x01 gives state 2.
            const bool on = (lParam & 0x20) != 0;
            wnd->SetEventDisplay(on);
            m_shell.SetEventIndicator(i, on ? 1 : 2);
            return;
        }
    }
}
