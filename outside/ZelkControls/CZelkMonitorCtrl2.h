// The manager's monitor control (1340): one information connection to a
// gateway, through the monitor control's login, and no video. Method 1
// connects and logs in, method 2 disconnects; the login's outcome is event
// 1, and a link lost after it also event 2.
#pragma once

#include "outside/ZelkControls/IZelkMonitor2Events.h"
#include "outside/ZelkControls/IZelkMonitorEvents.h"
#include "outside/ZelkControls/ZelkExport.h"

#include <QObject>
#include <QString>

#include <memory>

class CZelkMonitor;

class ZELK_API CZelkMonitorCtrl2 : public QObject, private IZelkMonitorEvents {
public:
    explicit CZelkMonitorCtrl2(QObject* parent = nullptr);
    ~CZelkMonitorCtrl2() override;
    CZelkMonitorCtrl2(const CZelkMonitorCtrl2&) = delete;
    CZelkMonitorCtrl2& operator=(const CZelkMonitorCtrl2&) = delete;

    void SetEvents(IZelkMonitor2Events* events) { m_events = events; }

    // Dispatch 1.
    void Connect(const QString& address, short port, const QString& loginId,
                 const QString& password);
    // Dispatch 2: no event follows.
    void Disconnect();
    bool IsLoggedIn() const;

private:
    void OnState(long state, long detail) override;
    void OnFrame(IFrameInfo* info, const std::uint8_t* data) override;

    IZelkMonitor2Events* m_events = nullptr;
    std::unique_ptr<CZelkMonitor> m_monitor;
    bool m_loggedIn = false;
};
