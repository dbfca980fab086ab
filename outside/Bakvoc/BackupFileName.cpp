/*
 * Derives a copy's name from the live recorder's name for the same slot and counts upward while
 * names are in use. A part file or its index also holds a name, so a copy still being written is
 * not disturbed. Nothing is reserved, so the caller must cope with a name taken later.
 */
#include "outside/Bakvoc/BackupFileName.h"

#include "livewnd/record/RecFile.h"

#include <QFileInfo>

namespace bakvoc {

namespace {

constexpr const char* kLiveTail = " Live.kvx";
constexpr int kMaxTries = 1000;

bool Taken(const QString& path) {
    const QString part = PartPath(path);
    return QFileInfo::exists(path) || QFileInfo::exists(part) ||
           QFileInfo::exists(livewnd::SideFilePath(part));
}

}  // namespace

QString BackupFileName(const QString& folder, const QString& serverName, int channel,
                       std::time_t slotStart) {
    // The live recorder's name with the program's own ending.
    QString name = livewnd::RecordFileName(folder, serverName, channel, slotStart);
    // The ending is cut by length, nine characters, without being compared.
    name.chop(static_cast<int>(qstrlen(kLiveTail)));
    return name + QStringLiteral(" Backup.kvx");
}

QString FreeBackupPath(const QString& folder, const QString& serverName, int channel,
                       std::time_t slotStart) {
    const QString first = BackupFileName(folder, serverName, channel, slotStart);
    if (!Taken(first)) {
        return first;
    }
    const QString stem = first.left(first.size() - 4);  // without ".kvx"
    // With the plain name tried above, _1 to _999 make a thousand.
    for (int n = 1; n < kMaxTries; ++n) {
        const QString candidate = stem + QStringLiteral("_%1.kvx").arg(n);
        if (!Taken(candidate)) {
            return candidate;
        }
    }
    return {};
}

}  // namespace bakvoc
