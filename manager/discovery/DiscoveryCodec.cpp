/*
 * Reads and builds LAN discovery datagrams by fixed byte offsets and keeps no state between calls.
 * Parse takes the received bytes through a fixed order of tests: size, marker, code, and for the
 * two record codes also the sender's address and the MAC. A reply is usable only when its kind is
 * not kDropped. WebInfoFields reads the larger record and leaves the length check to its caller.
 * The text functions turn parsed fields into display strings, and NameFor combines a model and an
 * address into a server name.
 */
#include "manager/discovery/DiscoveryCodec.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte offsets inside the 224-byte record. The six MAC bytes at 63 end where the address starts,
// at 69.
constexpr std::size_t kWebModel = 61;
constexpr std::size_t kWebMac = 63;
constexpr std::size_t kWebIp = 69;
constexpr std::size_t kWebPort = 85;
constexpr std::size_t kWebSwr = 93;

// Low byte first: the bytes 34 12 give 0x1234.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// High byte first, unlike U16: C0 00 02 05 gives 0xC0000205. Each byte is widened to 32 unsigned
// bits before the shift, because a promoted int would overflow for a first byte of 0x80 or more.
std::uint32_t Ipv4(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// webInfo true means the model may be named from either kind of record, false only from a device
// record.
struct NameFormat {
    std::uint16_t model;
    const char* format;
    bool webInfo;
};
constexpr NameFormat kNames[] = {
    {0x2001, "BHQ-110 - %1", true},   {0x2002, "BHQ-410 - %1", true},
    {0x4001, "TPK-230 - %1", true},   {0x4002, "TPK-310 - %1", true},
    {0x8001, "MXL-2730 - %1", false}, {0x8002, "MXL-2720 - %1", false},
    {0x8003, "MXL-480 - %1", false},
};

}  // namespace

QByteArray DiscoveryCodec::Request() {
    // The zero fill also sets the last byte, at index 9, which nothing below writes.
    QByteArray out(static_cast<int>(kRequestSize), '\0');
    std::memcpy(out.data(), kMarker, kMarkerSize);
    out[static_cast<int>(kCodeOffset)] = static_cast<char>(kFind);
    return out;
}

bool DiscoveryCodec::HasMarker(const std::uint8_t* data, std::size_t length) {
    // The length is tested first, so memcmp never reads beyond a short datagram.
    return length >= kMarkerSize && std::memcmp(data, kMarker, kMarkerSize) == 0;
}

bool DiscoveryCodec::IsZeroMac(const Mac& mac) {
    return std::all_of(mac.begin(), mac.end(), [](std::uint8_t b) { return b == 0; });
}

DiscoveryCodec::DeviceFields DiscoveryCodec::WebInfoFields(const std::uint8_t* record) {
    DeviceFields f;
    f.model = U16(record + kWebModel);
    std::copy_n(record + kWebMac, f.mac.size(), f.mac.begin());
    f.ip = Ipv4(record + kWebIp);
    f.port = U16(record + kWebPort);
    f.swr = record[kWebSwr];
    return f;
}

DiscoveryCodec::Reply DiscoveryCodec::Parse(const std::uint8_t* data, std::size_t length,
                                            bool truncated, std::uint32_t source) {
    Reply r;
    // Returns a copy of the reply as filled so far. After kSpoofed or kZeroMac the device fields
    // are therefore already set, and a caller must look at kind before using them.
    auto drop = [&r](Drop why) {
        r.kind = Kind::kDropped;
        r.drop = why;
        return r;
    };
    // Comes before any read, since a truncated datagram's length can exceed what the buffer holds.
    if (truncated || length > kRecordSize) {
        return drop(Drop::kTooLong);
    }
    // The code byte sits at index 8, so at least 9 bytes are needed to read it.
    if (data == nullptr || length <= kCodeOffset) {
        return drop(Drop::kSize);
    }
    // Every reply must carry the marker: without it anyone on the network
    // could end setup mode or raise a message.
    if (!HasMarker(data, length)) {
        return drop(Drop::kMarker);
    }
    switch (data[kCodeOffset]) {
        case kDeviceRecord: {
            // 26 is a minimum here: a longer record is accepted up to 224 bytes and the rest is
            // ignored.
            if (length < kDeviceRecordSize) {
                return drop(Drop::kSize);
            }
            r.device.model = U16(data + 10);
            std::copy_n(data + 12, r.device.mac.size(), r.device.mac.begin());
            r.device.ip = Ipv4(data + 18);
            r.device.port = U16(data + 22);
            r.device.swr = data[24];
            r.kind = Kind::kDevice;
            break;
        }
        case kWebInfo:
            if (length != kRecordSize) {
                return drop(Drop::kSize);
            }
            r.device = WebInfoFields(data);
            // A deep copy, so the record stays valid after the receive buffer is reused.
            r.record = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(length));
            r.kind = Kind::kWebInfo;
            break;
        // The three answers without a record return at once. They skip the address and MAC tests
        // below, and their device fields keep the defaults.
        case kTaken:
            r.kind = Kind::kTaken;
            return r;
        case kRefused:
            r.kind = Kind::kRefused;
            return r;
        case kFailed:
            r.kind = Kind::kFailed;
            return r;
        default:
            return drop(Drop::kUnknownCode);
    }
    // The manager logs in to the address a record names: only the device
    // itself may name it.
    if (r.device.ip != source) {
        return drop(Drop::kSpoofed);
    }
    if (IsZeroMac(r.device.mac)) {
        return drop(Drop::kZeroMac);
    }
    return r;
}

QString DiscoveryCodec::MacText(const Mac& mac) {
    return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                             mac[4], mac[5]);
}

QString DiscoveryCodec::AddressText(std::uint32_t ip) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}

QString DiscoveryCodec::ModelText(std::uint16_t model) {
    // 0x2001 splits into 20 and 01 and gives "2001".
    return QString::asprintf("%02X%02X", model >> 8, model & 0xFF);
}

QString DiscoveryCodec::LastAddressPart(const QString& address) {
    const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? address : address.mid(dot + 1);
}

QString DiscoveryCodec::NameFor(std::uint16_t model, const QString& address, bool webInfo) {
    for (const NameFormat& n : kNames) {
        if (n.model == model && (n.webInfo || !webInfo)) {
            return QString::fromLatin1(n.format).arg(LastAddressPart(address));
        }
    }
    return QString();
}
