#include "tools/devsim/Options.h"

#include <charconv>
#include <cstring>

namespace devsim {

namespace {

bool ParseInt(const std::string& text, int low, int high, int* out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) {
        return false;
    }
    *out = v;
    return true;
}

}  // namespace

const char* UsageText() {
    return "usage: devsim [--address A] [--base-port P] [--channels N] [--fixture CH=PATH]...\n"
           "              [--trace FILE] [--drop-after N] [--stall-after N]\n"
           "              [--garbage-every N] [--slow-ms N] [--audio-every N] [--push N]\n"
           "              [--rate FPS]\n"
           "Serves each channel's video stream at base port + channel, over TCP and UDP.\n"
           "Live pictures come at FPS per second like a camera's (default 25, at most 30;\n"
           "0 answers every request at once); search requests are answered at once.\n"
           "A fixture is an MPEG-4 elementary stream (.m4v), a file of concatenated JPEG\n"
           "pictures, or a folder of .jpg files.\n";
}

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
    struct IntOption {
        const char* name;
        int* value;
        int low;
        int high;
    };
    const IntOption ints[] = {
        {"--base-port", &o->basePort, 1, 65535 - 16},
        {"--channels", &o->channels, 1, 16},
        {"--drop-after", &o->faults.dropAfter, 0, 1 << 30},
        {"--stall-after", &o->faults.stallAfter, 0, 1 << 30},
        {"--garbage-every", &o->faults.garbageEvery, 0, 1 << 30},
        {"--slow-ms", &o->faults.slowMs, 0, 60000},
        {"--audio-every", &o->faults.audioEvery, 0, 1 << 30},
        {"--push", &o->faults.push, 1, 1000},
        {"--rate", &o->rate, 0, CaptureClock::kMaxRate},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            o->help = true;
            continue;
        }
        if (i + 1 >= argc) {
            *error = "missing value after " + arg;
            return false;
        }
        const std::string value = argv[++i];
        bool known = false;
        for (const auto& opt : ints) {
            if (arg == opt.name) {
                known = true;
                if (!ParseInt(value, opt.low, opt.high, opt.value)) {
                    *error = "bad value for " + arg + ": " + value;
                    return false;
                }
            }
        }
        if (known) {
            continue;
        }
        if (arg == "--address") {
            o->address = value;
        } else if (arg == "--trace") {
            o->trace = value;
        } else if (arg == "--fixture") {
            const auto eq = value.find('=');
            int channel = 0;
            if (eq == std::string::npos || !ParseInt(value.substr(0, eq), 1, 16, &channel) ||
                eq + 1 == value.size()) {
                *error = "--fixture wants CH=PATH, got " + value;
                return false;
            }
            o->fixtures[channel] = value.substr(eq + 1);
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace devsim
