// The frame pump of a group of tiles: a periodic 4 ms tick that alternates a
// reading phase (file playback) and a decode-and-show phase, so each tile is
// serviced every 8 ms. Runs on the timer's own thread.
//
// Contract with the host: a tile must be removed from the pump (Remove, or
// Stop) before it is deleted. Remove returns only after any tick that is
// inside the tile has left it, and no later tick calls it.
#pragma once

#include "platform/tick_timer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace livewnd {

class ILivePumpTarget {
public:
    virtual ~ILivePumpTarget() = default;
    // The reading phase; live tiles have nothing to read.
    virtual void ReadFrame() {}
    virtual void ReceiveFrameCheck(bool show) = 0;
};

class CLivePump {
public:
    static constexpr unsigned kPeriodMs = 4;

    explicit CLivePump(platform::TickTimer& timer);
    ~CLivePump();
    CLivePump(const CLivePump&) = delete;
    CLivePump& operator=(const CLivePump&) = delete;

    bool Start();
    void Stop();
    bool IsRunning() const { return m_timer.IsRunning(); }

    void Add(ILivePumpTarget* tile);
    void Remove(ILivePumpTarget* tile);
    int Count() const;

    // False while the tiles' pane is hidden: they decode without showing.
    void SetShow(bool show) { m_bShow = show; }

    // One tick; the timer calls it, tests may too.
    void Tick();
    std::uint64_t Ticks() const { return m_nTicks.load(); }

private:
    platform::TickTimer& m_timer;
    mutable std::mutex m_lock;
    std::vector<ILivePumpTarget*> m_tiles;
    int m_nPhase = 0;
    std::atomic<bool> m_bShow{true};
    std::atomic<std::uint64_t> m_nTicks{0};
};

}  // namespace livewnd
