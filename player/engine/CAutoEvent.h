// An auto-reset event: Set wakes one waiter (or the next one to wait), and
// the wake clears it again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class CAutoEvent {
public:
    void Set();
    // True when the event was set within the timeout; the event is cleared.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_bSet = false;
};
