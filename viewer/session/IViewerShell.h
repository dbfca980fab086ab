// What the main window does for its server connections: tab texts, the
// timed notice, the layout and its buttons, the control bar, talk, the logo
// panes, the server tree and the hold timer. CViewerConnections decides
// what happens to a tab; the main window (or a test or tool shell) carries
// it out on screen. Every call comes on the GUI thread.
#pragma once

#include <QString>

class CInfoServer;

class IViewerShell {
public:
    virtual ~IViewerShell() = default;

    // --- tabs ---
    virtual void SetTabText(int tab, const QString& text) = 0;
    // Makes `tab` the shown tab (hides the other tabs' windows, applies its
    // layout). The shell tells the connections of the new current tab with
    // CViewerConnections::SetCurrentTab.
    virtual void SelectTab(int tab) = 0;

    // --- notices ---
    // The timed notice dialog: a title, three lines, shown for `ms`.
    virtual void ShowNotice(const QString& title, const QString& line1, const QString& line2,
                            const QString& line3, int ms) = 0;

    // --- layout of the current tab ---
    // Applies the current layout again (places the visible page, releases
    // the pause of live windows on it).
    virtual void ApplyLayout() = 0;
    // A split (1 to 4 windows a side) for the current tab, its page starting
    // at `firstPlace` (1-based).
    virtual void SetSplit(int split, int firstPlace) = 0;
    // The 3 x 3 and 4 x 4 layout buttons and the record button (1021).
    virtual void EnableSplitButtons(bool threeByThree, bool fourByFour) = 0;
    virtual void EnableRecordButton(bool enable) = 0;
    virtual void EnableLayoutButtons() = 0;

    // --- controls of a tab ---
    // The controls of a live tab: the five channel action buttons hidden,
    // the channel panel shown, the control bar set up for the tab's
    // channels, the layout buttons enabled, the record button reset.
    virtual void ShowLiveTabControls(int tab) = 0;
    // The five channel action buttons hidden and the channel panel shown.
    virtual void ShowChannelPanel() = 0;
    virtual void ResetChannelPanel() = 0;
    virtual void SetRecordButtonIdle() = 0;
    virtual void ClearSelectedLiveWindow() = 0;
    // The control bar: clear it, reset its indicators, or set the event
    // indicator of a place (0-based) to a state (0 off, 1 on, 2 ended).
    virtual void ClearControlBar() = 0;
    virtual void ResetControlBarIndicators() = 0;
    virtual void SetEventIndicator(int place, int state) = 0;
    // Closes the device's on-screen menu when the camera menu panel is
    // shown (and waits the short moment the device needs).
    virtual void CloseCameraMenu() = 0;
    // The close command of the control bar's close button (1079): closes a
    // file playback, disconnects a gateway tab.
    virtual void RunCloseCommand() = 0;

    // --- talk ---
    virtual void TalkOff() = 0;

    // --- logo panes ---
    // The logo panes of places 1 to `count` of the current tab.
    virtual void ShowLogoPanes(int count) = 0;
    // The logo panes of the visible page (in 1 x 1 the pane of the selected
    // window's place, or of place 1).
    virtual void ShowPageLogos() = 0;

    // --- server tree ---
    virtual void RepaintTree() = 0;
    // The server's tree item image follows its model (after a login).
    virtual void UpdateServerImage(CInfoServer* server) = 0;

    // --- timers ---
    // Restarts the one-shot timer 113 (1000 ms); when it fires the shell
    // calls CViewerConnections::OnHoldTimer.
    virtual void StartHoldTimer() = 0;

protected:
    IViewerShell() = default;
    IViewerShell(const IViewerShell&) = default;
    IViewerShell& operator=(const IViewerShell&) = default;
};
