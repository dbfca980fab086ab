/*
 * Runs descriptor handlers and one-shot timers on the thread that calls Run. Each round rebuilds
 * the poll list from m_fds, waits, calls the handlers of ready descriptors and then the timers
 * that are due. Callbacks may add or remove both, but the maps have no lock, so such calls belong
 * on the loop's thread.
 */
#include "tools/devsim/EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include <poll.h>

namespace devsim {

// A steady clock keeps timers right when the wall clock is changed.
std::int64_t EventLoop::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void EventLoop::Watch(int fd, short events, Handler handler) {
    m_fds[fd] = Entry{events, std::move(handler)};
}

void EventLoop::SetEvents(int fd, short events) {
    auto it = m_fds.find(fd);
    if (it != m_fds.end()) {
        it->second.events = events;
    }
}

void EventLoop::Unwatch(int fd) {
    m_fds.erase(fd);
}

void EventLoop::After(std::int64_t delayMs, std::function<void()> fn) {
    m_timers.emplace(NowMs() + std::max<std::int64_t>(0, delayMs), std::move(fn));
}

void EventLoop::Run(const std::atomic<bool>* stopFlag) {
    // The stop flag is polled, so a signal ends the loop within this time.
    constexpr std::int64_t kMaxWaitMs = 100;
    while (!m_stop && (stopFlag == nullptr || !stopFlag->load())) {
        std::int64_t wait = kMaxWaitMs;
        if (!m_timers.empty()) {
            // A timer due in 30 ms waits 30, an overdue one 0, and one due in 5 s only 100.
            wait = std::clamp<std::int64_t>(m_timers.begin()->first - NowMs(), 0, kMaxWaitMs);
        }
        std::vector<pollfd> fds;
        fds.reserve(m_fds.size());
        for (const auto& [fd, entry] : m_fds) {
            fds.push_back(pollfd{fd, entry.events, 0});
        }
        int n = ::poll(fds.data(), fds.size(), static_cast<int>(wait));
        // After an interrupted wait every revents is still 0, so the round goes on to the timers
        // and the stop flag.
        if (n < 0 && errno != EINTR) {
            return;
        }
        for (const auto& p : fds) {
            if (p.revents == 0) {
                continue;
            }
            // A handler may have removed this or other descriptors.
            auto it = m_fds.find(p.fd);
            if (it != m_fds.end()) {
                // The copy keeps the handler alive if it unwatches its own descriptor, which
                // destroys the stored one.
                Handler h = it->second.handler;
                h(p.revents);
            }
        }
        const std::int64_t now = NowMs();
        while (!m_timers.empty() && m_timers.begin()->first <= now) {
            // The timer leaves the map before it runs, so fn can call After freely.
            auto fn = std::move(m_timers.begin()->second);
            m_timers.erase(m_timers.begin());
            fn();
        }
    }
}

}  // namespace devsim
