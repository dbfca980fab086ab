/*
 * Saves the inherited XDG_RUNTIME_DIR in a static before replacing it, so InheritedRuntimeFolder
 * can still return it; if mkdtemp fails, the variable keeps its old value.
 */
#include "support/private_runtime.h"

#include <QByteArray>
#include <QDir>
#include <QtGlobal>

#include <cstdlib>

namespace kxtest {

namespace {

QString& Inherited() {
    static QString folder;
    return folder;
}

}  // namespace

PrivateRuntime::PrivateRuntime() {
    Inherited() = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/kx_test_runtime_XXXXXX";
    if (::mkdtemp(folder.data()) != nullptr) {
        m_path = QString::fromLocal8Bit(folder);
        qputenv("XDG_RUNTIME_DIR", folder);
    }
}

PrivateRuntime::~PrivateRuntime() {
    // QDir of an empty path is the current folder, which must survive a failed mkdtemp.
    if (!m_path.isEmpty()) {
        QDir(m_path).removeRecursively();
    }
}

QString InheritedRuntimeFolder() {
    return Inherited();
}

}  // namespace kxtest
