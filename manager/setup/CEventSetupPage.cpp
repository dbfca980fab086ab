/*
 * Shows a DVR's event settings and stores the user's changes in the event block. Build creates the
 * controls and connects them; FillControls loads the block and rebuilds the channel lists, whose
 * length depends on the device. The motion and sensor radio buttons show one list entry at a time:
 * OnMotionChannel and OnSensor reload them when the selection moves, and a click stores at the
 * selected position. m_filling is raised while code sets controls, so the handlers store nothing
 * then.
 */
#include "manager/setup/CEventSetupPage.h"

#include "uictrl/CMultiColCB.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>

namespace {

using F = EventSetupBlock::Field;

// Turns a zero-based channel into its two-digit label: 0 gives CH 01 and 15 gives CH 16.
QString Ch(int ch) {
    return QStringLiteral("CH %1").arg(ch + 1, 2, 10, QLatin1Char('0'));
}

}  // namespace

CEventSetupPage::CEventSetupPage(SetupBlocks& blocks, Context context)
    : CSetupPage(151, blocks, std::move(context)) {}

void CEventSetupPage::Build() {
    QGroupBox* event = Group(QStringLiteral(" EVENT "), 0, 0, 2, 1);
    Label(event, QStringLiteral("CHECK"), 0);
    m_check = Radios(event, {{1104, "OFF"}, {1103, "ON"}}, 0);
    Label(event, QStringLiteral("MESSAGE"), 1);
    m_message = Radios(event, {{1106, "OFF"}, {1105, "ON"}}, 1);
    Label(event, QStringLiteral("BUZZER"), 2);
    m_buzzer = Radios(event, {{1108, "OFF"}, {1107, "ON"}}, 2);
    Label(event, QStringLiteral("SWITCH TO EVENT SCREEN"), 3);
    m_switch = Radios(event, {{1110, "OFF"}, {1109, "ON"}}, 3);
    // Minimum items run from 1 to 5 sec, so position 0 is 1 sec. Maximum items have ALWAYS at
    // position 0, then 3 to 99 sec: position 1 is 3 sec and position 97 is 99 sec.
    QStringList minItems, maxItems = {QStringLiteral("ALWAYS")};
    for (int s = 1; s <= 5; ++s) {
        minItems << QStringLiteral("%1 sec").arg(s);
    }
    for (int s = 3; s <= 99; ++s) {
        maxItems << QStringLiteral("%1 sec").arg(s);
    }
    Label(event, QStringLiteral("EVENT DISPLAY MIN TIME"), 4);
    m_minTime = Combo(event, 1111, minItems, 4);
    Label(event, QStringLiteral("EVENT DISPLAY MAX TIME"), 5);
    m_maxTime = Combo(event, 1112, maxItems, 5);
    Label(event, QStringLiteral("TEXT MONITORING"), 6);
    m_textMonitoring = Radios(event, {{1115, "OFF"}, {1114, "ON"}}, 6);
    Label(event, QStringLiteral("SENSOR TYPE"), 7);
    // Left empty here, because the number of channels comes with the loaded block; FillControls
    // adds the items.
    m_sensors = Combo(event, 1116, {}, 7);
    m_sensorType = Radios(event, {{1117, "NO"}, {1118, "NC"}}, 8);

    QGroupBox* md = Group(QStringLiteral(" MD "), 0, 1);
    Label(md, QStringLiteral("MD CHANNEL"), 0);
    m_motion =
        MultiColumn(md, 1119, {60, 60, 60},
                    {CMultiColCB::DT_CENTER, CMultiColCB::DT_CENTER, CMultiColCB::DT_CENTER}, 0);
    Label(md, QStringLiteral("MD SETUP"), 1);
    m_mdSetup = Radios(md, {{1121, "OFF"}, {1120, "ON"}}, 1);
    Label(md, QStringLiteral("AREA DISPLAY"), 2);
    m_area = Radios(md, {{1130, "OFF"}, {1129, "ON"}}, 2);

    QGroupBox* relay = Group(QStringLiteral(" RELAY "), 1, 1);
    // Rows are relays, columns the four kinds of event. IDs, names and fields are matched by
    // column, so the order must be the same in these three tables and in FillControls.
    static constexpr int kIds[4][4] = {{1065, 1066, 1067, 1068},
                                       {1073, 1074, 1075, 1076},
                                       {1077, 1078, 1079, 1080},
                                       {1081, 1082, 1083, 1084}};
    static constexpr const char* kKinds[4] = {"Sensor", "Motion", "V-loss", "Power"};
    static constexpr int kFields[4] = {F::kRelaySensor, F::kRelayMotion, F::kRelayVideoLoss,
                                       F::kRelayPower};
    for (int r = 0; r < 4; ++r) {
        Label(relay, QStringLiteral("RELAY %1").arg(r + 1), r);
        for (int k = 0; k < 4; ++k) {
            auto* box = new QCheckBox(QString::fromLatin1(kKinds[k]), relay);
            box->setObjectName(QStringLiteral("ctl_%1").arg(kIds[r][k]));
            Grid(relay)->addWidget(box, r, k + 1);
            m_relay[r][k] = box;
            // Each box is one value of 0 or 1: Motion on RELAY 3 is field kRelayMotion at index 2.
            connect(box, &QCheckBox::clicked, this, [this, r, k](bool on) {
                if (!m_filling) {
                    B().Model().SetValue(kFields[k], on ? 1 : 0, r);
                }
            });
        }
    }

    m_text = Group(QStringLiteral(" TEXT "), 2, 0, 1, 2);
    Label(m_text, QStringLiteral("SYNC CHANNEL"), 0);
    m_sync = Combo(m_text, 1122, {}, 0);
    Label(m_text, QStringLiteral("DEVICE"), 0, 2);
    m_device = Combo(m_text, 1123, {"NORMAL", "FINGER007", "BT4000", "KF-2000"}, 0, 3);
    Label(m_text, QStringLiteral("CHECK PROTOCAL"), 1);
    m_protocol = Radios(m_text, {{1125, "OFF"}, {1124, "ON"}}, 1);
    Label(m_text, QStringLiteral("HEADER1"), 1, 2);
    m_header1 = Edit(m_text, 1126, 1, 3);
    Label(m_text, QStringLiteral("HEADER2"), 2, 2);
    m_header2 = Edit(m_text, 1127, 2, 3);
    Label(m_text, QStringLiteral("DELIMITER"), 3, 2);
    m_delimiter = Edit(m_text, 1128, 3, 3);
    Label(m_text, QStringLiteral("LINES"), 2);
    m_lines = Edit(m_text, 1069, 2);
    m_lines->setValidator(new QIntValidator(0, 999, m_lines));
    for (QLineEdit* e : {m_header1, m_header2, m_delimiter}) {
        e->setMaxLength(10);
    }
    // The TEXT group is shown, never changed.
    for (QWidget* w : m_text->findChildren<QWidget*>()) {
        w->setEnabled(false);
    }

    const std::pair<QButtonGroup*, int> switches[] = {{m_check, F::kCheck},
                                                      {m_message, F::kMessage},
                                                      {m_buzzer, F::kBuzzer},
                                                      {m_switch, F::kSwitchScreen},
                                                      {m_textMonitoring, F::kTextMonitoring}};
    for (const auto& [group, field] : switches) {
        // A structured binding can't be captured directly before C++20, so the field number is
        // copied into the lambda.
        connect(group, &QButtonGroup::idClicked, this, [this, field = field](int id) {
            if (!m_filling) {
                B().Model().SetValue(field, id);
            }
        });
    }
    connect(m_minTime, &QComboBox::activated, this, [this] {
        if (!m_filling && SelectedItem(m_minTime) >= 0) {
            B().Model().SetValue(F::kMinTime, SelectedItem(m_minTime));
        }
    });
    // The list has no 1 or 2 sec, so MaxTimeValue converts the position before it is stored, and
    // MaxTimeItem in FillControls converts it back.
    connect(m_maxTime, &QComboBox::activated, this, [this] {
        if (!m_filling && SelectedItem(m_maxTime) >= 0) {
            B().Model().SetValue(F::kMaxTime,
                                 EventSetupBlock::MaxTimeValue(SelectedItem(m_maxTime)));
        }
    });
    // currentIndexChanged, unlike activated, is sent for changes made by code as well, so these
    // handlers can also run while FillControls rebuilds the lists.
    connect(m_motion, &QComboBox::currentIndexChanged, this, [this] { OnMotionChannel(); });
    connect(m_sensors, &QComboBox::currentIndexChanged, this, [this] { OnSensor(); });
    connect(m_mdSetup, &QButtonGroup::idClicked, this, [this](int id) {
        // The position is -1 while the list is empty; otherwise it is the channel number, used as
        // the value index.
        if (!m_filling && m_motion->currentIndex() >= 0) {
            B().Model().SetValue(F::kMdSetup, id, m_motion->currentIndex());
        }
    });
    connect(m_area, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling && m_motion->currentIndex() >= 0) {
            B().Model().SetValue(F::kAreaDisplay, id, m_motion->currentIndex());
        }
    });
    connect(m_sensorType, &QButtonGroup::idClicked, this, [this](int id) {
        // The last item, ALL, follows the channels, so with 16 channels its type is stored at
        // index 16.
        if (!m_filling && m_sensors->currentIndex() >= 0) {
            B().Model().SetValue(F::kSensorType, id, m_sensors->currentIndex());
        }
    });
}

// Works from a fixed list of control numbers plus the relay boxes. Control's result is used
// unchecked, so each number listed must belong to a control that Build made.
void CEventSetupPage::EnableControls(bool on) {
    for (int id : {1104, 1103, 1106, 1105, 1108, 1107, 1110, 1109, 1115, 1114, 1111, 1116, 1117,
                   1118, 1119, 1121, 1120}) {
        Control(id)->setEnabled(on);
    }
    for (auto& row : m_relay) {
        for (QCheckBox* box : row) {
            box->setEnabled(on);
        }
    }
}

void CEventSetupPage::FillControls() {
    m_filling = true;
    EnableControls(true);
    const SetupBlockModel& m = B().Model();
    const auto v = [&m](int field, int index = 0) {
        return static_cast<int>(m.Value(field, index));
    };
    SetRadios(m_check, v(F::kCheck));
    SetRadios(m_message, v(F::kMessage));
    SetRadios(m_buzzer, v(F::kBuzzer));
    SetRadios(m_switch, v(F::kSwitchScreen));
    SetRadios(m_textMonitoring, v(F::kTextMonitoring));
    // Codes 0 to 4 have an item; a higher one, such as 7, is passed as position -1 with the raw
    // value beside it.
    SelectValue(m_minTime, v(F::kMinTime) <= 4 ? v(F::kMinTime) : -1, v(F::kMinTime));
    SelectValue(m_maxTime, EventSetupBlock::MaxTimeItem(v(F::kMaxTime)), v(F::kMaxTime));

    // Old rows go first, or a second fill would append to them. Clearing and adding sensor items
    // moves the current position and so triggers OnSensor, which returns at once for -1 and
    // otherwise leaves m_filling raised.
    m_motion->ResetContent();
    m_sync->clear();
    m_sensors->clear();
    for (int ch = 0; ch < B().Channels(); ++ch) {
        m_sync->addItem(Ch(ch));
        m_sensors->addItem(Ch(ch));
        m_motion->AddRow({Ch(ch), v(F::kMdSetup, ch) != 0 ? "On" : "Off",
                          v(F::kAreaDisplay, ch) != 0 ? "On" : "Off"});
    }
    // Added last, so that the positions before it equal channel numbers.
    m_sensors->addItem(QStringLiteral("ALL"));
    m_sensors->setCurrentIndex(0);
    // Set directly, because setCurrentIndex(0) sends no signal when position 0 is already current.
    SetRadios(m_sensorType, v(F::kSensorType, 0));
    m_motion->setCurrentIndex(0);
    SetRadios(m_mdSetup, v(F::kMdSetup, 0));
    SetRadios(m_area, v(F::kAreaDisplay, 0));

    static constexpr int kFields[4] = {F::kRelaySensor, F::kRelayMotion, F::kRelayVideoLoss,
                                       F::kRelayPower};
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            m_relay[r][k]->setChecked(v(kFields[k], r) != 0);
        }
    }
    // A sync channel beyond the device's channels matches no item: with 8 channels, value 8 gives
    // -1.
    SelectValue(m_sync, v(F::kSyncChannel) < B().Channels() ? v(F::kSyncChannel) : -1,
                v(F::kSyncChannel));
    m_device->setCurrentIndex(0);
    SetRadios(m_protocol, v(F::kCheckProtocol) == 1 ? 1 : 0);
    const bool texts = v(F::kCheckProtocol) == 1;
    m_header1->setText(texts ? m.Text(F::kHeader1) : QString());
    m_header2->setText(texts ? m.Text(F::kHeader2) : QString());
    m_delimiter->setText(texts ? m.Text(F::kDelimiter) : QString());
    // Shown one higher than stored: 0 appears as 1.
    m_lines->setText(QString::number(v(F::kLines) + 1));
    m_filling = false;
}

// Loads the motion radio buttons for the selected channel. With no selection or no loaded block
// there is nothing to read, so they stay as they are.
void CEventSetupPage::OnMotionChannel() {
    const int ch = m_motion->currentIndex();
    if (ch < 0 || !B().Model().IsLoaded()) {
        return;
    }
    // The former value is put back instead of false, since inside FillControls the flag must stay
    // true until the end.
    const bool filling = m_filling;
    m_filling = true;
    SetRadios(m_mdSetup, static_cast<int>(B().Model().Value(F::kMdSetup, ch)));
    SetRadios(m_area, static_cast<int>(B().Model().Value(F::kAreaDisplay, ch)));
    m_filling = filling;
}

// Takes the same steps as OnMotionChannel for the sensor type; for ALL it reads the value after
// the last channel's.
void CEventSetupPage::OnSensor() {
    const int item = m_sensors->currentIndex();
    if (item < 0 || !B().Model().IsLoaded()) {
        return;
    }
    const bool filling = m_filling;
    m_filling = true;
    SetRadios(m_sensorType, static_cast<int>(B().Model().Value(F::kSensorType, item)));
    m_filling = filling;
}
