// The ALSA back end of the mixer: volumes scaled between 0-65535 and an
// element's own range (which may lie below zero) and back without drift,
// and a machine without a sound card getting the inert mixer.
#include "platform/audio/AlsaMixer.h"
#include "platform/audio/AudioBackends.h"
#include "viewer/talk/CMixerVolumes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(AlsaMixerScale, ValuesMapOntoTheElementsRangeAndBack) {
    const struct {
        std::uint32_t value;
        long min, max, alsa;
    } cases[] = {
        {0, 0, 87, 0},       {65535, 0, 87, 87},       {32768, 0, 100, 50},
        {32767, 0, 100, 50}, {0, -10239, 400, -10239}, {65535, -10239, 400, 400},
        {70000, 0, 31, 31},  {1000, 5, 5, 5},          {65535, 0, 65535, 65535},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::MixerValueToAlsa(c.value, c.min, c.max), c.alsa)
            << c.value << " in " << c.min << ".." << c.max;
    }
    EXPECT_EQ(platform::AlsaToMixerValue(50, 0, 100), 32768u);
    EXPECT_EQ(platform::AlsaToMixerValue(-20000, -10239, 400), 0u);
    EXPECT_EQ(platform::AlsaToMixerValue(3, 3, 3), 0u);
    // Every step of a range survives the trip through the mixer's scale.
    for (long min : {0L, -6400L}) {
        for (long max : {min + 1, min + 31, min + 255, min + 6400}) {
            for (long v = min; v <= max; ++v) {
                ASSERT_EQ(
                    platform::MixerValueToAlsa(platform::AlsaToMixerValue(v, min, max), min, max),
                    v)
                    << min << ".." << max;
            }
        }
    }
}

TEST(AlsaMixerOpen, NoSoundCardGivesTheInertMixer) {
    std::error_code ec;
    if (std::filesystem::exists("/proc/asound/cards", ec)) {
        GTEST_SKIP() << "this machine has a sound card";
    }
    EXPECT_EQ(platform::AlsaMixer::Open(), nullptr);
    const std::unique_ptr<platform::Mixer> mixer = platform::MakeMixer();
    ASSERT_NE(mixer, nullptr);
    CMixerVolumes volumes;
    volumes.InitMixer(mixer.get());
    EXPECT_EQ(volumes.SpeakerRange(), 100);
    EXPECT_EQ(volumes.MicrophoneRange(), 100);
    volumes.SetSpeakerPosition(30);  // changes nothing and fails nowhere
    EXPECT_EQ(volumes.SpeakerPosition(), 0);
    EXPECT_EQ(volumes.GetMute(platform::MixerLine::Speakers), 0u);
}

}  // namespace
