/*
 * Keeps the signal as a flag under a mutex, so a Set made before the wait is not lost.
 */
#include "player/engine/CAutoEvent.h"

void CAutoEvent::Set() {
    {
        std::lock_guard lock(m_lock);
        m_bSet = true;
    }
    m_cv.notify_one();
}

bool CAutoEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    if (!m_cv.wait_for(lock, timeout, [this] { return m_bSet; })) {
        return false;
    }
    m_bSet = false;
    return true;
}
