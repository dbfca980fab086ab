/*
 * Forwards gateway calls to the controls object that the tiles hold at the moment of the call.
 * Nothing is cached, so tiles made, replaced or released later are picked up without any new
 * wiring.
 */
#include "viewer/main/CGatewayControlsProxy.h"

#include "viewer/main/IGatewayTiles.h"

void CGatewayControlsProxy::ConnectMonitor(int tab, int place, const QString& address,
                                           std::uint16_t port, const QString& loginId,
                                           const QString& loginPw) {
    if (IGatewayControls* c = Target()) {
        c->ConnectMonitor(tab, place, address, port, loginId, loginPw);
    }
}

void CGatewayControlsProxy::ConnectGateWindow(int tab, int place) {
    if (IGatewayControls* c = Target()) {
        c->ConnectGateWindow(tab, place);
    }
}

void CGatewayControlsProxy::DeselectGateWindow() {
    if (IGatewayControls* c = Target()) {
        c->DeselectGateWindow();
    }
}

void CGatewayControlsProxy::CloseGateWindow(int tab, int place) {
    if (IGatewayControls* c = Target()) {
        c->CloseGateWindow(tab, place);
    }
}

bool CGatewayControlsProxy::Available(int tab) const {
    const IGatewayControls* c = Target();
    return c != nullptr && c->Available(tab);
}

// Null covers both no tiles and tiles without controls. The proxy refers to the owner's pointer
// itself, which must therefore outlive it.
IGatewayControls* CGatewayControlsProxy::Target() const {
    return m_tiles ? m_tiles->Controls() : nullptr;
}
