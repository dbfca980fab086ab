// What the recordings housekeeping asks of the disks: the size and free
// space of the filesystem a folder lies on, and which filesystem that is.
// The program asks the system (CStatvfsDiskSpace); tests give a fake disk.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class IDiskSpace {
public:
    struct Size {
        std::uint64_t total = 0;      // bytes
        std::uint64_t available = 0;  // bytes free for this user
    };

    virtual ~IDiskSpace() = default;
    // Nothing when the filesystem cannot be asked.
    virtual std::optional<Size> Query(const QString& folder) const = 0;
    // The filesystem an existing path lies on; nothing when unknown.
    virtual std::optional<std::uint64_t> FileSystemOf(const QString& path) const = 0;

protected:
    IDiskSpace() = default;
    IDiskSpace(const IDiskSpace&) = default;
    IDiskSpace& operator=(const IDiskSpace&) = default;
};
