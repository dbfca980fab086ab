// Hands the events of the discovery control (1338) and of the monitor
// control (1340) to the LAN discovery handlers; the controls' texts are
// read here, once, into plain values.
#pragma once

#include "outside/ZelkControls/IZelkDiscoveryEvents.h"
#include "outside/ZelkControls/IZelkMonitor2Events.h"

#include <functional>

class CInfoServer;
class CLanDiscovery;

class CDiscoveryControlLink final : public IZelkDiscoveryEvents, public IZelkMonitor2Events {
public:
    // disconnect: method 2 of the monitor control.
    CDiscoveryControlLink(CLanDiscovery& discovery, std::function<void()> disconnect)
        : m_discovery(discovery), m_disconnect(std::move(disconnect)) {}

    void OnDiscoveryResult(IDiscoveryResult* result) override;
    void OnDiscoveryFailed(short code) override;

    // The gateway whose information connection the monitor control makes;
    // its events concern this one, whatever is selected when they come.
    void SetMonitorServer(CInfoServer* server) { m_monitorServer = server; }
    void OnMonitorState(long state, long detail) override;
    void OnMonitorDisconnect(long state, long detail) override;

private:
    CLanDiscovery& m_discovery;
    std::function<void()> m_disconnect;
    CInfoServer* m_monitorServer = nullptr;
};
