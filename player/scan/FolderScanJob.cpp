/*
 * Runs ScanFolderFiles on a worker thread and numbers each run. Starting or destroying joins the
 * previous worker first, so two scans of one job don't overlap.
 */
#include "player/scan/FolderScanJob.h"

namespace player {

FolderScanJob::~FolderScanJob() {
    Stop();
}

void FolderScanJob::Stop() {
    if (m_thread.joinable()) {
        m_thread.request_stop();
        // Called from done, this would be the thread joining itself.
        m_thread.join();
    }
}

std::uint64_t FolderScanJob::Start(const QString& folder, Done done) {
    Stop();
    const std::uint64_t generation = ++m_nGeneration;
    m_thread = std::jthread([folder, generation, done = std::move(done)](std::stop_token stop) {
        auto files = std::make_shared<ChannelFiles>();
        if (ScanFolderFiles(folder, *files, stop)) {
            done(generation, std::move(files));
        }
    });
    return generation;
}

}  // namespace player
