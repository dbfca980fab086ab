#include "viewer/session/CViewerConnections.h"

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/CUiStringTable.h"
#include "common/db/DbErrors.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "platform/cp949.h"
#include "platform/timing_trace.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/IServerTreeCtrl.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CServocCalls.h"
#include "viewer/session/IGatewayControls.h"
#include "viewer/session/ISessionWindow.h"
#include "viewer/session/IViewerShell.h"

#include <QDateTime>

namespace {

constexpr int kNoticeMs = 3000;
constexpr int kLongNoticeMs = 5000;

// Texts of the viewer's string table used here.
constexpr int kTextConnectTitle = 164;
constexpr int kTextReconnectTitle = 170;
constexpr int kTextReconnect1 = 171;
constexpr int kTextReconnect2 = 172;
constexpr int kTextAlreadyShown = 173;
constexpr int kTextConnecting = 174;
constexpr int kTextNoTab1 = 175;
constexpr int kTextNoTab2 = 176;
constexpr int kTextCannotConnect = 177;
constexpr int kTextLiveClosedTitle = 178;
constexpr int kTextLiveClosed = 179;
constexpr int kTextSearchClosedTitle = 180;
constexpr int kTextSearchClosed = 181;

constexpr BYTE kModeNone = 0;
constexpr BYTE kModeLive = 1;
constexpr BYTE kModeSearch = 2;
constexpr BYTE kModeInfo = 5;
constexpr BYTE kModeGate = 11;

constexpr int kFdRead = 1;
constexpr int kFdConnect = 16;

bool IsGatewayModel(WORD model) {
    return model >= 0x9000 && model < 0xFF00;
}
bool IsVirtualModel(WORD model) {
    return model >= 0xFF00;
}
bool IsCameraModel(WORD model) {
    return model > 0x4000 && model < 0x8000;
}

int SlotOf(platform::LPARAM lParam) {
    return static_cast<int>(lParam);
}

// A channel name as the device sent it in a fixed CP949 field.
QString FieldText(const char* field, std::size_t size) {
    return platform::FromCp949Field(reinterpret_cast<const std::uint8_t*>(field), size);
}

// A wide device name as the ANSI code page holds it in 16 bytes.
QString WideText(const char16_t* field, std::size_t size) {
    std::size_t n = 0;
    while (n < size && field[n] != 0) {
        ++n;
    }
    const QString wide = QString::fromUtf16(field, static_cast<qsizetype>(n));
    return platform::FromCp949(platform::ToCp949Limited(wide, 16));
}

void ResetObject(CInfoServer& server) {
    server.m_byConnectMode = kModeNone;
    server.m_nSession = -1;
}

}  // namespace

CViewerConnections::CViewerConnections(Parts parts, QObject* parent)
    : QObject(parent), m_parts(std::move(parts)) {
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
    // Servoc objects live on their connecting thread, this one; the
    // keep-alive runs here too, so it never races a connection's own calls.
    connect(&m_keepAlive, &QTimer::timeout, this, &CViewerConnections::KeepAliveTick);
    if (m_parts.keepAliveMs > 0) {
        m_keepAlive.start(m_parts.keepAliveMs);
    }
}

CViewerConnections::~CViewerConnections() {
    Close();
}

// ---------------------------------------------------------------- helpers

CServerSession* CViewerConnections::Session(int tab) const {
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

void CViewerConnections::SelectPane(int pane) {
    m_selection = pane >= 0 ? Selection::kPane : Selection::kNone;
    m_nSelectedTab = -1;
    m_nSelectedPlace = pane >= 0 ? pane : -1;
}

void CViewerConnections::SelectLive(int tab, int place) {
    if (Session(tab) == nullptr || place < 0 || place >= CServerSession::kPlaces) {
        ClearSelection();
        return;
    }
    m_selection = Selection::kLive;
    m_nSelectedTab = tab;
    m_nSelectedPlace = place;
}

void CViewerConnections::SelectGate(int tab, int place) {
    if (Session(tab) == nullptr || place < 0 || place >= CServerSession::kPlaces) {
        ClearSelection();
        return;
    }
    m_selection = Selection::kGate;
    m_nSelectedTab = tab;
    m_nSelectedPlace = place;
}

void CViewerConnections::ClearSelection() {
    m_selection = Selection::kNone;
    m_nSelectedTab = -1;
    m_nSelectedPlace = -1;
}

void CViewerConnections::ClearSelectedLive() {
    if (m_selection == Selection::kLive) {
        ClearSelection();
    }
}

int CViewerConnections::SelectedTab() const {
    const bool tile = m_selection == Selection::kLive || m_selection == Selection::kGate;
    return tile ? m_nSelectedTab : -1;
}

int CViewerConnections::SelectedPlace() const {
    const bool tile = m_selection == Selection::kLive || m_selection == Selection::kGate;
    return tile ? m_nSelectedPlace : -1;
}

CServerSession* CViewerConnections::SelectedSession() const {
    return Session(SelectedTab());
}

ISessionWindow* CViewerConnections::SelectedWindow() const {
    if (m_selection != Selection::kLive) {
        return nullptr;
    }
    const CServerSession* s = SelectedSession();
    return s != nullptr ? s->Window(m_nSelectedPlace) : nullptr;
}

CInfoServer* CViewerConnections::SelectedTileServer() const {
    const CServerSession* s = SelectedSession();
    return s != nullptr ? s->m_pServer : nullptr;
}

CInfoServer* CViewerConnections::SelectedChannelServer() const {
    const CServerSession* s = SelectedSession();
    if (s == nullptr) {
        return nullptr;
    }
    if (s->IsVirtual()) {
        const int place = m_nSelectedPlace;
        if (s->m_nRealChannel[static_cast<std::size_t>(place)] == -1) {
            return nullptr;
        }
        // Places of one real server share the connection that the first of
        // them holds; the others' objects never connect.
        const int index = s->ChannelServer(place)->m_nIndex;
        for (int j = 0; j < CServerSession::kPlaces; ++j) {
            const auto slot = static_cast<std::size_t>(j);
            if (s->m_nRealChannel[slot] != -1 && s->m_bShared[slot] == 0 &&
                s->ChannelServer(j)->m_nIndex == index) {
                return s->ChannelServer(j);
            }
        }
        return s->ChannelServer(place);
    }
    return s->m_pServer;
}

int CViewerConnections::SelectedChannel() const {
    const CServerSession* s = SelectedSession();
    if (s == nullptr) {
        return 0;
    }
    const int place = m_nSelectedPlace;
    if (s->IsVirtual()) {
        const int real = s->m_nRealChannel[static_cast<std::size_t>(place)];
        return real != -1 ? real + 1 : 0;
    }
    return place + 1;
}

QString CViewerConnections::IdleTabText(int tab) {
    return QStringLiteral("Server %1").arg(tab + 1);
}

int CViewerConnections::GetSessionState(int session) const {
    const CServerSession* s = Session(session);
    return s != nullptr ? static_cast<int>(s->m_byState.load()) : static_cast<int>(kIdle);
}

QString CViewerConnections::Text(int n) const {
    return m_parts.texts != nullptr ? m_parts.texts->GetAt(n) : UiText(n);
}

QString CViewerConnections::Title(int n, const CInfoServer& server) const {
    QString text = Text(n);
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
        if (s.m_pServer == nullptr && s.m_byState == CServerSession::kIdle &&
            tab != m_nReservedTab) {
            return tab;
        }
    }
    return -1;
}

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
        m_pConnectAfterInfo = server;
        return true;
    }
    const int tab = FindFreeTab();
    if (tab < 0) {
        Notice(Title(kTextConnectTitle, *server), QString(), Text(kTextNoTab1), Text(kTextNoTab2),
               kNoticeMs);
        return false;
    }
    m_parts.shell->SelectTab(tab);
    SetCurrentTab(tab);
    m_pSelectServer = server;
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
        session.m_bEstablished = 1;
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
        if (m_pSelectServer->m_byRight == 0) {
            return;
        }
        if (m_pSelectServer->m_nSession == -1) {
            Connect(m_pSelectServer);
        } else {
            Disconnect(m_pSelectServer);
        }
        return;
    }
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
    if (shown != nullptr) {
        m_parts.shell->CloseCameraMenu();
    }
    m_pSelectServer = server;
    m_pSelectGroup = nullptr;
    if (shown != nullptr) {
        m_parts.shell->SelectTab(shown->m_nTab);
        SetCurrentTab(shown->m_nTab);
    }
    if (server->m_byRight == 0 && server->m_nSession == -1) {
        server->m_byConnectMode = kModeInfo;
        if (!m_pCalls->ServerConnect(*server, this, 1, 0)) {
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
    Connect(server);
}

void CViewerConnections::Disconnect(CInfoServer* server) {
    if (server == nullptr) {
        return;
    }
    const int tab = server->m_nSession;
    CServerSession* session = Session(tab);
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
                if (session->m_nRealChannel[slot] != -1 && session->m_bShared[slot] == 0 &&
                    place.m_nSession != -1) {
                    m_pCalls->ServerCHClose(place);
                }
            }
            ResetObject(*server);
            if (!current) {
                session->CloseChannels();
            }
        } else if (session->m_bEstablished == 1 && !IsGatewayModel(model) &&
                   state == CServerSession::kLive) {
            if (server->m_byType == 0) {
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
            m_pCalls->ServerClose(*server);
            ResetObject(*server);
            session->CloseChannels();
        }
    }

    if (current) {
        CServerSession& cur = *session;
        m_parts.shell->ShowPageLogos();
        m_parts.shell->SetRecordButtonIdle();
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
    for (CInfoServer* server : m_exitClosing) {
        m_pCalls->ServerClose(*server);
        ResetObject(*server);
    }
    m_exitClosing.clear();
    for (auto& session : m_pSession) {
        if (session == nullptr) {
            continue;
        }
        session->StopPump();
        CInfoServer* server = session->m_pServer;
        if (server != nullptr) {
            if (session->IsVirtual()) {
                for (int i = 0; i < CServerSession::kPlaces; ++i) {
                    CInfoServer& place = *session->ChannelServer(i);
                    if (place.m_nSession != -1) {
                        m_pCalls->ServerClose(place);
                        ResetObject(place);
                    }
                }
            } else if (session->m_byState == CServerSession::kGateway) {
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
    if (!HandleNotice(notice->Message(), notice->WParam(), notice->LParam()) &&
        m_parts.otherNotices) {
        m_parts.otherNotices(*notice);
    }
    return true;
}

bool CViewerConnections::HandleNotice(unsigned message, platform::WPARAM wParam,
                                      platform::LPARAM lParam) {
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

void CViewerConnections::OnServerSocket(platform::WPARAM socket, platform::LPARAM lParam) {
    if (m_bClosing || socket == 0) {
        return;
    }
    CInfoServer* found = nullptr;
    if (m_parts.lists != nullptr) {
        for (CInfoServer* server : m_parts.lists->Servers()) {
            if (server->m_hSocket == socket) {
                found = server;
                break;
            }
        }
    }
    // A server the manager deleted is out of the list but still in use by
    // its tab until that tab lets it go: its replies and its reconnects
    // must still be read.
    for (const auto& session : m_pSession) {
        if (found == nullptr && session->m_pServer != nullptr &&
            session->m_pServer->m_hSocket == socket) {
            found = session->m_pServer;
        }
    }
    for (const auto& session : m_pSession) {
        if (found != nullptr) {
            break;
        }
        if (session->m_pServer == nullptr || !session->IsVirtual()) {
            continue;
        }
        for (int i = 0; i < CServerSession::kPlaces; ++i) {
            CInfoServer& place = *session->ChannelServer(i);
            if (session->m_nRealChannel[static_cast<std::size_t>(i)] != -1 &&
                place.m_hSocket == socket) {
                found = &place;
                break;
            }
        }
    }
    const auto value = static_cast<std::uint32_t>(lParam);
    if (found == nullptr || (value >> 16) != 0) {
        return;
    }
    const int event = static_cast<int>(value & 0xFFFFu);
    if (event == kFdRead) {
        m_pCalls->ReceivePacketControl(*found);
    } else if (event == kFdConnect) {
        m_pCalls->SendLogin(*found);
    }
}

void CViewerConnections::OnLoginFail(CInfoServer* server, platform::LPARAM lParam) {
    if (m_bClosing || server == nullptr) {
        return;
    }
    const int tab = server->m_nSession;
    CServerSession* session = Session(tab);
    // Only the tab that shows this very object changes: a place of a
    // virtual server, or an information connection on slot 0, is just reset.
    if (session == nullptr || session->m_pServer != server || session->IsVirtual()) {
        if (server->m_byConnectMode == kModeInfo && server == m_pConnectAfterInfo) {
            // The account was refused: a live connect would be too.
            m_pConnectAfterInfo = nullptr;
        }
        ResetObject(*server);
        return;
    }
    QString message;
    switch (static_cast<int>(lParam & 0xFFFF)) {
        case SERVER_FAIL_ACCOUNT:
            message = Text(165);
            break;
        case SERVER_FAIL_USERS:
            message = Text(166);
            break;
        case SERVER_FAIL_BUSY:
            message = Text(167);
            break;
        case SERVER_FAIL_VERSION:
            message = Text(168);
            break;
        case SERVER_FAIL_SILENT:
            message = Text(169);
            break;
        default:
            break;
    }
    Log(kLogLoginFail, server->m_strName, message);
    Notice(Title(kTextConnectTitle, *server), QString(), message, QString(), kNoticeMs);
    m_parts.shell->SetTabText(tab, IdleTabText(tab));
    session->m_bEstablished = 0;
    session->m_pServer = nullptr;
    session->m_byState = CServerSession::kIdle;
    server->m_nSession = -1;
    server->m_byConnectMode = kModeNone;
}

void CViewerConnections::OnLoginOK(CInfoServer* server, platform::LPARAM /*lParam*/) {
    if (m_bClosing || server == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(*m_pLock);
    LoginOkLocked(server);
}

void CViewerConnections::LoginOkLocked(CInfoServer* server) {
    const WORD model = server->String2Model();
    if (server->m_byConnectMode == kModeInfo) {
        WriteBack(*server, true);
        if (IsCameraModel(model)) {
            m_pCalls->ServerCHClose(*server);
        }
        m_pCalls->ServerClose(*server);
        return;
    }
    if (server->m_byConnectMode == kModeSearch) {
        RenameChannels(*server);
        return;
    }
    const int tab = server->m_nSession;
    CServerSession* session = Session(tab);
    if (session == nullptr || !session->Holds(server)) {
        return;
    }
    const bool current = tab == m_nCurrentTab;
    if (session->IsVirtual()) {
        if (session->m_byState != CServerSession::kLive) {
            return;
        }
        CInfoServer& virt = *session->m_pServer;
        session->ConnectVirtualChannels(server->m_nIndex, server->m_byConnNo);
        session->m_bEstablished = 1;
        session->m_bDisconnected = 0;
        m_parts.shell->SetTabText(tab, virt.m_strName);
        Log(kLogLoginOk, virt.m_strName, QString());
        m_parts.shell->RepaintTree();
        if (current) {
            session->m_bHoldDisplay = 1;
            m_parts.shell->ApplyLayout();
            m_parts.shell->ShowLiveTabControls(tab);
            m_parts.shell->ClearSelectedLiveWindow();
            m_parts.shell->StartHoldTimer();
        }
        return;
    }
    if (session->m_pServer != server || (session->m_byState != CServerSession::kLive &&
                                         session->m_byState != CServerSession::kSearch)) {
        return;
    }
    WriteBack(*server, false);
    RenameChannels(*server);
    session->ConnectLive(server->m_byConnNo, model >= 0x8002 && model <= 0x8FFF);
    session->m_bEstablished = 1;
    session->m_bDisconnected = 0;
    m_parts.shell->SetTabText(tab, server->m_strName);
    Log(kLogLoginOk, server->m_strName, QString());
    m_parts.shell->RepaintTree();
    ApplyLoginLayout(*session, *server, current && session->m_byState == CServerSession::kLive);
    m_parts.shell->ClearSelectedLiveWindow();
}

void CViewerConnections::ApplyLoginLayout(CServerSession& session, CInfoServer& server,
                                          bool current) {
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
    if (!current) {
        if (split != 0) {
            session.m_bySplit = static_cast<std::uint8_t>(split);
        }
        return;
    }
    m_parts.shell->ApplyLayout();
    m_parts.shell->ShowLiveTabControls(session.m_nTab);
    if (split != 0) {
        session.m_bySplit = static_cast<std::uint8_t>(split);
        m_parts.shell->SetSplit(split, 1);
    }
    if (quad) {
        m_parts.shell->EnableSplitButtons(false, false);
        m_parts.shell->EnableRecordButton(false);
    }
}

void CViewerConnections::WriteBack(CInfoServer& server, bool infoConnection) {
    if (m_parts.database == nullptr) {
        return;
    }
    try {
        CDaoServerListSet rs(m_parts.database);
        rs.SetFilter(QStringLiteral("[Index] = ?"), {server.m_nIndex});
        rs.Open();
        if (!rs.IsEOF()) {
            const std::int64_t now = QDateTime::currentSecsSinceEpoch();
            rs.Edit();
            if (rs.m_Right == 0) {
                rs.m_IPType = server.m_byIPType;
                rs.m_IP =
                    (infoConnection && server.m_bySWRUse == 1) ? server.m_strSWRIP : server.m_strIP;
                server.m_strMAC = server.m_strMAC.toUpper();
                rs.m_MAC = server.m_strMAC;
                rs.m_Model = server.m_strModel;
                rs.m_Right = server.m_byRight;
            } else {
                if (infoConnection && server.m_bySWRUse == 1) {
                    rs.m_IP = server.m_strSWRIP;
                }
                rs.m_Right = server.m_byRight;
            }
            rs.m_LastDateTime = now;
            server.m_tLastDateTime = now;
            rs.Update();
            m_parts.shell->UpdateServerImage(&server);
        }
        rs.Close();
    } catch (const CDaoException& e) {
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kServerListTableError, e));
    }
}

void CViewerConnections::RenameChannels(CInfoServer& server) {
    const WORD model = server.String2Model();
    for (int i = 0; i < CServerSession::kPlaces; ++i) {
        auto* record = static_cast<CChannelInfo*>(server.m_pChannel[static_cast<std::size_t>(i)]);
        if (record == nullptr) {
            continue;
        }
        const auto slot = static_cast<std::size_t>(i);
        if (model == 0x8001 && server.m_byNameKind == 0) {
            record->m_strName = FieldText(server.m_szChName[slot], sizeof(server.m_szChName[slot]));
        } else if (model >= 0x8001 && model <= 0x8FFF) {
            record->m_strName =
                WideText(server.m_wszChName[slot], std::size(server.m_wszChName[slot]));
        } else {
            record->m_strName =
                FieldText(server.m_szChNameEx[slot], sizeof(server.m_szChNameEx[slot]));
        }
    }
}

void CViewerConnections::OnServerReconnect(CInfoServer* server, platform::LPARAM /*lParam*/) {
    if (m_bClosing || server == nullptr) {
        return;
    }
    const int tab = OwningTab(server);
    CServerSession* session = Session(tab);
    if (session != nullptr && session->m_byState == CServerSession::kLive) {
        if (session->m_pServer != server && session->IsVirtual()) {
            // One real server of a virtual tab: only its places close, and
            // the pump runs on for the others; its login reconnects them.
            session->CloseVirtualChannels(server->m_nIndex);
        } else {
            session->CloseLive();
        }
    }
    Notice(QStringLiteral("%1 Live %2").arg(server->m_strName, Text(kTextReconnectTitle)),
           Text(kTextReconnect1), Text(kTextReconnect2), QString(), kLongNoticeMs);
    m_pCalls->Reconnect(*server);
}

void CViewerConnections::OnServerDisconnected(CInfoServer* server, platform::LPARAM /*lParam*/) {
    if (m_bClosing || server == nullptr) {
        return;
    }
    const int tab = OwningTab(server);
    CServerSession* session = Session(tab);
    if (session == nullptr) {
        ResetObject(*server);
        return;
    }
    if (session->m_pServer == server) {
        session->m_bDisconnected = 1;
        const bool current = tab == m_nCurrentTab;
        if (current) {
            m_parts.shell->TalkOff();
            m_parts.shell->ResetControlBarIndicators();
        }
        const CServerSession* cur = CurrentSession();
        if (session->m_byState == CServerSession::kLive ||
            (cur != nullptr && cur->m_byState == CServerSession::kSearch)) {
            session->CloseLive();
        }
        return;
    }
    // A place of a virtual server: only that real server's places close.
    session->m_bDisconnected = 1;
    session->CloseVirtualChannels(server->m_nIndex);
    Log(kLogConnectionLost, server->m_strName, QString());
}

void CViewerConnections::OnServerClosed(CInfoServer* server, platform::LPARAM lParam) {
    if (server == nullptr) {
        return;
    }
    const int tab = SlotOf(lParam);
    CServerSession* session = Session(tab);
    if (session == nullptr || session->m_pServer != server || session->IsVirtual()) {
        const bool pending = server->m_byConnectMode == kModeInfo && server == m_pConnectAfterInfo;
        if (pending) {
            m_pConnectAfterInfo = nullptr;
        }
        ResetObject(*server);
        if (pending && !m_bClosing) {
            Connect(server);
        }
        return;
    }
    if (session->m_bEstablished == 1) {
        if (session->m_byState == CServerSession::kLive && tab == m_nCurrentTab) {
            m_parts.shell->TalkOff();
        }
        server->m_byConnectMode = kModeNone;
        session->CloseChannels();
        if (tab == m_nCurrentTab) {
            m_parts.shell->ShowLogoPanes(session->m_bySplit * session->m_bySplit);
        }
    }
    server->m_nSession = -1;
    m_parts.shell->RepaintTree();
}

void CViewerConnections::OnServerEvent(CInfoServer* server, platform::LPARAM lParam) {
    if (m_bClosing || server == nullptr) {
        return;
    }
    const int tab = OwningTab(server);
    if (tab < 0 || tab != m_nCurrentTab) {
        return;
    }
    CServerSession& session = *Session(tab);
    int channel = static_cast<int>(ServerEventChannel(lParam));
    const int state = static_cast<int>(ServerEventState(lParam));
    if (channel >= CServerSession::kPlaces) {
        return;
    }
    if (session.m_pServer == server) {
        if (IsCameraModel(server->String2Model())) {
            channel = 0;
        }
        if (ISessionWindow* wnd = session.Window(channel)) {
            wnd->SetEventDisplay(state == 1);
        }
        m_parts.shell->SetEventIndicator(channel, state);
        return;
    }
    const int place = session.FindPlace(server->m_nIndex, channel);
    if (place >= 0) {
        m_parts.shell->SetEventIndicator(place, state);
    }
}

void CViewerConnections::OnLiveEvent(platform::WPARAM window, platform::LPARAM lParam) {
    for (const auto& session : m_pSession) {
        for (int i = 0; i < CServerSession::kPlaces; ++i) {
            ISessionWindow* wnd = session->Window(i);
            if (wnd == nullptr || wnd->NoticeId() != window) {
                continue;
            }
            if (session->m_nTab != m_nCurrentTab) {
                return;
            }
            const bool on = (lParam & 0x20) != 0;
            wnd->SetEventDisplay(on);
            m_parts.shell->SetEventIndicator(i, on ? 1 : 2);
            return;
        }
    }
}

void CViewerConnections::OnHoldTimer() {
    for (auto& session : m_pSession) {
        session->m_bHoldDisplay = 0;
    }
}

void CViewerConnections::KeepAliveTick() {
    for (auto& session : m_pSession) {
        session->SendLiveChecks();
    }
}
