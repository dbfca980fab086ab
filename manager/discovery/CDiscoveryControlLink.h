// Hands the discovery control's events (1338) to the LAN discovery
// handlers; the control's texts are read here, once, into plain values.
#pragma once

#include "outside/ZelkControls/IZelkDiscoveryEvents.h"

class CLanDiscovery;

class CDiscoveryControlLink final : public IZelkDiscoveryEvents {
public:
    explicit CDiscoveryControlLink(CLanDiscovery& discovery) : m_discovery(discovery) {}

    void OnDiscoveryResult(IDiscoveryResult* result) override;
    void OnDiscoveryFailed(short code) override;

private:
    CLanDiscovery& m_discovery;
};
