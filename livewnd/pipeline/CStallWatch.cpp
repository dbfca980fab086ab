#include "livewnd/pipeline/CStallWatch.h"

#include "platform/clock.h"

namespace livewnd {

void CStallWatch::Reset() {
    std::lock_guard lock(m_lock);
    m_bWaiting = false;
    ++m_nWait;
}

void CStallWatch::Requested(std::uint32_t now, std::uint64_t arrivals) {
    std::lock_guard lock(m_lock);
    if (m_bWaiting && arrivals == m_nArrivals) {
        // Still the same wait: a repeated request (ours, or after a broken
        // frame) does not make the device any less late.
        return;
    }
    m_bWaiting = true;
    m_nSince = now;
    m_nArrivals = arrivals;
    m_nStage = 0;
    ++m_nWait;
}

CStallWatch::Verdict CStallWatch::Check(std::uint32_t now, std::uint64_t arrivals, bool watching) {
    std::lock_guard lock(m_lock);
    Verdict v;
    v.wait = m_nWait;
    if (!m_bWaiting) {
        return v;
    }
    // The caller read the count and the clock before this lock: a wait that
    // began in between is newer than both and is left alone.
    if (arrivals != m_nArrivals || !platform::Clock::IsAtOrAfter(now, m_nSince)) {
        if (arrivals > m_nArrivals) {
            m_bWaiting = false;
        }
        return v;
    }
    if (!watching) {
        m_nSince = now;
        m_nStage = 0;
        return v;
    }
    const std::uint32_t waited = platform::Clock::ElapsedMs(m_nSince, now);
    if (waited >= kLostMs) {
        if (m_nStage < 2) {
            m_nStage = 2;
            v.action = Action::LinkLost;
        }
    } else if (waited >= kReRequestMs && m_nStage < 1) {
        m_nStage = 1;
        v.action = Action::ReRequest;
    }
    return v;
}

bool CStallWatch::IsWaiting(std::uint64_t wait, std::uint64_t arrivals) const {
    std::lock_guard lock(m_lock);
    return m_bWaiting && wait == m_nWait && arrivals == m_nArrivals;
}

}  // namespace livewnd
