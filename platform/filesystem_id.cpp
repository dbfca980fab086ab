#include "platform/filesystem_id.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <cerrno>

namespace platform {

std::optional<std::uint64_t> FileSystemId(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        struct stat st {};
        // stat follows links: a folder that links elsewhere stores its files there.
        if (::stat(QFile::encodeName(at).constData(), &st) == 0) {
            return static_cast<std::uint64_t>(st.st_dev);
        }
        // Only a missing part means "not made yet"; any other failure leaves
        // open where the folder really is.
        if (errno != ENOENT && errno != ENOTDIR) {
            return std::nullopt;
        }
        const QString parent = QFileInfo(at).path();
        if (parent == at) {
            return std::nullopt;
        }
        at = parent;
    }
}

bool SameFileSystem(const QString& a, const QString& b) {
    const std::optional<std::uint64_t> ia = FileSystemId(a);
    const std::optional<std::uint64_t> ib = FileSystemId(b);
    return ia && ib && *ia == *ib;
}

}  // namespace platform
