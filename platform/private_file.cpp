/*
 * Judges files by type, owner and permission bits, and creates, reads or tightens them on that
 * verdict. Classify turns a stat result into a PrivateFileState for CheckPrivateFile,
 * ReadPrivateFile and RestrictToOwner, which differ in how they reach the file: by name, or
 * through an open descriptor. CreatePrivateFile prepares a complete file under a temporary name
 * and then gives it its real one. The functions keep no state between calls; a caller whose folder
 * may be missing runs MakePrivateFolders before CreatePrivateFile.
 */
#include "platform/private_file.h"

#include "platform/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {

// One of these six bits is enough to make a file OpenToOthers: mode 0640 masked with 0077 leaves
// 0040.
constexpr mode_t kGroupOther = S_IRWXG | S_IRWXO;

// The order of the tests decides the answer. Another user's 0644 file is OtherOwner, not
// OpenToOthers, which keeps RestrictToOwner from trying to change it.
PrivateFileState Classify(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) {
        return PrivateFileState::NotAFile;
    }
    if (st.st_uid != ::geteuid()) {
        return PrivateFileState::OtherOwner;
    }
    if ((st.st_mode & kGroupOther) != 0) {
        return PrivateFileState::OpenToOthers;
    }
    return PrivateFileState::Private;
}

// stat() follows links, so a symbolic link to a folder counts as a folder.
bool IsFolder(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The phrases are written to follow a file name in a sentence. Failed leaves the switch and shares
// the last return with values outside the enum.
QString DescribePrivateFileState(PrivateFileState state) {
    switch (state) {
        case PrivateFileState::Private:
            return QStringLiteral("is private");
        case PrivateFileState::Missing:
            return QStringLiteral("does not exist");
        case PrivateFileState::NotAFile:
            return QStringLiteral("is not a regular file");
        case PrivateFileState::OtherOwner:
            return QStringLiteral("belongs to another user");
        case PrivateFileState::OpenToOthers:
            return QStringLiteral("can be read or changed by other users");
        case PrivateFileState::Failed:
            break;
    }
    return QStringLiteral("cannot be read");
}

// Walks down from the root, since mkdir makes one level at a time: for /a/b/c it tries /a, /a/b
// and /a/b/c. Folders made before a failure stay.
bool MakePrivateFolders(const QString& folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString& part : parts) {
        prefix += QLatin1Char('/') + part;
        const QByteArray path = QFile::encodeName(prefix);
        if (IsFolder(path)) {
            continue;
        }
        if (::mkdir(path.constData(), 0700) != 0) {
            // Another process may have made it meanwhile; that one keeps its mode.
            if (errno == EEXIST && IsFolder(path)) {
                continue;
            }
            return false;
        }
        // The umask can only have taken bits away; the owner needs all three.
        if (::chmod(path.constData(), 0700) != 0) {
            return false;
        }
    }
    // Also gives the answer for "/", which has no parts and so skips the loop.
    return IsFolder(QFile::encodeName(absolute));
}

PrivateFileCreate CreatePrivateFile(const QString& path, const QByteArray& data) {
    const QByteArray target = QFile::encodeName(path);
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600: nobody else can open
    // the new file between its creation and its use.
    QByteArray temp = target + ".XXXXXX";
    // mkostemp writes the chosen name over the X's in temp, so link and unlink below use the real
    // name. The file sits beside the target because a hard link cannot cross file systems.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return PrivateFileCreate::Failed;
    }
    DurableFile file(fd);
    // The chain stops at the first failure, so Sync runs only after all bytes were accepted.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                         file.Write(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                    static_cast<std::size_t>(data.size())) &&
                         file.Sync();
    // Closed whether or not the write worked, and a failed close counts as a failed write, so a
    // doubtful file is never linked.
    const bool closed = file.Close();
    // Stays Failed unless link() succeeds or finds the name taken. The temporary name is removed
    // in each case; after a successful link the data lives on under the target name.
    PrivateFileCreate result = PrivateFileCreate::Failed;
    if (written && closed) {
        // link() never replaces: of two programs creating at once, one wins
        // and both go on with the winner's file.
        if (::link(temp.constData(), target.constData()) == 0) {
            result = PrivateFileCreate::Created;
        } else if (errno == EEXIST) {
            result = PrivateFileCreate::Exists;
        }
    }
    ::unlink(temp.constData());
    if (result == PrivateFileCreate::Created) {
        // The new name must survive a power loss too.
        DurableFile::SyncFolder(QFileInfo(path).absolutePath());
    }
    return result;
}

// For a link that points nowhere, following gives Missing, while not following finds the link
// itself and gives NotAFile.
PrivateFileState CheckPrivateFile(const QString& path, bool followLinks) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    const int rc = followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    if (rc != 0) {
        return errno == ENOENT ? PrivateFileState::Missing : PrivateFileState::Failed;
    }
    return Classify(st);
}

PrivateFileState ReadPrivateFile(const QString& path, qint64 maxBytes, QByteArray* data) {
    // Never through a link, and a fifo put in the file's place must not
    // hang the reader.
    DurableFile file;
    if (!file.Open(path, DurableFile::Access::ReadNoLink)) {
        // errno must be read before another call can change it. ELOOP is the error for a link that
        // was refused.
        if (errno == ENOENT) {
            return PrivateFileState::Missing;
        }
        return errno == ELOOP ? PrivateFileState::NotAFile : PrivateFileState::Failed;
    }
    struct stat st {};
    PrivateFileState state =
        ::fstat(file.Descriptor(), &st) == 0 ? Classify(st) : PrivateFileState::Failed;
    QByteArray bytes;
    // A file that is not Private is never read; its state goes straight to the caller.
    if (state == PrivateFileState::Private) {
        // The buffer starts at the full limit and is cut to the bytes that arrived: 32 bytes read
        // with a limit of 4096 leave an array of 32.
        bytes.resize(static_cast<qsizetype>(maxBytes));
        std::size_t got = 0;
        if (!file.ReadUpTo(reinterpret_cast<std::uint8_t*>(bytes.data()),
                           static_cast<std::size_t>(bytes.size()), &got)) {
            state = PrivateFileState::Failed;
        }
        bytes.truncate(static_cast<qsizetype>(got));
    }
    file.Close();
    if (state == PrivateFileState::Private && data != nullptr) {
        *data = bytes;
    }
    return state;
}

PrivateFileState RestrictToOwner(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        return errno == ENOENT ? PrivateFileState::Missing : PrivateFileState::Failed;
    }
    const PrivateFileState state = Classify(st);
    if (state != PrivateFileState::OpenToOthers) {
        return state;
    }
    // Keeps the owner's bits as they were: 0644 becomes 0600 and 0755 becomes 0700.
    if (::chmod(name.constData(), st.st_mode & S_IRWXU) != 0) {
        return PrivateFileState::Failed;
    }
    // Looks again rather than assuming Private, so the answer describes the file after the change.
    return CheckPrivateFile(path, true);
}

}  // namespace platform
