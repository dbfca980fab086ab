/*
 * Runs the sessions through connect, disconnect and exit, handing device work to the Servoc calls
 * and display to the shell. Connect takes a free tab down a gateway, virtual or ordinary path;
 * Disconnect branches on the session's state, first ending the connection, then tidying the
 * display if the tab is current. Notices return through event and go to CServerNotices, which
 * works on the same sessions and pending connect. At exit CloseForExit comes first and asks
 * devices to close their channel side, then Close shuts what remains. The destructor also runs
 * Close, so Close has to tolerate a repeated call.
 */
#include "viewer/session/CViewerConnections.h"

#include "common/CGroupInfo.h"
#include "common/db/CUiStringTable.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "platform/timing_trace.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/IServerTreeCtrl.h"
#include "viewer/session/CServerNotices.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CServocCalls.h"
#include "viewer/session/ConnectionModes.h"
#include "viewer/session/IGatewayControls.h"
#include "viewer/session/ISessionWindow.h"
#include "viewer/session/IViewerShell.h"

using namespace kxconn;

// m_selection gets a reference to this object before the sessions exist, which works because its
// constructor only stores it.
CViewerConnections::CViewerConnections(Parts parts, QObject* parent)
    : QObject(parent), m_parts(std::move(parts)), m_selection(*this) {
    // The calls have to be settled before the loop below, since each session is given the pointer.
    // m_ownCalls is filled only when the caller brought none, so a caller's object is never
    // deleted here.
    m_pCalls = m_parts.calls;
    if (m_pCalls == nullptr) {
        m_ownCalls = std::make_unique<CServocCalls>();
        m_pCalls = m_ownCalls.get();
    }
    m_pLock = m_parts.lock != nullptr ? m_parts.lock : &m_ownLock;
    for (int tab = 0; tab < kTabs; ++tab) {
        auto session = std::make_unique<CServerSession>(
            this, tab, m_pCalls, m_parts.makeTimer ? m_parts.makeTimer() : nullptr);
        session->SetSettings(m_parts.settings);
        if (m_parts.windows != nullptr) {
            session->CreateLiveWindows(*m_parts.windows, m_parts.programFolder);
        }
        m_pSession[static_cast<std::size_t>(tab)] = std::move(session);
    }
    m_pNotices = std::make_unique<CServerNotices>(*this);
    // Servoc objects live on their connecting thread, this one; the
    // keep-alive runs here too, so it never races a connection's own calls.
    connect(&m_keepAlive, &QTimer::timeout, this, &CViewerConnections::KeepAliveTick);
    if (m_parts.keepAliveMs > 0) {
        m_keepAlive.start(m_parts.keepAliveMs);
    }
}

CViewerConnections::~CViewerConnections() {
    // Close runs while the sessions, calls and notice handler still exist; members are destroyed
    // only after this body.
    Close();
}

// ---------------------------------------------------------------- helpers

CServerSession* CViewerConnections::Session(int tab) const {
    // Callers pass -1 for "no tab", for instance a server's m_nSession while it is unconnected,
    // and depend on getting null for it.
    if (tab < 0 || tab >= kTabs) {
        return nullptr;
    }
    return m_pSession[static_cast<std::size_t>(tab)].get();
}

void CViewerConnections::SetCurrentTab(int tab) {
    if (tab >= 0 && tab < kTabs) {
        m_nCurrentTab = tab;
    }
}

QString CViewerConnections::IdleTabText(int tab) {
    return QStringLiteral("Server %1").arg(tab + 1);
}

int CViewerConnections::GetSessionState(int session) const {
    const CServerSession* s = Session(session);
    // A number outside the tabs reads as idle, so the tree can ask with a server's session number
    // unchecked.
    return s != nullptr ? static_cast<int>(s->m_byState.load()) : static_cast<int>(kIdle);
}

QString CViewerConnections::Text(int n) const {
    return m_parts.texts != nullptr ? m_parts.texts->GetAt(n) : UiText(n);
}

QString CViewerConnections::Title(int n, const CInfoServer& server) const {
    QString text = Text(n);
    // Only the first %s is replaced, and a text without one is returned unchanged. With the name
    // "Lobby", "Connect %s" becomes "Connect Lobby".
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0) {
        text.replace(at, 2, server.m_strName);
    }
    return text;
}

void CViewerConnections::Notice(const QString& title, const QString& l1, const QString& l2,
                                const QString& l3, int ms) {
    m_parts.shell->ShowNotice(title, l1, l2, l3, ms);
}

void CViewerConnections::Log(int type, const QString& source, const QString& body) {
    if (m_parts.log) {
        m_parts.log(type, source, body);
    }
}

CServerSession* CViewerConnections::SessionShowing(const CInfoServer* server) const {
    for (const auto& session : m_pSession) {
        // An idle session has a null m_pServer, so without the null test a null argument would
        // match the first idle tab.
        if (server != nullptr && session->m_pServer == server) {
            return session.get();
        }
    }
    return nullptr;
}

int CViewerConnections::OwningTab(const CInfoServer* server) const {
    if (server == nullptr) {
        return -1;
    }
    // m_nSession alone proves nothing: an information connection is started with slot 0 although
    // tab 0 may show another server. Holds confirms that the tab really has this object, as its
    // server or as a place.
    const CServerSession* session = Session(server->m_nSession);
    if (session != nullptr && session->Holds(server)) {
        return server->m_nSession;
    }
    return -1;
}

// ------------------------------------------------------------- operations

int CViewerConnections::FindFreeTab() const {
    for (int tab = 0; tab < kTabs; ++tab) {
        const CServerSession& s = *m_pSession[static_cast<std::size_t>(tab)];
        // Both tests are needed, because a playback of picked files has a state but no server.
        // With tabs 0 and 2 in use and tab 1 reserved, the result is 3.
        if (s.m_pServer == nullptr && s.m_byState == CServerSession::kIdle &&
            tab != m_nReservedTab) {
            return tab;
        }
    }
    return -1;
}

// Returns true when a connect was started or put off, not when a login succeeded; that is reported
// later by notice. Each refusal returns false, which ConnectSelected uses to stop working through
// a group.
bool CViewerConnections::Connect(CInfoServer* server) {
    if (server == nullptr) {
        return false;
    }
    platform::TimingTrace("connect", server->m_strName);
    if (SessionShowing(server) != nullptr) {
        Notice(Title(kTextConnectTitle, *server), QString(), Text(kTextAlreadyShown), QString(),
               kNoticeMs);
        return false;
    }
    if (server->m_byConnectMode == kModeInfo) {
        // True here means postponed: no tab is chosen yet, and a later request of this kind
        // replaces the remembered server.
        m_pConnectAfterInfo = server;
        return true;
    }
    const int tab = FindFreeTab();
    if (tab < 0) {
        Notice(Title(kTextConnectTitle, *server), QString(), Text(kTextNoTab1), Text(kTextNoTab2),
               kNoticeMs);
        return false;
    }
    // The tab is brought to the front before the attempt, so a refusal below leaves it current and
    // idle, with its text unchanged.
    m_parts.shell->SelectTab(tab);
    SetCurrentTab(tab);
    m_pSelectServer = server;
    // The selection holds a server or a group, not both. ConnectSelected saves its group
    // beforehand because of this line.
    m_pSelectGroup = nullptr;
    CServerSession& session = *Session(tab);
    const WORD model = server->String2Model();
    if (IsGatewayModel(model)) {
        // Without its monitor controls (not installed, or not made) a
        // gateway tab is refused like a connection that cannot start.
        if (m_parts.gateways == nullptr || !m_parts.gateways->Available(tab)) {
            Notice(Title(kTextConnectTitle, *server), QString(), Text(kTextCannotConnect),
                   QString(), kNoticeMs);
            return false;
        }
        m_parts.shell->SetTabText(tab, Text(kTextConnecting));
        session.m_byState = CServerSession::kGateway;
        session.m_pServer = server;
        // A gateway counts as established at once: its picture comes through the monitor controls,
        // and this path makes no ServerConnect whose login would set the flag.
        session.m_bEstablished = 1;
        // The gateway and virtual paths make no ServerConnect for this object, so its tab is
        // recorded by hand. Without it Disconnect would find no session for the server.
        server->m_nSession = tab;
        server->m_byConnectMode = kModeGate;
        if (m_parts.gateways != nullptr) {
            for (int k = 0; k < CServerSession::kPlaces; ++k) {
                m_parts.gateways->ConnectMonitor(tab, k, server->m_strIP,
                                                 static_cast<std::uint16_t>(server->m_nPort),
                                                 server->m_strLoginID, server->m_strLoginPW);
                m_parts.gateways->ConnectGateWindow(tab, k);
            }
        }
        m_parts.shell->ApplyLayout();
        return true;
    }
    // The virtual server itself is not connected; ConnectVirtual deals with the places. It runs
    // once the session is live and holds the server, and the result is true whatever becomes of
    // single places.
    if (IsVirtualModel(model)) {
        m_parts.shell->SetTabText(tab, Text(kTextConnecting));
        session.m_byState = CServerSession::kLive;
        session.m_pServer = server;
        session.m_bEstablished = 0;
        session.ConnectVirtual();
        server->m_nSession = tab;
        server->m_byConnectMode = kModeLive;
        return true;
    }
    // Servoc connects in the object's mode, so the mode is set first; a
    // connection that cannot start leaves the object as it was.
    const BYTE oldMode = server->m_byConnectMode;
    server->m_byConnectMode = kModeLive;
    // Passing this object makes it the receiver of the connection's notices. The session is
    // touched only after a successful start, so a failure leaves the tab free for the next
    // attempt.
    if (!m_pCalls->ServerConnect(*server, this, 1, tab)) {
        server->m_byConnectMode = oldMode;
        Notice(Title(kTextConnectTitle, *server), QString(), Text(kTextCannotConnect), QString(),
               kNoticeMs);
        return false;
    }
    m_parts.shell->SetTabText(tab, Text(kTextConnecting));
    session.m_byState = CServerSession::kLive;
    session.m_pServer = server;
    session.m_bEstablished = 0;
    return true;
}

void CViewerConnections::ConnectSelected() {
    if (m_pSelectGroup != nullptr) {
        // The servers are collected before the first Connect, so the loop does not depend on the
        // tree or the lists staying unchanged while tabs are being opened.
        std::vector<CInfoServer*> servers;
        if (m_parts.tree != nullptr && m_pSelectGroup->m_hTreeItem != nullptr) {
            for (HTREEITEM item : m_parts.tree->GetChildItems(m_pSelectGroup->m_hTreeItem)) {
                servers.push_back(static_cast<CInfoServer*>(m_parts.tree->GetItemData(item)));
            }
        } else if (m_parts.lists != nullptr) {
            for (CInfoServer* server : m_parts.lists->Servers()) {
                if (server->m_pGroup == m_pSelectGroup) {
                    servers.push_back(server);
                }
            }
        }
        CGroupInfo* group = m_pSelectGroup;
        for (CInfoServer* server : servers) {
            // The first refusal ends the run. With two free tabs and four servers, two connect,
            // the third shows the "no tab" notice and the fourth is not tried, which spares the
            // user a notice per server.
            if (server == nullptr || !Connect(server)) {
                break;
            }
        }
        // Connect selects each server in turn; the group stays the choice.
        m_pSelectGroup = group;
        m_pSelectServer = nullptr;
        return;
    }
    if (m_pSelectServer != nullptr) {
        // A server with m_byRight 0 is neither connected nor disconnected from here; OnTreeClick
        // is what starts its information connection.
        if (m_pSelectServer->m_byRight == 0) {
            return;
        }
        // The same command toggles: -1 means the server has no session and is connected, any other
        // number means it is disconnected.
        if (m_pSelectServer->m_nSession == -1) {
            Connect(m_pSelectServer);
        } else {
            Disconnect(m_pSelectServer);
        }
        return;
    }
    // With nothing selected in the tree, the command applies to the current tab, and only for file
    // playback and gateways.
    const CServerSession* current = CurrentSession();
    if (current != nullptr && (current->m_byState == CServerSession::kFilePlayback ||
                               current->m_byState == CServerSession::kGateway)) {
        m_parts.shell->RunCloseCommand();
    }
}

void CViewerConnections::OnTreeClick(HTREEITEM item) {
    if (item == nullptr || m_parts.tree == nullptr) {
        return;
    }
    const int image = m_parts.tree->GetItemImage(item);
    void* data = m_parts.tree->GetItemData(item);
    // The picture number decides what the item's data pointer is cast to, so groups must keep
    // picture 0 and servers must not use it.
    if (image == 0) {
        m_pSelectGroup = static_cast<CGroupInfo*>(data);
        m_pSelectServer = nullptr;
        return;
    }
    // A server that never logged in shows the no-login picture (1); it is
    // a server item all the same, and the one that needs its details.
    auto* server = static_cast<CInfoServer*>(data);
    if (server == nullptr) {
        return;
    }
    CServerSession* shown = SessionShowing(server);
    // The camera menu is closed before the selection and the tab change.
    if (shown != nullptr) {
        m_parts.shell->CloseCameraMenu();
    }
    m_pSelectServer = server;
    m_pSelectGroup = nullptr;
    if (shown != nullptr) {
        m_parts.shell->SelectTab(shown->m_nTab);
        SetCurrentTab(shown->m_nTab);
    }
    // An information connection is started only for a server without rights and without a session,
    // so repeated clicks do not open a second one once m_nSession is set. It passes slot 0 but
    // takes no tab: neither the session nor the tab text is changed.
    if (server->m_byRight == 0 && server->m_nSession == -1) {
        server->m_byConnectMode = kModeInfo;
        if (!m_pCalls->ServerConnect(*server, this, 1, 0)) {
            // The mode has to be taken back, or the next Connect would see kModeInfo and wait for
            // an information connection that never started.
            server->m_byConnectMode = kModeNone;
        }
    }
}

void CViewerConnections::OnTreeDblClick(HTREEITEM item) {
    if (item == nullptr || m_parts.tree == nullptr || m_parts.tree->GetItemImage(item) == 0) {
        return;
    }
    auto* server = static_cast<CInfoServer*>(m_parts.tree->GetItemData(item));
    if (server == nullptr) {
        return;
    }
    if (SessionShowing(server) != nullptr) {
        m_parts.shell->CloseCameraMenu();
    }
    m_pSelectServer = server;
    m_pSelectGroup = nullptr;
    // If a click has already put the server in kModeInfo, Connect only remembers it. If a tab
    // already shows it, Connect gives the "already shown" notice.
    Connect(server);
}

void CViewerConnections::Disconnect(CInfoServer* server) {
    if (server == nullptr) {
        return;
    }
    const int tab = server->m_nSession;
    CServerSession* session = Session(tab);
    // A server that is not connected has m_nSession -1, so there is no session and nothing to end.
    if (session == nullptr) {
        return;
    }
    // A server that only runs an information connection (slot 0) is not
    // what tab 0 shows; closing it must leave that tab alone.
    if (session->m_pServer != server) {
        if (server->m_byConnectMode == kModeInfo) {
            m_pCalls->ServerClose(*server);
        }
        ResetObject(*server);
        return;
    }
    // State, virtual flag and model are read once, before anything is closed. The display part
    // further down must decide by what the tab was on entry, not by what closing has made of it.
    const std::uint8_t state = session->m_byState;
    const bool current = tab == m_nCurrentTab;
    const bool isVirtual = session->IsVirtual();
    const WORD model = server->String2Model();

    if (state == CServerSession::kSearch) {
        m_pCalls->SetSearchStop(*server);
    } else if (state == CServerSession::kBackupPlayback ||
               state == CServerSession::kRecordPlayback || state == CServerSession::kFilePlayback) {
        session->CloseChannels();
        ResetObject(*server);
    } else if (state == CServerSession::kLive || state == CServerSession::kGateway) {
        m_parts.shell->TalkOff();
        if (isVirtual) {
            for (int i = 0; i < CServerSession::kPlaces; ++i) {
                CInfoServer& place = *session->ChannelServer(i);
                const auto slot = static_cast<std::size_t>(i);
                // Only places that hold a connection themselves are asked to close: not empty ones
                // (-1), not those sharing another place's connection, and not those without a
                // session. If places 0 and 1 share one connection, it gets one request.
                if (session->m_nRealChannel[slot] != -1 && session->m_bShared[slot] == 0 &&
                    place.m_nSession != -1) {
                    m_pCalls->ServerCHClose(place);
                }
            }
            ResetObject(*server);
            // For the current tab the windows are closed further down instead, after the shell has
            // put up the page logos.
            if (!current) {
                session->CloseChannels();
            }
        } else if (session->m_bEstablished == 1 && !IsGatewayModel(model) &&
                   state == CServerSession::kLive) {
            if (server->m_byType == 0) {
                // An established connection is only asked to close its channel side; unlike the
                // last branch, this one neither calls ServerClose nor resets the object.
                m_pCalls->ServerCHClose(*server);
            }
        } else if (state == CServerSession::kGateway) {
            if (m_parts.gateways != nullptr) {
                m_parts.gateways->DeselectGateWindow();
                for (int k = 0; k < CServerSession::kPlaces; ++k) {
                    m_parts.gateways->CloseGateWindow(tab, k);
                }
            }
            // No close notice follows a gateway: a tab that is not shown
            // is freed here too, or it would keep the device for good.
            if (!current) {
                session->CloseChannels();
                ResetObject(*server);
            }
        } else {
            // This is mainly a live tab still waiting for its login: there is no channel side to
            // wind down, so the connection is closed and the session cleared at once.
            m_pCalls->ServerClose(*server);
            ResetObject(*server);
            session->CloseChannels();
        }
    }

    if (current) {
        CServerSession& cur = *session;
        m_parts.shell->ShowPageLogos();
        m_parts.shell->SetRecordButtonIdle();
        // The pump is stopped before the CloseChannels calls that follow, so it is not working on
        // the windows while they close.
        cur.StopPump();
        if (state != CServerSession::kLive && state != CServerSession::kGateway) {
            if (state == CServerSession::kSearch) {
                Notice(Title(kTextSearchClosedTitle, *server), QString(), Text(kTextSearchClosed),
                       QString(), kLongNoticeMs);
            } else {
                server->m_byConnectMode = kModeNone;
                cur.CloseChannels();
            }
            m_parts.shell->ShowChannelPanel();
        } else {
            m_parts.shell->ClearControlBar();
            Notice(Title(kTextLiveClosedTitle, *server), QString(), Text(kTextLiveClosed),
                   QString(), kLongNoticeMs);
            if (state == CServerSession::kGateway) {
                // This completes the gateway case skipped above for a current tab. The order
                // matters for the notice before it, whose title needs the server's name while the
                // object is still intact.
                cur.CloseChannels();
                ResetObject(*server);
            } else if (isVirtual) {
                cur.CloseChannels();
            }
        }
        m_parts.shell->ClearSelectedLiveWindow();
        m_parts.shell->ResetChannelPanel();
        m_parts.shell->EnableLayoutButtons();
    }
    m_parts.shell->SetTabText(tab, IdleTabText(tab));
    m_parts.shell->RepaintTree();
}

int CViewerConnections::CloseForExit() {
    // Stopped first, so that no keep-alive check goes out on a connection already asked to close.
    m_keepAlive.stop();
    int open = 0;
    for (auto& session : m_pSession) {
        if (session == nullptr || session->m_byState == CServerSession::kIdle) {
            continue;
        }
        CInfoServer* server = session->m_pServer;
        const int state = session->m_byState;
        if (server == nullptr) {
            // A playback of picked files has no server; its windows close.
            if (state > CServerSession::kRecordPlayback) {
                session->CloseChannels();
                if (session->m_nTab == m_nCurrentTab) {
                    m_parts.shell->ShowPageLogos();
                }
            }
            continue;
        }
        // Only tabs with a server are counted: one live tab and one playback of picked files give
        // 1.
        ++open;
        session->StopPump();
        if (state == CServerSession::kLive || state == CServerSession::kSearch) {
            if (session->IsVirtual()) {
                for (int i = 0; i < CServerSession::kPlaces; ++i) {
                    const auto slot = static_cast<std::size_t>(i);
                    CInfoServer& place = *session->ChannelServer(i);
                    if (session->m_nRealChannel[slot] != -1 && session->m_bShared[slot] == 0 &&
                        place.m_nSession != -1) {
                        m_pCalls->ServerCHClose(place);
                        // The pointer is remembered apart from the session so that Close can still
                        // reach the object after CloseChannels below. The objects therefore have
                        // to live until Close has run.
                        m_exitClosing.push_back(&place);
                    }
                }
            } else {
                m_pCalls->ServerCHClose(*server);
                m_exitClosing.push_back(server);
            }
        }
        session->CloseChannels();
    }
    return open;
}

void CViewerConnections::Close() {
    m_keepAlive.stop();
    // The connections left over from CloseForExit are shut before the sessions are walked. Without
    // a preceding CloseForExit the list is empty and the loop below does all the work.
    for (CInfoServer* server : m_exitClosing) {
        m_pCalls->ServerClose(*server);
        ResetObject(*server);
    }
    // Emptied so that a second Close, such as the destructor's, does not shut the same connections
    // again.
    m_exitClosing.clear();
    for (auto& session : m_pSession) {
        if (session == nullptr) {
            continue;
        }
        // The pump ends before its server is closed, so it cannot use a connection that is going
        // away.
        session->StopPump();
        CInfoServer* server = session->m_pServer;
        if (server != nullptr) {
            if (session->IsVirtual()) {
                for (int i = 0; i < CServerSession::kPlaces; ++i) {
                    CInfoServer& place = *session->ChannelServer(i);
                    // The place's own m_nSession decides here, so places that never connected are
                    // passed over without looking at the sharing flags.
                    if (place.m_nSession != -1) {
                        m_pCalls->ServerClose(place);
                        ResetObject(place);
                    }
                }
            } else if (session->m_byState == CServerSession::kGateway) {
                // A gateway has no Servoc connection to shut, since Connect made none; its windows
                // are closed through the controls instead.
                if (m_parts.gateways != nullptr) {
                    for (int k = 0; k < CServerSession::kPlaces; ++k) {
                        m_parts.gateways->CloseGateWindow(session->m_nTab, k);
                    }
                }
            } else {
                m_pCalls->ServerClose(*server);
            }
            ResetObject(*server);
        }
        session->CloseChannels();
    }
}

// ---------------------------------------------------------------- notices

bool CViewerConnections::event(QEvent* e) {
    platform::NoticeEvent* notice = platform::AsNotice(e);
    if (notice == nullptr) {
        return QObject::event(e);
    }
    // Notices are offered to CServerNotices first, and only those it declines go to the main
    // window's handler. Either way the event counts as handled, so a notice is not passed on to
    // QObject::event.
    if (!HandleNotice(notice->Message(), notice->WParam(), notice->LParam()) &&
        m_parts.otherNotices) {
        m_parts.otherNotices(*notice);
    }
    return true;
}

bool CViewerConnections::HandleNotice(unsigned message, platform::WPARAM wParam,
                                      platform::LPARAM lParam) {
    return m_pNotices->Handle(message, wParam, lParam);
}

void CViewerConnections::OnHoldTimer() {
    for (auto& session : m_pSession) {
        // The hold is lifted for all sessions, not just the current tab's.
        session->m_bHoldDisplay = 0;
    }
}

void CViewerConnections::KeepAliveTick() {
    for (auto& session : m_pSession) {
        // Each session is asked in turn, idle ones included; which connections get a check is left
        // to SendLiveChecks.
        session->SendLiveChecks();
    }
}
