/*
 * Reads CLOCK_MONOTONIC as 32-bit milliseconds and shares one stateless clock instance.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

std::uint32_t SystemClock::NowMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits, so only the final cast wraps.
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

const Clock& Clock::System() {
    static const SystemClock clock;
    return clock;
}

}  // namespace platform
