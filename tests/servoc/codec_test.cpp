// The wire layouts byte for byte, the login proofs against an independent
// HMAC, and what the decoders turn away.
#include "outside/Servoc/FrameCodec.h"
#include "outside/Servoc/FrameReader.h"
#include "outside/Servoc/MessageCodec.h"
#include "outside/Servoc/ServocProof.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace servoc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Spaces are taken out first, so a test can group the bytes by field: "0280 01" gives 02 80 01.
Bytes Hex(const char* hex) {
    QByteArray b = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    return Bytes(b.begin(), b.end());
}

std::string ToHex(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()))
        .toHex()
        .toStdString();
}

// Makes the fixed-size nonces and proofs. The copy runs to the end of the text, not to N, so hex
// must hold at most N bytes; a shorter one leaves zeros at the end.
template <std::size_t N>
std::array<std::uint8_t, N> Array(const char* hex) {
    Bytes b = Hex(hex);
    std::array<std::uint8_t, N> a{};
    std::copy(b.begin(), b.end(), a.begin());
    return a;
}

// The two nonces are rising runs with no byte in common, so swapped nonces or a wrong offset show
// up in a frame.
const Nonce kDeviceNonce = Array<16>("000102030405060708090a0b0c0d0e0f");
const Nonce kClientNonce = Array<16>("101112131415161718191a1b1c1d1e1f");
// From: openssl dgst -sha256 -mac HMAC -macopt key:57193846 over the bytes
// "SVC1" 01 01, the device nonce, the client nonce and "molva".
const Proof kClientProof =
    Array<32>("c16db86b4014ce94ee8d91b3dccc006f4c66e9dd42a267e2d4f8c2c68c343d8c");
// Same key over "SVC1-DEV", the client nonce and the device nonce.
const Proof kDeviceProof =
    Array<32>("14ee82dd29828c65ed42d5c9e5aa5b08721ac4a32b6d82632157169e0273255d");

// The expected values come from outside the code under test, so a wrong field order cannot cancel
// itself out. DeviceProof takes the client nonce first, the reverse of ClientProof.
TEST(ServocProof, BothProofsMatchAnIndependentHmac) {
    EXPECT_EQ(ClientProof("57193846", 1, 1, kDeviceNonce, kClientNonce, "molva"), kClientProof);
    EXPECT_EQ(DeviceProof("57193846", kClientNonce, kDeviceNonce), kDeviceProof);
    // Each input counts: a different mode, account or nonce order changes it.
    EXPECT_NE(ClientProof("57193846", 1, 2, kDeviceNonce, kClientNonce, "molva"), kClientProof);
    EXPECT_NE(ClientProof("57193846", 1, 1, kDeviceNonce, kClientNonce, "molvA"), kClientProof);
    EXPECT_NE(DeviceProof("57193846", kDeviceNonce, kClientNonce), kDeviceProof);
    EXPECT_TRUE(SameProof(kClientProof, kClientProof));
    EXPECT_FALSE(SameProof(kClientProof, kDeviceProof));
}

// Two random 16-byte nonces agree by chance once in 2^128 pairs, so equality means that the
// generator repeats itself or leaves the zeros in place.
TEST(ServocProof, NoncesAreFresh) {
    Nonce a{}, b{};
    ASSERT_TRUE(RandomNonce(&a));
    ASSERT_TRUE(RandomNonce(&b));
    EXPECT_NE(a, b);
}

// Narrows the numbers and checks nothing, which lets a test build a date that does not exist, such
// as 30 February 2024, and offer it to the encoder.
Time T(int y, int mo, int d, int h, int mi, int s) {
    return Time{static_cast<std::uint16_t>(y), static_cast<std::uint8_t>(mo),
                static_cast<std::uint8_t>(d),  static_cast<std::uint8_t>(h),
                static_cast<std::uint8_t>(mi), static_cast<std::uint8_t>(s)};
}

// Fields left alone encode as zero, and the 14 unset names as one zero length each. The second
// name has 3 characters but 9 bytes in UTF-8, and its length byte counts the bytes. In all 32 of
// proof, 18 of fixed fields, 5 + 10 of names and 14 zeros make 79, the 4f in the header's length.
LoginOk ExampleLoginOk() {
    LoginOk ok;
    ok.deviceProof = kDeviceProof;
    ok.model = 0x8002;
    ok.right = 1;
    ok.connNo = 7;
    ok.nameKind = 1;
    ok.webPort = 80;
    ok.mac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    ok.names[0] = QStringLiteral("Gate");
    ok.names[1] = QStringLiteral("주차장");
    return ok;
}

// Ties a message and its request id to the bytes of the whole frame, header included. The name
// labels a failure.
struct Layout {
    const char* name;
    Message message;
    std::uint16_t id;
    const char* hex;
};

// The examples of docs/servoc-protocol.md.
const std::vector<Layout>& Layouts() {
    // Built on the first call and then shared; the reader test compares its frames with these rows
    // by position. A new row is therefore covered by encoding, decoding and stream cutting at
    // once. Numbers are little-endian: the LOGIN length 3a000000 is 58, from 4 + 16 + 32 + 1 bytes
    // and the 5 of "molva".
    static const std::vector<Layout> layouts = {
        {"HELLO", Hello{1, 1, kDeviceNonce}, 0,
         "5356010001000000140000000101 0000 000102030405060708090a0b0c0d0e0f"},
        {"LOGIN", Login{1, 1, kClientNonce, kClientProof, QStringLiteral("molva")}, 1,
         "53560100020001003a000000 01010000 101112131415161718191a1b1c1d1e1f"
         "c16db86b4014ce94ee8d91b3dccc006f4c66e9dd42a267e2d4f8c2c68c343d8c 056d6f6c7661"},
        {"LOGIN_OK", ExampleLoginOk(), 1,
         "53560100030001004f000000"
         "14ee82dd29828c65ed42d5c9e5aa5b08721ac4a32b6d82632157169e0273255d"
         "0280 01 07 00 01 00 00 5000 00 001a2b3c4d5e 00 044761746509eca3bcecb0a8ec9ea5"
         "0000000000000000000000000000"},
        {"LOGIN_FAIL", LoginFail{1}, 1, "5356010004000100020000000100"},
        {"LIVE_CHECK", LiveCheck{}, 2, "535601000500020000000000"},
        {"LIVE_ANSWER", LiveAnswer{}, 2, "535601000600020000000000"},
        {"CH_CLOSE", ChClose{}, 3, "535601000700030000000000"},
        {"CLOSED", Closed{}, 3, "535601000800030000000000"},
        {"AUDIO_CMD", AudioCmd{1}, 4, "5356010001010400020000000100"},
        {"RELAY", Relay{2, 1}, 5, "5356010003010500020000000201"},
        {"PTZ", Ptz{Array<12>("030002020810100000fdff3f")}, 6,
         "53560100040106000c000000030002020810100000fdff3f"},
        {"CAM_CTRL", CamCtrl{1, 1, {160, 2, 0, 0}}, 7, "53560100050107000800000001000100a0020000"},
        {"OSD_CTRL", OsdCtrl{2, {12, 6}}, 8, "535601000601080003000000020c06"},
        {"VIDEO_CTRL", VideoCtrl{3, {1, 2, 15, 3}}, 9, "535601000701090006000000030001020f03"},
        {"SEARCH_TIME", SearchTime{T(2024, 2, 29, 14, 30, 0)}, 10,
         "5356010001020a0007000000e807021d0e1e00"},
        {"SEARCH_PAUSE", SearchPause{1}, 11, "5356010002020b00020000000100"},
        {"SEARCH_SPEED", SearchSpeed{0x104}, 12, "5356010003020c00020000000401"},
        {"SEARCH_STOP", SearchStop{}, 13, "5356010004020d0000000000"},
        {"REC_RANGE", RecRange{T(2007, 3, 22, 9, 0, 0), T(2007, 3, 22, 10, 0, 59)}, 0,
         "53560100800200000e000000d7070316090000d70703160a003b"},
        {"SEARCH_READY", SearchReady{}, 10, "5356010081020a0000000000"},
        {"SEARCH_STATE", SearchState{0, 0x104}, 12, "5356010082020c000400000000000401"},
        {"SEARCH_END", SearchEnd{1}, 13, "5356010083020d00020000000100"},
        {"SETUP_LOAD", SetupLoad{4}, 14, "5356010001030e00020000000400"},
        {"SETUP_SAVE", SetupSave{5, {1, 2, 3}}, 19, "53560100020313000700000005000300010203"},
        {"SETUP_END", SetupEnd{}, 15, "5356010003030f0000000000"},
        {"SETUP_DATA", SetupData{4, {0xaa, 0xbb, 0xcc}}, 14,
         "5356010081030e000700000004000300aabbcc"},
        {"SETUP_SAVED", SetupSaved{3}, 20, "5356010082031400020000000300"},
        {"SETUP_CLOSED", SetupClosed{}, 15, "5356010083030f0000000000"},
        {"BACKUP_TIME", BackupTime{T(2024, 3, 1, 9, 0, 0), T(2024, 3, 1, 10, 30, 0)}, 16,
         "53560100010410000e000000e8070301090000e80703010a1e00"},
        {"BACKUP_PAUSE", BackupPause{1}, 17, "5356010002041100020000000100"},
        {"BACKUP_STOP", BackupStop{}, 18, "535601000304120000000000"},
        {"BACKUP_REPLY", BackupReply{0}, 16, "5356010081041000020000000000"},
        {"BACKUP_PROGRESS", BackupProgress{T(2024, 3, 1, 9, 12, 5)}, 0,
         "535601008204000007000000e8070301090c05"},
        {"BACKUP_END", BackupEnd{1}, 18, "5356010083041200020000000100"},
        {"EVENT", Event{4, 1}, 0, "5356010081050000020000000401"},
        {"ADDRESS", Address{QStringLiteral("10.0.0.7")}, 0,
         "5356010082050000090000000831302e302e302e37"},
    };
    return layouts;
}

TEST(ServocCodec, EveryLayoutEncodesToTheDocumentedBytesAndBack) {
    for (const Layout& l : Layouts()) {
        SCOPED_TRACE(l.name);
        Bytes frame;
        ASSERT_TRUE(MessageCodec::EncodeFrame(l.message, l.id, &frame));
        EXPECT_EQ(ToHex(frame), ToHex(Hex(l.hex)));

        FrameHeader header;
        // Decoding starts from the documented bytes, not from the encoder's output, so a mistake
        // made alike in both directions is still caught.
        Bytes expected = Hex(l.hex);
        ASSERT_EQ(FrameCodec::DecodeHeader(expected.data(), expected.size(), &header),
                  HeaderStatus::Ok);
        EXPECT_EQ(header.requestId, l.id);
        Message back;
        ASSERT_EQ(MessageCodec::Decode(header.type, expected.data() + kHeaderSize,
                                       expected.size() - kHeaderSize, &back),
                  DecodeStatus::Ok);
        EXPECT_TRUE(back == l.message);
    }
}

// Raw PCM has to be 1024 bytes and ADPCM 2112. Four bytes go before the sound, so the raw payload
// is 1028 bytes, seen as 0404 in the header's length.
TEST(ServocCodec, TalkAudioTakesOnlyItsTwoSizes) {
    AudioIn raw{AudioIn::kRawPcm, Bytes(1024, 0x80)};
    Bytes frame;
    ASSERT_TRUE(MessageCodec::EncodeFrame(raw, 21, &frame));
    EXPECT_EQ(frame.size(), 12u + 1028u);
    // 18 bytes cover the 12-byte header, the format and the size (0100 0004) and the first two
    // bytes of sound.
    EXPECT_EQ(ToHex(Bytes(frame.begin(), frame.begin() + 18)),
              "53560100020115000404000001000004"
              "8080");
    AudioIn adpcm{AudioIn::kAdpcm, Bytes(2112, 0x11)};
    ASSERT_TRUE(MessageCodec::EncodeFrame(adpcm, 1, &frame));

    for (const AudioIn& bad :
         {AudioIn{AudioIn::kRawPcm, Bytes(1023)}, AudioIn{AudioIn::kRawPcm, Bytes(2112)},
          AudioIn{AudioIn::kAdpcm, Bytes(1024)}, AudioIn{2, Bytes(1024)}}) {
        Bytes out;
        EXPECT_FALSE(MessageCodec::Encode(bad, &out));
        // A refused message must not leave a half-written payload behind.
        EXPECT_TRUE(out.empty());
    }
}

// Several values sit just past a limit: 256 bytes of account do not fit a one-byte length, and a
// setup block of 65,533 with the 4 bytes before it makes 65,537, one above the largest frame
// payload. A speed needs exactly one of the bits 0x100 and 0x200: 0x104 in the table passes, while
// 0x004 has neither and 0x304 has both.
TEST(ServocCodec, ValuesThatCannotTravelAreNotEncoded) {
    const std::vector<std::pair<const char*, Message>> cases = {
        {"account over 255 bytes", Login{1, 1, {}, {}, QString(256, u'a')}},
        {"control character in a text", Address{QStringLiteral("1.2.3.4\n")}},
        {"relay 5", Relay{5, 0}},
        {"relay action 2", Relay{1, 2}},
        {"talk command 3", AudioCmd{3}},
        {"speed without direction", SearchSpeed{0x004}},
        {"speed both directions", SearchSpeed{0x304}},
        {"pause 2", SearchPause{2}},
        {"year 1999", SearchTime{T(1999, 12, 31, 23, 59, 59)}},
        {"30 February", BackupTime{T(2024, 2, 30, 0, 0, 0), T(2024, 3, 1, 0, 0, 0)}},
        {"setup page 0", SetupLoad{0}},
        {"empty setup block", SetupSave{3, {}}},
        {"page 9 not 224 bytes", SetupSave{9, Bytes(223)}},
        {"setup block too long", SetupSave{3, Bytes(65533)}},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        Bytes out;
        EXPECT_FALSE(MessageCodec::Encode(message, &out));
    }
}

// The bad rows differ from a good LIVE_CHECK header in one field, so the status can be tied to
// that field. The last four bytes are the length, low byte first: 01000100 is 65,537 and 00000100
// is 65,536, the largest accepted. That last row is Ok although none of its payload is present.
TEST(ServocFrame, HeaderChecks) {
    struct Case {
        const char* name;
        const char* hex;
        HeaderStatus status;
    };
    const Case cases[] = {
        {"eleven bytes", "5356010005000200000000", HeaderStatus::Short},
        {"bad magic", "535701000500020000000000", HeaderStatus::BadMagic},
        {"lower-case magic", "737601000500020000000000", HeaderStatus::BadMagic},
        {"version 2", "535602000500020000000000", HeaderStatus::BadVersion},
        {"version 0", "535600000500020000000000", HeaderStatus::BadVersion},
        {"flags set", "535601010500020000000000", HeaderStatus::BadFlags},
        {"length 65,537", "535601000500020001000100", HeaderStatus::TooLong},
        {"length 4 GiB", "5356010005000200ffffffff", HeaderStatus::TooLong},
        {"length 65,536", "535601000500020000000100", HeaderStatus::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = Hex(c.hex);
        FrameHeader header;
        EXPECT_EQ(FrameCodec::DecodeHeader(b.data(), b.size(), &header), c.status);
    }
}

TEST(ServocFrame, ReaderCutsAStreamSplitAnywhere) {
    Bytes stream;
    for (const Layout& l : Layouts()) {
        // EncodeFrame appends to its output, so the frames end up back to back in one stream.
        MessageCodec::EncodeFrame(l.message, l.id, &stream);
    }
    // Steps of 1 and 5 split headers and payloads, 12 is the header size, and 1000 is more than
    // the 711 bytes of the 36 frames, so a single Append delivers them all.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{12}, std::size_t{1000}}) {
        SCOPED_TRACE(chunk);
        FrameReader reader;
        std::vector<Frame> frames;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            reader.Append(stream.data() + at, std::min(chunk, stream.size() - at));
            Frame f;
            // One Append can complete several frames, so the reader is drained before it gets
            // more.
            while (reader.Next(&f) == FrameReader::Status::Frame) {
                frames.push_back(f);
            }
        }
        ASSERT_EQ(frames.size(), Layouts().size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].header.type, TypeOf(Layouts()[i].message));
        }
        EXPECT_EQ(reader.Buffered(), 0u);
    }
}

TEST(ServocFrame, ReaderStopsForGoodAtABadHeaderBeforeItsPayload) {
    FrameReader reader;
    Bytes good = Hex("535601000500020000000000");
    Bytes huge = Hex("535601000500020001000100");  // announces 65,537 bytes
    reader.Append(good.data(), good.size());
    reader.Append(huge.data(), huge.size());
    Frame f;
    // The good frame ahead of the bad header is still delivered. The error then comes from the 12
    // header bytes alone, without waiting for the payload they announce.
    EXPECT_EQ(reader.Next(&f), FrameReader::Status::Frame);
    EXPECT_EQ(reader.Next(&f), FrameReader::Status::Error);
    EXPECT_EQ(reader.error(), HeaderStatus::TooLong);
    EXPECT_EQ(reader.Buffered(), 0u);
    // A good frame appended now must not revive the reader: after a bad length there is no telling
    // where the next frame begins.
    reader.Append(good.data(), good.size());
    EXPECT_EQ(reader.Next(&f), FrameReader::Status::Error);
}

TEST(ServocCodec, MalformedPayloadsAreTurnedAway) {
    struct Case {
        const char* name;
        std::uint16_t type;
        const char* hex;
    };
    const std::string okTail =  // a LOGIN_OK body after the proof, no names
        "0280010700010000500000001a2b3c4d5e00";
    // 64 hex digits are 32 zero bytes. Such a body decodes as Ok further down, so checking the
    // proof is not the decoder's task. In the same way names16 is 16 zero length bytes, which
    // means 16 empty names.
    const std::string proof(64, '0');
    const std::string names16(32, '0');
    const std::string loginOk = proof + okTail;
    // Payloads without their header. Among the texts, c0af is an overlong form, eda080 would be
    // U+D800 and f4908080 would be U+110000; the cut-off case gives length 2 to the three-byte
    // e38182. 29 February fails here for 2023, while the table has it as valid for 2024.
    const Case cases[] = {
        {"HELLO short", 0x0001, "0101000000"},
        {"HELLO one byte long", 0x0001, "01010000000102030405060708090a0b0c0d0e0f00"},
        {"HELLO reserved set", 0x0001, "01010100000102030405060708090a0b0c0d0e0f"},
        {"HELLO lowest above highest", 0x0001, "02010000000102030405060708090a0b0c0d0e0f"},
        {"LOGIN mode 6", 0x0002,
         "01060000"
         "101112131415161718191a1b1c1d1e1f"
         "0000000000000000000000000000000000000000000000000000000000000000"
         "00"},
        {"LOGIN str8 past the end", 0x0002,
         "01010000"
         "101112131415161718191a1b1c1d1e1f"
         "0000000000000000000000000000000000000000000000000000000000000000"
         "056d6f"},
        {"LOGIN_FAIL short", 0x0004, "01"},
        {"LIVE_ANSWER with payload", 0x0006, "00"},
        {"RELAY 0", 0x0103, "0000"},
        {"CAM_CTRL pressed 2", 0x0105, "0200010000000000"},
        {"SEARCH_TIME month 13", 0x0201, "e8070d010000 00"},
        {"SEARCH_TIME 29 Feb 2023", 0x0201, "e707021d000000"},
        {"SEARCH_TIME second 60", 0x0201, "e807010100003c"},
        {"REC_RANGE one zero time", 0x0280, "00000000000000d70703160a003b"},
        {"SEARCH_STATE paused 2", 0x0282, "02000000"},
        {"SETUP_DATA page 0", 0x0381, "00000100aa"},
        {"SETUP_DATA length past the end", 0x0381, "04000300aabb"},
        {"SETUP_DATA page 9 of 3 bytes", 0x0381, "09000300aabbcc"},
        {"BACKUP_REPLY 2", 0x0481, "0200"},
        {"EVENT state 2", 0x0581, "0002"},
        {"ADDRESS overlong UTF-8", 0x0582, "02c0af"},
        {"ADDRESS surrogate", 0x0582, "03eda080"},
        {"ADDRESS above U+10FFFF", 0x0582, "04f4908080"},
        {"ADDRESS cut-off character", 0x0582, "02e38182"},
        {"ADDRESS stray continuation", 0x0582, "0180"},
        {"ADDRESS trailing byte", 0x0582, "01412e"},
    };
    // These are joined at run time, and the const char* of Case would not keep such a string
    // alive. The channel count is an optional last byte: the last of seventeen zeros stands in its
    // place and is refused as a count of 0, just as 17 (hex 11) is.
    const std::vector<std::pair<std::string, std::string>> loginOkCases = {
        {"LOGIN_OK fifteen names", loginOk + std::string(30, '0')},
        {"LOGIN_OK seventeen names", loginOk + std::string(34, '0')},
        {"LOGIN_OK right 0", proof + "0280000700010000500000001a2b3c4d5e00" + names16},
        {"LOGIN_OK connection 0", proof + "0280010000010000500000001a2b3c4d5e00" + names16},
        {"LOGIN_OK bad UTF-8 name", loginOk + "01ff" + std::string(30, '0')},
        {"LOGIN_OK channel count 17", loginOk + names16 + "11"},
        {"LOGIN_OK a byte after the channel count", loginOk + names16 + "0400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = Hex(c.hex);
        Message m;
        EXPECT_EQ(MessageCodec::Decode(c.type, b.data(), b.size(), &m), DecodeStatus::Malformed);
    }
    for (const auto& [name, hex] : loginOkCases) {
        SCOPED_TRACE(name);
        Bytes b = Hex(hex.c_str());
        Message m;
        EXPECT_EQ(MessageCodec::Decode(0x0003, b.data(), b.size(), &m), DecodeStatus::Malformed);
    }
    // The same body without a defect has to decode; otherwise the cases above could be failing for
    // some other reason.
    Bytes whole = Hex((loginOk + names16).c_str());
    Message m;
    EXPECT_EQ(MessageCodec::Decode(0x0003, whole.data(), whole.size(), &m), DecodeStatus::Ok);
    // A missing count reads as 0, which cannot be mistaken for a sent one, since 0 is refused on
    // the wire.
    EXPECT_EQ(std::get<LoginOk>(m).channels, 0);
    // The optional channel count: how many channels the unit has.
    Bytes counted = Hex((loginOk + names16 + "04").c_str());
    ASSERT_EQ(MessageCodec::Decode(0x0003, counted.data(), counted.size(), &m), DecodeStatus::Ok);
    EXPECT_EQ(std::get<LoginOk>(m).channels, 4);
    LoginOk four = ExampleLoginOk();
    // With channels unset the table's LOGIN_OK ends after the names. Setting it must add the byte
    // and survive the round trip.
    four.channels = 4;
    Bytes encoded;
    ASSERT_TRUE(MessageCodec::Encode(four, &encoded));
    ASSERT_EQ(MessageCodec::Decode(0x0003, encoded.data(), encoded.size(), &m), DecodeStatus::Ok);
    EXPECT_EQ(std::get<LoginOk>(m), four);
}

TEST(ServocCodec, UnknownTypesAreSkippedNotRejected) {
    Bytes b = Hex("0102");
    Message m;
    // 0x0009, 0x0108 and 0x0284 come right after the last type of their group in the table:
    // 0x0008, 0x0107 and 0x0283. The payload does not matter, because the type alone gives
    // Unknown.
    for (std::uint16_t type : {0x0000, 0x0009, 0x0108, 0x0284, 0x0999, 0xffff}) {
        EXPECT_EQ(MessageCodec::Decode(type, b.data(), b.size(), &m), DecodeStatus::Unknown);
    }
}

// The decoder is more lenient than the encoder, which refuses a text with a control character. The
// length 0c counts the 12 raw bytes; five of them go (1b, 09, 7f and the pair c2 85), which leaves
// 7 characters.
TEST(ServocCodec, ControlCharactersInDeviceTextsAreDropped) {
    // "1.2.3.4" with ESC, a tab, DEL and U+0085 mixed in.
    Bytes b = Hex("0c 1b 31 2e 32 09 2e 33 7f 2e c2 85 34");
    Message m;
    ASSERT_EQ(MessageCodec::Decode(Address::kType, b.data(), b.size(), &m), DecodeStatus::Ok);
    EXPECT_EQ(std::get<Address>(m).address, QStringLiteral("1.2.3.4"));

    // Four-byte characters survive as surrogate pairs.
    Bytes emoji = Hex("04 f0 9f 98 80");
    // f0 9f 98 80 is U+1F600, which does not fit in 16 bits, so QString holds it as two units.
    ASSERT_EQ(MessageCodec::Decode(Address::kType, emoji.data(), emoji.size(), &m),
              DecodeStatus::Ok);
    EXPECT_EQ(std::get<Address>(m).address, QString::fromUtf8("\xf0\x9f\x98\x80"));
}

}  // namespace
}  // namespace servoc
