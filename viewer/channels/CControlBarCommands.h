// The main window's commands that only the control bar and the pause button
// use: show a playback mode, select a channel, switch a relay, and pause or
// resume the current tab (button 1078). What the main window owns on screen
// (status label, pause button, layout, selection, channel panel, gateway
// tiles) it reaches through hooks, so the rules run without a display.
#pragma once

#include "viewer/channels/IControlBarOwner.h"

#include <QString>

#include <functional>

class CServerSession;
class IControlBar;
class IServerCalls;

class CControlBarCommands final : public IControlBarOwner {
public:
    struct Hooks {
        // The current tab's session (null: none) and its tab number.
        std::function<CServerSession*()> currentSession;
        std::function<int()> currentTab;
        // The mode text into the fourth status label.
        std::function<void(const QString&)> setModeText;
        // Button 1078: the paused look (489) or the play look (264/265).
        std::function<void(bool paused)> setPauseLook;
        // A gateway tab's 16 tiles paused or resumed.
        std::function<void(int tab, bool pause)> pauseGatewayTiles;
        // The layout shows the page that starts at `first` with `split`.
        std::function<void(int first, int split)> showPage;
        // The selected live tile is dropped (its time bar cleared when it
        // plays a file), or the tile at `place` becomes the selected one and
        // the channel panel follows it.
        std::function<void()> deselectTile;
        std::function<void(int place)> selectTile;
        // The channel panel shows the current selection again.
        std::function<void()> refreshChannelPanel;
    };

    // calls: the Servoc calls (not owned).
    CControlBarCommands(IServerCalls& calls, Hooks hooks);

    // The bar whose play controls follow a pause (not owned; may be null).
    void SetBar(IControlBar* bar) { m_pBar = bar; }

    // --- IControlBarOwner ---
    CServerSession* CurrentSession() override;
    void ShowPlaybackMode(const QString& text, int mode) override;
    void SelectChannel(int position) override;
    void Relay(int relay) override;

    // Command 1078: the current tab paused, or resumed.
    void SessionPause();

    // The bar set for the current tab: a live tab's channels on its page
    // (a virtual server's by its mask, without relays), a gateway tab's 16
    // places, the playback face of a playback tab, the bare live face of an
    // idle one.
    void ShowCurrentTab();
    // The bar as an idle tab shows it: live face, no channels, no time.
    void ClearBar();

    // Whether relay commands of the session reach a device: only a live
    // plain server's do (a virtual server's tab has no relay of its own).
    static bool RelaysReachDevice(const CServerSession* session);

private:
    IServerCalls& m_calls;
    Hooks m_hooks;
    IControlBar* m_pBar = nullptr;
};
