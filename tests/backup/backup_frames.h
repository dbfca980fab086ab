// Frames as a device sends them, for the backup tests: a 40-byte header and
// a payload, built with the stream layer's own encoder.
#pragma once

#include "livewnd/stream/StreamPacket.h"

#include <cstdint>
#include <ctime>
#include <vector>

namespace backuptest {

inline std::vector<std::uint8_t> MakeFrame(std::uint32_t time, std::uint8_t flags,
                                           std::size_t payload = 64) {
    std::vector<std::uint8_t> frame(kFrameHeaderSize + payload, 0x5A);
    FrameHeader h;
    h.payloadLength = static_cast<std::uint32_t>(payload);
    h.time = time;
    h.flags = flags;
    h.format = 0x59;
    h.sequence = 1;
    EncodeFrameHeader(h, frame.data());
    return frame;
}

// Seconds of a local date and time.
inline std::time_t Local(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace backuptest
