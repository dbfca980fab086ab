// Conversions between a mixer control's value (0-65535) and a volume
// slider's position (0-steps), with an unsigned 64-bit intermediate so that
// no product overflows.
#pragma once

#include <cstdint>

// Steps of a slider for a volume control with cSteps steps: cSteps - 1, at
// most 0x7FFF; 0 for a control without steps.
std::uint32_t MixerSliderSteps(std::uint32_t controlSteps);

// (value x steps + 32767) / 65535
std::uint32_t MixerValueToSlider(std::uint32_t value, std::uint32_t steps);

// (position x 65535 + steps / 2) / steps; 0 when steps is 0 (such a line is
// never set).
std::uint32_t MixerSliderToValue(std::uint32_t position, std::uint32_t steps);
