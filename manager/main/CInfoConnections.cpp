/*
 * Runs short logins that fetch a server's details. StartInfoConnection marks the server and
 * connects, and the rest happens through notices sent to the window and passed to OnNotice. Socket
 * events find their server by socket and send the login or read the answer, while the other
 * notices carry a server pointer that is looked up before use. A good login is stored, shown and
 * closed, and a failed one is reported only for the selected server. The connect mode on the
 * server record shows which kind of connection it has.
 */
#include "manager/main/CInfoConnections.h"

#include "common/CGroupInfo.h"
#include "common/db/CUiStringTable.h"
#include "manager/devices/CGroupPage.h"
#include "manager/devices/CServerEditDlg.h"
#include "manager/devices/CServerInfoPage.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/main/CManagerDlg.h"
#include "manager/main/CManagerTree.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "platform/async_socket.h"

#include <QPushButton>

CInfoConnections::CInfoConnections(CManagerDlg& window) : m_window(window) {}

void CInfoConnections::StartInfoConnection(CInfoServer* server) {
    // Set before connecting, so that a notice about this connection already finds the mode that
    // OnServerClosed tests for.
    server->m_byConnectMode = CONNECT_INFO;
    server->m_byWebState = 0;
    if (!server->ServerConnect(&m_window, 1, 0)) {
        ManagerMessage(&m_window, UiText(190));
    }
}

// A notice can arrive after its server was deleted. The pointer is therefore only compared until
// it matches the selected server or one in the list, and null is returned otherwise.
CInfoServer* CInfoConnections::FindByNotice(platform::WPARAM wParam) const {
    auto* wanted = reinterpret_cast<CInfoServer*>(wParam);
    if (wanted == nullptr) {
        return nullptr;
    }
    if (wanted == m_window.SelectedServer()) {
        return wanted;
    }
    return m_window.Lists().HasServer(wanted) ? wanted : nullptr;
}

// Tries the selected server first, then the list in order. Null means that no known server has
// this socket, and the event is then dropped.
CInfoServer* CInfoConnections::FindBySocket(platform::WPARAM socket) const {
    CInfoServer* selected = m_window.SelectedServer();
    if (selected != nullptr && selected->m_hSocket == socket) {
        return selected;
    }
    for (CInfoServer* s : m_window.Lists().ServerList()) {
        if (s->m_hSocket == socket) {
            return s;
        }
    }
    return nullptr;
}

void CInfoConnections::OnNotice(const platform::NoticeEvent& notice) {
    switch (notice.Message()) {
        case WM_SERVER_SOCKET: {
            CInfoServer* server = FindBySocket(notice.WParam());
            if (server == nullptr) {
                return;
            }
            // The event is in the low 16 bits, so the upper half is masked off before comparing.
            const unsigned event = static_cast<unsigned>(notice.LParam()) & 0xFFFFu;
            // Once connected, the login goes out, and what arrives later is handled by
            // ReceivePacketControl. Other socket events are ignored.
            if (event == platform::FD_CONNECT) {
                server->SendLogin();
            } else if (event == platform::FD_READ) {
                server->ReceivePacketControl();
            }
            return;
        }
        case WM_SERVER_LOGIN_OK:
            // The setup session took its own login before; any other is an
            // information connection, also during setup, and is closed here.
            OnLoginOk(FindByNotice(notice.WParam()));
            return;
        case WM_SERVER_LOGIN_FAIL:
            OnLoginFail(FindByNotice(notice.WParam()), notice.LParam());
            return;
        case WM_SERVER_ADDRESS:
            OnServerAddress(FindByNotice(notice.WParam()));
            return;
        case WM_SERVER_CLOSED:
            OnServerClosed(FindByNotice(notice.WParam()));
            return;
        default:
            return;
    }
}

void CInfoConnections::OnLoginOk(CInfoServer* server) {
    if (server == nullptr) {
        return;
    }
    server->ServerCHClose();
    const CDeviceStore::LoginStore stored = m_window.Store().StoreLogin(server, m_window.Now());
    if (!stored.stored) {
        return;  // another device, or no row: the connection ends by itself
    }
    // The group page on show follows the new details; the page itself stays
    // (the information page of the server just selected is not replaced).
    CGroupInfo* group = m_window.SelectedGroup();
    // The page is refilled only when the store reports a change to announce and the page shows
    // this server's own group, so other groups are not redrawn.
    if (stored.announced && group != nullptr && server->m_pGroup == group &&
        m_window.CurrentPage() == CManagerDlg::kGroupPage) {
        m_window.GroupPage()->Fill(group->m_nIndex);
    }
    m_window.Tree()->SetServerItem(server);
    // Button 1007 acts on the selected server, so only that server's right may change it. It needs
    // a right of exactly 1.
    if (server == m_window.SelectedServer()) {
        m_window.Button(1007)->setEnabled(server->m_byRight == 1);
    }
    // Closed only after the details are stored and the tree item is updated.
    server->ServerClose();
    // Refills the information page only if it shows this very server. This comes after the close,
    // so the page is filled from the record as the close leaves it.
    if (m_window.CurrentPage() == CManagerDlg::kInfoPage &&
        m_window.InfoPage()->Shown() == server) {
        m_window.InfoPage()->Fill(server);
    }
}

void CInfoConnections::OnLoginFail(CInfoServer* server, platform::LPARAM lParam) {
    // A failure of a server that is no longer selected is dropped without a message, and its
    // connect mode is not touched.
    if (server == nullptr || server != m_window.SelectedServer()) {
        return;
    }
    // Setup mode ends only if the server's information was never read.
    if (server->m_bInfoRead == 0 && m_window.IsSetupMode()) {
        m_window.EndSetupMode();
    }
    server->m_byConnectMode = 0;
    // Only the low 16 bits hold the failure code.
    const int code = static_cast<int>(lParam & 0xFFFF);
    int text = 0;
    switch (code) {
        case SERVER_FAIL_ACCOUNT:
            text = 191;
            break;
        case SERVER_FAIL_USERS:
            text = 192;
            break;
        case SERVER_FAIL_BUSY:
            text = 193;
            break;
        case SERVER_FAIL_VERSION:
            text = 194;
            break;
        case SERVER_FAIL_SILENT:
            text = 195;
            break;
        // An unknown code leaves text at 0, and the message then shows the server's name with
        // nothing after the colon.
        default:
            break;
    }
    // With reporting off, both the message and the edit dialog below are skipped. The mode and
    // setup changes above have been made by then.
    if (!m_window.m_bReportLoginFail) {
        return;
    }
    ManagerMessage(&m_window, QStringLiteral("%1 : %2").arg(server->m_strName,
                                                            text != 0 ? UiText(text) : QString()));
    // After an account failure the server's dialog opens at once, so the user can correct the
    // login.
    if (code == SERVER_FAIL_ACCOUNT) {
        CServerEditDlg dlg(&m_window, server, &m_window);
        dlg.exec();
    }
}

void CInfoConnections::OnServerAddress(CInfoServer* server) {
    if (server == nullptr || server != m_window.SelectedServer()) {
        return;
    }
    m_window.Store().StoreRelayAddress(server);
    m_window.InfoPage()->Fill(server);
}

void CInfoConnections::OnServerClosed(CInfoServer* server) {
    // Other connect modes are left alone: only an information connection is reset here.
    if (server != nullptr && server->m_byConnectMode == CONNECT_INFO) {
        server->m_byConnectMode = 0;
    }
}
