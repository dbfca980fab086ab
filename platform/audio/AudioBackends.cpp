/*
 * Picks the audio source, sink and mixer at run time: a WAV file named in the environment takes
 * the place of the Qt device, and a mixer that does nothing stands in where ALSA offers none, so
 * callers get an object in each case.
 */
#include "platform/audio/AudioBackends.h"

#if defined(KX_HAVE_ALSA)
#include "platform/audio/AlsaMixer.h"
#endif

#include "platform/audio/QtAudioSink.h"
#include "platform/audio/QtAudioSource.h"
#include "platform/audio/WavFileAudioSink.h"
#include "platform/audio/WavFileAudioSource.h"

#include <cstdlib>

namespace platform {

namespace {

// A variable set to nothing counts as unset. The pointer leads into the environment itself, so it
// should be used before that changes.
const char* FileFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

std::unique_ptr<AudioSource> MakeAudioSource() {
    if (const char* file = FileFromEnvironment("KX_AUDIO_IN")) {
        return std::make_unique<WavFileAudioSource>(file);
    }
    return std::make_unique<QtAudioSource>();
}

std::unique_ptr<AudioSink> MakeAudioSink() {
    if (const char* file = FileFromEnvironment("KX_AUDIO_OUT")) {
        return std::make_unique<WavFileAudioSink>(file);
    }
    return std::make_unique<QtAudioSink>();
}

std::unique_ptr<Mixer> MakeMixer() {
#if defined(KX_HAVE_ALSA)
    if (std::unique_ptr<AlsaMixer> alsa = AlsaMixer::Open()) {
        return alsa;
    }
#endif
    // No sound card (or a build without ALSA): the sliders stay inert.
    return std::make_unique<NullMixer>();
}

}  // namespace platform
