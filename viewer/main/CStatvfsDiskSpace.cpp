/*
 * Measures a disk by climbing from a folder to its nearest existing ancestor; FileSystemOf does
 * not climb and passes its path on unchanged.
 */
#include "viewer/main/CStatvfsDiskSpace.h"

#include "platform/file_calls.h"
#include "platform/filesystem_id.h"

#include <QDir>
#include <QFileInfo>

std::optional<IDiskSpace::Size> CStatvfsDiskSpace::Query(const QString& folder) const {
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(at)) {
        // The root is its own parent, which ends the climb. With only /rec present, /rec/a/b tries
        // /rec/a and then measures /rec.
        const QString parent = QFileInfo(at).path();
        if (parent == at) {
            return std::nullopt;
        }
        at = parent;
    }
    const std::optional<platform::DiskSpace> space = platform::DiskSpaceOf(at);
    if (!space) {
        return std::nullopt;
    }
    return Size{space->total, space->available};
}

std::optional<std::uint64_t> CStatvfsDiskSpace::FileSystemOf(const QString& path) const {
    return platform::FileSystemId(path);
}
