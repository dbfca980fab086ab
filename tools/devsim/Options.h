// Command line of the simulator.
#pragma once

#include "tools/devsim/CaptureClock.h"

#include <map>
#include <string>

namespace devsim {

struct StreamFaults {
    int dropAfter = 0;     // close the connection after this many frames (0: never)
    int stallAfter = 0;    // stop answering after this many frames (0: never)
    int garbageEvery = 0;  // a packet with a broken header before every Nth frame
    int slowMs = 0;        // pause between the packets of a frame
    int audioEvery = 0;    // an audio record after every Nth video frame
    int push = 1;          // frames sent for each request (above 1: a device that floods)
};

struct Options {
    std::string address = "127.0.0.1";
    int basePort = 7000;
    int channels = 4;
    std::map<int, std::string> fixtures;  // channel -> path
    std::string trace;
    StreamFaults faults;
    // Live pictures per second; 0 answers each live request at once.
    int rate = CaptureClock::kDefaultRate;
    bool help = false;
};

// False with a message on a bad command line.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);
const char* UsageText();

}  // namespace devsim
