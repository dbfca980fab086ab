// How a gateway tab (session state 11) reaches its monitor controls and
// gateway windows, which belong to the main window: 16 of each per tab.
// Places are 0-based. Every call comes on the GUI thread.
#pragma once

#include <QString>

#include <cstdint>

class IGatewayControls {
public:
    virtual ~IGatewayControls() = default;

    // Monitor control `place` of `tab` connects to the device.
    virtual void ConnectMonitor(int tab, int place, const QString& address, std::uint16_t port,
                                const QString& loginId, const QString& loginPw) = 0;
    // Gateway window `place` of `tab` takes its channel (CHConnect(place)).
    virtual void ConnectGateWindow(int tab, int place) = 0;
    // The selected gateway window, if any, is deselected.
    virtual void DeselectGateWindow() = 0;
    // Gateway window `place` of `tab` is hidden, gives its picture buffer
    // back, and its monitor control is disconnected.
    virtual void CloseGateWindow(int tab, int place) = 0;
    // The tab's monitor controls exist; without them a gateway tab could
    // show nothing and is refused.
    virtual bool Available(int /*tab*/) const { return true; }

protected:
    IGatewayControls() = default;
    IGatewayControls(const IGatewayControls&) = default;
    IGatewayControls& operator=(const IGatewayControls&) = default;
};
