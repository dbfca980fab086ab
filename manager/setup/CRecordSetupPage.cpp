/*
 * Shows a DVR's recording settings as read-only texts, with a hidden group beside them that holds
 * the value lists. Build creates both parts, and FillControls then copies the record block's text
 * for each item into its edit. Nothing here connects a signal or writes to the block, so data
 * flows one way, from block to page.
 */
#include "manager/setup/CRecordSetupPage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>

CRecordSetupPage::CRecordSetupPage(SetupBlocks& blocks, Context context)
    : CSetupPage(149, blocks, std::move(context)) {}

void CRecordSetupPage::Build() {
    QGroupBox* record = Group(QStringLiteral(" RECORD "), 0, 0);
    // The position in this table is the item number used for m_edits and for record.Text(i), so
    // reordering the rows would put texts beside the wrong labels.
    static constexpr struct {
        const char* label;
        int edit;
    } kRows[RecordSetupBlock::kItems] = {{"RECORD MODE", 1326},
                                         {"MANUAL", 1070},
                                         {"PRE EVENT DURATION", 1071},
                                         {"POST EVENT DURATION", 1072},
                                         {"REPEAT RECORD MODE", 1074},
                                         {"WARNING LEVEL", 1073},
                                         {"AUDIO", 1075}};
    for (int i = 0; i < RecordSetupBlock::kItems; ++i) {
        Label(record, QString::fromLatin1(kRows[i].label), i);
        m_edits[i] = Edit(record, kRows[i].edit, i);
        m_edits[i]->setReadOnly(true);
    }
    // The value tables, as the template keeps them, hidden.
    m_tables = Group(QStringLiteral(" RECORD "), 1, 0);
    const int tables[][2] = {{1094, RecordSetupBlock::kRecordMode},
                             {1095, RecordSetupBlock::kManual},
                             {1096, RecordSetupBlock::kPreEvent},
                             {1097, RecordSetupBlock::kPostEvent},
                             {1100, RecordSetupBlock::kWarning}};
    int row = 0;
    for (const auto& t : tables) {
        Combo(m_tables, t[0], RecordSetupBlock::Values(t[1]), row++);
    }
    // The five combos took rows 0 to 4, so the two radio pairs land on rows 5 and 6.
    Radios(m_tables, {{1099, "OFF"}, {1098, "ON"}}, row++);
    Radios(m_tables, {{1102, "OFF"}, {1101, "ON"}}, row++);
    m_tables->hide();
    // Both texts stand only until FillControls overwrites every edit.
    m_edits[RecordSetupBlock::kRepeat]->setText(QStringLiteral("ON"));
    m_edits[RecordSetupBlock::kAudio]->setText(QStringLiteral("OFF"));
    layout()->setAlignment(Qt::AlignTop);
}

void CRecordSetupPage::EnableControls(bool on) {
    // Needs Build to have run, as OnInitDialog ensures, because m_tables is null before it.
    m_tables->setEnabled(on);
}

void CRecordSetupPage::FillControls() {
    EnableControls(true);
    for (int i = 0; i < RecordSetupBlock::kItems; ++i) {
        m_edits[i]->setText(m_blocks.record.Text(i));
    }
}
