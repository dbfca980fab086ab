// Both sides' codecs of the gateway protocol against the byte layouts of
// docs/gateway-protocol.md: the monitor control's (zelk) and devsim's (gw)
// were written apart, so each example is checked against each of them.
#include "outside/ZelkControls/GateCodec.h"
#include "outside/ZelkControls/GateProof.h"
#include "outside/ZelkControls/GateReader.h"
#include "tools/devsim/GatewayCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Holds two separately written codecs of one wire format to the same hex examples, so a mistake in
// one cannot hide behind the same mistake in the other. FromHex turns an example into bytes, and
// Encode gives the zelk side's bytes to compare with it. The devsim side is checked through its
// static builders, and through an instance that is fed bytes and asked for the next request. Later
// tests damage single fields, cut the stream at each position and break headers, to pin down what
// both sides refuse.
Bytes FromHex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    // Extraction splits on whitespace, so each piece of a constant that spans lines must end in a
    // space. Without it "1f" and "dc" would join to "1fdc", and the cast would keep just dc.
    while (in >> byte) {
        out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    }
    return out;
}

// Gives bytes that count up from first, so a nonce is easy to find in the hex: Counting(0x10) is
// 10 11 12 up to 1f.
zelk::GateNonce Counting(std::uint8_t first) {
    zelk::GateNonce n{};
    for (std::size_t i = 0; i < n.size(); ++i) {
        n[i] = static_cast<std::uint8_t>(first + i);
    }
    return n;
}

template <class T>
Bytes Encode(const T& message, std::uint16_t id) {
    Bytes out;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns Bytes. After a failure the caller still compares
    // whatever out holds.
    EXPECT_TRUE(zelk::GateCodec::Encode(message, id, &out));
    return out;
}

// The length 0x37 is 55 payload bytes: channel 1, nonce 16, proof 32, account count 1 and account
// 5. The count therefore sits at payload offset 1 + 16 + 32 = 49, which the malformed cases below
// rely on.
const char* kLoginHex =
    "47 57 01 00 02 00 01 00 37 00 00 00 01 10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f "
    "dc 5e c8 32 4b 3c d5 3b a6 41 94 c7 d2 14 33 7a 50 89 78 e0 a6 41 48 21 6a 4a d1 00 40 37 "
    "fe a3 05 6d 6f 6c 76 61";
const char* kLoginOkHex =
    "47 57 01 00 03 00 01 00 20 00 00 00 17 d9 09 b4 14 2d 80 f9 e6 45 b2 12 a4 0e e7 93 9c ce "
    "46 66 6b 0a b8 a5 9e 25 91 9d 91 31 a5 f7";
// The length 0x1e is 30: ten bytes of frame fields, then a 20-byte picture that ends in the four
// JPEG bytes used below.
const char* kFrameHex =
    "47 57 01 00 06 00 00 00 1e 00 00 00 01 00 01 00 01 00 07 00 00 00 5a 54 56 31 68 01 f3 00 "
    "01 00 00 00 04 00 00 00 ff d8 ff d9";

TEST(GatewayCodec, LoginAndItsProofsMatchTheDocumentOnBothSides) {
    // The two nonces differ so that swapping them shows. The order matters: the client's proof
    // takes the device nonce first, the device's proof takes the client nonce first.
    const auto device = Counting(0x00);
    const auto client = Counting(0x10);
    zelk::GateLogin login;
    login.channel = 1;
    login.clientNonce = client;
    login.account = "molva";
    login.proof = zelk::GateClientProof("57193846", 1, device, client, "molva");
    EXPECT_EQ(Encode(login, 1), FromHex(kLoginHex));
    const auto devProof =
        devsim::gw::GatewayCodec::LoginProof("57193846", 1, device, client, "molva");
    // This form of std::equal walks the length of devProof alone, so login.proof must be at least
    // as long.
    EXPECT_TRUE(std::equal(devProof.begin(), devProof.end(), login.proof.begin()));

    // The device reads what the control wrote, field by field.
    devsim::gw::GatewayCodec reader;
    const Bytes bytes = FromHex(kLoginHex);
    reader.Feed(bytes.data(), bytes.size());
    devsim::gw::Request r;
    // ASSERT, since the fields of r mean nothing unless a whole request was cut from the fed
    // bytes.
    ASSERT_EQ(reader.Next(&r), devsim::gw::GatewayCodec::Status::Request);
    EXPECT_EQ(r.kind, devsim::gw::Request::Kind::Login);
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.channel, 1);
    EXPECT_EQ(r.account, "molva");
    EXPECT_TRUE(devsim::gw::GatewayCodec::SameProof(r.proof, devProof));

    // The answer, written by the device, read by the control.
    const auto answer = devsim::gw::GatewayCodec::LoginOk(
        1, devsim::gw::GatewayCodec::DeviceProof("57193846", 1, client, device));
    EXPECT_EQ(answer, FromHex(kLoginOkHex));
    zelk::GateHeader header;
    ASSERT_EQ(zelk::GateCodec::DecodeHeader(answer.data(), answer.size(), &header),
              zelk::GateHeaderStatus::Ok);
    zelk::GateMessage message;
    // Decode takes the bare payload, so the 12 header bytes are stepped over, and the type and
    // length come from the header decoded just before.
    ASSERT_EQ(zelk::GateCodec::Decode(header.type, answer.data() + 12, header.length, &message),
              zelk::GateDecodeStatus::Ok);
    const auto& ok = std::get<zelk::GateLoginOk>(message);
    EXPECT_TRUE(
        zelk::GateSameProof(ok.deviceProof, zelk::GateDeviceProof("57193846", 1, client, device)));
    // Another channel or password gives another proof.
    EXPECT_FALSE(
        zelk::GateSameProof(ok.deviceProof, zelk::GateDeviceProof("57193846", 2, client, device)));
    // A single changed digit at the end of the password must be enough to change the proof.
    EXPECT_FALSE(zelk::GateSameProof(
        login.proof, zelk::GateClientProof("57193847", 1, device, client, "molva")));
}

TEST(GatewayCodec, EveryOtherMessageMatchesTheDocument) {
    struct Case {
        const char* name;
        Bytes control;  // what zelk writes (or empty)
        Bytes device;   // what devsim writes (or empty)
        const char* hex;
    };
    // GateFrame borrows its picture through data and size, so the picture vector has to outlive
    // the Encode call in the table.
    zelk::GateFrame frame;
    frame.channel = 1;
    frame.value = 1;
    frame.draw = 1;
    frame.sequence = 7;
    const Bytes jpeg = {0xff, 0xd8, 0xff, 0xd9};
    const Bytes picture = devsim::gw::GatewayCodec::Picture(1, jpeg);
    frame.data = picture.data();
    frame.size = picture.size();
    const Case cases[] = {
        {"HELLO", Encode(zelk::GateHello{Counting(0)}, 0),
         devsim::gw::GatewayCodec::Hello(Counting(0)),
         "47 57 01 00 01 00 00 00 10 00 00 00 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"},
        {"LOGIN_FAIL", Encode(zelk::GateLoginFail{1}, 1), devsim::gw::GatewayCodec::LoginFail(1, 1),
         "47 57 01 00 04 00 01 00 02 00 00 00 01 00"},
        {"START",
         Encode(zelk::GateStart{1, 2, 10}, 2),
         {},
         "47 57 01 00 05 00 02 00 06 00 00 00 01 00 02 00 0a 00"},
        {"FRAME", Encode(frame, 0), devsim::gw::GatewayCodec::Frame(1, 1, true, 7, picture),
         kFrameHex},
        {"PING", Encode(zelk::GatePing{}, 3), {}, "47 57 01 00 07 00 03 00 00 00 00 00"},
        {"PONG", Encode(zelk::GatePong{}, 3), devsim::gw::GatewayCodec::Pong(3),
         "47 57 01 00 08 00 03 00 00 00 00 00"},
        {"BYE", Encode(zelk::GateBye{}, 4), {}, "47 57 01 00 09 00 04 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control, FromHex(c.hex));
        // START, PING and BYE have no devsim bytes, as that side is given no builder for them
        // here. Skipping the empty entries keeps them from failing against the hex.
        if (!c.device.empty()) {
            EXPECT_EQ(c.device, FromHex(c.hex));
        }
    }

    // The frame read back by the control points at the picture's bytes.
    const Bytes bytes = FromHex(kFrameHex);
    zelk::GateMessage message;
    // The decoded frame points into bytes, which must stay alive while read is used. Its size
    // should come out as 30 - 10 = 20.
    ASSERT_EQ(zelk::GateCodec::Decode(zelk::GateFrame::kType, bytes.data() + 12, bytes.size() - 12,
                                      &message),
              zelk::GateDecodeStatus::Ok);
    const auto& read = std::get<zelk::GateFrame>(message);
    EXPECT_EQ(read.sequence, 7u);
    EXPECT_EQ(read.draw, 1);
    EXPECT_EQ(Bytes(read.data, read.data + read.size), picture);

    // START and PING as the device reads them.
    for (const char* hex : {"47 57 01 00 05 00 02 00 06 00 00 00 01 00 02 00 0a 00",
                            "47 57 01 00 07 00 03 00 00 00 00 00"}) {
        // A new reader for each message, so nothing left from the first can affect the second.
        devsim::gw::GatewayCodec reader;
        const Bytes b = FromHex(hex);
        reader.Feed(b.data(), b.size());
        devsim::gw::Request r;
        ASSERT_EQ(reader.Next(&r), devsim::gw::GatewayCodec::Status::Request);
        if (r.kind == devsim::gw::Request::Kind::Start) {
            EXPECT_EQ(r.channel, 1);
            EXPECT_EQ(r.pictureKind, 2);
            EXPECT_EQ(r.rate, 10);
        } else {
            EXPECT_EQ(r.kind, devsim::gw::Request::Kind::Ping);
            EXPECT_EQ(r.id, 3);
        }
    }
}

TEST(GatewayCodec, PayloadsThatBreakTheirLayoutAreMalformedOnBothSides) {
    Bytes login = FromHex(kLoginHex);
    // Decode and Parse take payloads without a header, so it is cut off here and the offsets in
    // the table count from the payload's start.
    login.erase(login.begin(), login.begin() + 12);
    // These helpers take the bytes by value and return the changed copy, so login and start stay
    // valid and each case begins from a good payload.
    auto withByte = [](Bytes b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    auto longer = [](Bytes b) {
        b.push_back(0);
        return b;
    };
    auto shorter = [](Bytes b) {
        b.pop_back();
        return b;
    };
    struct Case {
        const char* name;
        std::uint16_t type;
        Bytes payload;
        bool control;  // checked by the control's codec (it reads what devices send)
        bool device;   // by devsim's (it reads what clients send)
    };
    const Bytes start = {1, 0, 2, 0, 10, 0};
    // Most cases break one rule at its edge. Account count 6 claims one byte more than the five
    // that follow, and the empty account drops those five with the count at 0, so the lengths
    // agree and the emptiness itself is refused. A frame needs ten bytes, so nine are too few.
    // Messages from clients go to both codecs, since zelk's Decode handles both directions;
    // messages from devices go to zelk's alone.
    const Case cases[] = {
        {"login channel 0", 2, withByte(login, 0, 0), true, true},
        {"login channel 17", 2, withByte(login, 0, 17), true, true},
        {"login account count past the end", 2, withByte(login, 49, 6), true, true},
        {"login trailing byte", 2, longer(login), true, true},
        {"login empty account", 2,
         shorter(shorter(shorter(shorter(shorter(withByte(login, 49, 0)))))), true, true},
        {"login short", 2, Bytes(40, 1), true, true},
        {"start channel 0", 5, withByte(start, 0, 0), true, true},
        {"start rate 0", 5, withByte(start, 4, 0), true, true},
        {"start rate 31", 5, withByte(start, 4, 31), true, true},
        {"start long", 5, longer(start), true, true},
        {"ping with a byte", 7, Bytes{0}, true, true},
        {"bye with a byte", 9, Bytes{0}, true, true},
        {"hello short", 1, Bytes(15, 0), true, false},
        {"login ok long", 3, Bytes(33, 0), true, false},
        {"login fail short", 4, Bytes{1}, true, false},
        {"frame short", 6, Bytes(9, 0), true, false},
        {"frame draw 2", 6, Bytes{1, 0, 1, 0, 2, 0, 1, 0, 0, 0}, true, false},
        {"frame reserved byte", 6, Bytes{1, 0, 1, 0, 1, 9, 1, 0, 0, 0}, true, false},
        {"frame channel 17", 6, Bytes{17, 0, 1, 0, 1, 0, 1, 0, 0, 0}, true, false},
        {"pong with a byte", 8, Bytes{0}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.control) {
            zelk::GateMessage m;
            EXPECT_EQ(zelk::GateCodec::Decode(c.type, c.payload.data(), c.payload.size(), &m),
                      zelk::GateDecodeStatus::Malformed);
        }
        if (c.device) {
            // Parse has no separate status: it reports a bad payload through the request's kind.
            EXPECT_EQ(
                devsim::gw::GatewayCodec::Parse(c.type, 1, c.payload.data(), c.payload.size()).kind,
                devsim::gw::Request::Kind::Malformed);
        }
    }
    // Unknown types are skipped, not malformed.
    zelk::GateMessage m;
    // With a null payload of length 0, the answer has to come from the type alone.
    EXPECT_EQ(zelk::GateCodec::Decode(0x0999, nullptr, 0, &m), zelk::GateDecodeStatus::Unknown);
    EXPECT_EQ(devsim::gw::GatewayCodec::Parse(0x0999, 1, nullptr, 0).kind,
              devsim::gw::Request::Kind::Unknown);
    // Fields that cannot be carried are not written.
    Bytes out;
    zelk::GateLogin noAccount;
    EXPECT_FALSE(zelk::GateCodec::Encode(noAccount, 1, &out));
    zelk::GateLogin longAccount;
    // The account count is one byte, so 255 is the most it can carry and 256 is one too many.
    longAccount.account.assign(256, 'a');
    EXPECT_FALSE(zelk::GateCodec::Encode(longAccount, 1, &out));
    // Both refused calls were given the same out, so this one check covers both: a refusal must
    // not leave a partly written message behind.
    EXPECT_TRUE(out.empty());
}

TEST(GatewayCodec, ReadersCutAnySplitAndStopAtTheFirstBadHeader) {
    Bytes stream = FromHex(kLoginOkHex);
    const Bytes frame = FromHex(kFrameHex);
    stream.insert(stream.end(), frame.begin(), frame.end());
    // The stream is 44 + 42 = 86 bytes, and both ends are included, which gives 87 splits. Cut 0
    // starts with an empty append and cut 86 ends with one.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        zelk::GateReader reader;
        reader.Append(stream.data(), cut);
        std::vector<std::uint16_t> types;
        zelk::GateHeader h;
        const std::uint8_t* p = nullptr;
        // Draining before the rest arrives makes the reader meet a partial message and keep it. At
        // cut 50 this loop yields type 3 and leaves six bytes of the next header waiting.
        while (reader.Next(&h, &p) == zelk::GateReader::Status::Frame) {
            types.push_back(h.type);
        }
        reader.Append(stream.data() + cut, stream.size() - cut);
        while (reader.Next(&h, &p) == zelk::GateReader::Status::Frame) {
            types.push_back(h.type);
        }
        // Type 3 then 6, once each, shows that no split loses, repeats or reorders a message.
        EXPECT_EQ(types, (std::vector<std::uint16_t>{3, 6})) << "cut at " << cut;
        EXPECT_EQ(reader.Buffered(), 0u);
    }

    // Header checks in order, as soon as 12 bytes are in; nothing more is
    // taken after.
    struct Case {
        std::size_t at;
        std::uint8_t value;
        zelk::GateHeaderStatus status;
        const char* reason;
    };
    const Case cases[] = {
        {0, 'X', zelk::GateHeaderStatus::BadMagic, "magic"},
        {2, 2, zelk::GateHeaderStatus::BadVersion, "version"},
        {3, 1, zelk::GateHeaderStatus::BadFlags, "flags"},
        {10, 0x08, zelk::GateHeaderStatus::TooLong, "length"},  // 524,288 + 32
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Bytes bad = FromHex(kLoginOkHex);
        bad[c.at] = c.value;
        // The length is stored low byte first, so 20 00 08 00 reads as 0x00080020 = 524,320, which
        // is 32 over the limit.
        if (c.at == 10) {
            bad[8] = 0x20;
        }
        zelk::GateReader reader;
        // Just the header is given, so a reader that waited for the payload before checking would
        // not report an error here.
        reader.Append(bad.data(), 12);
        zelk::GateHeader h;
        const std::uint8_t* p = nullptr;
        EXPECT_EQ(reader.Next(&h, &p), zelk::GateReader::Status::Error);
        EXPECT_EQ(reader.error(), c.status);
        // This frame is valid by itself, so a second Error shows that the reader does not look for
        // a new start after a bad header.
        reader.Append(frame.data(), frame.size());
        EXPECT_EQ(reader.Next(&h, &p), zelk::GateReader::Status::Error);

        devsim::gw::GatewayCodec device;
        device.Feed(bad.data(), 12);
        devsim::gw::Request r;
        // devsim gives one BadFrame status for all four faults and tells them apart by the reason
        // word, where zelk's reader uses a status value.
        EXPECT_EQ(device.Next(&r), devsim::gw::GatewayCodec::Status::BadFrame);
        EXPECT_EQ(device.BadReason(), c.reason);
    }
    // Exactly the largest payload passes the header check.
    Bytes largest = FromHex("47 57 01 00 06 00 00 00 00 00 08 00");
    zelk::GateHeader h;
    EXPECT_EQ(zelk::GateCodec::DecodeHeader(largest.data(), largest.size(), &h),
              zelk::GateHeaderStatus::Ok);
    EXPECT_EQ(h.length, 524288u);
}

}  // namespace
