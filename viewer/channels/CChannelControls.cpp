/*
 * Wires the channel panel and the channel actions to the main window through the functions in
 * Host. The constructor makes the tile adapters first, then the panel, then the actions, because
 * each later part uses the earlier ones. A click in the panel goes through ChannelAction to the
 * actions, and these come back through hooks that swap places, skin buttons, measure rectangles or
 * show the tooltip. Most hooks test their Host function or pointer first, so a part the host
 * leaves out does nothing.
 */
#include "viewer/channels/CChannelControls.h"

#include "common/CGroupInfo.h"
#include "common/db/CUiStringTable.h"
#include "outside/Servoc/CInfoServer.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CToolTipWnd.h"
#include "viewer/channels/CChannelPanelDlg.h"
#include "viewer/channels/CChannelTileAdapters.h"
#include "viewer/channels/CServocChannelCalls.h"
#include "viewer/main/CStatvfsDiskSpace.h"
#include "viewer/ptz/CCameraMenuDlg.h"

#include <QWidget>

CChannelControls::CChannelControls(Host host, IChannelCalls* calls, const IDiskSpace* disk)
    : m_host(std::move(host)) {
    // The panel state keeps the bare pointer, so default calls are owned here, while an object
    // passed in stays the caller's and must outlive its use.
    if (calls == nullptr) {
        m_ownCalls = std::make_unique<CServocChannelCalls>();
        calls = m_ownCalls.get();
    }
    if (disk == nullptr) {
        m_ownDisk = std::make_unique<CStatvfsDiskSpace>();
        disk = m_ownDisk.get();
    }
    m_pDisk = disk;
    m_pTiles = std::make_unique<CChannelTileAdapters>(m_host.window);
    auto live = [this] {
        return m_pTiles->Live(m_host.selectedLive ? m_host.selectedLive() : nullptr);
    };
    auto gate = [this] {
        return m_pTiles->Gate(m_host.selectedGate ? m_host.selectedGate() : nullptr);
    };

    CChannelPanelState::Sources sources;
    sources.selectedLive = live;
    sources.selectedGate = gate;
    sources.currentSession = m_host.currentSession;
    sources.session = m_host.session;
    sources.servers = m_host.servers;
    // Without a place the panel gets no parent and becomes a window of its own.
    QWidget* place = m_host.pane ? m_host.pane(CChannelActions::Pane::Channel) : nullptr;
    m_pPanel = new CChannelPanelDlg(std::move(sources), calls, place);
    m_pPanel->move(0, 0);
    // Shown inside its place; the place itself comes and goes.
    m_pPanel->show();

    CChannelActions::Hooks hooks;
    hooks.selectedLive = live;
    hooks.selectedGate = gate;
    hooks.currentSession = m_host.currentSession;
    hooks.servers = m_host.servers;
    hooks.groupName = [](const CInfoServer& server) {
        const auto* group = static_cast<const CGroupInfo*>(server.m_pGroup);
        return group != nullptr ? group->m_strName : QString();
    };
    hooks.text = [](int n) { return UiText(n); };
    hooks.showPane = [this](CChannelActions::Pane pane, bool show) { ShowPane(pane, show); };
    hooks.refreshCameraMenu = [this] {
        QWidget* menuPlace = m_host.pane ? m_host.pane(CChannelActions::Pane::CameraMenu) : nullptr;
        if (auto* menu = menuPlace != nullptr ? menuPlace->findChild<CCameraMenuDlg*>() : nullptr) {
            menu->OpenDeviceMenu();
        }
    };
    hooks.devicePanel = m_host.devicePanel;
    // Reads m_host.print at the time of the call, so a hook given later through SetPrintHook still
    // takes effect.
    hooks.print = [this] {
        if (m_host.print) {
            m_host.print();
        }
    };
    hooks.showTooltip = [this](const QPoint& at, const QString& markup, bool raised) {
        ShowTooltip(at, markup, raised);
    };
    hooks.fullScreen = m_host.fullScreen;
    hooks.screenHeight = m_host.screenHeight;
    hooks.setButtonBitmaps = [this](int id, unsigned normal, unsigned selected, unsigned disabled) {
        if (CSkinButton* b = m_host.button ? m_host.button(id) : nullptr) {
            b->LoadBitmaps(normal, selected, 0, disabled);
            b->update();
        }
    };
    hooks.buttonRect = [this](int id) {
        CSkinButton* b = m_host.button ? m_host.button(id) : nullptr;
        if (b == nullptr) {
            return QRect();
        }
        // mapTo needs an ancestor, so a button outside the window falls back to its position in
        // its own parent. A button at (5, 3) in a bar at (100, 0) of the window gives (105, 3).
        const QPoint origin = m_host.window != nullptr && m_host.window->isAncestorOf(b)
                                  ? b->mapTo(m_host.window, QPoint(0, 0))
                                  : b->pos();
        return QRect(origin, b->size());
    };
    hooks.recordFolder = m_host.recordFolder;
    hooks.diskSpace = [this](const QString& folder) {
        std::optional<CChannelActions::Hooks::DiskBytes> bytes;
        if (const auto size = m_pDisk->Query(folder)) {
            bytes = CChannelActions::Hooks::DiskBytes{size->total, size->available};
        }
        return bytes;
    };
    // The actions keep the address of the panel's state, so the panel must exist first. The click
    // handler comes last because it goes through m_pActions.
    m_pActions = std::make_unique<CChannelActions>(std::move(hooks), &m_pPanel->State());
    m_pPanel->SetActionHandler([this](int action, int flag) { ChannelAction(action, flag); });
}

// Defined here because the header only forward declares the owned types, and unique_ptr needs them
// complete to delete them.
CChannelControls::~CChannelControls() = default;

void CChannelControls::ShowPane(CChannelActions::Pane pane, bool show) {
    QWidget* place = m_host.pane ? m_host.pane(pane) : nullptr;
    if (place == nullptr) {
        return;
    }
    if (show) {
        // The PTZ panel and the camera menu wait hidden inside their places;
        // they come out with them.
        for (QWidget* child : place->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Child dialogs that are windows of their own are left as they are.
            if (!child->isWindow()) {
                child->show();
            }
        }
        place->show();
        place->raise();
    } else {
        place->hide();
    }
}

void CChannelControls::ShowTooltip(const QPoint& at, const QString& markup, bool raised) {
    CToolTipWnd* tip = m_host.tooltip;
    if (tip == nullptr) {
        return;
    }
    if (raised) {
        // Qt hides a visible widget when its window flags change, so this has to come before the
        // tip is shown.
        tip->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    tip->SetDirection(3);
    tip->ShowHelpTooltip(at, markup);
}
