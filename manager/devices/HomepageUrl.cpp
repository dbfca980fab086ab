/*
 * Builds a device's web address in two steps: the text has to pass IsDottedIPv4 before a QUrl is
 * filled in, then port and flag decide whether the port is written out.
 */
#include "manager/devices/HomepageUrl.h"

#include <QStringList>

bool IsDottedIPv4(const QString& address) {
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3) {
            return false;
        }
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return false;
            }
        }
        // By now the part is one to three ASCII digits, so toInt meets no sign or space and cannot
        // overflow; 255 passes and 256 fails.
        if (part.toInt() > 255) {
            return false;
        }
    }
    return true;
}

std::optional<QUrl> HomepageUrl(const QString& address, std::uint16_t webPort,
                                std::uint8_t webFlag) {
    if (!IsDottedIPv4(address)) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address);
    url.setPath(QString());
    const bool plain = webPort == 80 || (webPort == 15 && webFlag == 0);
    if (!plain) {
        if (webPort == 0) {
            return std::nullopt;
        }
        url.setPort(webPort);
    }
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}
