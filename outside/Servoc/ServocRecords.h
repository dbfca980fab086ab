// Records that travel between Servoc and the programs, and the connection
// modes. They are in-memory records: the wire carries its own layouts
// (docs/servoc-protocol.md), converted field by field.
#pragma once

#include "outside/Servoc/ServocTypes.h"

#include <cstddef>
#include <vector>

// Connection modes (CInfoServer::m_byConnectMode).
constexpr BYTE CONNECT_LIVE = 1;
constexpr BYTE CONNECT_SEARCH = 2;
constexpr BYTE CONNECT_BACKUP = 3;
constexpr BYTE CONNECT_SETUP = 4;
constexpr BYTE CONNECT_INFO = 5;
constexpr BYTE CONNECT_PLAYBACK = 6;  // local playback; no connection is made
constexpr BYTE CONNECT_GATE = 11;     // gateway device; not a Servoc connection

// The device's recorded range (WM_SERVER_REC_RANGE). All ten zero: nothing
// recorded.
struct RECRANGE_DATA {
    WORD wBeginYear = 0;  // year - 2000
    WORD wBeginMonth = 0;
    WORD wBeginDay = 0;
    WORD wBeginHour = 0;
    WORD wBeginMinute = 0;
    WORD wEndYear = 0;  // year - 2000
    WORD wEndMonth = 0;
    WORD wEndDay = 0;
    WORD wEndHour = 0;
    WORD wEndMinute = 0;
};
static_assert(sizeof(RECRANGE_DATA) == 20);

// One setup block of the device (WM_SERVER_SETUP_DATA): byData holds wLength
// bytes.
struct SETUP_DATA {
    WORD wPage = 0;
    WORD wLength = 0;
    std::vector<BYTE> byData;
};

// One pan/tilt/zoom command as MovePTZCmd takes it: 12 bytes.
struct PTZCMD_DATA {
    BYTE byChannel = 0;
    BYTE byReserved1 = 0;
    BYTE byCommand = 0;  // 1 stop, 2 pan/tilt, 15 preset, 0x33-0x36 lens
    BYTE byPan = 0;      // 2 right, 4 left; the preset for command 15
    BYTE byTilt = 0;     // 8 up, 16 down; the lens speed for lens commands
    BYTE byPanSpeed = 0;
    BYTE byTiltSpeed = 0;
    BYTE byReserved7 = 0;
    BYTE byReserved8 = 0;
    BYTE byTail[3] = {0xFD, 0xFF, 0x3F};
};
static_assert(sizeof(PTZCMD_DATA) == 12);

// The 224-byte settings block of a network camera or video server, kept as
// bytes; the named offsets are where its fields lie (little-endian).
struct WEBINFO_DATA {
    static constexpr std::size_t kSize = 224;
    static constexpr std::size_t kCode = 8;
    static constexpr std::size_t kAdminId = 10;        // 17 bytes
    static constexpr std::size_t kAdminPassword = 27;  // 17 bytes
    static constexpr std::size_t kModel = 61;          // u16
    static constexpr std::size_t kMac = 63;            // 6 bytes
    static constexpr std::size_t kIp = 69;             // 4 bytes each: IP, mask, gateway, DNS
    static constexpr std::size_t kControlPort = 85;    // u16
    static constexpr std::size_t kHttpPort = 87;       // u16
    static constexpr std::size_t kFtpPort = 89;        // u16
    static constexpr std::size_t kNetType = 91;
    static constexpr std::size_t kDhcp = 92;
    static constexpr std::size_t kSwr = 93;
    static constexpr std::size_t kDslId = 94;         // 31 bytes
    static constexpr std::size_t kDslPassword = 125;  // 11 bytes
    static constexpr std::size_t kMode = 136;
    static constexpr std::size_t kResolution = 137;
    static constexpr std::size_t kChannel = 138;   // + 20 k: enable, title (17), rate, bitrate
    static constexpr std::size_t kAudioOut = 218;  // + k
    static constexpr std::size_t kAudioIn = 222;

    BYTE byData[kSize] = {};
};
static_assert(sizeof(WEBINFO_DATA) == 224);
