#include "player/engine/CPlayPacer.h"

namespace {

// The wall time a shown frame counts as shown at. The display is woken on
// an 8 ms grid, so a frame goes up to the slack early or up to a wake late;
// counting it as shown when it was due keeps that from adding up, so 1x
// stays 1x (frames 40 ms apart would otherwise go every 32 ms, and 8x key
// frames 50 ms apart every 56). A frame much later than due (a stall), or
// outside the pacing window, starts afresh.
std::uint32_t PacedWall(bool haveWall, std::uint32_t lastWall, std::uint32_t now,
                        std::uint32_t lastStamp, std::uint32_t stamp, bool forward, int speed) {
    if (!haveWall) {
        return now;
    }
    const std::uint32_t diff = forward ? stamp - lastStamp : lastStamp - stamp;
    if (diff == 0 || diff > CPlayPacer::kWindowMs) {
        return now;
    }
    const std::uint32_t due = lastWall + diff / static_cast<std::uint32_t>(speed);
    const std::int32_t late = static_cast<std::int32_t>(now - due);
    return late <= static_cast<std::int32_t>(CPlayPacer::kSlackMs) ? due : now;
}

}  // namespace

void CPlayPacer::Clear() {
    m_bVideoWall = false;
    m_bAudioWall = false;
}

void CPlayPacer::Reset() {
    m_nLastVideoStamp = 0;
    m_nLastAudioStamp = 0;
    Clear();
}

bool CPlayPacer::AudioDue(std::uint32_t t, std::uint32_t now) const {
    const std::uint32_t last = m_nLastAudioStamp;
    if (m_bAudioWall && t > last && t - last <= kWindowMs) {
        const std::int64_t since = static_cast<std::int32_t>(now - m_nLastAudioWall);
        if (since < static_cast<std::int64_t>(t - last) - kSlackMs) {
            return false;
        }
    }
    return true;
}

void CPlayPacer::AudioPlayed(std::uint32_t t, std::uint32_t now) {
    m_nLastAudioWall =
        PacedWall(m_bAudioWall, m_nLastAudioWall, now, m_nLastAudioStamp, t, true, 1);
    m_nLastAudioStamp = t;
    m_bAudioWall = true;
}

bool CPlayPacer::VideoDue(std::uint32_t t, std::uint32_t now, bool forward, int speed) const {
    if (!m_bVideoWall) {
        return true;
    }
    const std::uint32_t last = m_nLastVideoStamp;
    const std::int64_t since = static_cast<std::int32_t>(now - m_nLastVideoWall);
    if (forward && t > last && t - last <= kWindowMs &&
        since < (static_cast<std::int64_t>(t - last) - kSlackMs) / speed) {
        return false;
    }
    if (!forward && t < last && last - t <= kWindowMs &&
        since < static_cast<std::int64_t>(last - t) / speed) {
        return false;
    }
    return true;
}

void CPlayPacer::VideoShown(std::uint32_t t, std::uint32_t now, bool forward, int speed) {
    m_nLastVideoWall =
        PacedWall(m_bVideoWall, m_nLastVideoWall, now, m_nLastVideoStamp, t, forward, speed);
    m_nLastVideoStamp = t;
    m_bVideoWall = true;
}
