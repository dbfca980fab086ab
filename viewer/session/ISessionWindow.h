// One live window of a session's tab as the session drives it: identity,
// view, stream connection, channel commands and the two pump phases. The
// viewer's windows are CKVXLiveWnd tiles (CSessionLiveWindow); tests use
// fakes that record the calls.
//
// ReadFrame and ReceiveFrameCheck run on the pump's thread; every other
// call comes on the GUI thread.
#pragma once

#include "platform/notice.h"

#include <QString>

#include <cstdint>

class CKVXLiveWnd;

class ISessionWindow {
public:
    virtual ~ISessionWindow() = default;

    virtual void CHPlaceIndex(int placeIndex) = 0;
    virtual void CHInfo(int sessionIndex, int placeIndex, int serverIndex,
                        const QString& serverName, int basePort, int channel,
                        const QString& cameraName, bool virtualChannel,
                        const QString& realServerName, int realServerIndex,
                        std::uint16_t model) = 0;
    virtual bool InitView(int x, int y, int cx, int cy, int imageWidth, int imageHeight) = 0;
    virtual void SetShowRect(int x, int y, int cx, int cy, std::uint8_t noZoom) = 0;
    // False (nothing done) while the window is still connected.
    virtual bool CHConnect(const QString& address, int socketType, bool connected, bool live,
                           std::uint8_t connectionByte) = 0;
    // True while the window has a stream or a file open.
    virtual bool IsConnected() const = 0;
    virtual void SetPause(bool pause) = 0;
    virtual bool IsPaused() const = 0;
    virtual bool IsStepMode() const = 0;
    virtual void SetCHCmd(std::uint8_t code, bool flag, int value) = 0;
    virtual void SetEventDisplay(bool on) = 0;
    virtual void Show(bool show) = 0;
    virtual bool IsShown() const = 0;

    // The pump's reading phase (file playback) and showing phase.
    virtual void ReadFrame() = 0;
    virtual void ReceiveFrameCheck(bool show) = 0;

    // The wParam of the notices the window posts (WM_LIVE_EVENT and the
    // others), by which the main window finds it.
    virtual platform::WPARAM NoticeId() const = 0;
    // The tile itself, for the layout and the channel actions; null for
    // windows that are not tiles.
    virtual CKVXLiveWnd* LiveWnd() { return nullptr; }

    // Playback of recordings in the window (local files and the record
    // lookup's slot). Windows that cannot play files open nothing.
    virtual bool PlayFile(int /*sessionIndex*/, int /*placeIndex*/, int /*channel*/,
                          const QString& /*path*/, bool /*continuous*/) {
        return false;
    }
    virtual void PlayReady() {}
    virtual void SetSearchTime(int /*serverIndex*/, int /*channel*/, const QString& /*date*/,
                               const QString& /*slotTime*/) {}
    virtual void SetSearchTimeChange(int /*steps*/) {}
    // Makes the window the selected one (its border and its time notices).
    virtual void SelectChannel() {}
    // The channel the window shows (m_nChannel); 0 when it has none.
    virtual int Channel() const { return 0; }

protected:
    ISessionWindow() = default;
    ISessionWindow(const ISessionWindow&) = default;
    ISessionWindow& operator=(const ISessionWindow&) = default;
};
