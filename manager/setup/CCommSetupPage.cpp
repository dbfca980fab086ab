/*
 * Builds the communication controls, fills them from the communication block and writes the user's
 * edits back to it. Build makes the widgets and connects their signals; FillControls later copies
 * the block's values in and calls ShowLinkView, ShowSerial and EnableMail, which decide what is
 * seen or usable. Those three read the block, not the widgets, so a handler must store a new value
 * before calling them. m_filling marks changes made by code, so that handlers don't store what was
 * just loaded.
 */
#include "manager/setup/CCommSetupPage.h"

#include "manager/setup/CIpAddressCtrl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

using F = CommSetupBlock::Field;

// An item's position is the stored baud code: 9600 is at position 2, so the order must not change.
const QStringList kBauds = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};

// Limits a field to at most ten digits. Empty text is allowed too, and toLongLong then gives 0.
// The edit owns the validator and deletes it.
void Digits(QLineEdit* edit) {
    static const QRegularExpression kDigits(QStringLiteral("\\d{0,10}"));
    edit->setValidator(new QRegularExpressionValidator(kDigits, edit));
}

void SetVisible(QButtonGroup* group, bool on) {
    for (QAbstractButton* b : group->buttons()) {
        b->setVisible(on);
    }
}

void SetEnabled(QButtonGroup* group, bool on) {
    for (QAbstractButton* b : group->buttons()) {
        b->setEnabled(on);
    }
}

}  // namespace

CCommSetupPage::CCommSetupPage(SetupBlocks& blocks, Context context)
    : CSetupPage(155, blocks, std::move(context)) {}

void CCommSetupPage::Build() {
    QGroupBox* link = Group(QStringLiteral(" LINK "), 0, 0);
    Label(link, QStringLiteral("TYPE"), 0);
    m_type = Combo(link, 1129, {"Ethernet", "xDSL"}, 0);
    m_dhcpLabel = Label(link, QStringLiteral("DHCP"), 1, 0, 1213);
    m_dhcp = Radios(link, {{1131, "OFF"}, {1130, "ON"}}, 1);
    // The DSL ID shares grid row 1 with the DHCP buttons, and the DSL password below shares row 2
    // with the IP address. ShowLinkView must show just one of each pair.
    m_dslId = Edit(link, 1215, 1);
    m_dslId->setMaxLength(30);
    static constexpr int kAddressIds[4] = {1064, 1065, 1068, 1069};
    static constexpr int kLabelIds[4] = {1214, 1217, 1218, 1219};
    static constexpr const char* kLabels[4] = {"IP ADDRESS", "SUBNET MASK", "GATEWAY", "DNS"};
    // Each address sits in row 2 + a and is stored in field F::kIp + a, so the four address fields
    // must have consecutive numbers in this order. GATEWAY is a = 2: row 4, field kIp + 2.
    for (int a = 0; a < 4; ++a) {
        m_addressLabel[a] = Label(link, QString::fromLatin1(kLabels[a]), 2 + a, 0, kLabelIds[a]);
        m_address[a] = new CIpAddressCtrl(link);
        // Named by hand because EnableControls finds controls by the ctl_ prefix.
        m_address[a]->setObjectName(QStringLiteral("ctl_%1").arg(kAddressIds[a]));
        Grid(link)->addWidget(m_address[a], 2 + a, 1);
        connect(m_address[a], &CIpAddressCtrl::AddressEdited, this, [this, a] {
            const auto octets = m_address[a]->Address();
            if (m_filling || !octets) {
                return;
            }
            for (int o = 0; o < 4; ++o) {
                B().Model().SetValue(F::kIp + a, (*octets)[static_cast<std::size_t>(o)], o);
            }
        });
    }
    m_dslPassword = Edit(link, 1216, 2);
    m_dslPassword->setEchoMode(QLineEdit::Password);
    m_dslPassword->setMaxLength(30);
    Label(link, QStringLiteral("PORT"), 6);
    m_port = Edit(link, 1132, 6);
    Digits(m_port);
    Label(link, QStringLiteral("SWR"), 7);
    m_swr = Radios(link, {{1071, "OFF"}, {1133, "ON"}}, 7);

    QGroupBox* rs = Group(QStringLiteral(" RS 232/422/485 "), 0, 1);
    Label(rs, QStringLiteral("TYPE"), 0);
    m_serial = Combo(rs, 1134, {"RS 232", "RS 422/485"}, 0);
    Label(rs, QStringLiteral("SYSTEM ID"), 1);
    m_systemId = Edit(rs, 1140, 1);
    Digits(m_systemId);
    Label(rs, QStringLiteral("PORT TYPE"), 2);
    m_portType = Radios(rs, {{1146, "PORT A"}, {1147, "PORT B"}}, 2);
    Label(rs, QStringLiteral("BAUD RATE"), 3);
    m_baud = Combo(rs, 1145, kBauds, 3);
    Label(rs, QStringLiteral("DATA BIT"), 4);
    m_dataBit = Radios(rs, {{1144, "7"}, {1143, "8"}}, 4);
    Label(rs, QStringLiteral("PARITY BIT"), 5);
    m_parity = Combo(rs, 1142, {"NONE", "EVEN", "ODD"}, 5);
    Label(rs, QStringLiteral("STOP BIT"), 6);
    m_stopBit = Radios(rs, {{1141, "1"}, {1148, "2"}}, 6);

    QGroupBox* mail = Group(QStringLiteral(" E-MAIL "), 1, 0, 1, 2);
    Label(mail, QStringLiteral("E-MAIL CHECK"), 0);
    m_mail = Radios(mail, {{1150, "OFF"}, {1149, "ON"}}, 0);
    Label(mail, QStringLiteral("to"), 1);
    m_mailTo = Edit(mail, 1066, 1);
    m_mailTo->setMaxLength(30);
    Label(mail, QStringLiteral("SMTP SERVER"), 2);
    m_smtp = Edit(mail, 1063, 2);
    m_smtp->setMaxLength(20);
    Label(mail, QStringLiteral("AUTHENTICATION"), 3);
    m_auth = Radios(mail, {{1152, "OFF"}, {1151, "ON"}}, 3);
    Label(mail, QStringLiteral("ID"), 4);
    m_smtpId = Edit(mail, 1067, 4);
    m_smtpId->setMaxLength(13);
    Label(mail, QStringLiteral("PW"), 5);
    m_smtpPassword = Edit(mail, 1070, 5);
    m_smtpPassword->setMaxLength(13);
    m_smtpPassword->setEchoMode(QLineEdit::Password);

    // activated is sent for the user's choice only, not for setCurrentIndex. The view is refreshed
    // after the store, because ShowLinkView reads the link type from the block.
    connect(m_type, &QComboBox::activated, this, [this] {
        if (!m_filling && SelectedItem(m_type) >= 0) {
            B().Model().SetValue(F::kLinkType, SelectedItem(m_type));
        }
        ShowLinkView();
    });
    connect(m_dhcp, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().SetDhcp(id);
        }
        ShowLinkView();
    });
    // Connects a text field to one block field. The inner lambda copies the field number, since it
    // runs long after Build has returned.
    const auto text = [this](QLineEdit* edit, int field) {
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& t) {
            if (!m_filling) {
                B().Model().SetText(field, t);
            }
        });
    };
    text(m_dslId, F::kDslId);
    text(m_dslPassword, F::kDslPassword);
    text(m_mailTo, F::kMailTo);
    text(m_smtp, F::kSmtpServer);
    text(m_smtpId, F::kSmtpId);
    text(m_smtpPassword, F::kSmtpPassword);
    connect(m_port, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_filling) {
            B().Model().SetValue(F::kPort, t.toLongLong());
        }
    });
    connect(m_systemId, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The system ID belongs to the RS 422/485 view; in the RS 232 view the field is disabled
        // and nothing is stored.
        if (!m_filling && B().SerialView() == CommSetupBlock::kRs422) {
            B().Model().SetValue(F::kSystemId, t.toLongLong());
        }
    });
    connect(m_swr, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().Model().SetValue(F::kSwr, id);
        }
    });
    // The item position is passed on as the view, so RS 232 must stay first. ShowSerial then
    // reloads the line settings for that view.
    connect(m_serial, &QComboBox::activated, this, [this](int index) {
        B().SetSerialView(index);
        ShowSerial();
    });
    connect(m_portType, &QButtonGroup::idClicked, this, [this](int id) {
        if (B().SerialView() == CommSetupBlock::kRs422) {
            B().SetSerialPort(id);
            ShowSerial();
        }
    });
    connect(m_baud, &QComboBox::activated, this, [this] {
        if (!m_filling && SelectedItem(m_baud) >= 0) {
            // Line settings go through SetSerialValue, the counterpart of the SerialValue calls in
            // ShowSerial, not straight to the model.
            B().SetSerialValue(F::kBaud, SelectedItem(m_baud));
        }
    });
    connect(m_parity, &QComboBox::activated, this, [this] {
        if (!m_filling && SelectedItem(m_parity) >= 0) {
            B().SetSerialValue(F::kParity, SelectedItem(m_parity));
        }
    });
    connect(m_dataBit, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().SetSerialValue(F::kDataBit, id);
        }
    });
    connect(m_stopBit, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().SetSerialValue(F::kStopBit, id);
        }
    });
    connect(m_mail, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().Model().SetValue(F::kMail, id);
        }
        EnableMail();
    });
    connect(m_auth, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().Model().SetValue(F::kAuthentication, id);
        }
        EnableMail();
    });
}

// Sets the controls below this page that carry the ctl_ prefix; labels are left alone. This
// overrides the finer states set by ShowSerial and EnableMail, so with on = true those must run
// afterwards, as they do in FillControls.
void CCommSetupPage::EnableControls(bool on) {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->objectName().startsWith(QLatin1String("ctl_")) && !qobject_cast<QLabel*>(w)) {
            w->setEnabled(on);
        }
    }
}

// Picks one of three views. xDSL (link type 1) shows ID and password; Ethernet with DHCP off shows
// the DHCP buttons and four addresses; Ethernet with DHCP on shows the DHCP buttons alone. A link
// type other than 1 is treated as Ethernet.
void CCommSetupPage::ShowLinkView() {
    const bool dsl = B().Model().Value(F::kLinkType) == 1;
    const bool dhcpOn = B().Model().Value(F::kDhcp) == 1;
    m_dslId->setVisible(dsl);
    m_dslPassword->setVisible(dsl);
    SetVisible(m_dhcp, !dsl);
    const auto text = [this](int n, const char* fallback) {
        const QString t = Text(n);
        return t.isEmpty() ? QString::fromLatin1(fallback) : t;
    };
    m_dhcpLabel->setText(dsl ? text(120, "ID") : text(118, "DHCP"));
    m_addressLabel[0]->setText(dsl ? text(121, "PW") : text(119, "IP ADDRESS"));
    // Label 0 reads PW under xDSL and IP ADDRESS otherwise, so it follows its own rule and the
    // loop below skips it.
    m_addressLabel[0]->setVisible(dsl || !dhcpOn);
    for (int a = 0; a < 4; ++a) {
        m_address[a]->setVisible(!dsl && !dhcpOn);
        if (a > 0) {
            m_addressLabel[a]->setVisible(!dsl && !dhcpOn);
        }
    }
}

// Loads the serial controls from the block for its current view and port. It runs inside
// FillControls as well as from click handlers, so it puts the old m_filling back; plain clearing
// would end the guard in FillControls too early.
void CCommSetupPage::ShowSerial() {
    const bool rs422 = B().SerialView() == CommSetupBlock::kRs422;
    const bool filling = m_filling;
    m_filling = true;
    m_systemId->setEnabled(rs422);
    SetEnabled(m_portType, rs422);
    if (rs422) {
        m_systemId->setText(QString::number(B().Model().Value(F::kSystemId)));
        SetRadios(m_portType, B().SerialPort());
    }
    const int baud = B().SerialValue(F::kBaud);
    // A code past the end of the list has no item: baud code 9 is passed as position -1, with the
    // raw 9 as third argument.
    SelectValue(m_baud, baud < kBauds.size() ? baud : -1, baud);
    SetRadios(m_dataBit, B().SerialValue(F::kDataBit));
    const int parity = B().SerialValue(F::kParity);
    SelectValue(m_parity, parity <= 2 ? parity : -1, parity);
    SetRadios(m_stopBit, B().SerialValue(F::kStopBit));
    m_filling = filling;
}

// ID and password need both switches: with authentication ON but mail OFF they stay disabled, as
// does the authentication choice itself.
void CCommSetupPage::EnableMail() {
    const bool mail = B().Model().Value(F::kMail) == 1;
    const bool auth = B().Model().Value(F::kAuthentication) == 1;
    m_mailTo->setEnabled(mail);
    m_smtp->setEnabled(mail);
    SetEnabled(m_auth, mail);
    m_smtpId->setEnabled(mail && auth);
    m_smtpPassword->setEnabled(mail && auth);
}

void CCommSetupPage::FillControls() {
    m_filling = true;
    EnableControls(true);
    const SetupBlockModel& m = B().Model();
    const int type = static_cast<int>(m.Value(F::kLinkType));
    SelectValue(m_type, type <= 1 ? type : -1, type);
    m_port->setText(QString::number(m.Value(F::kPort)));
    SetRadios(m_swr, static_cast<int>(m.Value(F::kSwr)));
    if (type != 1) {
        SetRadios(m_dhcp, static_cast<int>(m.Value(F::kDhcp)));
        for (int a = 0; a < 4; ++a) {
            if (m.Value(F::kDhcp) != 1) {
                // An octet is the low byte of its 32-bit integer.
                std::array<int, 4> octets{};
                for (int o = 0; o < 4; ++o) {
                    octets[static_cast<std::size_t>(o)] =
                        static_cast<int>(m.Value(F::kIp + a, o) & 0xFF);
                }
                m_address[a]->SetAddress(octets);
            } else {
                // Under DHCP the fixed addresses don't apply. The fields are blanked on screen
                // only; the stored octets stay as they are.
                m_address[a]->clear();
            }
        }
    } else {
        m_dslId->setText(m.Text(F::kDslId));
        m_dslPassword->setText(m.Text(F::kDslPassword));
    }
    ShowLinkView();
    // A fill starts in the RS 232 view. setCurrentIndex does not send activated, so the block's
    // view must be set here as well, before ShowSerial reads it.
    m_serial->setCurrentIndex(0);
    B().SetSerialView(CommSetupBlock::kRs232);
    ShowSerial();
    SetRadios(m_mail, static_cast<int>(m.Value(F::kMail)));
    m_mailTo->setText(m.Text(F::kMailTo));
    m_smtp->setText(m.Text(F::kSmtpServer));
    SetRadios(m_auth, static_cast<int>(m.Value(F::kAuthentication)));
    m_smtpId->setText(m.Text(F::kSmtpId));
    m_smtpPassword->setText(m.Text(F::kSmtpPassword));
    EnableMail();
    m_filling = false;
}
