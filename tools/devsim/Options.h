// Command line of the simulator.
#pragma once

#include "tools/devsim/AudioPackets.h"
#include "tools/devsim/CaptureClock.h"
#include "tools/devsim/ControlTime.h"
#include "tools/devsim/GatewayOptions.h"
#include "tools/devsim/LanOptions.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

struct StreamFaults {
    int dropAfter = 0;     // close the connection after this many frames (0: never)
    int stallAfter = 0;    // stop answering after this many frames (0: never)
    int garbageEvery = 0;  // a packet with a broken header before every Nth frame
    int slowMs = 0;        // pause between the packets of a frame
    int audioEvery = 0;    // an audio record after every Nth video frame
    int push = 1;          // frames sent for each request (above 1: a device that floods)
    // JPEG pictures run to the frame's last byte, with no filler behind them.
    bool jpegToEnd = false;
    // --audio-packets FILE: audio records from the file, one per 512 ms
    // (main loads it into audioPackets).
    std::string audioPacketsFile;
    std::shared_ptr<const AudioPackets> audioPackets;
};

struct Account {
    std::string id;
    std::string password;
    int right = 1;  // 1 administrator, 2 guest
};

// What the control role tells a client and how it treats logins.
struct ControlOptions {
    std::uint16_t model = 0x8002;
    std::vector<Account> accounts;
    std::array<std::uint8_t, 6> mac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    std::map<int, std::string> names;  // channel 1-16 -> name
    int quad = 0;
    int nameKind = 1;
    int ipType = 0;
    int caps = 0;
    int webPort = 80;
    int webFlag = 0;
    std::string relayAddress;
    ControlTime recFirst;  // both zero: nothing recorded
    ControlTime recLast;
    std::string setupFolder;
    int maxSessions = 255;
    bool busy = false;
    // Sends HELLO, then answers nothing.
    bool silent = false;
    int versionLow = 1;
    int versionHigh = 1;
    std::string script;
    // A session with no frame for this long is ended, and so is a
    // connection that has not sent LOGIN this long after it was accepted.
    int idleMs = 10000;
    // Backup: recorded pictures per second of recording time, and a device
    // that refuses every backup request.
    int recFps = 25;
    bool backupRefuse = false;
    std::string talkDump;  // --talk-dump FILE: every AUDIO_IN payload appended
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
    ControlOptions control;
    GatewayOptions gateway;
    LanOptions lan;
    bool help = false;
};

// False with a message on a bad command line.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);
const char* UsageText();

}  // namespace devsim
