// The disks as the system reports them (statvfs), at the nearest existing
// folder of a path, so a recording folder not made yet still measures the
// disk it will be made on.
#pragma once

#include "viewer/main/IDiskSpace.h"

class CStatvfsDiskSpace final : public IDiskSpace {
public:
    std::optional<Size> Query(const QString& folder) const override;
    std::optional<std::uint64_t> FileSystemOf(const QString& path) const override;
};
