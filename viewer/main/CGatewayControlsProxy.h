// The connections reach the gateway tiles through this, so they can be made
// before the tiles are (the tiles come last at start-up). Until then, and
// without a gateway area, every call does nothing and no tab is available.
#pragma once

#include "viewer/session/IGatewayControls.h"

#include <memory>

class IGatewayTiles;

class CGatewayControlsProxy final : public IGatewayControls {
public:
    explicit CGatewayControlsProxy(std::unique_ptr<IGatewayTiles>& tiles) : m_tiles(tiles) {}

    void ConnectMonitor(int tab, int place, const QString& address, std::uint16_t port,
                        const QString& loginId, const QString& loginPw) override;
    void ConnectGateWindow(int tab, int place) override;
    void DeselectGateWindow() override;
    void CloseGateWindow(int tab, int place) override;
    bool Available(int tab) const override;

private:
    IGatewayControls* Target() const;
    std::unique_ptr<IGatewayTiles>& m_tiles;
};
