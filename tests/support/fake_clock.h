// A clock that moves only when a test moves it. Safe to read from other
// threads (a timer callback, say) while the test advances it.
#pragma once

#include "platform/clock.h"

#include <atomic>
#include <cstdint>

namespace platform {

class FakeClock final : public Clock {
public:
    explicit FakeClock(std::uint32_t startMs = 0) : m_now(startMs) {}

    std::uint32_t NowMs() const override { return m_now.load(std::memory_order_acquire); }

    void SetMs(std::uint32_t ms) { m_now.store(ms, std::memory_order_release); }

    // Wraps like the real counter does.
    void AdvanceMs(std::uint32_t ms) { m_now.fetch_add(ms, std::memory_order_acq_rel); }

private:
    std::atomic<std::uint32_t> m_now;
};

}  // namespace platform
