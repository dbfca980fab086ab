// One folder scan on a thread of its own, so that the window which asked
// for it stays responsive however slow the folder's disk or files are. The
// files found are handed to a callback on the scanning thread, which passes
// them on to where they belong. Starting another scan, Stop and the
// destructor ask a running scan to stop (it checks between files and
// between index blocks) and join it; a stopped scan hands nothing over.
#pragma once

#include "player/scan/FolderScan.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace player {

class FolderScanJob {
public:
    using Done = std::function<void(std::uint64_t generation, std::shared_ptr<ChannelFiles> files)>;

    FolderScanJob() = default;
    ~FolderScanJob();
    FolderScanJob(const FolderScanJob&) = delete;
    FolderScanJob& operator=(const FolderScanJob&) = delete;

    // Stops any scan still running, then scans the folder; done is called
    // once, on the scanning thread, unless the scan is stopped first. Returns
    // the scan's generation, which done is given back.
    std::uint64_t Start(const QString& folder, Done done);
    void Stop();

private:
    std::jthread m_thread;
    std::uint64_t m_nGeneration = 0;
};

}  // namespace player
