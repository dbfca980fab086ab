// The Event page (dialog 151): a DVR's reactions to an event, sensor types,
// motion detection, the events that drive the relays, and the text-input
// settings shown without change (setup page 3).
#pragma once

#include "manager/setup/CSetupPage.h"

class CEventSetupPage : public CSetupPage {
    Q_OBJECT
public:
    CEventSetupPage(SetupBlocks& blocks, Context context);

    void FillControls() override;
    void EnableControls(bool on) override;

private:
    void Build() override;
    EventSetupBlock& B() { return m_blocks.event; }
    void OnMotionChannel();
    void OnSensor();

    QButtonGroup* m_check = nullptr;
    QButtonGroup* m_message = nullptr;
    QButtonGroup* m_buzzer = nullptr;
    QButtonGroup* m_switch = nullptr;
    QButtonGroup* m_textMonitoring = nullptr;
    QComboBox* m_minTime = nullptr;
    QComboBox* m_maxTime = nullptr;
    QComboBox* m_sensors = nullptr;
    QButtonGroup* m_sensorType = nullptr;
    CMultiColCB* m_motion = nullptr;
    QButtonGroup* m_mdSetup = nullptr;
    QButtonGroup* m_area = nullptr;
    QCheckBox* m_relay[4][4] = {};  // relay, then Sensor, Motion, V-loss, Power
    QComboBox* m_sync = nullptr;
    QComboBox* m_device = nullptr;
    QButtonGroup* m_protocol = nullptr;
    QLineEdit* m_header1 = nullptr;
    QLineEdit* m_header2 = nullptr;
    QLineEdit* m_delimiter = nullptr;
    QLineEdit* m_lines = nullptr;
    QGroupBox* m_text = nullptr;
};
