/*
 * Keeps a kind together with a tab and a place, and resolves them on demand into a session,
 * window, server and channel. The selecting calls check and store; the lookups ask the connections
 * for the session again each time, so no session pointer is held here. Panes and tiles share
 * m_nSelectedPlace, so SelectedTab and SelectedPlace filter by kind to keep a pane's number from
 * being taken for a tile's.
 */
#include "viewer/session/CTileSelection.h"

#include "outside/Servoc/CInfoServer.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/ISessionWindow.h"

void CTileSelection::SelectPane(int pane) {
    m_kind = pane >= 0 ? Kind::kPane : Kind::kNone;
    m_nSelectedTab = -1;
    m_nSelectedPlace = pane >= 0 ? pane : -1;
}

void CTileSelection::SelectLive(int tab, int place) {
    SelectTile(Kind::kLive, tab, place);
}

void CTileSelection::SelectGate(int tab, int place) {
    SelectTile(Kind::kGate, tab, place);
}

void CTileSelection::SelectTile(Kind kind, int tab, int place) {
    // A tab without a session or a place outside 0 to kPlaces - 1 also drops the previous
    // selection, so the lookups below can index the session's per-place arrays without checking
    // again.
    if (m_connections.Session(tab) == nullptr || place < 0 || place >= CServerSession::kPlaces) {
        ClearSelection();
        return;
    }
    m_kind = kind;
    m_nSelectedTab = tab;
    m_nSelectedPlace = place;
}

void CTileSelection::ClearSelection() {
    m_kind = Kind::kNone;
    m_nSelectedTab = -1;
    m_nSelectedPlace = -1;
}

void CTileSelection::ClearSelectedLive() {
    if (m_kind == Kind::kLive) {
        ClearSelection();
    }
}

int CTileSelection::SelectedTab() const {
    const bool tile = m_kind == Kind::kLive || m_kind == Kind::kGate;
    return tile ? m_nSelectedTab : -1;
}

int CTileSelection::SelectedPlace() const {
    const bool tile = m_kind == Kind::kLive || m_kind == Kind::kGate;
    return tile ? m_nSelectedPlace : -1;
}

CServerSession* CTileSelection::SelectedSession() const {
    // With a pane or nothing selected, SelectedTab gives -1 and Session(-1) is null; the lookups
    // below rely on that.
    return m_connections.Session(SelectedTab());
}

ISessionWindow* CTileSelection::SelectedWindow() const {
    if (m_kind != Kind::kLive) {
        return nullptr;
    }
    const CServerSession* s = SelectedSession();
    return s != nullptr ? s->Window(m_nSelectedPlace) : nullptr;
}

CInfoServer* CTileSelection::SelectedTileServer() const {
    const CServerSession* s = SelectedSession();
    return s != nullptr ? s->m_pServer : nullptr;
}

CInfoServer* CTileSelection::SelectedChannelServer() const {
    const CServerSession* s = SelectedSession();
    if (s == nullptr) {
        return nullptr;
    }
    if (s->IsVirtual()) {
        const int place = m_nSelectedPlace;
        if (s->m_nRealChannel[static_cast<std::size_t>(place)] == -1) {
            return nullptr;
        }
        // Places of one real server share the connection that the first of
        // them holds; the others' objects never connect.
        const int index = s->ChannelServer(place)->m_nIndex;
        // If places 2 and 5 have the same m_nIndex and only place 2 has m_bShared 0, selecting
        // place 5 yields place 2's object.
        for (int j = 0; j < CServerSession::kPlaces; ++j) {
            const auto slot = static_cast<std::size_t>(j);
            if (s->m_nRealChannel[slot] != -1 && s->m_bShared[slot] == 0 &&
                s->ChannelServer(j)->m_nIndex == index) {
                return s->ChannelServer(j);
            }
        }
        return s->ChannelServer(place);
    }
    return s->m_pServer;
}

int CTileSelection::SelectedChannel() const {
    const CServerSession* s = SelectedSession();
    if (s == nullptr) {
        return 0;
    }
    const int place = m_nSelectedPlace;
    if (s->IsVirtual()) {
        const int real = s->m_nRealChannel[static_cast<std::size_t>(place)];
        // m_nRealChannel counts from 0 and the result from 1: a stored 3 gives channel 4.
        return real != -1 ? real + 1 : 0;
    }
    return place + 1;
}
