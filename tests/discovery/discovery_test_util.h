// Discovery datagrams built byte by byte from the documented layout, apart
// from the codec they test.
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <cstring>

namespace discoverytest {

// Builds discovery datagrams in memory for tests. DeviceRecord and WebRecord put the same fields
// at different offsets of a zeroed buffer, with 0x11 or 0x21 in byte 8, while Answer makes ten
// bytes with just a code there. Both records use the same byte writers, so addresses go high byte
// first and 16-bit values low byte first.
constexpr char kMarker[] = "QOFIND01";

inline std::uint32_t Ip(int a, int b, int c, int d) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) |
           std::uint32_t(d);
}

inline void PutIp(QByteArray& out, int at, std::uint32_t ip) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<char>((ip >> (24 - 8 * i)) & 0xFF);
    }
}

inline void PutU16(QByteArray& out, int at, int v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

using Mac = std::array<std::uint8_t, 6>;

inline QByteArray DeviceRecord(int model, const Mac& mac, std::uint32_t ip, int port, int swr,
                               int size = 26) {
    // The last write is at offset 24, so size must be at least 25; the default 26 leaves a zero
    // byte at the end.
    QByteArray out(size, '\0');
    std::memcpy(out.data(), kMarker, 8);
    out[8] = 0x11;
    PutU16(out, 10, model);
    std::memcpy(out.data() + 12, mac.data(), 6);
    PutIp(out, 18, ip);
    PutU16(out, 22, port);
    out[24] = static_cast<char>(swr);
    return out;
}

inline QByteArray WebRecord(int model, const Mac& mac, std::uint32_t ip, int port, int swr,
                            int size = 224) {
    // Filled at the full 224 bytes and resized last, so a short size cuts off finished fields
    // instead of making the writes above it run past the end.
    QByteArray out(224, '\0');
    std::memcpy(out.data(), kMarker, 8);
    out[8] = 0x21;
    PutU16(out, 61, model);
    std::memcpy(out.data() + 63, mac.data(), 6);
    PutIp(out, 69, ip);
    PutU16(out, 85, port);
    out[93] = static_cast<char>(swr);
    out.resize(size, '\0');
    return out;
}

inline QByteArray Answer(int code, bool marker = true) {
    QByteArray out(10, '\0');
    if (marker) {
        std::memcpy(out.data(), kMarker, 8);
    }
    out[8] = static_cast<char>(code);
    return out;
}

}  // namespace discoverytest
