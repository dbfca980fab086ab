/*
 * Converts between mixer values and slider positions by one rounded 64-bit scaling. With 100
 * steps, value 32768 becomes position 50, and 50 becomes 32768 again.
 */
#include "viewer/talk/MixerScaling.h"

namespace {

// (a x b + c / 2) / c
std::uint32_t Scale(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return c == 0 ? 0 : static_cast<std::uint32_t>((a * b + c / 2) / c);
}

}  // namespace

std::uint32_t MixerSliderSteps(std::uint32_t controlSteps) {
    if (controlSteps == 0) {
        return 0;
    }
    // A slider counting from 0 reaches n positions in n - 1 steps.
    const std::uint32_t steps = controlSteps - 1;
    return steps > 0x7FFF ? 0x7FFF : steps;
}

std::uint32_t MixerValueToSlider(std::uint32_t value, std::uint32_t steps) {
    return Scale(value, steps, 65535);
}

std::uint32_t MixerSliderToValue(std::uint32_t position, std::uint32_t steps) {
    return Scale(position, 65535, steps);
}
