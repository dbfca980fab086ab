// When the display thread may show the next frame: by the frames' PES stamps
// against a millisecond clock, video divided by the speed and in the play's
// direction, audio always at its own rate. A gap beyond the pacing window
// (a cut, a jump) is not waited for.
//
// Used by the display thread and reset with the engine's queue lock held;
// its fields are atomics so that a reset from another thread is seen whole.
#pragma once

#include <atomic>
#include <cstdint>

class CPlayPacer {
public:
    static constexpr std::uint32_t kWindowMs = 5000;
    static constexpr std::uint32_t kSlackMs = 8;

    // Forgets when the last frames were shown: the next ones go at once.
    void Clear();
    // Clear, and forgets the last stamps too (a new file).
    void Reset();
    // The stamp the next video frame is measured from (the first key frame of
    // an open, or the key frame play turns back from).
    void SetVideoStamp(std::uint32_t stamp) { m_nLastVideoStamp = stamp; }

    // Whether an audio frame stamped t may go at now.
    bool AudioDue(std::uint32_t t, std::uint32_t now) const;
    void AudioPlayed(std::uint32_t t, std::uint32_t now);
    // Whether a video frame stamped t may be shown at now.
    bool VideoDue(std::uint32_t t, std::uint32_t now, bool forward, int speed) const;
    void VideoShown(std::uint32_t t, std::uint32_t now, bool forward, int speed);

private:
    std::atomic<std::uint32_t> m_nLastVideoStamp{0};
    std::atomic<std::uint32_t> m_nLastAudioStamp{0};
    std::atomic<std::uint32_t> m_nLastVideoWall{0};
    std::atomic<std::uint32_t> m_nLastAudioWall{0};
    std::atomic<bool> m_bVideoWall{false};
    std::atomic<bool> m_bAudioWall{false};
};
