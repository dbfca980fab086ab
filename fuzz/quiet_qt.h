// Fuzz targets feed millions of bad inputs, and the code under test rightly
// warns about each one it turns away; printed, those warnings fill the disk
// and slow the run to a crawl. Call QuietQtMessages() from
// LLVMFuzzerInitialize. A fatal message is still printed, since it explains
// the crash that follows.
#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace kxfuzz {

inline void DropQtMessage(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(msg));
    }
}

inline void QuietQtMessages() {
    qInstallMessageHandler(&DropQtMessage);
}

}  // namespace kxfuzz
