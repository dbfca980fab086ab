/*
 * Turns the command line into an Options value in one pass from left to right. Switches without a
 * value are dealt with first; any other argument takes the one after it as its value and is
 * offered in turn to the integer table, the gateway parser, the LAN parser and the chain of named
 * options. Values are written into the caller's Options as they are read, so after a failure it
 * holds what was parsed up to there. The helpers write their output only when the whole text is
 * valid.
 */
#include "tools/devsim/Options.h"

#include "tools/devsim/ControlCodec.h"
#include "tools/devsim/GatewayOptions.h"

#include <charconv>
#include <cstring>

namespace devsim {

namespace {

// The whole text has to be one decimal number within low and high, both included. from_chars skips
// no blanks and takes no plus sign, and it reports overflow through ec, so "12x", " 12" and
// "99999999999" all fail and leave *out as it was.
bool ParseInt(const std::string& text, int low, int high, int* out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) {
        return false;
    }
    *out = v;
    return true;
}

// The length is checked first, because from_chars would accept fewer digits. A 0x prefix is not
// understood: "0x12" has four characters, but parsing stops at the x and the end check refuses it.
bool ParseHex(const std::string& text, std::size_t digits, unsigned* out) {
    if (text.size() != digits) {
        return false;
    }
    unsigned v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    *out = v;
    return true;
}

// A text the device sends as str8: UTF-8, no control characters, at most
// 255 bytes.
bool IsDeviceText(const std::string& text) {
    return text.size() <= 255 && ControlCodec::IsUtf8(text) &&
           ControlCodec::DropControls(text) == text;
}

// The first and the last colon split the text, so a password may itself hold colons: "admin:a:b:1"
// gives id admin, password a:b and right 1. The password may be empty, as in "guest::2", but the
// id may not.
bool ParseAccount(const std::string& value, Account* out) {
    const auto first = value.find(':');
    const auto last = value.rfind(':');
    // With a single colon both searches find the same place, which means a part is missing.
    if (first == std::string::npos || first == last || first == 0) {
        return false;
    }
    Account a;
    a.id = value.substr(0, first);
    a.password = value.substr(first + 1, last - first - 1);
    if (!IsDeviceText(a.id) || !ParseInt(value.substr(last + 1), 1, 2, &a.right)) {
        return false;
    }
    *out = a;
    return true;
}

bool ParseMac(const std::string& value, std::array<std::uint8_t, 6>* out) {
    // Six pairs of digits and five colons make 17 characters; with the length fixed here, the
    // indexing below stays inside the text.
    if (value.size() != 17) {
        return false;
    }
    std::array<std::uint8_t, 6> mac{};
    for (std::size_t i = 0; i < 6; ++i) {
        unsigned byte = 0;
        // Pair i starts at i * 3 and its colon stands at i * 3 + 2: pair 1 is characters 3 and 4,
        // with the colon at 5. The last pair has no colon after it, hence the i < 5.
        if ((i < 5 && value[i * 3 + 2] != ':') || !ParseHex(value.substr(i * 3, 2), 2, &byte)) {
            return false;
        }
        mac[i] = static_cast<std::uint8_t>(byte);
    }
    *out = mac;
    return true;
}

}  // namespace

// Written by hand, apart from the parser: a new option or a changed limit has to be entered here
// too. That includes the rate's default and maximum, which the parser side takes from
// CaptureClock.
const char* UsageText() {
    return "usage: devsim [--address A] [--base-port P] [--channels N] [--fixture CH=PATH]...\n"
           "              [--trace FILE] [--drop-after N] [--stall-after N]\n"
           "              [--garbage-every N] [--slow-ms N] [--audio-every N] [--push N]\n"
           "              [--rate FPS] [--jpeg-to-end]\n"
           "              [--model HEX] [--account ID:PASSWORD:RIGHT]... [--mac MAC]\n"
           "              [--name CH=TEXT]... [--quad N] [--name-kind N] [--ip-type N]\n"
           "              [--caps N] [--web-port N] [--web-flag N] [--relay-address TEXT]\n"
           "              [--rec-range FIRST,LAST] [--setup-dir DIR] [--max-sessions N]\n"
           "              [--busy] [--silent] [--versions LOW-HIGH] [--script FILE]\n"
           "              [--idle-ms N] [--rec-fps N] [--backup-refuse]\n"
           "              [--talk-dump FILE] [--audio-packets FILE]\n"
           "Serves the control protocol at the base port (TCP) and each channel's video\n"
           "stream at base port + channel, over TCP and UDP.\n"
           "Live pictures come at FPS per second like a camera's (default 25, at most 30;\n"
           "0 answers every request at once); search requests are answered at once.\n"
           "A fixture is an MPEG-4 elementary stream (.m4v), a file of concatenated JPEG\n"
           "pictures, or a folder of .jpg files.\n"
           "Gateway role: [--gateway-port P] [--gateway-account ID:PASSWORD]...\n"
           "              [--gateway-fixture FILE] [--gateway-nodraw-every N]\n"
           "              [--gateway-garbage-every N] [--gateway-idle-ms N]\n"
           "LAN discovery: [--lan-device model=HEX,mac=MAC,ip=A.B.C.D,port=N[,swr=0|1]\n"
           "              [,web=FILE]]... [--lan-admin ID:PW]\n"
           "              [--lan-fault short|long|marker|spoof|zero-mac|ack]...\n"
           "              [--lan-subnet A.B.C.D/N]\n";
}

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
    struct IntOption {
        const char* name;
        int* value;
        int low;
        int high;
    };
    // Each row points straight into *o, so a value that passes its range is stored at once. The
    // base port stops at 65519 because channel streams sit at base port + channel, and 65519 + 16
    // is 65535, the highest port.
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
        {"--quad", &o->control.quad, 0, 255},
        {"--name-kind", &o->control.nameKind, 0, 255},
        {"--ip-type", &o->control.ipType, 0, 1},
        {"--caps", &o->control.caps, 0, 255},
        {"--web-port", &o->control.webPort, 0, 65535},
        {"--web-flag", &o->control.webFlag, 0, 255},
        {"--max-sessions", &o->control.maxSessions, 0, 255},
        {"--idle-ms", &o->control.idleMs, 100, 3600 * 1000},
        {"--rec-fps", &o->control.recFps, 1, 30},
    };
    ControlOptions& c = o->control;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help does not end the parsing; a bad argument after it still makes the call fail.
        if (arg == "--help" || arg == "-h") {
            o->help = true;
            continue;
        }
        if (arg == "--backup-refuse") {
            c.backupRefuse = true;
            continue;
        }
        if (arg == "--jpeg-to-end") {
            o->faults.jpegToEnd = true;
            continue;
        }
        if (arg == "--busy" || arg == "--silent") {
            (arg == "--busy" ? c.busy : c.silent) = true;
            continue;
        }
        // Every switch that stands alone has been handled above, so whatever gets here needs a
        // following argument. A new switch without a value must be added before this check.
        if (i + 1 >= argc) {
            *error = "missing value after " + arg;
            return false;
        }
        // The next argument is consumed whatever it looks like, even when it starts with dashes.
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
        // The two role parsers report in two ways: a false return ends the parsing with their
        // message, while known tells whether the option was theirs. If it stays false, the next
        // parser gets its turn.
        if (!ParseGatewayOption(arg, value, &o->gateway, &known, error)) {
            return false;
        }
        if (known) {
            continue;
        }
        if (!ParseLanOption(arg, value, &o->lan, &known, error)) {
            return false;
        }
        if (known) {
            continue;
        }
        if (arg == "--address") {
            o->address = value;
        } else if (arg == "--trace") {
            o->trace = value;
        } else if (arg == "--talk-dump") {
            c.talkDump = value;
        } else if (arg == "--audio-packets") {
            o->faults.audioPacketsFile = value;
        } else if (arg == "--fixture") {
            // Only the first equals sign splits, so a path may contain more of them: "2=a=b.m4v"
            // is channel 2 with path a=b.m4v. The missing sign is tested first, before eq is used
            // in arithmetic. A second fixture for the same channel replaces the first.
            const auto eq = value.find('=');
            int channel = 0;
            if (eq == std::string::npos || !ParseInt(value.substr(0, eq), 1, 16, &channel) ||
                eq + 1 == value.size()) {
                *error = "--fixture wants CH=PATH, got " + value;
                return false;
            }
            o->fixtures[channel] = value.substr(eq + 1);
        } else if (arg == "--model") {
            unsigned model = 0;
            if (!ParseHex(value, 4, &model)) {
                *error = "--model wants four hex digits, got " + value;
                return false;
            }
            // Four hex digits reach at most 0xFFFF, so the cast loses nothing.
            c.model = static_cast<std::uint16_t>(model);
        } else if (arg == "--account") {
            Account a;
            if (!ParseAccount(value, &a)) {
                *error = "--account wants ID:PASSWORD:RIGHT (right 1 or 2), got " + value;
                return false;
            }
            // Ids must be unique, compared byte for byte. Repeating most other options just
            // overwrites the earlier value.
            for (const auto& other : c.accounts) {
                if (other.id == a.id) {
                    *error = "--account " + a.id + " given twice";
                    return false;
                }
            }
            c.accounts.push_back(a);
        } else if (arg == "--mac") {
            if (!ParseMac(value, &c.mac)) {
                *error = "--mac wants XX:XX:XX:XX:XX:XX, got " + value;
                return false;
            }
        } else if (arg == "--name") {
            const auto eq = value.find('=');
            int channel = 0;
            if (eq == std::string::npos || !ParseInt(value.substr(0, eq), 1, 16, &channel) ||
                !IsDeviceText(value.substr(eq + 1))) {
                *error = "--name wants CH=TEXT (1-16, UTF-8 up to 255 bytes), got " + value;
                return false;
            }
            c.names[channel] = value.substr(eq + 1);
        } else if (arg == "--relay-address") {
            if (!IsDeviceText(value)) {
                *error = "--relay-address wants UTF-8 text of at most 255 bytes";
                return false;
            }
            c.relayAddress = value;
        } else if (arg == "--rec-range") {
            // Both times must be zero or neither, so a half-open range is refused. Equal times
            // pass; a last time before the first does not.
            const auto comma = value.find(',');
            ControlTime first;
            ControlTime last;
            if (comma == std::string::npos || !ControlTime::Parse(value.substr(0, comma), &first) ||
                !ControlTime::Parse(value.substr(comma + 1), &last) ||
                first.IsZero() != last.IsZero() || last.Seconds() < first.Seconds()) {
                *error =
                    "--rec-range wants FIRST,LAST as YYYY-MM-DDTHH:MM:SS (or 0,0), got " + value;
                return false;
            }
            c.recFirst = first;
            c.recLast = last;
        } else if (arg == "--setup-dir") {
            c.setupFolder = value;
        } else if (arg == "--versions") {
            // The second number is parsed with the first as its lower bound, which works because
            // the conditions run from left to right: "2-3" and "2-2" pass, "3-2" fails.
            const auto dash = value.find('-');
            int low = 0;
            int high = 0;
            if (dash == std::string::npos || !ParseInt(value.substr(0, dash), 1, 255, &low) ||
                !ParseInt(value.substr(dash + 1), low, 255, &high)) {
                *error = "--versions wants LOW-HIGH (1-255), got " + value;
                return false;
            }
            c.versionLow = low;
            c.versionHigh = high;
        } else if (arg == "--script") {
            c.script = value;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace devsim
