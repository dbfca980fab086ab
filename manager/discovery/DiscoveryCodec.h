// The LAN discovery datagrams (docs/lan-discovery.md), encoded and read by
// offset: the find request, the settings datagram, and the replies a device
// sends back. Reading decides only what a datagram says and whether it can
// be trusted on its own (size, marker, that the address it names is the one
// it came from); what the manager does with it is CLanDiscovery's.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

class DiscoveryCodec {
public:
    static constexpr char kMarker[] = "QOFIND01";  // 8 bytes on the wire, no terminator
    static constexpr std::size_t kMarkerSize = 8;
    static constexpr std::size_t kCodeOffset = 8;
    static constexpr std::size_t kRequestSize = 10;
    static constexpr std::size_t kDeviceRecordSize = 26;
    // WEBINFO_DATA: the web-information reply, the settings datagram, and the
    // largest datagram read.
    static constexpr std::size_t kRecordSize = 224;

    enum Code : std::uint8_t {
        kFind = 0x01,
        kSettings = 0x02,
        kDeviceRecord = 0x11,
        kWebInfo = 0x21,
        kTaken = 0x22,
        kRefused = 0x24,
        kFailed = 0x25,
    };

    using Mac = std::array<std::uint8_t, 6>;

    // What a device record (0x11) or a web-information record (0x21) tells.
    // ip is in host order (192.0.2.5 is 0xC0000205).
    struct DeviceFields {
        std::uint16_t model = 0;
        Mac mac{};
        std::uint32_t ip = 0;
        std::uint16_t port = 0;
        std::uint8_t swr = 0;
    };

    enum class Kind {
        kDropped,
        kDevice,   // 0x11
        kWebInfo,  // 0x21, the whole record in `record`
        kTaken,    // 0x22
        kRefused,  // 0x24
        kFailed,   // 0x25
    };
    enum class Drop {
        kNone,
        kTooLong,  // more than 224 bytes were sent
        kSize,     // too short for its code, or 0x21 not exactly 224
        kMarker,   // wrong or missing marker
        kSpoofed,  // the address inside is not the sender's
        kZeroMac,  // a record that names no device
        kUnknownCode,
    };
    struct Reply {
        Kind kind = Kind::kDropped;
        Drop drop = Drop::kNone;
        DeviceFields device;
        QByteArray record;
    };

    static QByteArray Request();

    // Reads one received datagram: `length` is what the system reported
    // (it may exceed what the buffer holds when `truncated`), `source` the
    // sender's IPv4 address in host order.
    static Reply Parse(const std::uint8_t* data, std::size_t length, bool truncated,
                       std::uint32_t source);

    // The fields of a 224-byte web-information record.
    static DeviceFields WebInfoFields(const std::uint8_t* record);

    static bool HasMarker(const std::uint8_t* data, std::size_t length);
    static bool IsZeroMac(const Mac& mac);

    // "%02X:%02X:%02X:%02X:%02X:%02X", the dotted address, "%02X%02X".
    static QString MacText(const Mac& mac);
    static QString AddressText(std::uint32_t ip);
    static QString ModelText(std::uint16_t model);
    static QString LastAddressPart(const QString& address);
    // A new server's name: the model's format with the last address part;
    // the web-information record names only cameras and video servers.
    // Empty for any other model.
    static QString NameFor(std::uint16_t model, const QString& address, bool webInfo);
};
