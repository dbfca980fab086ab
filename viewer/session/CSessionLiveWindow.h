// A CKVXLiveWnd tile as a session window. The adapter owns the tile unless
// its parent widget deleted it first.
#pragma once

#include "viewer/session/ISessionWindow.h"

#include <QPointer>

class CKVXLiveWnd;
class QWidget;

class CSessionLiveWindow final : public ISessionWindow {
public:
    // A hidden tile: the parent gets its notices; settingsFile (may be
    // empty: the user's profile) is what the tile reads its settings from.
    CSessionLiveWindow(const QString& programFolder, QWidget* parent,
                       const QString& settingsFile = QString());
    ~CSessionLiveWindow() override;
    CSessionLiveWindow(const CSessionLiveWindow&) = delete;
    CSessionLiveWindow& operator=(const CSessionLiveWindow&) = delete;

    void CHPlaceIndex(int placeIndex) override;
    void CHInfo(int sessionIndex, int placeIndex, int serverIndex, const QString& serverName,
                int basePort, int channel, const QString& cameraName, bool virtualChannel,
                const QString& realServerName, int realServerIndex, std::uint16_t model) override;
    bool InitView(int x, int y, int cx, int cy, int imageWidth, int imageHeight) override;
    void SetShowRect(int x, int y, int cx, int cy, std::uint8_t noZoom) override;
    bool CHConnect(const QString& address, int socketType, bool connected, bool live,
                   std::uint8_t connectionByte) override;
    bool IsConnected() const override;
    void SetPause(bool pause) override;
    bool IsPaused() const override;
    bool IsStepMode() const override;
    void SetCHCmd(std::uint8_t code, bool flag, int value) override;
    void SetEventDisplay(bool on) override;
    void Show(bool show) override;
    bool IsShown() const override;
    void ReadFrame() override;
    void ReceiveFrameCheck(bool show) override;
    platform::WPARAM NoticeId() const override;
    CKVXLiveWnd* LiveWnd() override;
    bool PlayFile(int sessionIndex, int placeIndex, int channel, const QString& path,
                  bool continuous) override;
    void PlayReady() override;
    void SetSearchTime(int serverIndex, int channel, const QString& date,
                       const QString& slotTime) override;
    void SetSearchTimeChange(int steps) override;
    void SelectChannel() override;
    int Channel() const override;

private:
    // Read on the pump thread while the GUI thread owns the tile.
    CKVXLiveWnd* const m_pTile;
    QPointer<CKVXLiveWnd> m_guard;
};
