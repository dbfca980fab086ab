/*
 * Turns what the connections ask of a main window into printed lines and a grid of live tiles.
 * Notices come in through one event filter on two objects: those for the connections are printed
 * and passed on, while those for the view stop here, with only the live event handed over. Tab and
 * split changes are stored first and then end in ApplyLayout, which works out each tile afresh
 * from the current session. Attach has to come before those changes have any effect.
 */
#include "tools/sessionhost/SessionHostShell.h"

#include "livewnd/pipeline/LiveNotices.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "viewer/lists/IServerTreeCtrl.h"
#include "viewer/lists/ServerTreeLook.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/ISessionWindow.h"

#include <QTimer>
#include <QWidget>

#include <cstdio>

void SessionHostShell::Print(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

SessionHostShell::SessionHostShell(QWidget* view) : m_pView(view) {
    // The live windows post their notices to the view.
    m_pView->installEventFilter(this);
}

// The connections are given this shell when they are made, so they can only be handed over
// afterwards. Until then the tab, split and layout calls return without doing anything.
void SessionHostShell::Attach(CViewerConnections* connections) {
    m_pConn = connections;
    m_pConn->installEventFilter(this);
}

QString SessionHostShell::NoticeName(unsigned message) {
    switch (message) {
        case WM_SERVER_DISCONNECTED:
            return QStringLiteral("DISCONNECTED");
        case WM_SERVER_CLOSED:
            return QStringLiteral("CLOSED");
        case WM_SERVER_ADDRESS:
            return QStringLiteral("ADDRESS");
        case WM_SERVER_SOCKET:
            return QStringLiteral("SOCKET");
        case WM_SERVER_LOGIN_FAIL:
            return QStringLiteral("LOGIN_FAIL");
        case WM_SERVER_LOGIN_OK:
            return QStringLiteral("LOGIN_OK");
        case WM_SERVER_RECONNECT:
            return QStringLiteral("RECONNECT");
        case WM_SERVER_EVENT:
            return QStringLiteral("EVENT");
        case WM_LIVE_EVENT:
            return QStringLiteral("LIVE_EVENT");
        // PrintNotice lets a whole range of numbers through, so one without a name still gives a
        // readable line: 255 would come out as 0xff.
        default:
            return QStringLiteral("0x%1").arg(message, 0, 16);
    }
}

bool SessionHostShell::eventFilter(QObject* watched, QEvent* event) {
    platform::NoticeEvent* notice = platform::AsNotice(event);
    if (notice == nullptr || m_pConn == nullptr) {
        return QObject::eventFilter(watched, event);
    }
    // The filter runs before the connections get the notice, so its line comes ahead of what they
    // print while handling it.
    if (watched == m_pConn) {
        PrintNotice(notice->Message(), notice->WParam(), notice->LParam());
        return false;  // the connections handle it
    }
    // A live window's notice: the event goes to the connections, the others
    // (audio, clicks, picture details) are dropped with their blocks.
    if (notice->Message() == WM_LIVE_EVENT) {
        m_pConn->HandleNotice(notice->Message(), notice->WParam(), notice->LParam());
    }
    return true;
}

void SessionHostShell::PrintNotice(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message < platform::WM_USER + 998 || message > platform::WM_USER + 1408) {
        return;
    }
    const CInfoServer* server = nullptr;
    // This notice carries a socket in wParam, the others the server's address. The session's own
    // server is tried before its channel servers, and the first match ends both loops; without
    // one, server and tab print as -1.
    if (message == WM_SERVER_SOCKET) {
        for (int tab = 0; tab < CViewerConnections::kTabs && server == nullptr; ++tab) {
            const CServerSession* s = m_pConn->Session(tab);
            if (s->m_pServer != nullptr && s->m_pServer->m_hSocket == wParam) {
                server = s->m_pServer;
            }
            for (int i = 0; i < CServerSession::kPlaces && server == nullptr; ++i) {
                if (s->ChannelServer(i)->m_hSocket == wParam) {
                    server = s->ChannelServer(i);
                }
            }
        }
    } else {
        server = reinterpret_cast<const CInfoServer*>(wParam);
    }
    const int index = server != nullptr ? server->m_nIndex : -1;
    const int tab = server != nullptr ? server->m_nSession : -1;
    // Counted per index, since the program waits at the end until each index has closed as often
    // as it was open: one open on two tabs needs two entries.
    if (message == WM_SERVER_CLOSED) {
        m_closed.insert(index);
    }
    Print(QStringLiteral("notice %1 server=%2 tab=%3 lparam=0x%4")
              .arg(NoticeName(message))
              .arg(index)
              .arg(tab)
              .arg(static_cast<quint32>(lParam), 0, 16));
}

void SessionHostShell::SetTabText(int tab, const QString& text) {
    Print(QStringLiteral("tabtext %1 %2").arg(tab).arg(text));
}

void SessionHostShell::SelectTab(int tab) {
    if (m_pConn == nullptr || m_pConn->Session(tab) == nullptr) {
        return;
    }
    for (int t = 0; t < CViewerConnections::kTabs; ++t) {
        if (t != tab) {
            m_pConn->Session(t)->HideWindows();
        }
    }
    // Must precede ApplyLayout, which lays out whichever session is current.
    m_pConn->SetCurrentTab(tab);
    Print(QStringLiteral("tab %1").arg(tab));
    ApplyLayout();
}

void SessionHostShell::ShowNotice(const QString& title, const QString& line1, const QString& line2,
                                  const QString& line3, int /*ms*/) {
    Print(QStringLiteral("shown %1 | %2 | %3 | %4").arg(title, line1, line2, line3));
}

void SessionHostShell::ApplyLayout() {
    if (m_pConn == nullptr) {
        return;
    }
    CServerSession& session = *m_pConn->CurrentSession();
    // SetSplit stores its value unchecked; the clamp keeps the divisions below from a zero split.
    const int split = std::clamp<int>(session.m_bySplit, 1, 4);
    const int first = session.m_nPage;
    const int count = session.m_nCount;
    const bool live = session.m_byState == CServerSession::kLive;
    for (int i = 0; i < CServerSession::kPlaces; ++i) {
        ISessionWindow* wnd = session.Window(i);
        if (wnd == nullptr) {
            continue;
        }
        const int cell = i - first;
        // The mask bit goes by place, not by cell, so a place that is masked out leaves its cell
        // empty and the later ones do not move up.
        const bool visible = session.m_pServer != nullptr && cell >= 0 && cell < split * split &&
                             i < count && (session.m_wChannelMask & (1u << i)) != 0;
        if (!visible) {
            wnd->Show(false);
            continue;
        }
        // Multiplying before dividing puts off the rounding: with split 3, cell 4 is column 1, row
        // 1, at x = 1408 / 3 = 469 and y = 960 / 3 = 320.
        const int x = (cell % split) * kCellWidth * 4 / split;
        const int y = (cell / split) * kCellHeight * 4 / split;
        wnd->SetShowRect(x, y, kCellWidth * 4 / split - 1, kCellHeight * 4 / split - 1, 0);
        wnd->Show(true);
        if (live && session.m_bPause == 0 && wnd->IsConnected()) {
            wnd->SetPause(false);
        }
    }
}

// firstPlace counts from 1, m_nPage from 0: split 2 with first place 5 shows places 4 to 7 in
// cells 0 to 3.
void SessionHostShell::SetSplit(int split, int firstPlace) {
    if (m_pConn == nullptr) {
        return;
    }
    CServerSession& session = *m_pConn->CurrentSession();
    session.m_bySplit = static_cast<std::uint8_t>(split);
    session.m_nPage = firstPlace - 1;
    ApplyLayout();
}

void SessionHostShell::SetEventIndicator(int place, int state) {
    Print(QStringLiteral("indicator %1 %2").arg(place).arg(state));
}

void SessionHostShell::StartHoldTimer() {
    // With the connections as context object, Qt drops the call if they are destroyed within the
    // second.
    QTimer::singleShot(1000, m_pConn, [conn = m_pConn] { conn->OnHoldTimer(); });
}

void SessionHostShell::UpdateServerImage(CInfoServer* server) {
    const int image = ServerTreeImageOf(*server);
    // Without a tree or an item the image is still printed.
    if (m_pTree != nullptr && server->m_hTreeItem != nullptr) {
        m_pTree->SetItemImage(server->m_hTreeItem, image);
    }
    Print(QStringLiteral("image %1 %2").arg(server->m_nIndex).arg(image));
}
