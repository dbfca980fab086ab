// LAN discovery as the main window wires it: the discovery socket and its
// search (CLanDiscovery), and the two hidden gateway controls, the discovery
// control (1338) and the monitor control (1340), whose events
// CDiscoveryControlLink hands to the search. What a found device changes in
// the tree, the pages and the list goes through the window.
#pragma once

#include <QByteArray>

#include <memory>

class CDiscoveryControlLink;
class CInfoConnections;
class CInfoServer;
class CLanDiscovery;
class CManagerDlg;
class CZelkDiscoveryCtrl;
class CZelkMonitorCtrl2;

class CManagerDiscovery {
public:
    // Opens the discovery socket (a warning when it cannot: the search then
    // still runs the information connections).
    CManagerDiscovery(CManagerDlg& window, CInfoConnections& info);
    ~CManagerDiscovery();
    CManagerDiscovery(const CManagerDiscovery&) = delete;
    CManagerDiscovery& operator=(const CManagerDiscovery&) = delete;

    // Asks the network and the gateways; their answers come as notices and
    // control events.
    void Search();
    // A gateway device whose right is unknown: the monitor control connects it.
    void MonitorConnect(CInfoServer* server);
    // A discovered camera's Basic block, by the discovery socket; false when
    // it could not be sent.
    bool SendSettings(const QByteArray& block, CInfoServer* server);

    CLanDiscovery& Discovery() const { return *m_pDiscovery; }
    CZelkDiscoveryCtrl& DiscoveryCtrl() const { return *m_pDiscoveryCtrl; }

private:
    std::unique_ptr<CLanDiscovery> m_pDiscovery;
    std::unique_ptr<CDiscoveryControlLink> m_pControlLink;  // 1338's events
    std::unique_ptr<CZelkDiscoveryCtrl> m_pDiscoveryCtrl;   // hidden control 1338
    std::unique_ptr<CZelkMonitorCtrl2> m_pMonitorCtrl;      // hidden control 1340
};
