// A monotonic millisecond clock with the 32-bit wrap of the original
// platform's timeGetTime, behind an interface so that code measuring time
// can be driven by a fake in tests.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start; wraps from 0xFFFFFFFF to 0
    // about every 49.7 days, so compare stamps only through ElapsedMs.
    virtual std::uint32_t NowMs() const = 0;

    // Milliseconds from `since` to `now`, correct across one wrap.
    static constexpr std::uint32_t ElapsedMs(std::uint32_t since, std::uint32_t now) {
        return now - since;
    }

    // True when `stamp` lies at or after `reference` (within half the range),
    // also when the counter wrapped in between.
    static constexpr bool IsAtOrAfter(std::uint32_t stamp, std::uint32_t reference) {
        return ElapsedMs(reference, stamp) < 0x80000000u;
    }

    // The process-wide clock over CLOCK_MONOTONIC.
    static const Clock& System();
};

// CLOCK_MONOTONIC in milliseconds, truncated to 32 bits: never jumps with the
// wall clock, keeps counting through suspend-free operation.
class SystemClock final : public Clock {
public:
    std::uint32_t NowMs() const override;
};

}  // namespace platform
