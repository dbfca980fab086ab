// The selection of the main window's video area and its context menus: the
// click notices of the logo panes (WM_IMAGEVIEW_CLICK), live tiles
// (WM_LIVE_CLICK) and gateway tiles (WM_GATE_CLICK), the double size of the
// selected live tile (WM_LIVE_ZOOM), the deselect notice WM_USER+2112, the
// live and gateway menus, and the close command 1079.
//
// The selection itself is kept by the connections (CViewerConnections); this
// class keeps the tiles' borders, the panel and the control bar in step with
// it. The main window's own controls are reached through the shell and the
// hooks. GUI thread only.
#pragma once

#include "platform/notice.h"
#include "viewer/channels/CPaneMenuModel.h"

#include <QString>

#include <functional>
#include <vector>

class CImageView;
class CKVXGateWnd;
class CKVXLiveWnd;
class CMenuXP;
class CViewerConnections;
class IControlBar;
class IViewerShell;
class QWidget;

// Sent to the main window to deselect its live tile; nothing in the viewer
// posts it.
constexpr unsigned WM_DESELECT_CHANNEL = platform::WM_USER + 2112;

class CPaneSelection {
public:
    struct Hooks {
        // The logo pane of a place (0-17); null when none.
        std::function<CImageView*(int pane)> paneView;
        // The gateway window of a tab's place; null when none.
        std::function<CKVXGateWnd*(int tab, int place)> gateWindow;
        std::function<void()> hideTooltip;
        // The channel panel shows the selected tile again.
        std::function<void()> refreshPanel;
        // The control bar; null while there is none.
        std::function<IControlBar*()> controlBar;
        // Doubles (mode 2) or restores (mode 1) a place of the current tab.
        std::function<void(int place, int mode)> zoomPlace;
        // A main window button's bitmaps (normal / selected / disabled) and
        // whether it is enabled.
        std::function<void(int id, unsigned, unsigned, unsigned)> setButtonBitmaps;
        std::function<void(int id, bool)> enableButton;
        // The status labels of a played file: its ten-minute slot and the
        // channel with the frame's time.
        std::function<void(const QString& slot, const QString& channelTime)> playStatus;
        // Runs a command the menu chose (as WM_COMMAND would).
        std::function<void(int id)> command;
        std::function<bool()> fullScreen;
        std::function<bool()> sequencing;
        // Called with each menu right before it is shown (tests, pictures).
        std::function<void(CMenuXP&, bool gateway)> menuShown;
    };

    // owner: the main window, the menus' parent.
    CPaneSelection(QWidget* owner, CViewerConnections& connections, IViewerShell& shell,
                   Hooks hooks);

    // Handles the selection notices; false for every other message.
    bool HandleNotice(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam);

    void OnImageViewClick(platform::WPARAM view, platform::LPARAM kind);
    void OnLiveClick(platform::WPARAM window, platform::LPARAM kind);
    void OnGateClick(platform::WPARAM window, platform::LPARAM kind);
    void OnLiveZoom(platform::WPARAM window, platform::LPARAM mode);
    // WM_DESELECT_CHANNEL: the live tile loses its selection, nothing is
    // refreshed.
    void DeselectChannel();
    // Clears every selection (tab changes, a closed tab), borders included.
    void ClearSelection();

    // Shows the live or the gateway menu at the cursor and runs the chosen
    // command.
    void ShowMenu(bool gateway);
    // The model the menu would show now.
    std::vector<PaneMenuItem> MenuModel(bool gateway) const;
    CPaneMenuModel::Facts Facts() const;

    // Command 1079 on the current tab.
    void RunCloseCommand();
    // Command 1020: the selected live tile's video line off, or on again.
    void OnTileLine();

    CKVXLiveWnd* SelectedLive() const;
    CKVXGateWnd* SelectedGate() const;
    CImageView* SelectedPane() const;

private:
    // The place (0-15) of the current tab's live window or gateway window
    // that sent a notice; -1 when none.
    int LivePlaceOf(platform::WPARAM window) const;
    int GatePlaceOf(platform::WPARAM window) const;
    int PaneOf(platform::WPARAM view) const;
    void DropLive();
    void DropGate();
    void DropPane();
    void SkinActionButtons(CKVXLiveWnd& tile);
    void ShowFilePosition(CKVXLiveWnd& tile);
    IControlBar* Bar() const;

    QWidget* m_pOwner;
    CViewerConnections& m_connections;
    IViewerShell& m_shell;
    Hooks m_hooks;
};
