// Tab switching, for a tab button and for a sequence's step: the tab being
// left lets go of its selection, its camera panels and its windows; the new
// tab comes up with the controls of its own state: the channel panel or the
// five action buttons, the split and record buttons its model allows, the
// pause and record looks, the status labels and the control bar.
#pragma once

#include "viewer/main/LayoutGeometry.h"

#include <functional>

class CMainLayout;
class CServerSession;
class CViewerConnections;

class CTabSwitch {
public:
    // What the switch asks of the other areas of the main window.
    struct Hooks {
        // Before the old tab's windows go: a held camera move stops, talk
        // ends, the PTZ panel and the camera menu are hidden.
        std::function<void()> leaveTab;
        // The selected live, gateway and logo pane are deselected (a file's
        // time bar is cleared with its tile).
        std::function<void()> clearSelection;
        std::function<void()> resetChannelPanel;
        // The control bar follows the current tab (cleared when idle, the
        // playback face, or the live tab's channels).
        std::function<void()> showBar;
        // The bar's event indicators: all off, then one place (0-based) on.
        std::function<void()> stopEventBlink;
        std::function<void(int place)> showEvent;
    };

    CTabSwitch(CMainLayout& layout, CViewerConnections& connections, Hooks hooks);

    // Makes a tab current; nothing for the current tab or while closing.
    void SelectTab(int tab);
    // The controls of the current tab's state (outside full screen): after
    // a tab change, and when the tab logs in.
    void ShowTabControls();
    // The record button (1021) follows the current tab: enabled only where
    // a click records (a live tab past its login), lit while it records.
    // With mayEnable false it only goes disabled: a tab that is closing
    // still looks live until its close notice, and must not come back.
    void RefreshRecordButton(bool mayEnable = true);
    void SetClosing(bool closing) { m_bClosing = closing; }

private:
    kxlayout::TabButtons ButtonsOf(const CServerSession& s) const;
    void ShowIdleControls();
    void ShowPlaybackControls(const CServerSession& s);
    void ShowLiveControls(const CServerSession& s);
    void SetPauseLook(bool paused);
    void SetRecordLook(bool recording);
    void ShowChannelPanel(bool show);

    CMainLayout& m_layout;
    CViewerConnections& m_connections;
    Hooks m_hooks;
    bool m_bClosing = false;
};
