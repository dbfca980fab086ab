// The selected channel's controls put together for the main window: the
// channel panel (dialog 394) in the panel area, the channel actions behind
// it, the main window's action and toggle buttons, and the two information
// tooltips. The main window makes one, tells it where things are (Host),
// and passes on its commands and the tiles' format and codec notices.
#pragma once

#include "platform/notice.h"
#include "viewer/channels/CChannelActions.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CChannelPanelDlg;
class CChannelTileAdapters;
class CInfoServer;
class CKVXGateWnd;
class CKVXLiveWnd;
class CServerSession;
class CSkinButton;
class CToolTipWnd;
class IChannelCalls;
class IDiskSpace;
class QWidget;

class CChannelControls {
public:
    struct Host {
        // The main window: its client area is where tiles, buttons and
        // tooltips are measured.
        QWidget* window = nullptr;
        std::function<CKVXLiveWnd*()> selectedLive;
        std::function<CKVXGateWnd*()> selectedGate;
        std::function<CServerSession*()> currentSession;
        std::function<CServerSession*(int tab)> session;
        std::function<std::vector<CInfoServer*>()> servers;
        // The panel area's places: the channel panel's, the PTZ panel's and
        // the camera menu's.
        std::function<QWidget*(CChannelActions::Pane)> pane;
        std::function<CSkinButton*(int id)> button;
        CToolTipWnd* tooltip = nullptr;
        std::function<bool()> fullScreen;
        std::function<int()> screenHeight;
        std::function<QString()> recordFolder;
        // Action 9 (the printing area's dialog).
        std::function<void()> print;
        // Actions 4 and 5: when set, the owner of the PTZ panel and the
        // camera menu swaps them with the channel panel; otherwise the
        // places are swapped here.
        std::function<void(int action, int flag)> devicePanel;
    };

    // calls: null for the Servoc calls. disk: null for the system's.
    explicit CChannelControls(Host host, IChannelCalls* calls = nullptr,
                              const IDiskSpace* disk = nullptr);
    ~CChannelControls();
    CChannelControls(const CChannelControls&) = delete;
    CChannelControls& operator=(const CChannelControls&) = delete;

    CChannelPanelDlg* Panel() const { return m_pPanel; }
    CChannelActions& Actions() { return *m_pActions; }

    void ChannelAction(int code, int flag) { m_pActions->ChannelAction(code, flag); }
    // The main window's commands of this area (see CChannelActions).
    bool OnCommand(int id) { return m_pActions->OnCommand(id); }
    bool HandleNotice(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) {
        return m_pActions->HandleNotice(message, wParam, lParam);
    }
    void RefreshPanel() { m_pActions->RefreshPanel(); }
    // The print hook, once the printing area is there.
    void SetPrintHook(std::function<void()> print) { m_host.print = std::move(print); }

private:
    void ShowPane(CChannelActions::Pane pane, bool show);
    void ShowTooltip(const QPoint& at, const QString& markup, bool raised);

    Host m_host;
    std::unique_ptr<IChannelCalls> m_ownCalls;
    std::unique_ptr<IDiskSpace> m_ownDisk;
    const IDiskSpace* m_pDisk;
    std::unique_ptr<CChannelTileAdapters> m_pTiles;
    CChannelPanelDlg* m_pPanel = nullptr;
    std::unique_ptr<CChannelActions> m_pActions;
};
