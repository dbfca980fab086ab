// The main window's gateway tiles: for each of the five tabs 16 hidden
// monitor controls (ids 2501 + 20 x tab + channel) and 16 gateway windows,
// made at start-up in that order; the state and frame events of all 80
// controls; and the calls a gateway tab's connection makes on them.
#pragma once

#include "viewer/gateway/CZelkMonitorCtrl.h"
#include "viewer/gateway/GateIds.h"
#include "viewer/gateway/IMonitorEventSink.h"
#include "viewer/main/IGatewayTiles.h"
#include "viewer/session/IGatewayControls.h"

#include <QString>

#include <array>
#include <functional>

class CKVXGateWnd;
class QWidget;

class CGatewayTiles final : public IGatewayTiles,
                            public IGatewayControls,
                            public IMonitorEventSink {
public:
    // What the tiles need of the main window.
    struct Host {
        // The name of the server the tab's session shows; false when the
        // session has none.
        std::function<bool(int tab, QString* name)> serverName;
        // The tab's button text.
        std::function<void(int tab, const QString& text)> setTabText;
    };

    // mainWindow is the parent of every control and window and receives the
    // windows' WM_GATE_CLICK. settingsFile: see CKVXGateWnd.
    CGatewayTiles(QWidget* mainWindow, const QString& programFolder, Host host,
                  const QString& settingsFile = QString());
    ~CGatewayTiles() override;

    // Makes the 80 controls and windows; entries whose control cannot be
    // made stay without one.
    void Create();
    // Every control of the tab exists, so the tab can be connected.
    bool Available(int tab) const override;

    CZelkMonitorCtrl* MonitorCtrl(int tab, int channel) const;
    CKVXGateWnd* GateWnd(int tab, int channel) const;

    // --- IGatewayTiles ---
    IGatewayControls* Controls() override { return this; }
    void Place(int tab, int place, int x, int y, int cx, int cy, int split) override;
    void Show(int tab, int place, bool show) override;
    CKVXGateWnd* GateWindow(int tab, int place) const override { return GateWnd(tab, place); }
    void CloseAll() override;

    // --- IGatewayControls ---
    void ConnectMonitor(int tab, int place, const QString& address, std::uint16_t port,
                        const QString& loginId, const QString& loginPw) override;
    void ConnectGateWindow(int tab, int place) override;
    void DeselectGateWindow() override;
    void CloseGateWindow(int tab, int place) override;

    // --- the controls' events ---
    void OnMonitorState(int id, long state, long second) override;
    void OnMonitorFrame(int id, IFrameInfo* info, const std::uint8_t* data) override;

private:
    static bool Valid(int tab, int channel);

    QWidget* m_pMainWindow;
    QString m_strProgramFolder;
    Host m_host;
    QString m_strSettingsFile;
    std::array<CZelkMonitorCtrl*, gateid::kEntries> m_pMonitor{};
    // The controls' own interfaces, kept from creation.
    std::array<CZelkMonitor*, gateid::kEntries> m_pInterface{};
    std::array<CKVXGateWnd*, gateid::kEntries> m_pGateWnd{};
};
