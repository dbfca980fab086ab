/*
 * Paces frames by weighing the stamp step since the last taken frame, divided by the speed,
 * against the wall time passed; Hold changes no state, so the same frame can be offered again.
 */
#include "livewnd/pipeline/CFramePacer.h"

namespace livewnd {

namespace {

// A 100 ms step at divisor 2 is due after 50 ms and passes from 42 ms on; the unsigned difference
// survives a clock wrap.
bool TooEarly(std::uint32_t d, int divisor, std::uint32_t lastWall, std::uint32_t now) {
    const std::uint32_t due = d / static_cast<std::uint32_t>(divisor > 0 ? divisor : 1);
    const std::uint32_t since = now - lastWall;
    return due > since + CFramePacer::kSlackMs;
}

}  // namespace

void CFramePacer::Clear() {
    m_lastVideo = 0;
    m_lastVideoWall = 0;
    m_lastAudio = 0;
    m_lastAudioWall = 0;
}

void CFramePacer::ClearVideo() {
    m_lastVideo = 0;
    m_lastVideoWall = 0;
}

CFramePacer::Verdict CFramePacer::Video(std::uint32_t t, std::uint32_t now, int divisor,
                                        bool forward) {
    if (forward) {
        const std::uint32_t d = t - m_lastVideo;
        if (m_lastVideo != 0 && d > kJumpMs) {
            // A jump, or a stamp from before the last one: this frame goes and
            // the next one is paced from its stamp.
            m_lastVideo = t;
            // The wall time stays that of the last frame taken.
            return Verdict::Drop;
        }
        if (m_lastVideo != 0 && d != 0 && TooEarly(d, divisor, m_lastVideoWall, now)) {
            return Verdict::Hold;
        }
    } else {
        const std::uint32_t d = m_lastVideo - t;
        // After a clear, 0 - 5000 wraps far above kJumpMs, so that frame is taken at once.
        if (d <= kJumpMs && d != 0 && TooEarly(d, divisor, m_lastVideoWall, now)) {
            return Verdict::Hold;
        }
    }
    m_lastVideo = t;
    m_lastVideoWall = now;
    return Verdict::Take;
}

CFramePacer::Verdict CFramePacer::Audio(std::uint32_t t, std::uint32_t now, int divisor) {
    const std::uint32_t d = t - m_lastAudio;
    // Audio never drops: a jump or backward stamp is taken immediately.
    if (m_lastAudio != 0 && d <= kJumpMs && d != 0 && TooEarly(d, divisor, m_lastAudioWall, now)) {
        return Verdict::Hold;
    }
    m_lastAudio = t;
    m_lastAudioWall = now;
    return Verdict::Take;
}

}  // namespace livewnd
