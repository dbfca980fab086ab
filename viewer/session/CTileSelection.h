// The selection of the video area: at most one thing is selected, a logo
// pane (0-17), a live tile or a gateway tile (a tab and its place, 0-15);
// selecting one clears the others. This only remembers the choice (the
// tiles' borders are the selecting code's business) and answers what the
// choice reaches: its session, its window, and the connection and channel
// that a selected live tile's camera is steered through.
#pragma once

class CInfoServer;
class CServerSession;
class CViewerConnections;
class ISessionWindow;

class CTileSelection {
public:
    enum class Kind { kNone, kPane, kLive, kGate };

    explicit CTileSelection(const CViewerConnections& connections) : m_connections(connections) {}

    void SelectPane(int pane);
    void SelectLive(int tab, int place);
    void SelectGate(int tab, int place);
    void ClearSelection();
    // Clears only a selected live tile.
    void ClearSelectedLive();
    Kind SelectedKind() const { return m_kind; }
    // The selected tile's tab and place; -1 when no tile is selected.
    int SelectedTab() const;
    int SelectedPlace() const;
    // The selected logo pane; -1 when none.
    int SelectedPane() const { return m_kind == Kind::kPane ? m_nSelectedPlace : -1; }
    // The selected tile's session; null without a selected tile.
    CServerSession* SelectedSession() const;
    // The selected live tile's window; null when no live tile is selected.
    ISessionWindow* SelectedWindow() const;
    // The server of the selected tile's session: where the tile's video
    // settings, PTZ, relays and camera menu go (never the tree's choice).
    // Null without a selected tile or when the session has no server.
    CInfoServer* SelectedTileServer() const;
    // The connection that carries the selected tile's channel: for a
    // virtual server the place's own connection to its real server,
    // otherwise the session's server.
    CInfoServer* SelectedChannelServer() const;
    // The selected tile's channel (1-16) on SelectedChannelServer; 0 when
    // no tile is selected or a virtual place shows nothing.
    int SelectedChannel() const;

private:
    void SelectTile(Kind kind, int tab, int place);

    const CViewerConnections& m_connections;
    Kind m_kind = Kind::kNone;
    int m_nSelectedTab = -1;
    int m_nSelectedPlace = -1;
};
