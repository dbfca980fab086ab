/*
 * Thin wrappers that encode a path with QFile::encodeName and make one system call, reporting
 * failure as false or an empty optional.
 */
#include "platform/file_calls.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

bool MakeFolder(const QString& path, unsigned mode) {
    return ::mkdir(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

bool SetFileMode(const QString& path, unsigned mode) {
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

bool CanWrite(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

std::optional<DiskSpace> DiskSpaceOf(const QString& path) {
    struct statvfs st {};
    // The empty path is refused before any system call.
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    // f_frsize is the unit the counts are in; old systems left it zero.
    const std::uint64_t unit = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
    // Widened before multiplying: 1000 blocks of 4096 bytes give 4096000. f_bavail leaves out
    // blocks reserved for root.
    return DiskSpace{static_cast<std::uint64_t>(st.f_blocks) * unit,
                     static_cast<std::uint64_t>(st.f_bavail) * unit};
}

}  // namespace platform
