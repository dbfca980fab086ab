/*
 * Builds the controls of a DVR's System page and keeps them in step with the system block's model.
 * Build creates the widgets and connects their signals, so that a user's change goes straight into
 * the model. FillControls carries the model's values the other way, and OnPtzChannel refreshes the
 * camera ID and protocol for the channel chosen in the PTZ list. Both raise m_filling while they
 * write to the widgets, and the handlers that store values do nothing while it is set.
 */
#include "manager/setup/CSystemSetupPage.h"

#include "uictrl/CMultiColCB.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

using F = SystemSetupBlock::Field;

// The position in this list is the protocol value stored in the model, so the order must not
// change. PtzName and the limit of 5 in OnPtzChannel depend on it.
const QStringList kPtz = {"NONE", "LEMO", "PELCO(D)", "PANASONIC", "RONA", "VIXA"};

}  // namespace

CSystemSetupPage::CSystemSetupPage(SetupBlocks& blocks, Context context)
    : CSetupPage(159, blocks, std::move(context)) {}

// A value beyond the list is shown as a number instead of being hidden: 3 gives PANASONIC, 9 gives
// (9).
QString CSystemSetupPage::PtzName(int value) {
    return value >= 0 && value < kPtz.size() ? kPtz[value] : QStringLiteral("(%1)").arg(value);
}

void CSystemSetupPage::Build() {
    QGroupBox* system = Group(QStringLiteral(" SYSTEM "), 0, 0);
    Label(system, QStringLiteral("LANGUAGE"), 0);
    m_language = Combo(system, 1153,
                       {"ENGLISH", "KOREAN", "JAPANESE", "CHINESE", "TAIWAN", "TURKISH", "GERMAN",
                        "ITALIAN", "FRENCH", "PORTUGUESE", "RUSSIAN", "SPANISH"},
                       0);
    Label(system, QStringLiteral("KEY BUZZER"), 1);
    m_buzzer = Radios(system, {{1155, "OFF"}, {1154, "ON"}}, 1);
    Label(system, QStringLiteral("REMOTE LIVE MODE"), 2);
    m_liveMode = Combo(system, 1156, {"SINGLE", "QUAD"}, 2);
    Label(system, QStringLiteral("DVR ALIAS"), 3);
    m_alias = Edit(system, 1325, 3);
    m_alias->setMaxLength(20);
    QStringList ids;
    for (int n = 1; n <= 16; ++n) {
        ids << QString::number(n);
    }
    // The seventeenth entry has index 16, so a stored 0 stands for ID 1 and a stored 16 for ALL.
    ids << QStringLiteral("ALL");
    Label(system, QStringLiteral("REMOTE ID"), 4);
    m_remoteId = Combo(system, 1157, ids, 4);

    QGroupBox* date = Group(QStringLiteral(" DATE-SETUP "), 1, 0);
    Label(date, QStringLiteral("DATE FORMAT"), 0);
    m_dateFormat = Combo(date, 1164, {"YY/MM/DD", "MM/DD/YY", "DD/YY/MM"}, 0);
    Label(date, QStringLiteral("DAYLIGHT SAVING"), 1);
    m_dst = Radios(date, {{1165, "OFF"}, {1064, "ON"}}, 1);

    QGroupBox* ptz = Group(QStringLiteral(" PTZ "), 2, 0);
    Label(ptz, QStringLiteral("CH NUMBER"), 0);
    m_ptz =
        MultiColumn(ptz, 1055, {60, 60, 60},
                    {CMultiColCB::DT_CENTER, CMultiColCB::DT_CENTER, CMultiColCB::DT_CENTER}, 0);
    Label(ptz, QStringLiteral("CAMERA ID"), 1);
    m_cameraId = Edit(ptz, 1075, 1);
    // An empty field is allowed while typing, and toLongLong turns it into 0. Ten digits can
    // exceed 32 bits, as 9999999999 does, hence the 64-bit conversion in the handler.
    static const QRegularExpression kDigits(QStringLiteral("\\d{0,10}"));
    m_cameraId->setValidator(new QRegularExpressionValidator(kDigits, m_cameraId));
    Label(ptz, QStringLiteral("MODEL"), 2);
    m_ptzModel = Combo(ptz, 1056, kPtz, 2);
    layout()->setAlignment(Qt::AlignTop);

    const std::pair<QComboBox*, int> combos[] = {{m_language, F::kLanguage},
                                                 {m_liveMode, F::kRemoteLiveMode},
                                                 {m_remoteId, F::kRemoteId},
                                                 {m_dateFormat, F::kDateFormat}};
    for (const auto& [combo, field] : combos) {
        // The handler runs long after the loop and its local array are gone, so the widget pointer
        // and the field number are captured by value.
        connect(combo, &QComboBox::activated, this, [this, combo = combo, field = field] {
            if (!m_filling && SelectedItem(combo) >= 0) {
                B().Model().SetValue(field, SelectedItem(combo));
            }
        });
    }
    // The id is stored as it comes, so the group's ids have to be the field's values themselves.
    connect(m_buzzer, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().Model().SetValue(F::kKeyBuzzer, id);
        }
    });
    connect(m_dst, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_filling) {
            B().Model().SetValue(F::kDaylightSaving, id);
        }
    });
    connect(m_alias, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_filling) {
            return;
        }
        // setMaxLength counts characters while the stored alias is limited in bytes: 20 characters
        // of two bytes each need 40, so only 10 would stay. Writing the shortened text back does
        // not fire textEdited, so this handler does not call itself.
        const QString stored = B().SetAlias(text);
        if (stored != text) {
            m_alias->setText(stored);  // cut on a character boundary at 20 bytes
        }
    });
    connect(m_ptz, &QComboBox::currentIndexChanged, this, [this] { OnPtzChannel(); });
    connect(m_cameraId, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_filling && m_ptz->currentIndex() >= 0) {
            B().Model().SetValue(F::kCameraId, text.toLongLong(), m_ptz->currentIndex());
        }
    });
    connect(m_ptzModel, &QComboBox::activated, this, [this] {
        if (!m_filling && m_ptz->currentIndex() >= 0 && SelectedItem(m_ptzModel) >= 0) {
            B().Model().SetValue(F::kPtzProtocol, SelectedItem(m_ptzModel), m_ptz->currentIndex());
        }
    });
}

void CSystemSetupPage::EnableControls(bool on) {
    for (int id : {1153, 1155, 1154, 1156, 1325, 1164, 1165, 1064, 1055, 1075, 1056}) {
        Control(id)->setEnabled(on);
    }
}

void CSystemSetupPage::FillControls() {
    m_filling = true;
    EnableControls(true);
    const SetupBlockModel& m = B().Model();
    const auto v = [&m](int field, int index = 0) {
        return static_cast<int>(m.Value(field, index));
    };
    // Has to come after EnableControls(true), which switches on control 1156 along with the others
    // and would undo this.
    m_liveMode->setEnabled(B().LiveModeEnabled());
    // A value outside the list is passed as index -1 together with the raw number, so a language
    // of 14 does not pose as one of the 12 entries. The other combos follow the same pattern with
    // their own limits.
    SelectValue(m_language, v(F::kLanguage) <= 11 ? v(F::kLanguage) : -1, v(F::kLanguage));
    SetRadios(m_buzzer, v(F::kKeyBuzzer));
    SelectValue(m_liveMode, v(F::kRemoteLiveMode) <= 1 ? v(F::kRemoteLiveMode) : -1,
                v(F::kRemoteLiveMode));
    m_alias->setText(m.Text(F::kAlias));
    SelectValue(m_remoteId, v(F::kRemoteId) <= 16 ? v(F::kRemoteId) : -1, v(F::kRemoteId));
    SelectValue(m_dateFormat, v(F::kDateFormat) <= 2 ? v(F::kDateFormat) : -1, v(F::kDateFormat));
    SetRadios(m_dst, v(F::kDaylightSaving));
    m_ptz->ResetContent();
    for (int ch = 0; ch < B().Channels(); ++ch) {
        m_ptz->AddRow({QStringLiteral("CH %1").arg(ch + 1, 2, 10, QLatin1Char('0')),
                       QString::number(v(F::kCameraId, ch)), PtzName(v(F::kPtzProtocol, ch))});
    }
    m_ptz->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits no change when the index is 0 already. With no
    // channels the index is -1 and the call returns at once.
    OnPtzChannel();
    m_filling = false;
}

void CSystemSetupPage::OnPtzChannel() {
    const int ch = m_ptz->currentIndex();
    if (ch < 0 || !B().Model().IsLoaded()) {
        return;
    }
    // FillControls calls this with m_filling already set. Restoring the earlier value instead of
    // writing false keeps the handlers quiet until that outer fill is done.
    const bool filling = m_filling;
    m_filling = true;
    m_cameraId->setText(QString::number(B().Model().Value(F::kCameraId, ch)));
    const int ptz = static_cast<int>(B().Model().Value(F::kPtzProtocol, ch));
    SelectValue(m_ptzModel, ptz <= 5 ? ptz : -1, ptz);
    m_filling = filling;
}
