/*
 * Turns an AudioStatus into fixed English text through one switch with a case for each named
 * value.
 */
#include "platform/audio/audio_format.h"

namespace platform {

std::string AudioStatusText(AudioStatus status) {
    switch (status) {
        case AudioStatus::Ok:
            return "ok";
        case AudioStatus::NoDevice:
            return "no audio device";
        case AudioStatus::Unsupported:
            return "audio format not supported by the device";
        case AudioStatus::OpenFailed:
            return "the audio device could not be started";
        case AudioStatus::NotOpen:
            return "the audio device is not open";
    }
    // Reached by values without a name in the enum, such as a cast 1.
    return "unknown audio error";
}

}  // namespace platform
