/*
 * Reads what each mixer line offers once, in InitMixer, and keeps it in m_lines; the later calls
 * check that record before they touch the mixer. Slider positions are converted to and from
 * control values with the line's step count.
 */
#include "viewer/talk/CMixerVolumes.h"

#include "viewer/talk/MixerScaling.h"

#include <vector>

void CMixerVolumes::InitMixer(platform::Mixer* mixer) {
    m_pMixer = mixer;
    // Cleared before the null check, so nothing of an earlier mixer remains.
    m_lines = {};
    if (mixer == nullptr) {
        return;
    }
    // The index doubles as the MixerLine value, as in Record, so the enum has to run from 0 to 3.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto line = static_cast<platform::MixerLine>(i);
        MixerLineRecord& r = m_lines[i];
        r.present = mixer->HasLine(line);
        if (!r.present) {
            continue;
        }
        r.name = mixer->LineName(line);
        const std::uint32_t controlSteps = mixer->VolumeSteps(line);
        r.hasVolume = controlSteps > 0;
        r.steps = MixerSliderSteps(controlSteps);
        r.hasMute = mixer->HasMute(line);
    }
}

int CMixerVolumes::Range(platform::MixerLine line) const {
    const MixerLineRecord& r = Record(line);
    if (m_pMixer == nullptr || !r.present) {
        return kNoMixerRange;
    }
    return static_cast<int>(r.steps);
}

int CMixerVolumes::Position(platform::MixerLine line) {
    const MixerLineRecord& r = Record(line);
    std::vector<std::uint32_t> items;
    if (m_pMixer == nullptr || !r.hasVolume || !m_pMixer->GetVolume(line, &items) ||
        items.empty()) {
        return 0;
    }
    // When the control reports several items, the last one sets the slider.
    return static_cast<int>(MixerValueToSlider(items.back(), r.steps));
}

void CMixerVolumes::SetPosition(platform::MixerLine line, int position) {
    const MixerLineRecord& r = Record(line);
    // A negative position would become a huge number in the unsigned cast below, so it is dropped.
    if (m_pMixer == nullptr || !r.hasVolume || r.steps == 0 || position < 0) {
        return;
    }
    m_pMixer->SetVolume(line, MixerSliderToValue(static_cast<std::uint32_t>(position), r.steps));
}

std::uint32_t CMixerVolumes::GetMute(platform::MixerLine line) {
    const MixerLineRecord& r = Record(line);
    std::vector<std::uint32_t> items;
    if (m_pMixer == nullptr || !r.hasMute || !m_pMixer->GetMute(line, &items)) {
        return 0;
    }
    return items.empty() ? 1 : items.back();
}

void CMixerVolumes::SetMute(platform::MixerLine line, std::uint32_t value) {
    if (m_pMixer != nullptr && Record(line).hasMute) {
        m_pMixer->SetMute(line, value);
    }
}
