// Which filesystem a path lies on. Folders are compared by the filesystem
// that holds them, not by how their names begin: two folders on one disk
// may have nothing in common in their names, and one name prefix may span
// several mounted filesystems.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// The device id of the filesystem holding `path`. A path that does not exist
// yet is taken at its nearest existing parent, where it would be created.
// A relative path counts from the working folder. Empty for an empty path,
// or when a part of the path cannot be examined (no search permission): the
// filesystem is then unknown.
std::optional<std::uint64_t> FileSystemId(const QString& path);

// True only when both paths are known to lie on the same filesystem.
bool SameFileSystem(const QString& a, const QString& b);

}  // namespace platform
