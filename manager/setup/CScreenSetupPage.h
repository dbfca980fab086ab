// The Screen page (dialog 133): a DVR's channel titles and picture
// adjustments, on-screen display switches, covert channels, the main
// monitor's sequence and the spot monitor (setup page 1).
#pragma once

#include "manager/setup/CSetupPage.h"

class CScreenSetupPage : public CSetupPage {
    Q_OBJECT
public:
    CScreenSetupPage(SetupBlocks& blocks, Context context);

    void FillControls() override;
    void EnableControls(bool on) override;

private:
    void Build() override;
    ScreenSetupBlock& B() { return m_blocks.screen; }
    int Channel() const;  // chosen in the channel list, or -1
    void OnChannel();
    void OnTitleEdited(const QString& text);
    void OnEntry();
    void OnDwell();
    void OnPosition();
    void OnOrder();
    void OnCovertChannel();
    QString ListTitle(int channel) const;

    CMultiColCB* m_channels = nullptr;
    CMultiColCB* m_covert = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_output = nullptr;
    QComboBox* m_brightness = nullptr;
    QComboBox* m_contrast = nullptr;
    QComboBox* m_sharpness = nullptr;
    QComboBox* m_entry = nullptr;
    QComboBox* m_dwell = nullptr;
    QComboBox* m_position = nullptr;
    QComboBox* m_order = nullptr;
    QButtonGroup* m_lossSkip = nullptr;
    QButtonGroup* m_display[6] = {};  // DATE & TIME .. REMOTE ID (bytes 305-309; [0] unused)
    QButtonGroup* m_liveCovert = nullptr;
    QButtonGroup* m_playCovert = nullptr;
    QButtonGroup* m_spotTitle = nullptr;
    QButtonGroup* m_spotMode = nullptr;
    QButtonGroup* m_spotEvent = nullptr;
};
