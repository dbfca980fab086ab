// A small poll() loop: descriptors with callbacks, one-shot timers, and a
// stop flag that a signal handler may set.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

namespace devsim {

class EventLoop {
public:
    using Handler = std::function<void(short revents)>;

    static std::int64_t NowMs();

    void Watch(int fd, short events, Handler handler);
    void SetEvents(int fd, short events);
    void Unwatch(int fd);
    // Runs fn once, delayMs from now, on the loop's thread.
    void After(std::int64_t delayMs, std::function<void()> fn);

    // Returns when Stop was called or the stop flag was set.
    void Run(const std::atomic<bool>* stopFlag);
    void Stop() { m_stop = true; }

private:
    struct Entry {
        short events;
        Handler handler;
    };
    std::map<int, Entry> m_fds;
    std::multimap<std::int64_t, std::function<void()>> m_timers;
    bool m_stop = false;
};

}  // namespace devsim
