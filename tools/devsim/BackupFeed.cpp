/*
 * Keeps one running copy per connection number and hands out its pictures by counting, for each
 * channel, how many were sent. Next() turns that count into a recording time, and Reached() reads
 * the same counts for progress. A request that meets a pause is parked with Hold() and called back
 * by a resume, a new Start() or End().
 */
#include "tools/devsim/BackupFeed.h"

#include <algorithm>
#include <utility>

namespace devsim {

void BackupFeed::Start(std::uint8_t connection, std::int64_t from, std::int64_t to) {
    Copy& copy = m_copies[connection];
    Wake(copy);
    copy = Copy{};
    copy.from = from;
    // A range that ends before it starts becomes empty, so the first Next() answers Ended.
    copy.to = std::max(from, to);
}

void BackupFeed::Pause(std::uint8_t connection, bool paused) {
    auto it = m_copies.find(connection);
    if (it == m_copies.end()) {
        return;
    }
    it->second.paused = paused;
    if (!paused) {
        Wake(it->second);
    }
}

void BackupFeed::End(std::uint8_t connection) {
    auto it = m_copies.find(connection);
    if (it == m_copies.end()) {
        return;
    }
    // Held requests learn that nothing more comes.
    std::vector<std::function<void()>> held = std::move(it->second.held);
    // Erased before the wakes run, so a request that asks again gets NotRunning.
    m_copies.erase(it);
    for (auto& wake : held) {
        wake();
    }
}

bool BackupFeed::Running(std::uint8_t connection) const {
    return m_copies.count(connection) != 0;
}

void BackupFeed::Wake(Copy& copy) {
    // Moved out first, so a wake that calls Hold() again does not change the list being walked.
    std::vector<std::function<void()>> held = std::move(copy.held);
    copy.held.clear();
    for (auto& wake : held) {
        wake();
    }
}

BackupFeed::Step BackupFeed::Next(std::uint8_t connection, int channel, std::int64_t* seconds) {
    auto it = m_copies.find(connection);
    if (it == m_copies.end()) {
        return Step::NotRunning;
    }
    Copy& copy = it->second;
    const std::int64_t total = (copy.to - copy.from) * m_fps;
    // Creates the count at 0 on a channel's first request, even while paused, and from then on
    // Reached() includes that channel.
    std::int64_t& sent = copy.sent[channel];
    if (sent >= total) {
        return Step::Ended;
    }
    if (copy.paused) {
        return Step::Held;
    }
    *seconds = copy.from + sent / m_fps;
    ++sent;
    // For 2 seconds at 25 fps total is 50: calls 1 to 25 give from, 26 to 50 give from + 1, and
    // the 50th returns Last.
    return sent >= total ? Step::Last : Step::Picture;
}

void BackupFeed::Hold(std::uint8_t connection, std::function<void()> wake) {
    auto it = m_copies.find(connection);
    if (it == m_copies.end()) {
        wake();
        return;
    }
    it->second.held.push_back(std::move(wake));
}

bool BackupFeed::Reached(std::uint8_t connection, std::int64_t* seconds, bool* done) const {
    auto it = m_copies.find(connection);
    if (it == m_copies.end() || it->second.sent.empty()) {
        return false;
    }
    const Copy& copy = it->second;
    const std::int64_t total = (copy.to - copy.from) * m_fps;
    std::int64_t slowest = total;
    for (const auto& [channel, sent] : copy.sent) {
        slowest = std::min(slowest, sent);
    }
    *seconds = copy.from + slowest / m_fps;
    *done = slowest >= total;
    return true;
}

}  // namespace devsim
