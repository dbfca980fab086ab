// The device's control codec against the byte examples of the protocol
// document, copied here by hand, and against payloads that are one byte or
// one value off.
#include "tools/devsim/ControlCodec.h"
#include "tools/devsim/ControlReader.h"
#include "tools/devsim/ControlTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using devsim::Bytes;
using devsim::ControlCodec;
using devsim::ControlDecode;
using devsim::ControlReader;
using devsim::ControlRequest;
using devsim::ControlTime;
namespace ctl = devsim::ctl;

// Splits on whitespace and reads each token as one base-16 byte, so "3a 00" gives 0x3a, 0x00. A
// token that doesn't start with a hex digit makes std::stoul throw, which fails the test. A token
// longer than two digits would lose its high part in the cast, so the byte strings must keep one
// byte per token.
Bytes FromHex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    for (std::string two; in >> two;) {
        out.push_back(static_cast<std::uint8_t>(std::stoul(two, nullptr, 16)));
    }
    return out;
}

// Fills a nonce with consecutive values: Counting(0x10) is 10 11 12 up to 1f. That makes the two
// nonces easy to spot in the hex dumps and easy to tell apart when they are passed in the wrong
// order. The cast wraps past 0xff.
devsim::Nonce Counting(std::uint8_t first) {
    devsim::Nonce n{};
    for (std::size_t i = 0; i < n.size(); ++i) {
        n[i] = static_cast<std::uint8_t>(first + i);
    }
    return n;
}

// One LOGIN frame, shared by several tests that cut it at fixed offsets. The 12-byte header holds
// magic, version, flags, then little-endian type, id and a 32-bit length, here 0x3a = 58. The
// payload is version, mode and two reserved bytes (4), the client nonce (16), the proof (32), the
// account length (1) and the account (5), which adds up to 58. In the whole frame the proof
// therefore sits at bytes 32 to 63.
const char* kLoginExample =
    "53 56 01 00 02 00 01 00 3a 00 00 00 01 01 00 00 "
    "10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f "
    "c1 6d b8 6b 40 14 ce 94 ee 8d 91 b3 dc cc 00 6f "
    "4c 66 e9 dd 42 a2 67 e2 d4 f8 c2 c6 8c 34 3d 8c "
    "05 6d 6f 6c 76 61";

// Checks the encoding direction: each built message must equal the written bytes, header included.
// Messages that answer a request carry its id, while HELLO, EVENT, ADDRESS, REC_RANGE and
// BACKUP_PROGRESS take no id and go out with 0 there.
TEST(DevsimControlCodecTest, DeviceMessagesMatchTheDocumentBytes) {
    devsim::LoginOkFields ok;
    // The client's nonce comes first and the device's second. The HELLO example below sends
    // Counting(0), and the login example answers with Counting(0x10).
    ok.deviceProof = ControlCodec::DeviceProof("57193846", Counting(0x10), Counting(0x00));
    ok.model = 0x8002;
    ok.right = 1;
    ok.connection = 7;
    ok.quad = 0;
    ok.nameKind = 1;
    ok.ipType = 0;
    ok.caps = 0;
    ok.webPort = 80;
    ok.webFlag = 0;
    ok.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // Only two names are set, but the frame has room for sixteen. An unset name still takes one
    // zero length byte, which is where the 14 zeros at the end of the LOGIN_OK bytes come from.
    // Its length 0x4f = 79 is 50 bytes of fixed fields, 5 for this name, 10 for the next and those
    // 14.
    ok.names[0] = "Gate";
    // Three syllables, but nine bytes in UTF-8: the length written before the name is 09, a count
    // of bytes and not of characters.
    ok.names[1] = "\xec\xa3\xbc\xec\xb0\xa8\xec\x9e\xa5";  // 주차장
    Bytes loginOk;
    // LoginOk and Address report failure through their result and write to an out parameter, so
    // both are built and asserted before the table that copies their bytes.
    ASSERT_TRUE(ControlCodec::LoginOk(1, ok, &loginOk));
    Bytes address;
    ASSERT_TRUE(ControlCodec::Address("10.0.0.7", &address));

    struct Case {
        const char* name;
        Bytes built;
        const char* hex;
    };
    const Case cases[] = {
        {"HELLO", ControlCodec::Hello(1, 1, Counting(0)),
         "53 56 01 00 01 00 00 00 14 00 00 00 01 01 00 00 "
         "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"},
        {"LOGIN_OK", loginOk,
         "53 56 01 00 03 00 01 00 4f 00 00 00 14 ee 82 dd "
         "29 82 8c 65 ed 42 d5 c9 e5 aa 5b 08 72 1a c4 a3 "
         "2b 6d 82 63 21 57 16 9e 02 73 25 5d 02 80 01 07 "
         "00 01 00 00 50 00 00 00 1a 2b 3c 4d 5e 00 04 47 "
         "61 74 65 09 ec a3 bc ec b0 a8 ec 9e a5 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 00"},
        {"LOGIN_FAIL", ControlCodec::U16(ctl::kLoginFail, 1, 1),
         "53 56 01 00 04 00 01 00 02 00 00 00 01 00"},
        {"LIVE_ANSWER", ControlCodec::Empty(ctl::kLiveAnswer, 2),
         "53 56 01 00 06 00 02 00 00 00 00 00"},
        {"CLOSED", ControlCodec::Empty(ctl::kClosed, 3), "53 56 01 00 08 00 03 00 00 00 00 00"},
        {"EVENT", ControlCodec::Event(4, true), "53 56 01 00 81 05 00 00 02 00 00 00 04 01"},
        {"ADDRESS", address, "53 56 01 00 82 05 00 00 09 00 00 00 08 31 30 2e 30 2e 30 2e 37"},
        {"REC_RANGE",
         ControlCodec::RecRange(ControlTime(2007, 3, 22, 9, 0, 0),
                                ControlTime(2007, 3, 22, 10, 0, 59)),
         "53 56 01 00 80 02 00 00 0e 00 00 00 d7 07 03 16 09 00 00 d7 07 03 16 0a 00 3b"},
        {"SEARCH_READY", ControlCodec::Empty(ctl::kSearchReady, 10),
         "53 56 01 00 81 02 0a 00 00 00 00 00"},
        {"SEARCH_STATE", ControlCodec::SearchState(12, false, 0x0104),
         "53 56 01 00 82 02 0c 00 04 00 00 00 00 00 04 01"},
        {"SEARCH_END", ControlCodec::U16(ctl::kSearchEnd, 13, 1),
         "53 56 01 00 83 02 0d 00 02 00 00 00 01 00"},
        {"SETUP_DATA", ControlCodec::SetupData(14, 4, Bytes{0xaa, 0xbb, 0xcc}),
         "53 56 01 00 81 03 0e 00 07 00 00 00 04 00 03 00 aa bb cc"},
        {"SETUP_SAVED", ControlCodec::U16(ctl::kSetupSaved, 20, 3),
         "53 56 01 00 82 03 14 00 02 00 00 00 03 00"},
        {"SETUP_CLOSED", ControlCodec::Empty(ctl::kSetupClosed, 15),
         "53 56 01 00 83 03 0f 00 00 00 00 00"},
        {"BACKUP_REPLY", ControlCodec::U16(ctl::kBackupReply, 16, 0),
         "53 56 01 00 81 04 10 00 02 00 00 00 00 00"},
        {"BACKUP_PROGRESS", ControlCodec::BackupProgress(ControlTime(2024, 3, 1, 9, 12, 5)),
         "53 56 01 00 82 04 00 00 07 00 00 00 e8 07 03 01 09 0c 05"},
        {"BACKUP_END", ControlCodec::U16(ctl::kBackupEnd, 18, 1),
         "53 56 01 00 83 04 12 00 02 00 00 00 01 00"},
    };
    // EXPECT and not ASSERT, so one wrong message doesn't hide the results of those after it.
    for (const Case& c : cases) {
        EXPECT_EQ(c.built, FromHex(c.hex)) << c.name;
    }
}

// The expected proof is taken from the login frame itself, so the computed value is held against
// fixed bytes and not against the codec's own output. The inequalities then change one input at a
// time. An input left out of the computation would give the same proof again and fail its line.
TEST(DevsimControlCodecTest, LoginProofMatchesTheDocumentAndAnIndependentHmac) {
    const Bytes frame = FromHex(kLoginExample);
    const devsim::Proof proof =
        ControlCodec::LoginProof("57193846", 1, 1, Counting(0x00), Counting(0x10), "molva");
    // Skips the 12-byte header, the 4 leading payload bytes and the 16-byte nonce: 12 + 4 + 16 =
    // 32. The proof is the next 32 bytes.
    EXPECT_EQ(Bytes(proof.begin(), proof.end()), Bytes(frame.begin() + 32, frame.begin() + 64));
    // Any byte of the covered message changes the proof.
    EXPECT_NE(ControlCodec::LoginProof("57193846", 1, 2, Counting(0x00), Counting(0x10), "molva"),
              proof);
    EXPECT_NE(ControlCodec::LoginProof("57193846", 1, 1, Counting(0x01), Counting(0x10), "molva"),
              proof);
    // Only the last letter of the account differs, so a computation that covered just the start of
    // the text would be caught.
    EXPECT_NE(ControlCodec::LoginProof("57193846", 1, 1, Counting(0x00), Counting(0x10), "molvb"),
              proof);
    EXPECT_NE(ControlCodec::LoginProof("57193847", 1, 1, Counting(0x00), Counting(0x10), "molva"),
              proof);
    // The device proof covers the nonces in the other order.
    EXPECT_NE(ControlCodec::DeviceProof("57193846", Counting(0x00), Counting(0x10)),
              ControlCodec::DeviceProof("57193846", Counting(0x10), Counting(0x00)));
    EXPECT_TRUE(ControlCodec::SameProof(proof, proof));
    devsim::Proof other = proof;
    // Flips the lowest bit of the last byte. A comparison that stopped before the end, or that
    // looked only at the first bytes, would still call the two equal.
    other[31] ^= 1;
    EXPECT_FALSE(ControlCodec::SameProof(proof, other));
}

// Every client example of the document, fed one byte at a time through the
// reader, decodes to the fields the document names.
TEST(DevsimControlCodecTest, ClientExamplesDecodeToTheirFields) {
    // The header's length is 0x0404 = 1028: four payload bytes in front of the sound, then 1024
    // bytes of it. Those four are format 1, a zero byte and the sound's own length 0x0400 = 1024.
    // The samples are appended by the resize below, and both lengths have to agree with it.
    Bytes audioIn = FromHex("53 56 01 00 02 01 15 00 04 04 00 00 01 00 00 04");
    audioIn.resize(audioIn.size() + 1024, 0x80);
    struct Case {
        const char* name;
        Bytes frame;
        std::uint16_t type;
        std::uint16_t id;
        // Left null for requests without a payload, where type, id and a successful decode are all
        // there is to check. Calling an empty std::function throws, hence the test before the
        // call.
        std::function<void(const ControlRequest&)> check;
    };
    // ControlRequest reuses a few general fields, so these checks also record which field carries
    // what. A channel or page lands in number and a state or switch in value. Raw data lands in
    // bytes, without the length that preceded it on the wire.
    const std::vector<Case> cases = {
        {"LOGIN", FromHex(kLoginExample), ctl::kLogin, 1,
         [](const ControlRequest& r) {
             EXPECT_EQ(r.version, 1);
             EXPECT_EQ(r.mode, 1);
             EXPECT_EQ(r.clientNonce, Counting(0x10));
             EXPECT_EQ(r.account, "molva");
         }},
        {"LIVE_CHECK", FromHex("53 56 01 00 05 00 02 00 00 00 00 00"), ctl::kLiveCheck, 2, nullptr},
        {"CH_CLOSE", FromHex("53 56 01 00 07 00 03 00 00 00 00 00"), ctl::kChClose, 3, nullptr},
        {"AUDIO_CMD", FromHex("53 56 01 00 01 01 04 00 02 00 00 00 01 00"), ctl::kAudioCmd, 4,
         [](const ControlRequest& r) { EXPECT_EQ(r.value, 1); }},
        {"AUDIO_IN", audioIn, ctl::kAudioIn, 21,
         [](const ControlRequest& r) {
             EXPECT_EQ(r.number, 1);
             EXPECT_EQ(r.bytes, Bytes(1024, 0x80));
         }},
        {"RELAY", FromHex("53 56 01 00 03 01 05 00 02 00 00 00 02 01"), ctl::kRelay, 5,
         [](const ControlRequest& r) {
             EXPECT_EQ(r.number, 2);
             EXPECT_EQ(r.value, 1);
         }},
        {"PTZ", FromHex("53 56 01 00 04 01 06 00 0c 00 00 00 03 00 02 02 08 10 10 00 00 fd ff 3f"),
         ctl::kPtz, 6,
         [](const ControlRequest& r) {
             EXPECT_EQ(r.number, 3);
             // PTZ keeps its whole 12-byte payload in bytes, with the channel still in front,
             // although number has it too. CAM_CTRL and VIDEO_CTRL below keep only what follows
             // the channel.
             EXPECT_EQ(r.bytes, FromHex("03 00 02 02 08 10 10 00 00 fd ff 3f"));
         }},
        {"CAM_CTRL", FromHex("53 56 01 00 05 01 07 00 08 00 00 00 01 00 01 00 a0 02 00 00"),
         ctl::kCamCtrl, 7,
         [](const ControlRequest& r) {
             EXPECT_EQ(r.value, 1);
             EXPECT_EQ(r.number, 1);
             EXPECT_EQ(r.bytes, FromHex("a0 02 00 00"));
         }},
        {"OSD_CTRL", FromHex("53 56 01 00 06 01 08 00 03 00 00 00 02 0c 06"), ctl::kOsdCtrl, 8,
         [](const ControlRequest& r) {
             EXPECT_EQ(r.number, 2);
             EXPECT_EQ(r.bytes, FromHex("0c 06"));
         }},
        {"VIDEO_CTRL", FromHex("53 56 01 00 07 01 09 00 06 00 00 00 03 00 01 02 0f 03"),
         ctl::kVideoCtrl, 9,
         [](const ControlRequest& r) {
             EXPECT_EQ(r.number, 3);
             EXPECT_EQ(r.bytes, FromHex("01 02 0f 03"));
         }},
        {"SEARCH_TIME", FromHex("53 56 01 00 01 02 0a 00 07 00 00 00 e8 07 02 1d 0e 1e 00"),
         ctl::kSearchTime, 10,
         [](const ControlRequest& r) { EXPECT_EQ(r.begin, ControlTime(2024, 2, 29, 14, 30, 0)); }},
        {"SEARCH_PAUSE", FromHex("53 56 01 00 02 02 0b 00 02 00 00 00 01 00"), ctl::kSearchPause,
         11, [](const ControlRequest& r) { EXPECT_EQ(r.value, 1); }},
        {"SEARCH_SPEED", FromHex("53 56 01 00 03 02 0c 00 02 00 00 00 04 01"), ctl::kSearchSpeed,
         12, [](const ControlRequest& r) { EXPECT_EQ(r.value, 0x0104); }},
        {"SEARCH_STOP", FromHex("53 56 01 00 04 02 0d 00 00 00 00 00"), ctl::kSearchStop, 13,
         nullptr},
        {"SETUP_LOAD", FromHex("53 56 01 00 01 03 0e 00 02 00 00 00 04 00"), ctl::kSetupLoad, 14,
         [](const ControlRequest& r) { EXPECT_EQ(r.number, 4); }},
        {"SETUP_SAVE", FromHex("53 56 01 00 02 03 13 00 07 00 00 00 05 00 03 00 01 02 03"),
         ctl::kSetupSave, 19,
         [](const ControlRequest& r) {
             EXPECT_EQ(r.number, 5);
             EXPECT_EQ(r.bytes, FromHex("01 02 03"));
         }},
        {"SETUP_END", FromHex("53 56 01 00 03 03 0f 00 00 00 00 00"), ctl::kSetupEnd, 15, nullptr},
        {"BACKUP_TIME",
         FromHex("53 56 01 00 01 04 10 00 0e 00 00 00 e8 07 03 01 09 00 00 e8 07 03 01 0a 1e 00"),
         ctl::kBackupTime, 16,
         [](const ControlRequest& r) {
             EXPECT_EQ(r.begin, ControlTime(2024, 3, 1, 9, 0, 0));
             EXPECT_EQ(r.end, ControlTime(2024, 3, 1, 10, 30, 0));
         }},
        {"BACKUP_PAUSE", FromHex("53 56 01 00 02 04 11 00 02 00 00 00 01 00"), ctl::kBackupPause,
         17, [](const ControlRequest& r) { EXPECT_EQ(r.value, 1); }},
        {"BACKUP_STOP", FromHex("53 56 01 00 03 04 12 00 00 00 00 00"), ctl::kBackupStop, 18,
         nullptr},
    };
    // One reader takes all the examples as a single stream, so a frame that consumed a byte too
    // many or too few would spoil the ones after it.
    ControlReader reader;
    Bytes stream;
    for (const Case& c : cases) {
        stream.insert(stream.end(), c.frame.begin(), c.frame.end());
    }
    std::vector<devsim::ControlFrame> frames;
    for (const std::uint8_t byte : stream) {
        reader.Append(&byte, 1);
        devsim::ControlFrame frame;
        std::string reason;
        // Next is called until it stops giving frames, as the reader's contract allows more than
        // one per Append. With single bytes it mostly answers NeedMore, and that leaves the reason
        // empty. A non-empty reason thus means the stream has failed.
        while (reader.Next(&frame, &reason) == ControlReader::Status::Frame) {
            frames.push_back(frame);
        }
        ASSERT_TRUE(reason.empty()) << reason;
    }
    // Must be an ASSERT: the loop below indexes frames by the position in cases.
    ASSERT_EQ(frames.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Stops at a wrong type, since the field checks that follow are written for this one
        // message.
        ASSERT_EQ(frames[i].type, c.type) << c.name;
        EXPECT_EQ(frames[i].id, c.id) << c.name;
        ControlRequest r;
        ASSERT_EQ(ControlCodec::Decode(frames[i].type, frames[i].id, frames[i].payload.data(),
                                       frames[i].payload.size(), &r),
                  ControlDecode::Ok)
            << c.name;
        // Ties the codec's printable name for the type to the name used in the table.
        EXPECT_STREQ(ControlCodec::Name(r.type), c.name);
        if (c.check) {
            c.check(r);
        }
    }
}

// Covers the decoder's three answers. Malformed is for a known request whose payload breaks its
// layout or a value range, Ok for values right at the limits, and Ignored for types the device
// doesn't take from a client. The bad cases come with a near neighbour that is accepted in several
// places, such as login modes 5 and 6 or page 9 with 224 and 223 bytes.
TEST(DevsimControlCodecTest, PayloadsOffTheirLayoutAreMalformed) {
    Bytes login = FromHex(kLoginExample);
    // Decode takes the payload without its header. From here on offset 0 is the version, 1 the
    // mode, 2 and 3 are reserved, 4 to 19 the nonce, 20 to 51 the proof and 52 the account length.
    login.erase(login.begin(), login.begin() + 12);
    // Copies the good login and changes a single byte, so a refusal can only come from that byte.
    const auto loginWith = [&](std::size_t at, std::uint8_t value) {
        Bytes p = login;
        p[at] = value;
        return p;
    };
    Bytes loginTrailing = login;
    loginTrailing.push_back(0);
    // The length byte still says 5 while only 4 bytes of the account are left.
    Bytes loginShort(login.begin(), login.end() - 1);
    // Keeps the 52 bytes before the account, then writes a matching length and the given bytes.
    // The length is right, so the UTF-8 cases below fail on their content alone. The account must
    // stay under 256 bytes to fit the length byte.
    const auto loginAccount = [&](const Bytes& account) {
        Bytes p(login.begin(), login.begin() + 52);
        p.push_back(static_cast<std::uint8_t>(account.size()));
        p.insert(p.end(), account.begin(), account.end());
        return p;
    };
    // Format 0 with its block of 2112 bytes: 2112 is 0x0840, stored low byte first as 40 08.
    Bytes audio2112(4 + 2112, 0);
    audio2112[2] = 0x40;
    audio2112[3] = 0x08;
    Bytes audioWrongLength = audio2112;
    audioWrongLength[0] = 1;  // raw PCM with the ADPCM length
    // The declared length stays at 2112 while one byte is missing from the end.
    Bytes audioShort(audio2112.begin(), audio2112.end() - 1);
    // The declared length matches the 223 bytes present, so what is refused is the size for this
    // page. The same page with 224 passes further down.
    Bytes camPage9(4 + 223, 0);
    camPage9[0] = 9;
    camPage9[2] = 223;

    struct Case {
        const char* name;
        std::uint16_t type;
        Bytes payload;
    };
    // Two-byte values are low byte first, so {0xe7, 0x07} is 0x07e7 = 2023, which has no 29
    // February. The years 1999 and 2100 lie just outside the accepted range. A speed's high byte
    // names the direction, 1 forward or 2 backward: 3 sets both, 0 neither, and 5 adds bit 10 to
    // forward. The account bytes ED A0 80 would encode U+D800, and F4 90 80 80 would encode
    // U+110000.
    const Case bad[] = {
        {"login mode 0", ctl::kLogin, loginWith(1, 0)},
        {"login mode 6", ctl::kLogin, loginWith(1, 6)},
        {"login reserved", ctl::kLogin, loginWith(3, 1)},
        {"login trailing byte", ctl::kLogin, loginTrailing},
        {"login account past the end", ctl::kLogin, loginShort},
        {"login empty", ctl::kLogin, {}},
        {"login overlong", ctl::kLogin, loginAccount({0xC0, 0x80})},
        {"login surrogate", ctl::kLogin, loginAccount({0xED, 0xA0, 0x80})},
        {"login above U+10FFFF", ctl::kLogin, loginAccount({0xF4, 0x90, 0x80, 0x80})},
        {"login cut-off sequence", ctl::kLogin, loginAccount({'a', 0xE2, 0x82})},
        {"live check with payload", ctl::kLiveCheck, {0}},
        {"ch close with payload", ctl::kChClose, {0}},
        {"audio cmd 0", ctl::kAudioCmd, {0, 0}},
        {"audio cmd 3", ctl::kAudioCmd, {3, 0}},
        {"audio cmd short", ctl::kAudioCmd, {1}},
        {"audio in format 1, 2112 bytes", ctl::kAudioIn, audioWrongLength},
        {"audio in short", ctl::kAudioIn, audioShort},
        {"audio in format 2", ctl::kAudioIn, {2, 0, 0, 0}},
        {"relay 0", ctl::kRelay, {0, 0}},
        {"relay 5", ctl::kRelay, {5, 0}},
        {"relay state 2", ctl::kRelay, {1, 2}},
        {"ptz 11 bytes", ctl::kPtz, Bytes(11, 0)},
        {"ptz 13 bytes", ctl::kPtz, Bytes(13, 0)},
        {"cam pressed 2", ctl::kCamCtrl, {2, 0, 1, 0, 0, 0, 0, 0}},
        {"cam channel 0", ctl::kCamCtrl, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"cam channel 17", ctl::kCamCtrl, {1, 0, 17, 0, 0, 0, 0, 0}},
        {"cam reserved", ctl::kCamCtrl, {1, 1, 1, 0, 0, 0, 0, 0}},
        {"osd 2 bytes", ctl::kOsdCtrl, {0, 1}},
        {"video channel 0", ctl::kVideoCtrl, {0, 0, 1, 2, 3, 4}},
        {"video 7 bytes", ctl::kVideoCtrl, {1, 0, 1, 2, 3, 4, 5}},
        {"search zero time", ctl::kSearchTime, Bytes(7, 0)},
        {"search 2023-02-29", ctl::kSearchTime, {0xe7, 0x07, 2, 29, 0, 0, 0}},
        {"search 2024-04-31", ctl::kSearchTime, {0xe8, 0x07, 4, 31, 0, 0, 0}},
        {"search year 1999", ctl::kSearchTime, {0xcf, 0x07, 1, 1, 0, 0, 0}},
        {"search year 2100", ctl::kSearchTime, {0x34, 0x08, 1, 1, 0, 0, 0}},
        {"search hour 24", ctl::kSearchTime, {0xe8, 0x07, 1, 1, 24, 0, 0}},
        {"search second 60", ctl::kSearchTime, {0xe8, 0x07, 1, 1, 0, 0, 60}},
        {"search month 13", ctl::kSearchTime, {0xe8, 0x07, 13, 1, 0, 0, 0}},
        {"pause 2", ctl::kSearchPause, {2, 0}},
        {"speed both ways", ctl::kSearchSpeed, {4, 3}},
        {"speed no way", ctl::kSearchSpeed, {4, 0}},
        {"speed bit 10", ctl::kSearchSpeed, {4, 5}},
        {"search stop with payload", ctl::kSearchStop, {0}},
        {"setup load page 0", ctl::kSetupLoad, {0, 0}},
        {"setup save empty block", ctl::kSetupSave, {5, 0, 0, 0}},
        {"setup save length past the end", ctl::kSetupSave, {5, 0, 3, 0, 1, 2}},
        {"setup save trailing byte", ctl::kSetupSave, {5, 0, 1, 0, 1, 2}},
        {"setup save page 0", ctl::kSetupSave, {0, 0, 1, 0, 1}},
        {"setup save page 9 of 223 bytes", ctl::kSetupSave, camPage9},
        {"setup end with payload", ctl::kSetupEnd, {0}},
        {"backup zero end", ctl::kBackupTime, {0xe8, 0x07, 3, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"backup pause 2", ctl::kBackupPause, {2, 0}},
        {"backup stop with payload", ctl::kBackupStop, {0}},
    };
    for (const Case& c : bad) {
        // A new request for each case, so nothing is carried over from the one before.
        ControlRequest r;
        EXPECT_EQ(ControlCodec::Decode(c.type, 1, c.payload.data(), c.payload.size(), &r),
                  ControlDecode::Malformed)
            << c.name;
    }

    // The edges that are still in.
    Bytes camPage9Whole(4 + 224, 0);
    camPage9Whole[0] = 9;
    camPage9Whole[2] = 224;
    Bytes biggest(4 + ctl::kMaxBlock, 7);
    // The largest block together with its 4 bytes of page and length: 4 + 65,532 = 65,536, the
    // most a frame's payload may hold. The length 65,532 is 0xFFFC, written as FC FF.
    biggest[0] = 1;
    biggest[2] = 0xFC;
    biggest[3] = 0xFF;
    // Well-formed is not the same as acceptable. Another protocol version or a backup that ends at
    // 08:00 after starting at 09:00 still decodes, so whoever uses the decoded request has to
    // check those.
    const Case good[] = {
        {"login, empty account", ctl::kLogin, loginAccount({})},
        {"login mode 5", ctl::kLogin, loginWith(1, 5)},
        {"login version 2 (checked by the device, not the layout)", ctl::kLogin, loginWith(0, 2)},
        {"search 2000-01-01", ctl::kSearchTime, {0xd0, 0x07, 1, 1, 0, 0, 0}},
        {"search 2099-12-31 23:59:59", ctl::kSearchTime, {0x33, 0x08, 12, 31, 23, 59, 59}},
        {"speed backward", ctl::kSearchSpeed, {0xff, 2}},
        {"setup page 9 of 224 bytes", ctl::kSetupSave, camPage9Whole},
        {"setup block of 65,532 bytes", ctl::kSetupSave, biggest},
        {"backup end before begin (refused by the device)",
         ctl::kBackupTime,
         {0xe8, 0x07, 3, 1, 9, 0, 0, 0xe8, 0x07, 3, 1, 8, 0, 0}},
    };
    for (const Case& c : good) {
        ControlRequest r;
        EXPECT_EQ(ControlCodec::Decode(c.type, 1, c.payload.data(), c.payload.size(), &r),
                  ControlDecode::Ok)
            << c.name;
    }

    // Unknown types and the device's own are skipped, whatever they hold.
    for (const std::uint16_t type :
         {std::uint16_t{0}, std::uint16_t{0x0009}, std::uint16_t{0x0108}, std::uint16_t{0x0205},
          std::uint16_t{0x0580}, std::uint16_t{0xFFFF}, std::uint16_t{ctl::kHello},
          std::uint16_t{ctl::kLoginOk}, std::uint16_t{ctl::kLiveAnswer},
          std::uint16_t{ctl::kSetupData}, std::uint16_t{ctl::kEvent}}) {
        ControlRequest r;
        // Three arbitrary bytes that fit no particular layout. Getting Ignored and not Malformed
        // shows that the type decides first: LIVE_ANSWER, for one, has an empty payload, yet the
        // extra bytes don't matter.
        const Bytes junk = {1, 2, 3};
        EXPECT_EQ(ControlCodec::Decode(type, 1, junk.data(), junk.size(), &r),
                  ControlDecode::Ignored)
            << type;
    }
}

// A bad header has to be refused as soon as its 12 bytes are in, since waiting for the payload
// would mean buffering whatever length it claims. Where several fields are wrong, the reason names
// the first in the order magic, version, flags, length.
TEST(DevsimControlCodecTest, ReaderChecksTheHeaderInOrderBeforeAnyPayload) {
    struct Case {
        const char* header;
        ControlReader::Status status;
        const char* reason;
    };
    // The length limit is 65,536: 00 00 01 00 is exactly that and merely waits for its payload,
    // while 01 00 01 00 is one more. In 00 00 00 01 only the top byte is set, which would pass as
    // zero if that byte were dropped. The next three headers put the faults right one after
    // another, so each shows the check that follows.
    const Case cases[] = {
        {"53 56 01 00 05 00 01 00 00 00 01 00", ControlReader::Status::NeedMore, ""},
        {"53 56 01 00 05 00 01 00 01 00 01 00", ControlReader::Status::Error, "length"},
        {"53 56 01 00 05 00 01 00 00 00 00 01", ControlReader::Status::Error, "length"},
        {"53 57 02 01 05 00 01 00 00 00 00 10", ControlReader::Status::Error, "magic"},
        {"53 56 02 01 05 00 01 00 00 00 00 10", ControlReader::Status::Error, "version"},
        {"53 56 01 01 05 00 01 00 00 00 00 10", ControlReader::Status::Error, "flags"},
        {"53 56 00 00 05 00 01 00 00 00 00 00", ControlReader::Status::Error, "version"},
    };
    for (const Case& c : cases) {
        // Needs to be new for each header, because an error is permanent for its reader.
        ControlReader reader;
        const Bytes header = FromHex(c.header);
        reader.Append(header.data(), header.size());
        devsim::ControlFrame frame;
        std::string reason;
        EXPECT_EQ(reader.Next(&frame, &reason), c.status) << c.header;
        EXPECT_EQ(reason, c.reason) << c.header;
        if (c.status == ControlReader::Status::Error) {
            // A failed stream stays failed; nothing more is kept.
            reader.Append(header.data(), header.size());
            EXPECT_EQ(reader.Next(&frame, &reason), ControlReader::Status::Error);
            // The second Append was thrown away, so a peer that goes on sending after an error
            // can't make the buffer grow.
            EXPECT_EQ(reader.Buffered(), 0u);
        }
    }
    // The largest payload passes, and frames joined with a broken one come
    // out up to the break.
    ControlReader reader;
    // The type is one the codec doesn't know. The reader hands it over all the same, since it
    // judges only the header's form and leaves types to Decode.
    Bytes big = ControlCodec::Frame(0x0999, 1, Bytes(ctl::kMaxPayload, 0x55));
    const Bytes live = FromHex("53 56 01 00 05 00 02 00 00 00 00 00");
    big.insert(big.end(), live.begin(), live.end());
    // Twelve bytes, a full header's worth, so the reader has enough to reject the magic and
    // doesn't just wait for more.
    big.insert(big.end(), {'Q', 'D', 'V', 'R', 0, 0, 0, 0, 0, 0, 0, 0});
    // Everything goes in with one call, so the two good frames must come out one by one before the
    // error shows. The broken header doesn't cost the frames ahead of it.
    reader.Append(big.data(), big.size());
    devsim::ControlFrame frame;
    std::string reason;
    ASSERT_EQ(reader.Next(&frame, &reason), ControlReader::Status::Frame);
    EXPECT_EQ(frame.payload.size(), ctl::kMaxPayload);
    // Reuses the same frame object, so the small frame has to replace the large one's type and
    // payload.
    ASSERT_EQ(reader.Next(&frame, &reason), ControlReader::Status::Frame);
    EXPECT_EQ(frame.type, ctl::kLiveCheck);
    EXPECT_EQ(reader.Next(&frame, &reason), ControlReader::Status::Error);
    EXPECT_EQ(reason, "magic");
}

// Covers the helpers under the messages: UTF-8 checking, removal of control characters, and times
// as text and as seconds.
TEST(DevsimControlCodecTest, TextsAndTimes) {
    struct Utf8 {
        const char* name;
        std::string text;
        bool valid;
    };
    // The invalid texts sit close to valid ones. C0 AF and E0 80 AF both spell "/" (U+002F) in
    // more bytes than it needs, ED BF BF is the last surrogate U+DFFF, and F4 90 80 80 is one past
    // the highest code point, F4 8F BF BF.
    const Utf8 texts[] = {
        {"ascii", "Gate 1", true},
        {"hangul", "\xec\xa3\xbc\xec\xb0\xa8\xec\x9e\xa5", true},
        {"four bytes", "\xf0\x9f\x93\xb7", true},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three", "\xe0\x80\xaf", false},
        {"surrogate", "\xed\xbf\xbf", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"cut off", "ab\xf0\x9f\x93", false},
        {"stray continuation", "\x80", false},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", false},
    };
    for (const Utf8& t : texts) {
        EXPECT_EQ(ControlCodec::IsUtf8(t.text), t.valid) << t.name;
    }
    // Tab, DEL, U+0085 (C2 85) and NUL go, while the no-break space U+00A0 (C2 A0) stays, so C2
    // pairs are judged as whole characters and not byte by byte. The explicit length 13 is needed
    // because the NUL would otherwise end the string early. The literal is split because a \x
    // escape swallows any hex digits after it, and the letters c, d and e would count as such.
    EXPECT_EQ(ControlCodec::DropControls(std::string("a\tb\x7f"
                                                     "c\xc2\x85"
                                                     "d\xc2\xa0"
                                                     "e\0f",
                                                     13)),
              "abcd\xc2\xa0"
              "ef");

    ControlTime t;
    ASSERT_TRUE(ControlTime::Parse("2024-02-29T23:59:59", &t));
    // One second after the end of a leap day must carry through minute, hour, day and month to 1
    // March.
    EXPECT_EQ(ControlTime::FromSeconds(t.Seconds() + 1), ControlTime(2024, 3, 1, 0, 0, 0));
    EXPECT_EQ(ControlTime::FromSeconds(0), ControlTime(2000, 1, 1, 0, 0, 0));
    // Seconds count from the start of 2000, a leap year, so the first year is 366 days long, or
    // 31,622,400 seconds.
    EXPECT_EQ(ControlTime(2001, 1, 1, 0, 0, 0).Seconds(), 366 * 86400);
    EXPECT_EQ(t.ToString(), "2024-02-29T23:59:59");
    // Each text breaks one rule: a day missing from that year, a one-digit month, a space for the
    // T, a year before 2000, second 60, and no text at all.
    for (const char* badTime : {"2023-02-29T00:00:00", "2024-1-01T00:00:00", "2024-01-01 00:00:00",
                                "1999-12-31T23:59:59", "2024-01-01T00:00:60", ""}) {
        EXPECT_FALSE(ControlTime::Parse(badTime, &t)) << badTime;
    }
    // The text "0" stands for the zero time and is accepted here, unlike in a SEARCH_TIME payload,
    // where seven zero bytes are malformed.
    ASSERT_TRUE(ControlTime::Parse("0", &t));
    EXPECT_TRUE(t.IsZero());
}

}  // namespace
