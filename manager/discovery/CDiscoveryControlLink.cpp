/*
 * Passes control events on to the discovery object as plain values; a monitor event goes with the
 * gateway last given to SetMonitorServer, which may be null.
 */
#include "manager/discovery/CDiscoveryControlLink.h"

#include "manager/discovery/CLanDiscovery.h"

void CDiscoveryControlLink::OnDiscoveryResult(IDiscoveryResult* result) {
    if (result == nullptr) {
        return;
    }
    CLanDiscovery::GatewayResult r;
    r.product = result->ProductName();
    r.mac = result->MacAddress();
    r.address = result->IpAddress();
    r.info1 = result->Info1();
    r.info2 = result->Info2();
    r.port = result->Port();
    m_discovery.OnDiscoveryResult(r);
}

void CDiscoveryControlLink::OnDiscoveryFailed(short code) {
    m_discovery.OnDiscoveryFailed(code);
}

void CDiscoveryControlLink::OnMonitorState(long state, long) {
    m_discovery.OnMonitorState(state, m_monitorServer);
}

void CDiscoveryControlLink::OnMonitorDisconnect(long, long) {
    // The function may be empty, and calling an empty std::function would throw.
    if (m_disconnect) {
        m_disconnect();
    }
}
