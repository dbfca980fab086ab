// The viewer's four mixer lines (speakers, wave-in, microphone input and
// microphone monitor) and the two volume sliders' values on them. A line
// that is missing, or has no volume or mute control, is never set and reads
// as 0; with no mixer at all the sliders keep 0-100 and change nothing.
#pragma once

#include "platform/audio/Mixer.h"

#include <array>
#include <cstdint>
#include <string>

struct MixerLineRecord {
    bool present = false;
    std::uint32_t steps = 0;  // slider steps: control steps - 1, at most 0x7FFF
    std::string name;
    bool hasVolume = false;
    bool hasMute = false;
};

class CMixerVolumes {
public:
    static constexpr int kNoMixerRange = 100;

    // mixer may be null (no mixer); it must outlive this object.
    void InitMixer(platform::Mixer* mixer);
    bool HasMixer() const { return m_pMixer != nullptr; }

    // Slider ranges (0 .. the value): the line's steps, or 100 without a
    // mixer or without the line.
    int SpeakerRange() const { return Range(platform::MixerLine::Speakers); }
    int MicrophoneRange() const { return Range(platform::MixerLine::Microphone); }

    int SpeakerPosition() { return Position(platform::MixerLine::Speakers); }
    int MicrophonePosition() { return Position(platform::MixerLine::Microphone); }
    void SetSpeakerPosition(int position) { SetPosition(platform::MixerLine::Speakers, position); }
    void SetMicrophonePosition(int position) {
        SetPosition(platform::MixerLine::Microphone, position);
    }

    // 1 muted, 0 not; 1 for a control without items, 0 when it cannot be
    // read or does not exist.
    std::uint32_t GetMute(platform::MixerLine line);
    void SetMute(platform::MixerLine line, std::uint32_t value);

    const MixerLineRecord& Record(platform::MixerLine line) const {
        return m_lines[static_cast<std::size_t>(line)];
    }

private:
    int Range(platform::MixerLine line) const;
    int Position(platform::MixerLine line);
    void SetPosition(platform::MixerLine line, int position);

    platform::Mixer* m_pMixer = nullptr;
    std::array<MixerLineRecord, 4> m_lines{};
};
