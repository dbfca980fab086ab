/*
 * Drives a list of tiles from a timer callback, holding one mutex over the list for the whole of a
 * tick. Alternate ticks call ReadFrame and ReceiveFrameCheck on the tiles, in the order they were
 * added. The pump keeps plain pointers and does not own the tiles.
 */
#include "livewnd/pipeline/CLivePump.h"

#include "platform/repaint_batch.h"

#include <algorithm>

namespace livewnd {

CLivePump::CLivePump(platform::TickTimer& timer) : m_timer(timer) {}

CLivePump::~CLivePump() {
    Stop();
}

bool CLivePump::Start() {
    m_timer.Stop();
    {
        std::lock_guard lock(m_lock);
        // A restart begins with the reading phase.
        m_nPhase = 0;
    }
    return m_timer.Start(kPeriodMs, [this] { Tick(); });
}

void CLivePump::Stop() {
    m_timer.Stop();
}

void CLivePump::Add(ILivePumpTarget* tile) {
    std::lock_guard lock(m_lock);
    if (tile != nullptr && std::find(m_tiles.begin(), m_tiles.end(), tile) == m_tiles.end()) {
        m_tiles.push_back(tile);
    }
}

void CLivePump::Remove(ILivePumpTarget* tile) {
    // Taking the lock waits for a tick that is running over the tiles.
    std::lock_guard lock(m_lock);
    m_tiles.erase(std::remove(m_tiles.begin(), m_tiles.end(), tile), m_tiles.end());
}

int CLivePump::Count() const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_tiles.size());
}

void CLivePump::Tick() {
    // m_lock is not recursive, so a tile must not call Add, Remove or Count from inside its
    // callback.
    std::lock_guard lock(m_lock);
    // The tiles shown in this tick are repainted together after it.
    const platform::RepaintBatch repaints;
    const bool show = m_bShow.load();
    if (m_nPhase == 0) {
        for (ILivePumpTarget* tile : m_tiles) {
            tile->ReadFrame();
        }
    } else {
        for (ILivePumpTarget* tile : m_tiles) {
            tile->ReceiveFrameCheck(show);
        }
    }
    m_nPhase = 1 - m_nPhase;
    ++m_nTicks;
}

}  // namespace livewnd
