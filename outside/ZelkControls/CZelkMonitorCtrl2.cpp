/*
 * Wraps a CZelkMonitor for a connection without video: calls go down to it, and its states come
 * back through OnState. m_loggedIn holds the last outcome reported, so that a link lost after a
 * login can raise a second event.
 */
#include "outside/ZelkControls/CZelkMonitorCtrl2.h"

#include "outside/ZelkControls/CZelkMonitor.h"

CZelkMonitorCtrl2::CZelkMonitorCtrl2(QObject* parent)
    : QObject(parent), m_monitor(std::make_unique<CZelkMonitor>()) {
    setObjectName(QStringLiteral("ctl_1340"));
    m_monitor->SetEvents(this);
}

CZelkMonitorCtrl2::~CZelkMonitorCtrl2() {
    // The inner control is destroyed after this body, so it is detached first.
    m_monitor->SetEvents(nullptr);
}

void CZelkMonitorCtrl2::Connect(const QString& address, short port, const QString& loginId,
                                const QString& password) {
    // Otherwise a failed new attempt would look like the loss of the earlier login.
    m_loggedIn = false;
    m_monitor->Connect(address, port, loginId, password);
}

void CZelkMonitorCtrl2::Disconnect() {
    m_loggedIn = false;
    m_monitor->Disconnect();
}

bool CZelkMonitorCtrl2::IsLoggedIn() const {
    return m_monitor->IsLoggedIn();
}

void CZelkMonitorCtrl2::OnState(long state, long detail) {
    const bool wasLoggedIn = m_loggedIn;
    m_loggedIn = state == CZelkMonitor::kStateLoggedIn;
    if (m_events == nullptr) {
        return;
    }
    m_events->OnMonitorState(state, detail);
    if (state == CZelkMonitor::kStateLost && wasLoggedIn) {
        m_events->OnMonitorDisconnect(state, detail);
    }
}

void CZelkMonitorCtrl2::OnFrame(IFrameInfo*, const std::uint8_t*) {
    // An information connection asks for no video.
}
