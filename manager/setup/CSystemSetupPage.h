// The System page (dialog 159): a DVR's language, key buzzer, remote live
// mode, alias and remote ID, date format, daylight saving, and each
// channel's PTZ camera ID and protocol (setup page 5).
#pragma once

#include "manager/setup/CSetupPage.h"

class CSystemSetupPage : public CSetupPage {
    Q_OBJECT
public:
    CSystemSetupPage(SetupBlocks& blocks, Context context);

    void FillControls() override;
    void EnableControls(bool on) override;

private:
    void Build() override;
    SystemSetupBlock& B() { return m_blocks.system; }
    void OnPtzChannel();
    static QString PtzName(int value);

    QComboBox* m_language = nullptr;
    QButtonGroup* m_buzzer = nullptr;
    QComboBox* m_liveMode = nullptr;
    QLineEdit* m_alias = nullptr;
    QComboBox* m_remoteId = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QButtonGroup* m_dst = nullptr;
    CMultiColCB* m_ptz = nullptr;
    QLineEdit* m_cameraId = nullptr;
    QComboBox* m_ptzModel = nullptr;
};
