// Shared values of the audio layer: the PCM format (always signed 16-bit,
// native byte order) and the result of opening or starting a stream.
#pragma once

#include <string>

namespace platform {

struct AudioFormat {
    int sampleRate = 8000;
    int channels = 1;
};

// 0 is success; 1 is left free for callers that answer "already running".
enum class AudioStatus {
    Ok = 0,
    NoDevice = 2,     // no default input or output device (headless machines, CI)
    Unsupported = 3,  // the device refuses the format
    OpenFailed = 4,   // the audio system refused to start the stream
    NotOpen = 5,      // used before a successful open
};

// A short English description for logs and notices.
std::string AudioStatusText(AudioStatus status);

}  // namespace platform
