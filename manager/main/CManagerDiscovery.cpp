/*
 * Ties the device search to the main window. The constructor fills a set of callbacks through
 * which the search reads the window's state and updates its tree, pages and buttons, then opens
 * the discovery socket and makes the two gateway controls. Both controls report to one link
 * object, which is bound to the search. After that, a search, a monitor connection and a settings
 * block are short forwards to these objects.
 */
#include "manager/main/CManagerDiscovery.h"

#include "common/CGroupInfo.h"
#include "common/db/CUiStringTable.h"
#include "manager/devices/CServerInfoPage.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/discovery/CDiscoveryControlLink.h"
#include "manager/discovery/CLanDiscovery.h"
#include "manager/main/CInfoConnections.h"
#include "manager/main/CManagerDlg.h"
#include "manager/main/CManagerTree.h"
#include "manager/setup/CManagerSetup.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/ZelkControls/CZelkDiscoveryCtrl.h"
#include "outside/ZelkControls/CZelkMonitorCtrl2.h"

#include <QPushButton>

CManagerDiscovery::CManagerDiscovery(CManagerDlg& window, CInfoConnections& info) {
    CManagerDlg* w = &window;
    CLanDiscovery::Hooks h;
    // Held by reference, so the information connections must outlive the search; the window
    // declares them before its discovery member and so destroys them after it.
    h.startInfo = [&info](CInfoServer* s) { info.StartInfoConnection(s); };
    h.addTreeItem = [w](CInfoServer* s) {
        w->Tree()->AddServerItem(s);
        w->Tree()->ExpandGroupOf(s);
    };
    h.serverChanged = [w](CInfoServer* s) { w->Tree()->SetServerItem(s); };
    // Redraws the group page only when it is on screen and shows this very group; a null group or
    // another one changes nothing.
    h.groupChanged = [w](CGroupInfo* g) {
        if (g != nullptr && g == w->SelectedGroup() &&
            w->CurrentPage() == CManagerDlg::kGroupPage) {
            w->ShowGroup();
        }
    };
    h.monitorLoggedIn = [w](CInfoServer* s) {
        w->Button(1007)->setEnabled(false);
        if (s == w->SelectedServer() && w->CurrentPage() == CManagerDlg::kInfoPage) {
            w->InfoPage()->Fill(s);
        }
    };
    h.message = [w](const QString& text) { ManagerMessage(w, text); };
    h.notify = [w](int kind, int action, int index) { w->NotifyViewer(kind, action, index); };
    h.settingsTaken = [w] { w->Setup()->Session().OnDiscoveryAck(); };
    h.uiText = [](int n) { return UiText(n); };
    h.loginId = [w] { return w->DefaultLoginId(); };
    h.loginPw = [w](std::uint16_t model) { return w->DefaultLoginPw(model); };
    h.now = [w] { return w->Now(); };
    m_pDiscovery = std::make_unique<CLanDiscovery>(window.Store(), std::move(h));
    // Without the socket the search finds no device; it still runs the
    // information connections. Say why once.
    if (!m_pDiscovery->Open(&window)) {
        qWarning("%s", qUtf8Printable(m_pDiscovery->Socket().Error()));
    }
    // The callback reads the monitor control when it runs, not when it is made, so the link can be
    // built before that control exists. The controls need the link first, for SetEvents.
    m_pControlLink = std::make_unique<CDiscoveryControlLink>(
        *m_pDiscovery, [this] { m_pMonitorCtrl->Disconnect(); });
    m_pDiscoveryCtrl = std::make_unique<CZelkDiscoveryCtrl>();
    m_pDiscoveryCtrl->SetEvents(m_pControlLink.get());
    m_pMonitorCtrl = std::make_unique<CZelkMonitorCtrl2>();
    m_pMonitorCtrl->SetEvents(m_pControlLink.get());
}

// Defined here, where the member types are complete, because the header only declares them.
// Members go in reverse order: the controls before the link they report to, the link before the
// search.
CManagerDiscovery::~CManagerDiscovery() = default;

void CManagerDiscovery::Search() {
    m_pDiscovery->StartSearch();
    // Gateways answer the discovery control (port, -, seconds, -, -).
    if (!m_pDiscoveryCtrl->Search(8404, 4, 4, 65535, 65535)) {
        qWarning("%s", qUtf8Printable(m_pDiscoveryCtrl->Error()));
    }
}

void CManagerDiscovery::MonitorConnect(CInfoServer* server) {
    if (server == nullptr) {
        return;
    }
    // Set before Connect, so that an event raised while connecting already finds its server.
    m_pControlLink->SetMonitorServer(server);
    m_pMonitorCtrl->Connect(server->m_strIP, static_cast<short>(server->m_nPort),
                            server->m_strLoginID, server->m_strLoginPW);
}

bool CManagerDiscovery::SendSettings(const QByteArray& block, CInfoServer* server) {
    return m_pDiscovery->SendSettings(block, server);
}
