/*
 * A line edit that turns typed text into four octets. The validator refuses text that can't fit,
 * and after each user edit Address checks the whole text before AddressEdited is sent, so
 * listeners can read the address straight away.
 */
#include "manager/setup/CIpAddressCtrl.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QLineEdit(parent) {
    // Up to four groups of up to three digits; each octet is checked to 255.
    static const QRegularExpression kPattern(
        QStringLiteral("^((25[0-5]|2[0-4]\\d|1\\d\\d|\\d{1,2})(\\.(?!$)|$)){0,4}$"));
    setValidator(new QRegularExpressionValidator(kPattern, this));
    setPlaceholderText(QStringLiteral("0.0.0.0"));
    // textEdited is not sent for setText, so SetAddress does not cause AddressEdited.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (Address()) {
            emit AddressEdited();
        }
    });
}

void CIpAddressCtrl::SetAddress(const std::array<int, 4>& octets) {
    setText(
        QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]));
}

std::optional<std::array<int, 4>> CIpAddressCtrl::Address() const {
    const QString t = text().trimmed();
    if (t.isEmpty()) {
        return std::array<int, 4>{0, 0, 0, 0};
    }
    // The validator also accepts fewer groups, so 1.2 gets this far and gives none for its two
    // parts.
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::array<int, 4> out{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        if (!ok || v < 0 || v > 255) {
            return std::nullopt;
        }
        out[static_cast<std::size_t>(i)] = v;
    }
    return out;
}
