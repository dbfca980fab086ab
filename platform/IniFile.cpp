/*
 * Keeps a parsed copy of an INI file in step with the disk and writes single changes back. Refresh
 * loads the file for readers; Set and Remove both run through Change, which locks, reads afresh,
 * edits a separate document and hands its text to Replace. The copy readers see, m_document, is
 * exchanged only after the disk holds the new text, so a failed change leaves it as it was.
 */
#include "platform/IniFile.h"

#include "platform/durable_file.h"
#include "platform/file_lock.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Missing is kept apart from Failed because Change may start a new file from nothing, but must not
// overwrite one whose contents it could not read.
enum class ReadResult { Read, Missing, Failed };

QString ErrnoText(int error) {
    return qt_error_string(error);
}

// why: set when the result is Failed.
ReadResult ReadAll(const QString& path, QByteArray* data, QString* why = nullptr) {
    data->clear();
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            return ReadResult::Missing;
        }
        if (why != nullptr) {
            *why = ErrnoText(error);
        }
        return ReadResult::Failed;
    }
    // Only reaching the end of the file turns this into Read; each other way out of the block
    // below leaves it Failed with a reason.
    ReadResult result = ReadResult::Failed;
    QString reason;
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer is about the very file being read. A
    // directory opens read-only without error and is turned away here.
    if (::fstat(fd, &st) != 0) {
        reason = ErrnoText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        reason = QStringLiteral("it is not a regular file");
    } else {
        // Read to the end rather than trusting the size: the file may be
        // written in place by another program meanwhile.
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                reason = ErrnoText(errno);
                break;
            }
            if (n == 0) {
                result = ReadResult::Read;
                break;
            }
            data->append(buffer, n);
            if (data->size() > IniFile::kMaxBytes) {
                reason = QStringLiteral("it is larger than %1 MiB").arg(IniFile::kMaxBytes >> 20);
                break;
            }
        }
    }
    ::close(fd);
    if (result != ReadResult::Read) {
        // Drops a partial read, so Refresh gets an empty document and not the first part of a
        // file.
        data->clear();
        if (why != nullptr) {
            *why = reason;
        }
    }
    return result;
}

}  // namespace

IniFile::IniFile(const QString& path) : m_path(QFileInfo(path).absoluteFilePath()) {}

bool IniFile::Refresh() {
    QByteArray bytes;
    m_readError.clear();
    const ReadResult read = ReadAll(m_path, &bytes, &m_readError);
    if (bytes != m_document.Text()) {
        m_document = IniDocument(bytes);
    }
    return read != ReadResult::Failed;
}

bool IniFile::Set(const QString& group, const QString& key, const QVariant& value) {
    return Change([&](IniDocument& d) { return d.Set(group, key, value); });
}

bool IniFile::Remove(const QString& group, const QString& key) {
    return Change([&](IniDocument& d) { return d.Remove(group, key); });
}

bool IniFile::Change(const std::function<bool(IniDocument&)>& change) {
    // The lock lies on a file of its own because Replace renames a new file over the data file,
    // and a lock on the replaced one would no longer keep other writers out. It is held until
    // return, across both read and write.
    const FileLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.Locked()) {
        return false;
    }
    QByteArray bytes;
    if (ReadAll(m_path, &bytes) == ReadResult::Failed) {
        return false;
    }
    IniDocument document(bytes);
    if (!change(document)) {
        return false;
    }
    // A change that leaves the text as it was, such as setting the value already there, succeeds
    // without touching the disk.
    if (document.Text() != bytes && !Replace(document.Text())) {
        return false;
    }
    m_document = std::move(document);
    return true;
}

bool IniFile::Replace(const QByteArray& text) const {
    // Writes to a temporary file that commit renames into place. Flush and fsync come before the
    // rename; otherwise a power loss could leave the new name on a file with no contents.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The new file would otherwise take the old one's mode or the umask's.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0 || file.write(text) != text.size() ||
        !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        return false;
    }
    // The rename must survive a power loss too.
    DurableFile::SyncFolder(QFileInfo(m_path).absolutePath());
    return true;
}

}  // namespace platform
