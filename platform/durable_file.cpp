/*
 * Wraps one file descriptor, with -1 meaning closed, and turns partial system calls into whole
 * transfers. The read and write methods hand a lambda to Fully, which calls it again with the
 * count moved so far until the size is reached. Open must succeed before the other calls can work,
 * and written bytes are only forced to disk by Sync, with SyncFolder doing the same for a folder's
 * entries.
 */
#include "platform/durable_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

namespace {

int OpenFlags(DurableFile::Access access) {
    switch (access) {
        case DurableFile::Access::Read:
            return O_RDONLY;
        case DurableFile::Access::ReadNoLink:
            // O_NONBLOCK stays set on the descriptor after the open; reads of regular files do not
            // change by it.
            return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
        case DurableFile::Access::ReadWrite:
            return O_RDWR;
        case DurableFile::Access::CreateWrite:
            return O_WRONLY | O_CREAT | O_TRUNC;
        case DurableFile::Access::CreateReadWrite:
            return O_RDWR | O_CREAT | O_TRUNC;
    }
    // Reached only by a value outside the enumerators.
    return O_RDONLY;
}

enum class AtEnd { Fails, Stops };

// Runs one transfer call until `size` bytes have moved, continuing after
// short transfers and interruptions. `done` receives the count moved.
template <class Transfer>
bool Fully(std::size_t size, AtEnd atEnd, std::size_t* done, Transfer transfer) {
    *done = 0;
    // For 10 bytes of which the first call moves 4, the next call gets 4 and asks for the other 6.
    // A size of 0 succeeds without any call.
    while (*done < size) {
        const ssize_t n = transfer(*done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Must precede the test below, which counts a zero transfer as failure.
        if (n == 0 && atEnd == AtEnd::Stops) {
            return true;
        }
        if (n <= 0) {
            return false;
        }
        *done += static_cast<std::size_t>(n);
    }
    return true;
}

template <class Transfer>
bool Fully(std::size_t size, Transfer transfer) {
    std::size_t done = 0;
    return Fully(size, AtEnd::Fails, &done, transfer);
}

}  // namespace

DurableFile::~DurableFile() {
    Close();
}

// The source is left at -1, so its destructor closes nothing.
DurableFile::DurableFile(DurableFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

DurableFile& DurableFile::operator=(DurableFile&& other) noexcept {
    // Without this test a self-move would close the file and leave the object at -1.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool DurableFile::Open(const QString& path, Access access) {
    Close();
    m_fd = ::open(QFile::encodeName(path).constData(), OpenFlags(access) | O_CLOEXEC, 0644);
    return m_fd >= 0;
}

bool DurableFile::Close() {
    if (m_fd < 0) {
        return true;
    }
    // Linux frees the descriptor even when close reports an error, so it is
    // never closed twice.
    return ::close(std::exchange(m_fd, -1)) == 0;
}

bool DurableFile::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) const {
    // pread leaves the file position alone, so each continued call must advance both the buffer
    // and the offset by `done`.
    return Fully(size, [&](std::size_t done) {
        return ::pread(m_fd, out + done, size - done, static_cast<off_t>(offset + done));
    });
}

bool DurableFile::WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    return Fully(size, [&](std::size_t done) {
        return ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(offset + done));
    });
}

bool DurableFile::Write(const std::uint8_t* data, std::size_t size) {
    // write moves the file position itself, so only the buffer pointer advances here.
    return Fully(size, [&](std::size_t done) { return ::write(m_fd, data + done, size - done); });
}

bool DurableFile::ReadUpTo(std::uint8_t* out, std::size_t size, std::size_t* got) {
    return Fully(size, AtEnd::Stops, got,
                 [&](std::size_t done) { return ::read(m_fd, out + done, size - done); });
}

bool DurableFile::Seek(std::uint64_t offset) {
    return ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool DurableFile::Truncate(std::uint64_t length) {
    return ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
}

bool DurableFile::Sync() {
    return ::fsync(m_fd) == 0;
}

bool DurableFile::Size(std::uint64_t* size) const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        return false;
    }
    *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool DurableFile::IsRegularFile() const {
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool DurableFile::SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Owns the descriptor from here on: when Sync fails, Close is skipped and the destructor
    // closes it instead.
    DurableFile dir(fd);
    return dir.Sync() && dir.Close();
}

}  // namespace platform
