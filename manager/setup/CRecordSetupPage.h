// The Record page (dialog 149): a DVR's recording settings (setup page 2)
// as read-only texts; setup page 6 is kept unseen. Neither is ever sent.
#pragma once

#include "manager/setup/CSetupPage.h"

class CRecordSetupPage : public CSetupPage {
    Q_OBJECT
public:
    CRecordSetupPage(SetupBlocks& blocks, Context context);

    void FillControls() override;
    void EnableControls(bool on) override;

private:
    void Build() override;

    QLineEdit* m_edits[RecordSetupBlock::kItems] = {};
    QGroupBox* m_tables = nullptr;  // the hidden value tables
};
