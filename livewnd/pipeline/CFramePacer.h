// When a queued frame's time has come: the frame's own stamp (milliseconds)
// against the last stamp shown and the wall-clock time it was shown, kept
// separately for video and audio.
#pragma once

#include <cstdint>

namespace livewnd {

class CFramePacer {
public:
    enum class Verdict { Take, Hold, Drop };

    // A stream whose stamps move by more than this re-synchronises at once.
    static constexpr std::uint32_t kJumpMs = 2100;
    // Slack that keeps a 4 ms pump from holding a frame one tick too long.
    static constexpr std::uint32_t kSlackMs = 8;

    // All four stamps back to 0 (pause, direction change, new stream).
    void Clear();
    void ClearVideo();

    // t: the frame's stamp in ms; now: the millisecond clock; divisor: 1 for
    // a live stream, else the playback speed.
    Verdict Video(std::uint32_t t, std::uint32_t now, int divisor, bool forward);
    Verdict Audio(std::uint32_t t, std::uint32_t now, int divisor);

    std::uint32_t LastVideo() const { return m_lastVideo; }
    std::uint32_t LastVideoWall() const { return m_lastVideoWall; }

private:
    std::uint32_t m_lastVideo = 0;
    std::uint32_t m_lastVideoWall = 0;
    std::uint32_t m_lastAudio = 0;
    std::uint32_t m_lastAudioWall = 0;
};

}  // namespace livewnd
