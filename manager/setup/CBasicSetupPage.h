// The Basic page (dialog 166): the WEBINFO_DATA block of a network camera
// or video server: network, video mode and resolution, the channels'
// titles, frame rates and bitrates, video and audio switches, and the
// administrator's ID and password the device checks before it takes the
// block (setup page 9, or a discovery reply).
#pragma once

#include "manager/setup/CSetupPage.h"

class CIpAddressCtrl;
class QCheckBox;

class CBasicSetupPage : public CSetupPage {
    Q_OBJECT
public:
    CBasicSetupPage(SetupBlocks& blocks, Context context);

    void FillControls() override;
    // Empties the administrator's ID and password once they have been sent.
    void ForgetAdmin();

private:
    void Build() override;
    WebInfoBlock& B() { return m_blocks.basic; }
    void ShowNetworkView();
    void Reset();

    QButtonGroup* m_mode = nullptr;
    QComboBox* m_resolution = nullptr;
    CMultiColCB* m_channels = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox* m_rate = nullptr;
    QComboBox* m_bitrate = nullptr;
    QCheckBox* m_video[4] = {};
    QCheckBox* m_audioOut[4] = {};
    QButtonGroup* m_audioIn = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_dhcpLabel = nullptr;  // 1213
    QButtonGroup* m_dhcp = nullptr;
    QLineEdit* m_dslId = nullptr;
    QLineEdit* m_dslPassword = nullptr;
    QLabel* m_addressLabel[4] = {};  // 1214, 1376, 1377, 1378
    CIpAddressCtrl* m_address[4] = {};
    QButtonGroup* m_swr = nullptr;
    QLineEdit* m_ports[3] = {};
    QLineEdit* m_adminId = nullptr;
    QLineEdit* m_adminPassword = nullptr;
};
