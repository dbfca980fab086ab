// Names of copy files: "<server> CH<nn> <yy-mm-dd HH-M>0 Backup.kvx" in the
// target folder, from the local time of the file's ten-minute slot, with the
// server name cleaned. A file is written as "<name>.part" (its index beside
// it as "<name>.part.imsi") and takes its name only once it is whole.
#pragma once

#include <QString>

#include <ctime>

namespace bakvoc {

QString BackupFileName(const QString& folder, const QString& serverName, int channel,
                       std::time_t slotStart);

// The part name of a final name.
inline QString PartPath(const QString& finalPath) {
    return finalPath + QStringLiteral(".part");
}

// The first of BackupFileName, then "... Backup_1.kvx", "_2", ... whose
// final name, part file and part index are all free: nothing is ever
// written over. Empty when none of the first thousand is free.
QString FreeBackupPath(const QString& folder, const QString& serverName, int channel,
                       std::time_t slotStart);

}  // namespace bakvoc
