/*
 * Turns picture stamps into send times by measuring from an anchor, a stamp paired with the time
 * it was asked for, which moves to the current picture on a start, a backward stamp or a long
 * delay.
 */
#include "tools/devsim/CaptureClock.h"

namespace devsim {

namespace {

constexpr std::uint64_t kTicksPerSecond = 90000;
constexpr std::int64_t kTicksPerMs = 90;

}  // namespace

std::uint64_t CaptureClock::TicksPerPicture() const {
    return kTicksPerSecond / static_cast<std::uint64_t>(m_rate > 0 ? m_rate : kDefaultRate);
}

std::int64_t CaptureClock::DueMs(std::uint64_t pts, std::int64_t now) {
    if (m_rate <= 0) {
        return now;
    }
    if (m_bStarted && pts >= m_nAnchorPts) {
        const std::int64_t due =
            m_nAnchorMs + static_cast<std::int64_t>(pts - m_nAnchorPts) / kTicksPerMs;
        // At rate 25 this is 40 ms: a picture due at 1000 keeps that time when asked for at 1040,
        // but at 1041 the anchor moves.
        const std::int64_t periodMs = 1000 / m_rate;
        if (due + periodMs >= now) {
            return due;
        }
    }
    m_bStarted = true;
    m_nAnchorMs = now;
    m_nAnchorPts = pts;
    return now;
}

}  // namespace devsim
