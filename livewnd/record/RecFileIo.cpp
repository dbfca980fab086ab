/*
 * Repeats pread, pwrite or write until the whole block has moved. Fully holds the loop and the
 * rule for failures, and each wrapper passes it a call that starts after the bytes already done.
 * After a false result, part of the data may already have been transferred.
 */
#include "livewnd/record/RecFileIo.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace livewnd {

namespace {

// Runs one transfer call until `size` bytes have moved.
template <class Transfer>
bool Fully(std::size_t size, Transfer transfer) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means end of file on a read; going on would loop forever.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool ReadFullyAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t size) {
    return Fully(size, [&](std::size_t done) {
        return ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    });
}

bool WriteFullyAt(int fd, std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    return Fully(size, [&](std::size_t done) {
        return ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
    });
}

bool WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
    return Fully(size, [&](std::size_t done) { return ::write(fd, data + done, size - done); });
}

int OpenRecFile(const QString& path, int flags) {
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
}

UniqueFd::~UniqueFd() {
    // A negative value is a failed open, with nothing to close.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

}  // namespace livewnd
