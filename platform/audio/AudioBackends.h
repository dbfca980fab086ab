// Picks the audio back ends: WAV files when KX_AUDIO_IN / KX_AUDIO_OUT name
// one, else Qt Multimedia's default devices; and the system mixer (ALSA's
// simple mixer), or none when there is no sound card.
#pragma once

#include "platform/audio/AudioSink.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Mixer.h"

#include <memory>

namespace platform {

std::unique_ptr<AudioSource> MakeAudioSource();
std::unique_ptr<AudioSink> MakeAudioSink();
std::unique_ptr<Mixer> MakeMixer();

}  // namespace platform
