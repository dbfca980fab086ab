/*
 * Keeps, for each connection number, the range being played, its speed and direction, and a
 * separate position for each channel. A caller asks Next for a picture; when told Held, it leaves
 * a callback with Hold, which runs on resume, restart or end. Callbacks run inside the call that
 * releases them, so they may call back into this class.
 */
#include "tools/devsim/SearchFeed.h"

#include <algorithm>
#include <utility>

namespace devsim {

void SearchFeed::Start(std::uint8_t connection, std::int64_t from, std::int64_t to) {
    Search& search = m_searches[connection];
    Wake(search);
    // The reset drops all positions, speed and pause state, so held callbacks must have run before
    // it.
    search = Search{};
    search.from = from;
    search.to = std::max(from, to);
}

void SearchFeed::Pause(std::uint8_t connection, bool paused) {
    auto it = m_searches.find(connection);
    if (it == m_searches.end()) {
        return;
    }
    it->second.paused = paused;
    if (!paused) {
        Wake(it->second);
    }
}

void SearchFeed::SetSpeed(std::uint8_t connection, int step, bool forward) {
    auto it = m_searches.find(connection);
    if (it != m_searches.end()) {
        it->second.step = std::max(1, step);
        it->second.forward = forward;
    }
}

void SearchFeed::End(std::uint8_t connection) {
    auto it = m_searches.find(connection);
    if (it == m_searches.end()) {
        return;
    }
    // The callbacks are moved out and the entry erased before any runs, so one that calls Next
    // gets NotRunning.
    std::vector<std::function<void()>> held = std::move(it->second.held);
    m_searches.erase(it);
    for (auto& wake : held) {
        wake();
    }
}

bool SearchFeed::Running(std::uint8_t connection) const {
    return m_searches.count(connection) != 0;
}

void SearchFeed::Wake(Search& search) {
    // Emptying the list first means a callback that calls Hold again waits for the next wake.
    std::vector<std::function<void()>> held = std::move(search.held);
    search.held.clear();
    for (auto& wake : held) {
        wake();
    }
}

SearchFeed::Step SearchFeed::Next(std::uint8_t connection, int channel, std::int64_t* seconds,
                                  int* pictures) {
    auto it = m_searches.find(connection);
    if (it == m_searches.end()) {
        return Step::NotRunning;
    }
    Search& search = it->second;
    if (search.paused) {
        return Step::Held;
    }
    // From 100 to 102 at 25 pictures per second gives indexes 0 to 49, and index 30 is stamped
    // 101. A new channel starts at index 0, so playing backward from there yields one picture,
    // then Ended.
    const std::int64_t total = (search.to - search.from) * m_fps;
    std::int64_t& at = search.next[channel];
    if (at < 0 || at >= total) {
        search.rangeEnd = true;
        return Step::Ended;
    }
    *seconds = search.from + at / m_fps;
    if (pictures != nullptr) {
        *pictures = search.step;
    }
    at += search.forward ? search.step : -search.step;
    return Step::Picture;
}

void SearchFeed::Hold(std::uint8_t connection, std::function<void()> wake) {
    auto it = m_searches.find(connection);
    if (it == m_searches.end()) {
        // Without a search nothing would ever release the callback, so it runs now.
        wake();
        return;
    }
    it->second.held.push_back(std::move(wake));
}

bool SearchFeed::TakeRangeEnd(std::uint8_t connection) {
    auto it = m_searches.find(connection);
    if (it == m_searches.end() || !it->second.rangeEnd || it->second.rangeEndTaken) {
        return false;
    }
    it->second.rangeEndTaken = true;
    return true;
}

}  // namespace devsim
