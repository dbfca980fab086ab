// An exclusive lock between programs (and between threads of one program)
// over a lock file: the named mutex of the original platform. The lock file
// is made with mode 0600 and left in place; removing it while another
// program waits on it would let two programs in at once.
//
// The lock is advisory (flock) and is let go when the object dies, or when
// the program ends in any way, so a crashed holder never blocks the others.
#pragma once

#include <QString>

namespace platform {

class FileLock {
public:
    // Waits at most `timeoutMs` for the lock on `lockPath`; Locked() tells
    // whether it was taken. The lock file's folder must exist.
    explicit FileLock(const QString& lockPath, int timeoutMs = 10000);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

}  // namespace platform
