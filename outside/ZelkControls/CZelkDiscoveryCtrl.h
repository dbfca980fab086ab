// The discovery control (1338): finds gateway devices on the local network.
// Method 6 broadcasts one query to 255.255.255.255 on the first argument's
// port and gathers answers for the third argument's seconds; each gateway
// that answers (from the address it names) is event 4 at once, and a
// search that found none ends with event 3. Everything runs on the thread
// that owns the control.
#pragma once

#include "outside/ZelkControls/IZelkDiscoveryEvents.h"
#include "outside/ZelkControls/ZelkExport.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

class ZELK_API CZelkDiscoveryCtrl : public QObject {
public:
    explicit CZelkDiscoveryCtrl(QObject* parent = nullptr);
    ~CZelkDiscoveryCtrl() override;
    CZelkDiscoveryCtrl(const CZelkDiscoveryCtrl&) = delete;
    CZelkDiscoveryCtrl& operator=(const CZelkDiscoveryCtrl&) = delete;

    void SetEvents(IZelkDiscoveryEvents* events) { m_events = events; }

    // Dispatch 6. The second, fourth and fifth arguments are kept for the
    // caller's sake and not used. A search already running is ended first
    // (without an event). False, with Error() set, when no query went out.
    bool Search(short port, long unused1, long seconds, long unused2, long unused3);
    bool Searching() const { return m_fd >= 0; }
    const QString& Error() const { return m_error; }

private:
    void Stop();
    void OnReadable();
    void OnTimeout();

    IZelkDiscoveryEvents* m_events = nullptr;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_timer;
    int m_found = 0;
    int m_others = 0;
    QString m_error;
};
