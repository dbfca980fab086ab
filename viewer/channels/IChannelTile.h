// The selected channel tile as the channel actions and the channel panel see
// it: a live tile (CKVXLiveWnd) or a gateway tile (CKVXGateWnd). The viewer
// adapts its tiles to this (CChannelTileAdapters); tests use fakes, so the
// actions and the panel's logic run without a display.
#pragma once

#include "platform/notice.h"

#include <QRect>
#include <QString>

#include <cstdint>

class CLiveTileState;

class IChannelTile {
public:
    virtual ~IChannelTile() = default;

    // The live tile's public state; null for a gateway tile.
    virtual CLiveTileState* LiveState() = 0;
    bool IsLive() { return LiveState() != nullptr; }
    // The wParam of the tile's notices (WM_LIVE_VIDEO_FORMAT and the others).
    virtual platform::WPARAM NoticeId() const = 0;

    // Numbered commands of a live tile (1 all frames, 2 key frames only).
    virtual void SetCHCmd(std::uint8_t code, bool flag, int value) = 0;
    virtual void RecordStart() = 0;
    virtual void RecordEnd() = 0;
    virtual void SelectChannel() = 0;
    virtual bool IsPaused() const = 0;
    virtual void SetPause(bool pause) = 0;
    virtual void SetChangeSizeCmd() = 0;
    virtual void SaveJpeg() = 0;
    virtual bool GetInvert() const = 0;
    virtual void SetInvert(bool invert) = 0;
    // The channel's caption (GetCHName); empty for a gateway tile.
    virtual QString ChannelName() const = 0;
    // The tile's window rectangle in the main window's client coordinates.
    virtual QRect WindowRect() const = 0;

protected:
    IChannelTile() = default;
    IChannelTile(const IChannelTile&) = default;
    IChannelTile& operator=(const IChannelTile&) = default;
};
