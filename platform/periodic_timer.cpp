#include "platform/periodic_timer.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>
#include <utility>

namespace platform {
namespace {

constexpr std::int64_t kNsPerMs = 1000000;
constexpr std::int64_t kNsPerSecond = 1000000000;
// Long periods are slept in slices of this length so that Stop never waits
// for the rest of, say, a 3.5 s keep-alive period.
constexpr std::int64_t kStopCheckNs = 10 * kNsPerMs;

std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

void SleepUntilNs(std::int64_t when) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(when / kNsPerSecond);
    ts.tv_nsec = static_cast<long>(when % kNsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace

PeriodicTimer::~PeriodicTimer() {
    Stop();
}

std::int64_t PeriodicTimer::NextDeadlineNs(std::int64_t deadline, std::int64_t now,
                                           std::int64_t period, std::uint64_t* skipped) {
    std::int64_t next = deadline + period;
    if (now >= next + period) {
        const std::int64_t missed = (now - next) / period;
        next += missed * period;
        if (skipped != nullptr) {
            *skipped += static_cast<std::uint64_t>(missed);
        }
    }
    return next;
}

bool PeriodicTimer::OnTimerThread() const {
    return m_threadId.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void PeriodicTimer::JoinLocked() {
    m_stop.store(true, std::memory_order_release);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_threadId.store(std::thread::id(), std::memory_order_release);
    m_running.store(false, std::memory_order_release);
}

bool PeriodicTimer::Start(unsigned periodMs, Callback callback) {
    if (OnTimerThread()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_control);
    JoinLocked();
    m_stop.store(false, std::memory_order_release);
    m_skipped.store(0, std::memory_order_relaxed);
    const std::int64_t periodNs = static_cast<std::int64_t>(std::max(periodMs, 1u)) * kNsPerMs;
    // Set before the thread exists, so a first callback's own Stop wins.
    m_running.store(true, std::memory_order_release);
    try {
        m_thread = std::thread(&PeriodicTimer::Run, this, periodNs, std::move(callback));
    } catch (const std::system_error&) {
        m_running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void PeriodicTimer::Stop() {
    if (OnTimerThread()) {
        m_stop.store(true, std::memory_order_release);
        m_running.store(false, std::memory_order_release);
        return;
    }
    std::lock_guard<std::mutex> lock(m_control);
    JoinLocked();
}

void PeriodicTimer::Run(std::int64_t periodNs, Callback callback) {
    m_threadId.store(std::this_thread::get_id(), std::memory_order_release);
    pthread_setname_np(pthread_self(), "kx-timer");
    // The default 50 us timer slack would be added to most wake-ups; a 4 ms
    // pump wants them on time.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::int64_t deadline = MonotonicNs() + periodNs;
    std::uint64_t skipped = 0;
    while (!m_stop.load(std::memory_order_acquire)) {
        std::int64_t now = MonotonicNs();
        if (now < deadline) {
            SleepUntilNs(std::min(deadline, now + kStopCheckNs));
            continue;
        }
        callback();
        deadline = NextDeadlineNs(deadline, MonotonicNs(), periodNs, &skipped);
        m_skipped.store(skipped, std::memory_order_relaxed);
    }
    // A thread id may be reused by a later thread, which must not pass for
    // this timer's.
    m_threadId.store(std::thread::id(), std::memory_order_release);
}

}  // namespace platform
