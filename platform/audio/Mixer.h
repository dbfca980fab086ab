// The sound card's mixer as the viewer uses it: four lines, each with an
// optional volume control (values 0-65535 per item) and mute control.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class MixerLine { Speakers, WaveIn, Microphone, MicrophoneMonitor };

class Mixer {
public:
    virtual ~Mixer() = default;

    virtual bool HasLine(MixerLine line) const = 0;
    virtual std::string LineName(MixerLine line) const = 0;
    // Steps of the line's volume control; 0 when it has none.
    virtual std::uint32_t VolumeSteps(MixerLine line) const = 0;
    virtual bool HasMute(MixerLine line) const = 0;

    // One value per item (channel); false when the read fails.
    virtual bool GetVolume(MixerLine line, std::vector<std::uint32_t>* items) = 0;
    // Sets every item.
    virtual bool SetVolume(MixerLine line, std::uint32_t value) = 0;
    virtual bool GetMute(MixerLine line, std::vector<std::uint32_t>* items) = 0;
    virtual bool SetMute(MixerLine line, std::uint32_t value) = 0;
};

// A machine without a mixer: no lines.
class NullMixer final : public Mixer {
public:
    bool HasLine(MixerLine) const override { return false; }
    std::string LineName(MixerLine) const override { return {}; }
    std::uint32_t VolumeSteps(MixerLine) const override { return 0; }
    bool HasMute(MixerLine) const override { return false; }
    bool GetVolume(MixerLine, std::vector<std::uint32_t>*) override { return false; }
    bool SetVolume(MixerLine, std::uint32_t) override { return false; }
    bool GetMute(MixerLine, std::vector<std::uint32_t>*) override { return false; }
    bool SetMute(MixerLine, std::uint32_t) override { return false; }
};

}  // namespace platform
