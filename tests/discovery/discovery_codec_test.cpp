// The discovery datagrams as the manager reads them: what each size, code
// and source gives, and the texts a record turns into.
#include "discovery/discovery_test_util.h"
#include "manager/discovery/DiscoveryCodec.h"

#include <gtest/gtest.h>

namespace {

using namespace discoverytest;
using Kind = DiscoveryCodec::Kind;
using Drop = DiscoveryCodec::Drop;

const Mac kMac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
// This address is both written into the records and used as the sender, so a row that should count
// as spoofed has to name another source.
const std::uint32_t kDevice = Ip(192, 0, 2, 10);

// The length is kept apart from the bytes because the two can differ: the system may report 225
// bytes where 224 were read.
struct ParseCase {
    const char* what;
    QByteArray bytes;
    std::size_t length;  // as the system reported it
    bool truncated;
    std::uint32_t source;
    Kind kind;
    Drop drop;
};

// Takes the array by value, so the caller's record stays as it was, and fills the new bytes with
// zeros. A size below the present one would cut the record.
QByteArray Grown(QByteArray b, int size) {
    b.resize(size, '\0');
    return b;
}

TEST(DiscoveryCodec, EachDatagramIsTakenOrDroppedForItsReason) {
    const QByteArray rec = DeviceRecord(0x8001, kMac, kDevice, 4000, 1);
    QByteArray wrongMarker = rec;
    // Index 7 is the last of the eight marker bytes, so a reader that compared fewer of them would
    // let this record through.
    wrongMarker[7] = '2';
    // The kinds have different size rules. A device record needs at least 26 bytes and may be
    // padded to 224, a web record needs exactly 224, and a plain answer needs just the marker and
    // the code at offset 8, so 9 bytes will do.
    const ParseCase cases[] = {
        {"device record, 26 bytes", rec, 26, false, kDevice, Kind::kDevice, Drop::kNone},
        {"device record, 25 bytes", rec.left(25), 25, false, kDevice, Kind::kDropped, Drop::kSize},
        {"device record padded to 224", Grown(rec, 224), 224, false, kDevice, Kind::kDevice,
         Drop::kNone},
        {"225 bytes sent, 224 read", Grown(rec, 224), 225, true, kDevice, Kind::kDropped,
         Drop::kTooLong},
        {"wrong marker", wrongMarker, 26, false, kDevice, Kind::kDropped, Drop::kMarker},
        {"zero MAC", DeviceRecord(0x8001, Mac{}, kDevice, 4000, 1), 26, false, kDevice,
         Kind::kDropped, Drop::kZeroMac},
        {"spoofed source", rec, 26, false, Ip(192, 0, 2, 66), Kind::kDropped, Drop::kSpoofed},
        {"unknown code", Answer(0x33), 10, false, kDevice, Kind::kDropped, Drop::kUnknownCode},
        {"code byte missing", rec.left(8), 8, false, kDevice, Kind::kDropped, Drop::kSize},
        {"web record, 224", WebRecord(0x2001, kMac, kDevice, 4000, 0), 224, false, kDevice,
         Kind::kWebInfo, Drop::kNone},
        {"web record, 223", WebRecord(0x2001, kMac, kDevice, 4000, 0, 223), 223, false, kDevice,
         Kind::kDropped, Drop::kSize},
        {"web record, 26", WebRecord(0x2001, kMac, kDevice, 4000, 0, 26), 26, false, kDevice,
         Kind::kDropped, Drop::kSize},
        {"web record, spoofed", WebRecord(0x2001, kMac, kDevice, 4000, 0), 224, false,
         Ip(192, 0, 2, 1), Kind::kDropped, Drop::kSpoofed},
        {"web record, zero MAC", WebRecord(0x2001, Mac{}, kDevice, 4000, 0), 224, false, kDevice,
         Kind::kDropped, Drop::kZeroMac},
        {"taken", Answer(0x22), 10, false, kDevice, Kind::kTaken, Drop::kNone},
        {"taken without marker", Answer(0x22, false), 10, false, kDevice, Kind::kDropped,
         Drop::kMarker},
        {"refused", Answer(0x24), 10, false, kDevice, Kind::kRefused, Drop::kNone},
        {"failed", Answer(0x25), 9, false, kDevice, Kind::kFailed, Drop::kNone},
        {"empty", QByteArray(), 0, false, kDevice, Kind::kDropped, Drop::kSize},
    };
    for (const ParseCase& c : cases) {
        // In the truncated row the length is larger than the buffer, so Parse has to drop the
        // datagram by its flag and must not read up to that length.
        const auto r = DiscoveryCodec::Parse(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                             c.length, c.truncated, c.source);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.drop, c.drop) << c.what;
    }
}

TEST(DiscoveryCodec, RecordFieldsSitAtTheirOffsets) {
    // Model and port have two unequal bytes, so a swapped order shows: port 0x1F40 would come out
    // as 0x401F.
    const QByteArray rec = DeviceRecord(0x8003, kMac, kDevice, 0x1F40, 1);
    auto r = DiscoveryCodec::Parse(reinterpret_cast<const std::uint8_t*>(rec.data()), 26, false,
                                   kDevice);
    ASSERT_EQ(r.kind, Kind::kDevice);
    EXPECT_EQ(r.device.model, 0x8003);
    EXPECT_EQ(r.device.mac, kMac);
    EXPECT_EQ(r.device.ip, kDevice);
    EXPECT_EQ(r.device.port, 0x1F40);
    EXPECT_EQ(r.device.swr, 1);

    const QByteArray web = WebRecord(0x2002, kMac, kDevice, 8000, 1);
    r = DiscoveryCodec::Parse(reinterpret_cast<const std::uint8_t*>(web.data()), 224, false,
                              kDevice);
    ASSERT_EQ(r.kind, Kind::kWebInfo);
    EXPECT_EQ(r.device.model, 0x2002);
    EXPECT_EQ(r.device.port, 8000);
    EXPECT_EQ(r.device.swr, 1);
    // The whole datagram is kept beside the decoded fields, including the bytes that no field
    // covers.
    EXPECT_EQ(r.record, web);
}

TEST(DiscoveryCodec, RequestIsMarkerThenFindThenZero) {
    // The explicit length of 10 is needed because the text ends in a zero byte; without it the
    // array would stop at nine bytes.
    const QByteArray expected = QByteArray("QOFIND01\x01\x00", 10);
    EXPECT_EQ(DiscoveryCodec::Request(), expected);
}

TEST(DiscoveryCodec, TextsOfARecord) {
    // Each part is padded to two digits and put in capitals, so 0x0a gives 0A and 0x01 gives 01.
    // Model texts are padded the same way, to four digits.
    EXPECT_EQ(DiscoveryCodec::MacText(Mac{0x00, 0x0a, 0xff, 0x10, 0x01, 0xab}),
              QStringLiteral("00:0A:FF:10:01:AB"));
    EXPECT_EQ(DiscoveryCodec::AddressText(Ip(192, 0, 2, 254)), QStringLiteral("192.0.2.254"));
    EXPECT_EQ(DiscoveryCodec::ModelText(0x8001), QStringLiteral("8001"));
    EXPECT_EQ(DiscoveryCodec::ModelText(0x00AB), QStringLiteral("00AB"));
}

TEST(DiscoveryCodec, NameFormatsByModelAndRecord) {
    struct Case {
        std::uint16_t model;
        const char* device;  // from a 0x11 record
        const char* web;     // from a 0x21 record
    };
    // The number in a name is the last part of the address, 7 here. The models from 0x8001 to
    // 0x8003 get a name from a device record but none from a web record, and a model outside the
    // table gets an empty name in both cases.
    const Case cases[] = {
        {0x2001, "BHQ-110 - 7", "BHQ-110 - 7"},
        {0x2002, "BHQ-410 - 7", "BHQ-410 - 7"},
        {0x4001, "TPK-230 - 7", "TPK-230 - 7"},
        {0x4002, "TPK-310 - 7", "TPK-310 - 7"},
        {0x8001, "MXL-2730 - 7", ""},
        {0x8002, "MXL-2720 - 7", ""},
        {0x8003, "MXL-480 - 7", ""},
        {0x9001, "", ""},
        {0x0000, "", ""},
    };
    for (const Case& c : cases) {
        // The last argument tells which record the name is for: false for a device record, true
        // for a web record. Qt compares a null string equal to an empty one, so either passes
        // where no name is expected.
        EXPECT_EQ(DiscoveryCodec::NameFor(c.model, QStringLiteral("192.0.2.7"), false),
                  QString::fromLatin1(c.device))
            << c.model;
        EXPECT_EQ(DiscoveryCodec::NameFor(c.model, QStringLiteral("192.0.2.7"), true),
                  QString::fromLatin1(c.web))
            << c.model;
    }
}

}  // namespace
