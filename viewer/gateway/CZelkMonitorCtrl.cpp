/*
 * Wraps one monitor control in a widget. Calls are passed down to the control and do nothing
 * without one, while its events come up through OnState and OnFrame, which add the control id and
 * hand them to the sink. Create has to succeed before calls or events get through.
 */
#include "viewer/gateway/CZelkMonitorCtrl.h"

#include "viewer/gateway/IMonitorEventSink.h"

namespace {

// A function-local static is made on first use, so a factory can be set even while other static
// objects are still being initialised.
CZelkMonitorCtrl::ControlFactory& Factory() {
    static CZelkMonitorCtrl::ControlFactory factory;
    return factory;
}

}  // namespace

void CZelkMonitorCtrl::SetControlFactory(ControlFactory factory) {
    Factory() = std::move(factory);
}

CZelkMonitorCtrl::CZelkMonitorCtrl() : QWidget(nullptr) {}

// Members are destroyed after this body, so the control is detached first and cannot report to a
// half-destroyed window.
CZelkMonitorCtrl::~CZelkMonitorCtrl() {
    if (m_pControl != nullptr) {
        m_pControl->SetEvents(nullptr);
    }
}

bool CZelkMonitorCtrl::Create(QWidget* parent, int x, int y, int cx, int cy, int id,
                              IMonitorEventSink* sink) {
    m_pControl = Factory() ? Factory()() : std::make_unique<CZelkMonitor>();
    if (m_pControl == nullptr) {
        return false;
    }
    setParent(parent);
    setObjectName(QStringLiteral("ctl_%1").arg(id));
    setGeometry(x, y, cx, cy);
    m_nId = id;
    m_pSink = sink;
    // Events are connected last, so the first one already finds the id and the sink in place.
    m_pControl->SetEvents(this);
    return true;
}

void CZelkMonitorCtrl::Connect(const QString& address, short port, const QString& loginId,
                               const QString& password) {
    if (m_pControl != nullptr) {
        m_pControl->Connect(address, port, loginId, password);
    }
}

void CZelkMonitorCtrl::Disconnect() {
    if (m_pControl != nullptr) {
        m_pControl->Disconnect();
    }
}

void CZelkMonitorCtrl::StartChannel(short channel, short kind, short rate) {
    if (m_pControl != nullptr) {
        m_pControl->StartChannel(channel, kind, rate);
    }
}

void CZelkMonitorCtrl::SetProperty40(short value) {
    if (m_pControl != nullptr) {
        m_pControl->SetProperty(CZelkMonitor::kPropertyDelivery, value);
    }
}

void CZelkMonitorCtrl::SetProperty42(short value) {
    if (m_pControl != nullptr) {
        m_pControl->SetProperty(CZelkMonitor::kPropertyHeadless, value);
    }
}

long CZelkMonitorCtrl::CallPlace118(long value) {
    // Test the result against 0, not for a negative value: where long has 64 bits this code is
    // positive.
    constexpr long kNoInterface = static_cast<long>(0x80004002L);
    return m_pControl != nullptr ? m_pControl->SetFrameQueueDepth(value) : kNoInterface;
}

void CZelkMonitorCtrl::OnState(long state, long detail) {
    if (m_pSink != nullptr) {
        m_pSink->OnMonitorState(m_nId, state, detail);
    }
}

void CZelkMonitorCtrl::OnFrame(IFrameInfo* info, const std::uint8_t* data) {
    if (m_pSink != nullptr) {
        m_pSink->OnMonitorFrame(m_nId, info, data);
    }
}
