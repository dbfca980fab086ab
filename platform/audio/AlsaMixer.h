// The system mixer through ALSA's simple mixer: the speakers are the
// `Master` playback element, the wave-in and microphone lines the `Capture`
// element, and the microphone monitor the `Mic` playback element. Volumes
// are given as 0-65535 per channel and scaled onto the element's own range;
// a mute is the inverse of the element's switch.
#pragma once

#include "platform/audio/Mixer.h"

#include <array>
#include <cstdint>
#include <memory>

namespace platform {

// 0-65535 onto min..max and back, rounded to the nearest value.
long MixerValueToAlsa(std::uint32_t value, long min, long max);
std::uint32_t AlsaToMixerValue(long volume, long min, long max);

class AlsaMixer final : public Mixer {
public:
    // Null when the machine has no sound card or its mixer cannot be read.
    static std::unique_ptr<AlsaMixer> Open();
    ~AlsaMixer() override;

    AlsaMixer(const AlsaMixer&) = delete;
    AlsaMixer& operator=(const AlsaMixer&) = delete;

    bool HasLine(MixerLine line) const override;
    std::string LineName(MixerLine line) const override;
    std::uint32_t VolumeSteps(MixerLine line) const override;
    bool HasMute(MixerLine line) const override;
    bool GetVolume(MixerLine line, std::vector<std::uint32_t>* items) override;
    bool SetVolume(MixerLine line, std::uint32_t value) override;
    bool GetMute(MixerLine line, std::vector<std::uint32_t>* items) override;
    bool SetMute(MixerLine line, std::uint32_t value) override;

private:
    struct Line;
    struct Handle;
    explicit AlsaMixer(std::unique_ptr<Handle> handle);
    const Line* Find(MixerLine line) const;

    std::unique_ptr<Handle> m_handle;
};

}  // namespace platform
