#include "viewer/channels/CPaneSelection.h"

#include "gatewnd/CKVXGateWnd.h"
#include "gatewnd/GateNotices.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "outside/Servoc/CInfoServer.h"
#include "uictrl/CImageView.h"
#include "uictrl/CMenuXP.h"
#include "viewer/channels/CPaneMenu.h"
#include "viewer/channels/IControlBar.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/ISessionWindow.h"
#include "viewer/session/IViewerShell.h"

#include <QCursor>
#include <QDateTime>
#include <QWidget>

namespace {

constexpr int kPanes = 18;
constexpr int kPlaces = CServerSession::kPlaces;
using Kind = CViewerConnections::Selection;

}  // namespace

CPaneSelection::CPaneSelection(QWidget* owner, CViewerConnections& connections, IViewerShell& shell,
                               Hooks hooks)
    : m_pOwner(owner), m_connections(connections), m_shell(shell), m_hooks(std::move(hooks)) {}

bool CPaneSelection::HandleNotice(unsigned message, platform::WPARAM wParam,
                                  platform::LPARAM lParam) {
    switch (message) {
        case WM_IMAGEVIEW_CLICK:
            OnImageViewClick(wParam, lParam);
            return true;
        case WM_LIVE_CLICK:
            OnLiveClick(wParam, lParam);
            return true;
        case WM_GATE_CLICK:
            OnGateClick(wParam, lParam);
            return true;
        case WM_LIVE_ZOOM:
            OnLiveZoom(wParam, lParam);
            return true;
        case WM_DESELECT_CHANNEL:
            DeselectChannel();
            return true;
        default:
            return false;
    }
}

IControlBar* CPaneSelection::Bar() const {
    return m_hooks.controlBar ? m_hooks.controlBar() : nullptr;
}

CKVXLiveWnd* CPaneSelection::SelectedLive() const {
    ISessionWindow* w = m_connections.SelectedWindow();
    return w != nullptr ? w->LiveWnd() : nullptr;
}

CKVXGateWnd* CPaneSelection::SelectedGate() const {
    if (m_connections.SelectedKind() != Kind::kGate || !m_hooks.gateWindow) {
        return nullptr;
    }
    return m_hooks.gateWindow(m_connections.SelectedTab(), m_connections.SelectedPlace());
}

CImageView* CPaneSelection::SelectedPane() const {
    const int pane = m_connections.SelectedPane();
    return pane >= 0 && m_hooks.paneView ? m_hooks.paneView(pane) : nullptr;
}

int CPaneSelection::LivePlaceOf(platform::WPARAM window) const {
    const CServerSession* s = m_connections.CurrentSession();
    for (int p = 0; s != nullptr && p < kPlaces; ++p) {
        if (const ISessionWindow* w = s->Window(p); w != nullptr && w->NoticeId() == window) {
            return p;
        }
    }
    return -1;
}

int CPaneSelection::GatePlaceOf(platform::WPARAM window) const {
    const int tab = m_connections.CurrentTab();
    for (int p = 0; m_hooks.gateWindow && p < kPlaces; ++p) {
        if (reinterpret_cast<platform::WPARAM>(m_hooks.gateWindow(tab, p)) == window) {
            return p;
        }
    }
    return -1;
}

int CPaneSelection::PaneOf(platform::WPARAM view) const {
    for (int p = 0; m_hooks.paneView && p < kPanes; ++p) {
        if (reinterpret_cast<platform::WPARAM>(m_hooks.paneView(p)) == view) {
            return p;
        }
    }
    return -1;
}

void CPaneSelection::DropLive() {
    if (m_connections.SelectedKind() != Kind::kLive) {
        return;
    }
    if (CKVXLiveWnd* tile = SelectedLive()) {
        if (tile->m_bFilePlay != 0) {
            if (IControlBar* bar = Bar()) {
                bar->InitRecordTime();
            }
        }
        tile->DeselectChannel();
    }
    m_connections.ClearSelection();
}

void CPaneSelection::DropGate() {
    if (m_connections.SelectedKind() != Kind::kGate) {
        return;
    }
    if (CKVXGateWnd* gate = SelectedGate()) {
        gate->DeselectChannel();
    }
    m_connections.ClearSelection();
}

void CPaneSelection::DropPane() {
    if (m_connections.SelectedKind() != Kind::kPane) {
        return;
    }
    if (CImageView* view = SelectedPane()) {
        view->NotSelectImage();
    }
    m_connections.ClearSelection();
}

void CPaneSelection::ClearSelection() {
    DropLive();
    DropGate();
    DropPane();
}

void CPaneSelection::OnImageViewClick(platform::WPARAM view, platform::LPARAM kind) {
    const int pane = PaneOf(view);
    if (pane < 0) {
        return;
    }
    if (m_hooks.hideTooltip) {
        m_hooks.hideTooltip();
    }
    DropLive();
    DropGate();
    if (m_connections.SelectedPane() != pane) {
        DropPane();
        m_connections.SelectPane(pane);
    }
    if (m_hooks.refreshPanel) {
        m_hooks.refreshPanel();
    }
    if (kind == 1) {
        ShowMenu(false);
    }
}

void CPaneSelection::SkinActionButtons(CKVXLiveWnd& tile) {
    if (!m_hooks.setButtonBitmaps || !m_hooks.enableButton) {
        return;
    }
    const CServerSession* s = m_connections.CurrentSession();
    if (tile.m_bDoubleSize != 0) {
        m_hooks.setButtonBitmaps(1202, 521, 521, 523);
    } else {
        m_hooks.setButtonBitmaps(1202, 522, 521, 523);
    }
    m_hooks.enableButton(1202, s != nullptr && s->m_bySplit != 1);
    m_hooks.enableButton(1203, true);
    m_hooks.enableButton(1204, true);
    if (tile.GetInvert()) {
        m_hooks.setButtonBitmaps(1205, 518, 518, 520);
    } else {
        m_hooks.setButtonBitmaps(1205, 519, 518, 520);
    }
    m_hooks.enableButton(1205, true);
    m_hooks.enableButton(1201, true);
}

void CPaneSelection::ShowFilePosition(CKVXLiveWnd& tile) {
    IControlBar* bar = Bar();
    if (bar != nullptr) {
        bar->SetRecordTime(tile.m_byRecordTime.data());
    }
    const std::uint32_t last = tile.m_tLastFrame;
    if (last == 0) {
        return;
    }
    const QDateTime t = QDateTime::fromSecsSinceEpoch(last);
    const int minute = t.time().minute();
    if (bar != nullptr) {
        bar->SetRecordPosition((minute % 10) * 60 + t.time().second());
    }
    if (m_hooks.playStatus) {
        m_hooks.playStatus(
            QString::asprintf("%s %02d:%d0:00", qPrintable(t.date().toString(u"yyyy-MM-dd")),
                              t.time().hour(), minute / 10),
            QString::asprintf("%d CH, %s", tile.m_nChannel.load(),
                              qPrintable(t.time().toString(u"HH:mm:ss"))));
    }
}

void CPaneSelection::OnLiveClick(platform::WPARAM window, platform::LPARAM kind) {
    const int place = LivePlaceOf(window);
    if (place < 0) {
        return;
    }
    if (m_hooks.hideTooltip) {
        m_hooks.hideTooltip();
    }
    DropPane();
    DropGate();
    const int tab = m_connections.CurrentTab();
    const bool already = m_connections.SelectedKind() == Kind::kLive &&
                         m_connections.SelectedTab() == tab &&
                         m_connections.SelectedPlace() == place;
    if (!already) {
        DropLive();
        m_connections.SelectLive(tab, place);
        CKVXLiveWnd* tile = SelectedLive();
        if (tile != nullptr) {
            // The tile draws its own border when clicked; one selected from
            // here draws it too.
            tile->SelectChannel();
            if (tile->m_bLive == 0) {
                SkinActionButtons(*tile);
            }
        }
        if (m_hooks.refreshPanel) {
            m_hooks.refreshPanel();
        }
        if (tile != nullptr && tile->m_bFilePlay != 0) {
            ShowFilePosition(*tile);
        }
    }
    if (kind == 1) {
        ShowMenu(false);
    }
}

void CPaneSelection::OnGateClick(platform::WPARAM window, platform::LPARAM kind) {
    const int place = GatePlaceOf(window);
    if (place < 0) {
        return;
    }
    if (m_hooks.hideTooltip) {
        m_hooks.hideTooltip();
    }
    DropPane();
    DropLive();
    const int tab = m_connections.CurrentTab();
    const bool already = m_connections.SelectedKind() == Kind::kGate &&
                         m_connections.SelectedTab() == tab &&
                         m_connections.SelectedPlace() == place;
    if (!already) {
        DropGate();
        m_connections.SelectGate(tab, place);
        if (CKVXGateWnd* gate = SelectedGate()) {
            gate->SelectChannel();
        }
        if (m_hooks.refreshPanel) {
            m_hooks.refreshPanel();
        }
    }
    if (kind == 1) {
        ShowMenu(true);
    }
}

void CPaneSelection::OnLiveZoom(platform::WPARAM window, platform::LPARAM mode) {
    const ISessionWindow* w = m_connections.SelectedWindow();
    const CServerSession* s = m_connections.CurrentSession();
    if (w == nullptr || w->NoticeId() != window || s == nullptr || s->m_bySplit == 1 ||
        m_connections.SelectedTab() != m_connections.CurrentTab()) {
        return;
    }
    if (m_hooks.zoomPlace) {
        m_hooks.zoomPlace(m_connections.SelectedPlace(), static_cast<int>(mode));
    }
    if (m_hooks.refreshPanel) {
        m_hooks.refreshPanel();
    }
}

void CPaneSelection::DeselectChannel() {
    if (m_connections.SelectedKind() != Kind::kLive) {
        return;
    }
    if (CKVXLiveWnd* tile = SelectedLive()) {
        tile->DeselectChannel();
    }
    m_connections.ClearSelection();
}

CPaneMenuModel::Facts CPaneSelection::Facts() const {
    CPaneMenuModel::Facts f;
    const CServerSession* cur = m_connections.CurrentSession();
    if (cur == nullptr) {
        return f;
    }
    f.currentTab = m_connections.CurrentTab();
    for (int t = 0; t < static_cast<int>(f.tabs.size()); ++t) {
        const CServerSession* s = m_connections.Session(t);
        auto& tab = f.tabs[static_cast<std::size_t>(t)];
        tab.state = s != nullptr ? static_cast<int>(s->m_byState.load()) : 0;
        tab.serverName =
            s != nullptr && s->m_pServer != nullptr ? s->m_pServer->m_strName : QString();
    }
    if (cur->m_pServer != nullptr) {
        f.model = cur->m_pServer->String2Model();
        f.quad = cur->m_pServer->m_byQuad != 0;
    }
    f.virtualServer = cur->IsVirtual();
    f.pause = cur->m_bPause != 0;
    f.record = cur->m_bRecord != 0;
    f.lineOff = cur->m_bLineOff != 0;
    f.keyFrameOnly = cur->m_bKeyFrameOnly != 0;
    f.split = cur->m_bySplit;
    const bool onTab = m_connections.SelectedTab() == f.currentTab;
    if (CKVXLiveWnd* tile = SelectedLive(); tile != nullptr && onTab) {
        f.liveSelected = true;
        f.live.live = tile->m_bLive != 0;
        f.live.doubleSize = tile->m_bDoubleSize != 0;
        f.live.invert = tile->GetInvert();
        f.live.pause = tile->m_bPause != 0;
        f.live.recordOn = tile->m_bRecordOn != 0;
        f.live.lineOff = tile->m_bLineOff != 0;
        f.live.iFrameOnly = tile->m_bIFrameOnly != 0;
    }
    if (CKVXGateWnd* gate = SelectedGate(); gate != nullptr && onTab) {
        f.gateSelected = true;
        f.gatePaused = gate->GetPause();
    }
    f.fullScreen = m_hooks.fullScreen && m_hooks.fullScreen();
    f.sequencing = m_hooks.sequencing && m_hooks.sequencing();
    return f;
}

std::vector<PaneMenuItem> CPaneSelection::MenuModel(bool gateway) const {
    const CPaneMenuModel::Facts f = Facts();
    return gateway ? CPaneMenuModel::BuildGatewayMenu(f) : CPaneMenuModel::BuildLiveMenu(f);
}

void CPaneSelection::ShowMenu(bool gateway) {
    if (m_connections.CurrentSession() == nullptr) {
        return;
    }
    const QPoint at = QCursor::pos();
    if (m_hooks.hideTooltip) {
        m_hooks.hideTooltip();
    }
    std::unique_ptr<CMenuXP> menu = CPaneMenu::Make(MenuModel(gateway), m_pOwner);
    if (m_hooks.menuShown) {
        m_hooks.menuShown(*menu, gateway);
    }
    const std::uint32_t id = menu->TrackPopupMenu(at);
    menu.reset();
    // What the menu covered is drawn again.
    if (m_pOwner != nullptr) {
        m_pOwner->update();
    }
    if (id != 0 && m_hooks.command) {
        m_hooks.command(static_cast<int>(id));
    }
}

void CPaneSelection::RunCloseCommand() {
    CServerSession* s = m_connections.CurrentSession();
    if (s == nullptr) {
        return;
    }
    const int state = s->m_byState;
    if (state == CServerSession::kIdle) {
        return;
    }
    if (state < 5 || state > 10) {
        m_connections.Disconnect(s->m_pServer);
        return;
    }
    // A playback of files: its windows close here, no server is involved.
    s->CloseChannels();
    DropLive();
    if (m_hooks.refreshPanel) {
        m_hooks.refreshPanel();
    }
    m_shell.ShowLogoPanes(s->m_bySplit * s->m_bySplit);
    if (m_hooks.setButtonBitmaps) {
        m_hooks.setButtonBitmaps(1078, 264, 265, 0);
    }
    s->StopPump();
    m_shell.ShowChannelPanel();
    if (IControlBar* bar = Bar()) {
        bar->EnableChannelButtons(0, 16);
        bar->ShowPage(0, 0, 16);
        bar->SetLiveMode(1, 0);
    }
    m_shell.SetTabText(s->m_nTab, CViewerConnections::IdleTabText(s->m_nTab));
}

void CPaneSelection::OnTileLine() {
    CKVXLiveWnd* tile = SelectedLive();
    if (tile == nullptr || tile->m_bLive == 0) {
        return;
    }
    tile->SetCHCmd(
        tile->m_bLineOff != 0 ? CServerSession::kCodeLineOn : CServerSession::kCodeLineOff, false,
        0);
}
