// The discovery control's reader of a gateway's answer, over bytes built
// from the documented layout.
#include "discovery/discovery_test_util.h"
#include "outside/ZelkControls/DiscoveryReply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using discoverytest::Ip;

// The fields follow one another: product from byte 10 (32 bytes), MAC from 42 (18), address at 60,
// port at 64, first text from 66 (64) and second from 130, which ends at 194. Below 194 bytes they
// stay zero and just marker and code are set.
QByteArray Reply(const std::string& product, const std::string& mac, std::uint32_t ip, int port,
                 int size = 194, int code = 0x81) {
    // At least ten bytes are allocated so that writing bytes 0 to 8 stays in range; the resize at
    // the end then cuts to the asked length, so size 9 keeps marker and code but is one byte
    // short.
    QByteArray b(std::max(size, 10), '\0');
    std::memcpy(b.data(), "QOGATE01", 8);
    b[8] = static_cast<char>(code);
    if (b.size() >= 194) {
        std::memcpy(b.data() + 10, product.data(), std::min<std::size_t>(product.size(), 32));
        std::memcpy(b.data() + 42, mac.data(), std::min<std::size_t>(mac.size(), 18));
        discoverytest::PutIp(b, 60, ip);
        discoverytest::PutU16(b, 64, port);
        std::memset(b.data() + 66, 'i', 64);  // no terminator: the field's end holds
        std::memcpy(b.data() + 130, "two", 3);
    }
    b.resize(size, '\0');
    return b;
}

TEST(DiscoveryControl, GatewayAnswersTakenOnlyWhenWholeMarkedAndFromTheirAddress) {
    const std::uint32_t gw = Ip(192, 0, 2, 12);
    struct Case {
        const char* what;
        QByteArray bytes;
        std::uint32_t source;
        zelk::GatewayReply::Kind kind;
    };
    QByteArray wrongMarker = Reply("MXL-2710", "00:1A:2B:3C:4D:12", gw, 8404);
    wrongMarker[0] = 'X';
    const Case cases[] = {
        {"gateway", Reply("MXL-2710", "00:1A:2B:3C:4D:12", gw, 8404), gw,
         zelk::GatewayReply::kGateway},
        {"spoofed", Reply("MXL-2710", "00:1A:2B:3C:4D:12", gw, 8404), Ip(192, 0, 2, 99),
         zelk::GatewayReply::kDropped},
        {"193 bytes", Reply("MXL-2710", "00:1A:2B:3C:4D:12", gw, 8404, 193), gw,
         zelk::GatewayReply::kDropped},
        {"195 bytes", Reply("MXL-2710", "00:1A:2B:3C:4D:12", gw, 8404, 195), gw,
         zelk::GatewayReply::kDropped},
        {"wrong marker", wrongMarker, gw, zelk::GatewayReply::kDropped},
        {"other kind", Reply("", "", 0, 0, 10, 0x82), gw, zelk::GatewayReply::kOtherKind},
        {"unknown code", Reply("", "", 0, 0, 10, 0x83), gw, zelk::GatewayReply::kDropped},
        {"nine bytes", Reply("", "", 0, 0, 9), gw, zelk::GatewayReply::kDropped},
    };
    for (const Case& c : cases) {
        const auto r =
            zelk::ParseGatewayReply(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                    static_cast<std::size_t>(c.bytes.size()), c.source);
        EXPECT_EQ(r.kind, c.kind) << c.what;
    }
    const QByteArray ok = Reply("MXL-2710", "00:1A:2B:3C:4D:12", gw, 8404);
    const auto r =
        zelk::ParseGatewayReply(reinterpret_cast<const std::uint8_t*>(ok.data()), 194, gw);
    EXPECT_EQ(r.product, QStringLiteral("MXL-2710"));
    EXPECT_EQ(r.mac, QStringLiteral("00:1A:2B:3C:4D:12"));
    EXPECT_EQ(r.port, 8404);
    EXPECT_EQ(r.info1, QString(64, QLatin1Char('i')));
    EXPECT_EQ(r.info2, QStringLiteral("two"));
    // The length is given because the query ends in a zero byte, which a constructor reading up to
    // the terminator would lose: 8 marker bytes, 0x01 and 0x00 make 10.
    EXPECT_EQ(zelk::GatewayQuery(), QByteArray("QOGATE01\x01\x00", 10));
}

// Texts of an answer that are not valid UTF-8 are read, not refused: each
// byte outside a well-formed sequence becomes one U+FFFD and the rest stays.
TEST(DiscoveryControl, TextThatIsNotUtf8ReadsWithReplacementCharacters) {
    const std::uint32_t gw = Ip(192, 0, 2, 12);
    // 0xff can't occur in UTF-8, and 0xc3 opens a two-byte sequence that the zero after it breaks
    // off.
    QByteArray b = Reply("MXL-2710\xff", "00:1A:2B:3C:4D:\xc3", gw, 8404);
    // A cut-off sequence at the very end of a full field, an overlong form
    // and an encoded surrogate in the second text.
    b[66 + 62] = static_cast<char>(0xE2);
    // Bytes 128 and 129 are the last of the first text, so the three-byte sequence lacks its end:
    // 62 letters stay and two replacements follow.
    b[66 + 63] = static_cast<char>(0x82);
    // Seven bytes of text plus the literal's own zero make 8; that zero ends the field after "y".
    std::memcpy(b.data() + 130, "\xc0\x80x\xed\xa0\x80y", 8);
    const auto r = zelk::ParseGatewayReply(reinterpret_cast<const std::uint8_t*>(b.constData()),
                                           static_cast<std::size_t>(b.size()), gw);
    ASSERT_EQ(r.kind, zelk::GatewayReply::kGateway);
    const QChar bad(0xFFFD);
    EXPECT_EQ(r.product, QStringLiteral("MXL-2710") + bad);
    EXPECT_EQ(r.mac, QStringLiteral("00:1A:2B:3C:4D:") + bad);
    EXPECT_EQ(r.info1, QString(62, QLatin1Char('i')) + bad + bad);
    EXPECT_EQ(r.info2, QString(2, bad) + "x" + QString(3, bad) + "y");
}

}  // namespace
