/*
 * Turns the gateway's command-line words into a GatewayOptions and finds the picture file to
 * serve. ParseGatewayOption tries the numeric options through one table, then the two text
 * options, and reports through *known whether the word was its own. GatewayFixturePath is separate
 * and reads just the fixture name left by the parsing.
 */
#include "tools/devsim/GatewayOptions.h"

#include <charconv>
#include <filesystem>

namespace devsim {

namespace {

// The whole text must be one decimal number: "80x" stops at 'x' and fails, and so does empty text.
// *out keeps its old value on failure, so a default survives a bad option.
bool ParseCount(const std::string& text, int low, int high, int* out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) {
        return false;
    }
    *out = v;
    return true;
}

constexpr const char* kFixtureName = "testsrc-360x243.mjpeg";

}  // namespace

bool ParseGatewayOption(const std::string& arg, const std::string& value, GatewayOptions* o,
                        bool* known, std::string* error) {
    struct IntOption {
        const char* name;
        int* value;
        int low;
        int high;
    };
    const IntOption ints[] = {
        {"--gateway-port", &o->port, 1, 65535},
        {"--gateway-nodraw-every", &o->nodrawEvery, 0, 1 << 30},
        {"--gateway-garbage-every", &o->garbageEvery, 0, 1 << 30},
        {"--gateway-idle-ms", &o->idleMs, 100, 3600 * 1000},
    };
    *known = true;
    for (const auto& opt : ints) {
        if (arg == opt.name) {
            if (!ParseCount(value, opt.low, opt.high, opt.value)) {
                *error = "bad value for " + arg + ": " + value;
                return false;
            }
            return true;
        }
    }
    if (arg == "--gateway-account") {
        // The password may hold ':'; the account may not.
        const auto colon = value.find(':');
        // The colon's index is the ID's length, so IDs run from 1 to 255 bytes. An empty password
        // is accepted.
        if (colon == std::string::npos || colon == 0 || colon > 255) {
            *error = "--gateway-account wants ID:PASSWORD, got " + value;
            return false;
        }
        // Repeated options add accounts. "cam:a:b" gives the ID "cam" and the password "a:b".
        o->accounts.push_back({value.substr(0, colon), value.substr(colon + 1)});
        return true;
    }
    if (arg == "--gateway-fixture") {
        o->fixture = value;
        return true;
    }
    *known = false;
    return true;
}

std::string GatewayFixturePath(const GatewayOptions& options) {
    if (!options.fixture.empty()) {
        return options.fixture;
    }
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A failed link read is not an error here; the source-tree path below takes over.
    if (!ec) {
        const auto beside = exe.parent_path() / "fixtures" / "gateway" / kFixtureName;
        if (std::filesystem::is_regular_file(beside, ec)) {
            return beside.string();
        }
    }
    return (std::filesystem::path(KX_DEVSIM_GATEWAY_FIXTURES) / kFixtureName).string();
}

}  // namespace devsim
