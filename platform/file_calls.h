// The few direct file-system calls the programs make beyond what Qt offers:
// a folder made with exact permission bits, a mode set afterwards, a write
// check by the system's own rules, and a filesystem's size.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// Makes the one folder `path` (not its parents) with `mode`, less the
// umask. False when it was not made, also when something is there already.
bool MakeFolder(const QString& path, unsigned mode);

// Sets the permission bits of the file or folder at `path` (links followed).
// False when there is nothing there or the system refuses.
bool SetFileMode(const QString& path, unsigned mode);

// True when this process may write into the file or folder at `path`, as the
// system decides for its real user (a read-only mount says no, whatever the
// permission bits).
bool CanWrite(const QString& path);

struct DiskSpace {
    std::uint64_t total = 0;      // bytes the filesystem holds
    std::uint64_t available = 0;  // bytes an ordinary user may still write
};

// The size of the filesystem that holds the existing path `path`. Empty when
// the path does not exist or cannot be examined.
std::optional<DiskSpace> DiskSpaceOf(const QString& path);

}  // namespace platform
