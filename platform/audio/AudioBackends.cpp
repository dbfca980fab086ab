#include "platform/audio/AudioBackends.h"

#include "platform/audio/QtAudioSink.h"
#include "platform/audio/QtAudioSource.h"
#include "platform/audio/WavFileAudioSink.h"
#include "platform/audio/WavFileAudioSource.h"

#include <cstdlib>

namespace platform {

namespace {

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
    // Only the "none" back end exists in this build: the sliders stay inert.
    return std::make_unique<NullMixer>();
}

}  // namespace platform
