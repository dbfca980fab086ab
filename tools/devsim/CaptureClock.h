// When a live camera has its next picture: pictures are captured at the
// stream's rate, so a viewer that asks early waits for the capture, and one
// that asks late gets the picture at once. The timeline follows the pictures'
// 90 kHz stamps, so pictures passed over (key frames only) still take their
// time.
#pragma once

#include <cstdint>

namespace devsim {

class CaptureClock {
public:
    // The stream's rate when none is given.
    static constexpr int kDefaultRate = 25;
    // Rates a frame-rate code can carry; 0 serves every request at once.
    static constexpr int kMaxRate = 30;

    explicit CaptureClock(int rate) : m_rate(rate) {}

    int Rate() const { return m_rate; }
    // The stamp step between pictures; a stream served on demand is stamped
    // at the default rate.
    std::uint64_t TicksPerPicture() const;

    // The time (ms) from which the picture stamped pts may be sent, given
    // that it is asked for at now. A viewer more than one picture behind the
    // timeline (it paused, or could not keep up) does not get a burst of old
    // pictures: the timeline starts again at now.
    std::int64_t DueMs(std::uint64_t pts, std::int64_t now);
    // The next picture starts the timeline again, whenever it is asked for.
    void Restart() { m_bStarted = false; }

private:
    int m_rate;
    bool m_bStarted = false;
    std::int64_t m_nAnchorMs = 0;
    std::uint64_t m_nAnchorPts = 0;
};

}  // namespace devsim
