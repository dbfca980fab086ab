// A window that hosts one monitor control (ZelkControls' CZelkMonitor) and
// passes its calls on by name; the control's events reach the host's sink
// with this window's control id. The window itself shows nothing.
#pragma once

#include "outside/ZelkControls/CZelkMonitor.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class IMonitorEventSink;

class CZelkMonitorCtrl : public QWidget, private IZelkMonitorEvents {
public:
    // Makes a monitor control; null when none can be made (the control is
    // not installed).
    using ControlFactory = std::function<std::unique_ptr<CZelkMonitor>()>;
    // Process-wide; an empty factory makes CZelkMonitor.
    static void SetControlFactory(ControlFactory factory);

    CZelkMonitorCtrl();
    ~CZelkMonitorCtrl() override;

    // Hosts a new control as a child of parent at the rectangle, with the
    // id; false when no control could be made.
    bool Create(QWidget* parent, int x, int y, int cx, int cy, int id, IMonitorEventSink* sink);

    // Dispatch 1, 2, 37, 40 and 42 of the control, and place 118 of its own
    // interface; without a control they do nothing (place 118 fails).
    void Connect(const QString& address, short port, const QString& loginId,
                 const QString& password);
    void Disconnect();
    void StartChannel(short channel, short kind, short rate);
    void SetProperty40(short value);
    void SetProperty42(short value);
    long CallPlace118(long value);

    int ControlId() const { return m_nId; }
    // The control's own interface, kept from creation; null without one.
    CZelkMonitor* Control() const { return m_pControl.get(); }

private:
    void OnState(long state, long detail) override;
    void OnFrame(IFrameInfo* info, const std::uint8_t* data) override;

    std::unique_ptr<CZelkMonitor> m_pControl;
    IMonitorEventSink* m_pSink = nullptr;
    int m_nId = 0;
};
