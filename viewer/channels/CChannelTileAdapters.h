// The viewer's tiles as IChannelTile: one adapter per live tile
// (CKVXLiveWnd) and per gateway tile (CKVXGateWnd), made on first use and
// kept for the main window's life, so a pointer the panel remembers stays
// good; an adapter follows whichever tile is at its address now.
#pragma once

#include "viewer/channels/IChannelTile.h"

#include <map>
#include <memory>

class CKVXGateWnd;
class CKVXLiveWnd;
class QWidget;

class CChannelTileAdapters {
public:
    // client: the main window, whose client coordinates WindowRect uses.
    explicit CChannelTileAdapters(QWidget* client);
    ~CChannelTileAdapters();
    CChannelTileAdapters(const CChannelTileAdapters&) = delete;
    CChannelTileAdapters& operator=(const CChannelTileAdapters&) = delete;

    // Null for a null tile.
    IChannelTile* Live(CKVXLiveWnd* tile);
    IChannelTile* Gate(CKVXGateWnd* tile);

private:
    QWidget* m_pClient;
    std::map<const void*, std::unique_ptr<IChannelTile>> m_live;
    std::map<const void*, std::unique_ptr<IChannelTile>> m_gate;
};
