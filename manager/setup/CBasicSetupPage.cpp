/*
 * Shows a device's basic settings block in widgets and writes user edits straight back to it.
 * Build creates the controls and connects their edit signals, FillControls loads them from the
 * model, and ShowNetworkView chooses the visible network fields from the type and DHCP values held
 * there. m_filling is set while FillControls runs, so a handler set off by loading leaves the
 * model alone. Build has to run first, since the other methods use its widgets. Title, frame rate
 * and bitrate are edited for channel 0, while the video and audio out boxes cover four channels.
 */
#include "manager/setup/CBasicSetupPage.h"

#include "manager/setup/CIpAddressCtrl.h"
#include "uictrl/CMultiColCB.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

using F = WebInfoBlock::Field;

const QString kNone = QStringLiteral("      \u2015");

// A QButtonGroup is not a widget and cannot be hidden itself, so each button is switched in turn.
void SetVisible(QButtonGroup* group, bool on) {
    for (QAbstractButton* b : group->buttons()) {
        b->setVisible(on);
    }
}

}  // namespace

CBasicSetupPage::CBasicSetupPage(SetupBlocks& blocks, Context context)
    : CSetupPage(166, blocks, std::move(context)) {}

void CBasicSetupPage::Build() {
    QGroupBox* video = Group(QStringLiteral(" VIDEO "), 0, 0);
    Label(video, QStringLiteral("MODE"), 0);
    m_mode = Radios(video, {{1357, "MPEG4"}, {1358, "JPEG"}}, 0);
    Label(video, QStringLiteral("RESOLUTION"), 1);
    m_resolution = Combo(video, 1070, {"0 - D1", "1 - HD1", "2 - CIF"}, 1);
    Label(video, QStringLiteral("CH NUMBER"), 2);
    m_channels = MultiColumn(video, 1359, {50, 90, 60, 50},
                             {CMultiColCB::DT_CENTER, CMultiColCB::DT_LEFT, CMultiColCB::DT_CENTER,
                              CMultiColCB::DT_CENTER},
                             2);
    Label(video, QStringLiteral("TITLE"), 3);
    m_title = Edit(video, 1360, 3);
    m_title->setMaxLength(16);
    // The dash takes index 0, so an entry's index equals its rate: index 15 is 15 fps.
    // FillControls relies on this when it passes the stored rate as the item to select.
    QStringList rates = {kNone};
    for (int r = 1; r <= 30; ++r) {
        rates << QStringLiteral("%1 fps / 1 sec").arg(r, 2);
    }
    Label(video, QStringLiteral("FRAME RATE"), 4);
    m_rate = Combo(video, 1072, rates, 4);
    Label(video, QStringLiteral("BITRATE"), 5);
    m_bitrate = Combo(video, 1361, {kNone, "Very high", "High", "Middle", "Low", "Very low"}, 5);

    QGroupBox* enable = Group(QStringLiteral(" VIDEO/AUDIO ENABLE "), 1, 0);
    Label(enable, QStringLiteral("VIDEO"), 0);
    Label(enable, QStringLiteral("AUDIO OUT"), 1);
    for (int k = 0; k < 4; ++k) {
        m_video[k] = new QCheckBox(QStringLiteral("CH %1").arg(k + 1), enable);
        m_video[k]->setObjectName(QStringLiteral("ctl_%1").arg(1341 + k));
        Grid(enable)->addWidget(m_video[k], 0, k + 1);
        m_audioOut[k] = new QCheckBox(QStringLiteral("CH %1").arg(k + 1), enable);
        m_audioOut[k]->setObjectName(QStringLiteral("ctl_%1").arg(1345 + k));
        Grid(enable)->addWidget(m_audioOut[k], 1, k + 1);
        // k is captured by value and becomes the channel index in the model, so the box labelled
        // CH 3 writes index 2.
        connect(m_video[k], &QCheckBox::clicked, this, [this, k](bool on) {
            if (!m_filling) {
                B().Model().SetValue(F::kVideo, on ? 1 : 0, k);
            }
        });
        connect(m_audioOut[k], &QCheckBox::clicked, this, [this, k](bool on) {
            if (!m_filling) {
                B().Model().SetValue(F::kAudioOut, on ? 1 : 0, k);
            }
        });
    }
    Label(enable, QStringLiteral("AUDIO IN"), 2);
    m_audioIn = Radios(enable, {{1073, "DISABLE"}, {1136, "ENABLE"}}, 2, 1);

    QGroupBox* net = Group(QStringLiteral(" NETWORK "), 0, 1, 2, 1);
    Label(net, QStringLiteral("TYPE"), 0);
    m_type = Combo(net, 1366, {"Ethernet", "xDSL"}, 0);
    m_dhcpLabel = Label(net, QStringLiteral("DHCP"), 1, 0, 1213);
    m_dhcp = Radios(net, {{1367, "OFF"}, {1368, "ON"}}, 1);
    // Shares row 1 with the DHCP buttons, as m_dslPassword shares row 2 with the first address.
    // ShowNetworkView keeps only one of each pair visible.
    m_dslId = Edit(net, 1215, 1);
    m_dslId->setMaxLength(30);
    static constexpr int kLabelIds[4] = {1214, 1376, 1377, 1378};
    static constexpr const char* kLabels[4] = {"IP ADDRESS", "SUBNET MASK", "GATEWAY", "DNS"};
    for (int a = 0; a < 4; ++a) {
        m_addressLabel[a] = Label(net, QString::fromLatin1(kLabels[a]), 2 + a, 0, kLabelIds[a]);
        m_address[a] = new CIpAddressCtrl(net);
        m_address[a]->setObjectName(QStringLiteral("ctl_%1").arg(1369 + a));
        Grid(net)->addWidget(m_address[a], 2 + a, 1);
        connect(m_address[a], &CIpAddressCtrl::AddressEdited, this, [this, a] {
            const auto octets = m_address[a]->Address();
            // While the control has no address to give, nothing is written and the model keeps its
            // former octets.
            if (m_filling || !octets) {
                return;
            }
            for (int o = 0; o < 4; ++o) {
                // The address fields have to follow kIp in the order of kLabels: a = 2 writes the
                // gateway to kIp + 2, with octet o at index o.
                B().Model().SetValue(F::kIp + a, (*octets)[static_cast<std::size_t>(o)], o);
            }
        });
    }
    m_dslPassword = Edit(net, 1216, 2);
    m_dslPassword->setMaxLength(10);
    m_dslPassword->setEchoMode(QLineEdit::Password);
    Label(net, QStringLiteral("SWR"), 6);
    m_swr = Radios(net, {{1373, "OFF"}, {1374, "ON"}}, 6);
    static constexpr int kPortIds[3] = {1375, 1134, 1135};
    static constexpr const char* kPortLabels[3] = {"CONTROL PORT", "HTTP PORT", "FTP PORT"};
    // Ten digits at most always fit the long long used for the conversion. An empty edit is
    // allowed and converts to 0, so clearing a port writes 0.
    static const QRegularExpression kDigits(QStringLiteral("\\d{0,10}"));
    for (int p = 0; p < 3; ++p) {
        Label(net, QString::fromLatin1(kPortLabels[p]), 7 + p);
        m_ports[p] = Edit(net, kPortIds[p], 7 + p);
        m_ports[p]->setValidator(new QRegularExpressionValidator(kDigits, m_ports[p]));
        connect(m_ports[p], &QLineEdit::textEdited, this, [this, p](const QString& t) {
            if (!m_filling) {
                // Needs the three port fields to be consecutive from kControlPort, in the order of
                // kPortLabels.
                B().Model().SetValue(F::kControlPort + p, t.toLongLong());
            }
        });
    }

    QGroupBox* admin = Group(QStringLiteral(" ADMIN CONFIRM "), 2, 0, 1, 2);
    Label(admin, QStringLiteral("ID"), 0);
    m_adminId = Edit(admin, 1055, 0);
    m_adminId->setMaxLength(16);
    Label(admin, QStringLiteral("PASSWORD"), 0, 2);
    m_adminPassword = Edit(admin, 1054, 0, 3);
    m_adminPassword->setMaxLength(8);
    m_adminPassword->setEchoMode(QLineEdit::Password);

    // The stored mode is one more than the button's id: id 1 writes 2, and FillControls subtracts
    // the one again.
    connect(m_mode, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().Model().SetValue(F::kMode, id + 1);
        }
    });
    connect(m_resolution, &QComboBox::activated, this, [this] {
        // A negative item is not written, so the model keeps the value it had. The other combo
        // boxes follow the same rule.
        if (!m_filling && SelectedItem(m_resolution) >= 0) {
            B().Model().SetValue(F::kResolution, SelectedItem(m_resolution));
        }
    });
    connect(m_rate, &QComboBox::activated, this, [this] {
        if (!m_filling && SelectedItem(m_rate) >= 0) {
            B().Model().SetValue(F::kFrameRate, SelectedItem(m_rate), 0);
        }
    });
    connect(m_bitrate, &QComboBox::activated, this, [this] {
        if (!m_filling && SelectedItem(m_bitrate) >= 0) {
            // Unlike the frame rate, the list position is not the stored value. BitrateValue
            // converts it here and BitrateItem converts it back in FillControls.
            B().Model().SetValue(F::kBitrate, WebInfoBlock::BitrateValue(SelectedItem(m_bitrate)),
                                 0);
        }
    });
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_filling) {
            B().Model().SetText(F::kTitle, t, 0);
        }
    });
    connect(m_audioIn, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().Model().SetValue(F::kAudioIn, id);
        }
    });
    connect(m_type, &QComboBox::activated, this, [this] {
        if (!m_filling && SelectedItem(m_type) >= 0) {
            B().SetNetType(SelectedItem(m_type));
        }
        // Reads the type back from the model, so it has to come after SetNetType. The DHCP handler
        // below keeps the same order.
        ShowNetworkView();
    });
    connect(m_dhcp, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().SetDhcp(id);
        }
        ShowNetworkView();
    });
    connect(m_swr, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().Model().SetValue(F::kSwr, id);
        }
    });
    connect(m_dslId, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_filling) {
            B().Model().SetText(F::kDslId, t);
        }
    });
    connect(m_dslPassword, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_filling) {
            B().Model().SetText(F::kDslPassword, t);
        }
    });
    // SetAdmin takes the ID and password as a pair, so an edit to either one sends the current
    // text of both.
    const auto admin_ = [this] {
        if (!m_filling) {
            B().SetAdmin(m_adminId->text(), m_adminPassword->text());
        }
    };
    connect(m_adminId, &QLineEdit::textEdited, this, admin_);
    connect(m_adminPassword, &QLineEdit::textEdited, this, admin_);
}

// There are three views. Type 1 shows the ID and password edits; any other type with DHCP at 1
// shows just the DHCP buttons; any other type with DHCP off adds the four address rows.
void CBasicSetupPage::ShowNetworkView() {
    const bool dsl = B().Model().Value(F::kNetType) == 1;
    const bool dhcpOn = B().Model().Value(F::kDhcp) == 1;
    m_dslId->setVisible(dsl);
    m_dslPassword->setVisible(dsl);
    SetVisible(m_dhcp, !dsl);
    m_dhcpLabel->setText(dsl ? QStringLiteral("ID") : QStringLiteral("DHCP"));
    m_addressLabel[0]->setText(dsl ? QStringLiteral("PW") : QStringLiteral("IP Address"));
    // This label serves two rows' worth of meaning: it names the password for type 1 and the IP
    // address otherwise. It is therefore set apart from labels 1 to 3, which go with their address
    // controls.
    m_addressLabel[0]->setVisible(dsl || !dhcpOn);
    for (int a = 0; a < 4; ++a) {
        m_address[a]->setVisible(!dsl && !dhcpOn);
        if (a > 0) {
            m_addressLabel[a]->setVisible(!dsl && !dhcpOn);
        }
    }
}

// The type, resolution, rate and bitrate boxes are left out because FillControls selects an item
// in each of them afterwards.
void CBasicSetupPage::Reset() {
    for (QButtonGroup* g : {m_mode, m_audioIn, m_dhcp, m_swr}) {
        SetRadios(g, -1);
    }
    for (QCheckBox* c : m_video) {
        c->setChecked(false);
    }
    for (QCheckBox* c : m_audioOut) {
        c->setChecked(false);
    }
    // FillControls puts nothing back into the administrator's two edits, so they have to be typed
    // again after each fill.
    for (QLineEdit* e : {m_title, m_dslId, m_dslPassword, m_adminId, m_adminPassword}) {
        e->clear();
    }
    for (QLineEdit* e : m_ports) {
        e->setText(QStringLiteral("0"));
    }
    for (CIpAddressCtrl* a : m_address) {
        a->clear();
    }
    // FillControls appends one row per channel, so without this a second fill would list the
    // channels twice.
    m_channels->ResetContent();
}

void CBasicSetupPage::FillControls() {
    m_filling = true;
    Reset();
    const SetupBlockModel& m = B().Model();
    const auto v = [&m](int field, int index = 0) {
        return static_cast<int>(m.Value(field, index));
    };
    // Channel 1 stays usable in any case. With a channel count other than 4, the list and the
    // boxes for channels 2 to 4 are disabled.
    const bool four = B().Channels() == 4;
    m_channels->setEnabled(four);
    for (int k = 1; k < 4; ++k) {
        m_video[k]->setEnabled(four);
        m_audioOut[k]->setEnabled(four);
    }
    for (int k = 0; k < B().Channels(); ++k) {
        m_channels->AddRow({QStringLiteral("CH %1").arg(k + 1, 2, 10, QLatin1Char('0')),
                            m.Text(F::kTitle, k), QStringLiteral("%1 fps").arg(v(F::kFrameRate, k)),
                            QString::number(v(F::kBitrate, k))});
    }
    m_channels->setCurrentIndex(0);
    // A type of 0 or 1 selects that item. A larger one passes -1 as the item, with the raw value
    // as the last argument; resolution and frame rate do the same beyond 2 and 30.
    SelectValue(m_type, v(F::kNetType) <= 1 ? v(F::kNetType) : -1, v(F::kNetType));
    for (int p = 0; p < 3; ++p) {
        m_ports[p]->setText(QString::number(v(F::kControlPort + p)));
    }
    SetRadios(m_swr, v(F::kSwr));
    // Any type but 1 counts as the addressed kind, matching the test in ShowNetworkView. The two
    // have to agree, or the filled fields would be the hidden ones.
    if (v(F::kNetType) != 1) {
        SetRadios(m_dhcp, v(F::kDhcp));
        // With DHCP on, the address controls stay as Reset left them, and ShowNetworkView hides
        // them.
        if (v(F::kDhcp) != 1) {
            for (int a = 0; a < 4; ++a) {
                m_address[a]->SetAddress(
                    {v(F::kIp + a, 0), v(F::kIp + a, 1), v(F::kIp + a, 2), v(F::kIp + a, 3)});
            }
        }
    } else {
        m_dslId->setText(m.Text(F::kDslId));
        m_dslPassword->setText(m.Text(F::kDslPassword));
    }
    ShowNetworkView();
    SetRadios(m_mode, v(F::kMode) - 1);
    SelectValue(m_resolution, v(F::kResolution) <= 2 ? v(F::kResolution) : -1, v(F::kResolution));
    SelectValue(m_rate, v(F::kFrameRate, 0) <= 30 ? v(F::kFrameRate, 0) : -1, v(F::kFrameRate, 0));
    SelectValue(m_bitrate, WebInfoBlock::BitrateItem(v(F::kBitrate, 0)), v(F::kBitrate, 0));
    m_title->setText(m.Text(F::kTitle, 0));
    for (int k = 0; k < 4; ++k) {
        // Indexes 0 to 3 are read whatever the channel count. Any nonzero value ticks the box,
        // while a click writes exactly 1 or 0.
        m_video[k]->setChecked(v(F::kVideo, k) != 0);
        m_audioOut[k]->setChecked(v(F::kAudioOut, k) != 0);
    }
    SetRadios(m_audioIn, v(F::kAudioIn));
    // Has to be reached on every path: a return added above it would leave the flag set, and later
    // edits would no longer reach the model.
    m_filling = false;
}

// clear() does not emit textEdited, so the handler that calls SetAdmin does not run and this call
// changes just the two edits.
void CBasicSetupPage::ForgetAdmin() {
    m_adminId->clear();
    m_adminPassword->clear();
}
