// Notices a device that has stopped delivering frames while the tile waits
// for one: after a while without a whole frame the tile asks once more, and
// after longer it gives the link up. A device that answers the request with
// a broken packet, or not at all, would otherwise leave the tile waiting for
// ever, since the tile asks for a frame only after it received one.
//
// The wait starts with a next-frame request sent while no whole frame has
// arrived since the last wait, and ends with the next whole frame. Requested
// runs on the thread that sends (the GUI thread), Check on the pump's thread;
// both only take this object's own lock.
#pragma once

#include <cstdint>
#include <mutex>

namespace livewnd {

class CStallWatch {
public:
    static constexpr std::uint32_t kReRequestMs = 3000;
    static constexpr std::uint32_t kLostMs = 10000;

    enum class Action { None, ReRequest, LinkLost };
    struct Verdict {
        Action action = Action::None;
        // The wait this verdict belongs to; see IsWaiting.
        std::uint64_t wait = 0;
    };

    // Not waiting any more (the connection opened, closed or was lost).
    void Reset();

    // A next-frame request went out at now; arrivals is the frame queue's
    // count of whole frames so far.
    void Requested(std::uint32_t now, std::uint64_t arrivals);

    // One look on the pump's tick. watching is false while the device is not
    // expected to answer (the line is off, frames are still queued, the tile
    // plays a file): the wait then starts afresh. Each action is given once
    // per wait.
    Verdict Check(std::uint32_t now, std::uint64_t arrivals, bool watching);

    // True while the given wait still goes on: nothing arrived since and no
    // new wait began. The action's handler asks this before it acts, so a
    // frame that came in the meantime cancels it.
    bool IsWaiting(std::uint64_t wait, std::uint64_t arrivals) const;

private:
    mutable std::mutex m_lock;
    bool m_bWaiting = false;
    std::uint32_t m_nSince = 0;
    std::uint64_t m_nArrivals = 0;
    std::uint64_t m_nWait = 0;
    int m_nStage = 0;  // 0 nothing done, 1 asked again, 2 link given up
};

}  // namespace livewnd
