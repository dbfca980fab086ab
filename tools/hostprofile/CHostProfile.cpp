/*
 * Points the run's settings at the temporary folder through environment variables; if the folder
 * could not be made, the environment stays untouched.
 */
#include "tools/hostprofile/CHostProfile.h"

#include <QFile>

#include "common/db/CLoginPwCipher.h"

CHostProfile::CHostProfile() {
    if (!m_dir.isValid()) {
        return;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    // Any one of these being set leaves the platform choice to Qt.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

void CHostProfile::KeepLoginKeyInside() const {
    if (qEnvironmentVariableIsEmpty("KX_LOGINPW_KEY_FILE")) {
        CLoginPwCipher::SetKeyFilePath(m_dir.filePath(QStringLiteral("loginpw.key")));
    }
}
