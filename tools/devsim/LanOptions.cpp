/*
 * Turns the LAN options into a LanOptions and writes addresses as text. ParseLanOption recognizes
 * the option word and checks its value with strict helpers that want the whole text to fit.
 * Devices, gateways and faults add up over repeated options, while the administrator and the
 * subnet are replaced by the last one given. IPv4 addresses are kept in host order, so masks and
 * shifts work on them as plain numbers.
 */
#include "tools/devsim/LanOptions.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdio>
#include <sstream>

namespace devsim {

namespace {

bool ParseIp(const std::string& text, std::uint32_t* out) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) {
        return false;
    }
    *out = ntohl(a.s_addr);
    return true;
}

// Accepts bare digits of the given base, with no sign, space or prefix: in base 16 "80A1" passes,
// but "0x80A1" stops at 'x' and fails. The limits are inclusive.
bool ParseNumber(const std::string& text, int base, unsigned long low, unsigned long high,
                 unsigned long* out) {
    unsigned long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v < low ||
        v > high) {
        return false;
    }
    *out = v;
    return true;
}

bool ParseMac(const std::string& text, std::array<std::uint8_t, 6>* mac) {
    // Six pairs of digits and five colons make 17 characters, which also keeps the fixed positions
    // below within the text.
    if (text.size() != 17) {
        return false;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        unsigned long b = 0;
        // Pair i starts at 3 * i: for i = 1 the digits are at 3 and 4 and the colon at 5. The last
        // pair has no colon after it.
        if ((i < 5 && text[i * 3 + 2] != ':') ||
            !ParseNumber(text.substr(i * 3, 2), 16, 0, 255, &b)) {
            return false;
        }
        (*mac)[i] = static_cast<std::uint8_t>(b);
    }
    return true;
}

bool ParseDevice(const std::string& value, LanDevice* d, std::string* error) {
    std::stringstream in(value);
    std::string part;
    bool haveModel = false, haveMac = false, haveIp = false, havePort = false;
    while (std::getline(in, part, ',')) {
        const auto eq = part.find('=');
        // Without '=' the key is the whole part and the value is empty, which no branch below
        // accepts, so the part is reported as bad.
        const std::string key = part.substr(0, eq);
        const std::string v = eq == std::string::npos ? std::string() : part.substr(eq + 1);
        unsigned long n = 0;
        // Key and value are tested together, so a known key with a bad value falls through to the
        // same error as an unknown key. A repeated key overwrites the earlier value.
        if (key == "model" && ParseNumber(v, 16, 0, 0xFFFF, &n)) {
            d->model = static_cast<std::uint16_t>(n);
            haveModel = true;
        } else if (key == "mac" && ParseMac(v, &d->mac)) {
            haveMac = true;
        } else if (key == "ip" && ParseIp(v, &d->ip)) {
            haveIp = true;
        } else if (key == "port" && ParseNumber(v, 10, 1, 65535, &n)) {
            d->port = static_cast<std::uint16_t>(n);
            havePort = true;
        } else if (key == "swr" && (v == "0" || v == "1")) {
            d->swr = v == "1" ? 1 : 0;
        } else if (key == "web" && !v.empty()) {
            d->webFile = v;
        } else {
            *error = "--lan-device: bad part " + part;
            return false;
        }
    }
    // swr and web may be left out; swr then stays 0 and the web record starts out as zeros.
    if (!haveModel || !haveMac || !haveIp || !havePort) {
        *error = "--lan-device wants model=HEX,mac=MAC,ip=A.B.C.D,port=N[,swr=0|1][,web=FILE]";
        return false;
    }
    return true;
}

}  // namespace

bool LanOptions::InSubnet(std::uint32_t ip) const {
    // Shifting a 32-bit value by 32 is undefined, so prefix 0 has its own case and matches all
    // addresses. A prefix of 24 gives 0xFFFFFF00.
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    return (ip & mask) == (subnet & mask);
}

std::string LanIpText(std::uint32_t ip) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                  ip & 0xFF);
    return buf;
}

std::string LanMacText(const std::array<std::uint8_t, 6>& m) {
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
    return buf;
}

bool ParseLanOption(const std::string& arg, const std::string& value, LanOptions* o, bool* known,
                    std::string* error) {
    *known = true;
    if (arg == "--lan-device") {
        // Filled apart from the list, so a value that fails halfway adds no device.
        LanDevice d;
        if (!ParseDevice(value, &d, error)) {
            return false;
        }
        o->devices.push_back(d);
        return true;
    }
    if (arg == "--lan-gateway") {
        // PRODUCT,MAC,IP,PORT; the product and MAC are sent as given (the
        // control's tests need odd ones).
        std::stringstream in(value);
        std::string product, mac, ip, port;
        LanGateway g;
        unsigned long n = 0;
        // The last getline has no comma to stop at, so an extra field ends up in port and fails as
        // a number. The limits of 31 and 17 are the most that GatewayReply copies into its record.
        if (!std::getline(in, product, ',') || !std::getline(in, mac, ',') ||
            !std::getline(in, ip, ',') || !std::getline(in, port) || product.size() > 31 ||
            mac.size() > 17 || !ParseIp(ip, &g.ip) || !ParseNumber(port, 10, 1, 65535, &n)) {
            *error = "--lan-gateway wants PRODUCT,MAC,IP,PORT, got " + value;
            return false;
        }
        g.product = product;
        g.mac = mac;
        g.port = static_cast<std::uint16_t>(n);
        o->gateways.push_back(g);
        return true;
    }
    if (arg == "--lan-admin") {
        const auto colon = value.find(':');
        // The first colon divides, so a password may hold more of them. For "admin:a:b" the colon
        // is at 5 and the password has 9 - 5 - 1 = 3 bytes; it may also be empty.
        if (colon == std::string::npos || colon == 0 || colon > 16 ||
            value.size() - colon - 1 > 16) {
            *error = "--lan-admin wants ID:PASSWORD (16 bytes each at most)";
            return false;
        }
        o->hasAdmin = true;
        o->adminId = value.substr(0, colon);
        o->adminPassword = value.substr(colon + 1);
        return true;
    }
    if (arg == "--lan-fault") {
        // LanRole looks these exact words up in the set, so a new fault has to be added in both
        // places.
        static const std::set<std::string> kFaults = {"short", "long",     "marker",
                                                      "spoof", "zero-mac", "ack"};
        if (kFaults.count(value) == 0) {
            *error = "--lan-fault wants short|long|marker|spoof|zero-mac|ack, got " + value;
            return false;
        }
        o->faults.insert(value);
        return true;
    }
    if (arg == "--lan-subnet") {
        const auto slash = value.find('/');
        unsigned long prefix = 0;
        if (slash == std::string::npos || !ParseIp(value.substr(0, slash), &o->subnet) ||
            !ParseNumber(value.substr(slash + 1), 10, 0, 32, &prefix)) {
            *error = "--lan-subnet wants A.B.C.D/N, got " + value;
            return false;
        }
        // Written after both halves have passed, with the range of 0 to 32 that InSubnet needs for
        // its shift.
        o->prefix = static_cast<int>(prefix);
        return true;
    }
    *known = false;
    return true;
}

}  // namespace devsim
