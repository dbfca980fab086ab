// The Communication page (dialog 155): a DVR's network link (Ethernet with
// fixed or DHCP addresses, or xDSL), port and relay flag, the serial ports
// and the e-mail notice (setup page 4).
#pragma once

#include "manager/setup/CSetupPage.h"

class CIpAddressCtrl;

class CCommSetupPage : public CSetupPage {
    Q_OBJECT
public:
    CCommSetupPage(SetupBlocks& blocks, Context context);

    void FillControls() override;
    void EnableControls(bool on) override;

private:
    void Build() override;
    CommSetupBlock& B() { return m_blocks.comm; }
    void ShowLinkView();
    void ShowSerial();
    void EnableMail();

    QComboBox* m_type = nullptr;
    QButtonGroup* m_dhcp = nullptr;
    QLineEdit* m_dslId = nullptr;
    QLineEdit* m_dslPassword = nullptr;
    CIpAddressCtrl* m_address[4] = {};
    QLabel* m_addressLabel[4] = {};  // 1214, 1217, 1218, 1219
    QLabel* m_dhcpLabel = nullptr;   // 1213
    QLineEdit* m_port = nullptr;
    QButtonGroup* m_swr = nullptr;
    QComboBox* m_serial = nullptr;
    QLineEdit* m_systemId = nullptr;
    QButtonGroup* m_portType = nullptr;
    QComboBox* m_baud = nullptr;
    QButtonGroup* m_dataBit = nullptr;
    QComboBox* m_parity = nullptr;
    QButtonGroup* m_stopBit = nullptr;
    QButtonGroup* m_mail = nullptr;
    QLineEdit* m_mailTo = nullptr;
    QLineEdit* m_smtp = nullptr;
    QButtonGroup* m_auth = nullptr;
    QLineEdit* m_smtpId = nullptr;
    QLineEdit* m_smtpPassword = nullptr;
};
