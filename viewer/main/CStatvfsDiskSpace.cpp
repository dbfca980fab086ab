#include "viewer/main/CStatvfsDiskSpace.h"

#include "platform/filesystem_id.h"

#include <QDir>
#include <QFileInfo>

#include <sys/statvfs.h>

std::optional<IDiskSpace::Size> CStatvfsDiskSpace::Query(const QString& folder) const {
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(at)) {
        const QString parent = QFileInfo(at).path();
        if (parent == at) {
            return std::nullopt;
        }
        at = parent;
    }
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(at).constData(), &st) != 0) {
        return std::nullopt;
    }
    const std::uint64_t unit = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
    return Size{static_cast<std::uint64_t>(st.f_blocks) * unit,
                static_cast<std::uint64_t>(st.f_bavail) * unit};
}

std::optional<std::uint64_t> CStatvfsDiskSpace::FileSystemOf(const QString& path) const {
    return platform::FileSystemId(path);
}
