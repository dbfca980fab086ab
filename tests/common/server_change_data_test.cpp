/*
 * Pins the 356-byte image that SERVERCHANGE_DATA is written to by Encode and read from by Decode.
 * One table of hand-written bytes serves both directions, so a mistake made alike in writing and
 * reading still shows, which a round trip alone would miss. Image lays such bytes over zeros, and
 * SameBytes reports where an encoded record departs from them. The remaining tests cover unfilled
 * fields, texts too long for their place, images of the wrong size and extreme numbers. They share
 * only constants and helpers, so their order does not matter.
 */
#include "common/ServerChangeData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// "01 02 ab" -> bytes.
QByteArray Hex(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// One run of bytes for Image: the offset counts from the start of the image, and the hex is in the
// spaced form that Hex takes.
struct FieldBytes {
    int offset;
    const char* hex;
};

// A 356-byte image: zeros, with the given bytes written at their offsets.
QByteArray Image(const std::vector<FieldBytes>& fields) {
    // The size follows from the last field: Memo starts at 144 and takes 210 bytes, which ends at
    // 354, and two bytes of padding bring the total to a multiple of four.
    QByteArray image(356, '\0');
    for (const auto& f : fields) {
        const QByteArray bytes = Hex(f.hex);
        // As many bytes are replaced as are put in, so the image keeps its length. A run must end
        // within the 356 bytes, or the array would grow.
        image.replace(f.offset, bytes.size(), bytes);
    }
    return image;
}

// Names the first differing byte, so a field at the wrong offset is plain.
::testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected) {
    // Sizes come first because the loop below indexes both arrays by the length of actual.
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << "size " << actual.size() << ", expected " << expected.size();
    }
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            // The mask matters where char is signed: without it a byte such as 0xbc would be
            // widened to 0xffffffbc in the message.
            return ::testing::AssertionFailure()
                   << "byte " << i << " is 0x" << std::hex
                   << (static_cast<unsigned>(actual[i]) & 0xFF) << ", expected 0x"
                   << (static_cast<unsigned>(expected[i]) & 0xFF);
        }
    }
    return ::testing::AssertionSuccess();
}

// The record that matches kModifiedServerBytes; change the two together. GroupName is left unset
// on purpose of comparison: its bytes from offset 12 stay zero in the table.
SERVERCHANGE_DATA ModifiedServer() {
    SERVERCHANGE_DATA r;
    r.Kind = 1;
    r.Action = 1;
    r.Index = 7;
    r.GroupIndex = 3;
    r.ServerIndex = 7;
    r.IP = "192.168.0.10";
    r.IPType = 1;
    r.MAC = "00:1A:2B:3C:4D:5E";
    r.Model = "8001";
    r.Name = QString::fromUtf8("서울 1");
    r.LoginID = "molva";
    r.LoginPW = "57193846";
    r.SWRUse = 1;
    r.Port = 7000;
    r.Right = 2;
    r.Type = 0;
    r.Memo = QString::fromUtf8("메모");
    return r;
}

// The same server, byte by byte, written out by hand.
const std::vector<FieldBytes> kModifiedServerBytes = {
    {0, "01 00 00 00"},                                          // Kind
    {4, "01 00 00 00"},                                          // Action
    {8, "07 00 00 00"},                                          // Index
    {36, "03 00 00 00"},                                         // GroupIndex
    {40, "07 00 00 00"},                                         // ServerIndex
    {44, "31 39 32 2e 31 36 38 2e 30 2e 31 30"},                 // IP "192.168.0.10"
    {60, "01 00 00 00"},                                         // IPType
    {64, "30 30 3a 31 41 3a 32 42 3a 33 43 3a 34 44 3a 35 45"},  // MAC
    {82, "38 30 30 31"},                                         // Model "8001"
    {87, "bc ad bf ef 20 31"},                                   // Name, CP949
    {102, "6d 6f 6c 76 61"},                                     // LoginID "molva"
    {119, "35 37 31 39 33 38 34 36"},                            // LoginPW
    {128, "01 00 00 00"},                                        // SWRUse
    {132, "58 1b 00 00"},                                        // Port 7000
    {136, "02 00 00 00"},                                        // Right
    {140, "00 00 00 00"},                                        // Type
    {144, "b8 de b8 f0"},                                        // Memo, CP949
};

// Numbers are stored low byte first: port 7000 is 0x1b58 and stands as 58 1b 00 00. The comparison
// covers the whole image, so the padding and the unused ends of the texts must be zero too.
TEST(ServerChangeData, EncodesEveryFieldAtItsOffset) {
    EXPECT_TRUE(SameBytes(ModifiedServer().Encode(), Image(kModifiedServerBytes)));
}

TEST(ServerChangeData, DecodesHandWrittenBytes) {
    const auto r = SERVERCHANGE_DATA::Decode(Image(kModifiedServerBytes));
    // Stops the test here if decoding failed, since reading through an empty optional is
    // undefined.
    ASSERT_TRUE(r.has_value());
    const SERVERCHANGE_DATA want = ModifiedServer();
    EXPECT_EQ(r->Kind, want.Kind);
    EXPECT_EQ(r->Action, want.Action);
    EXPECT_EQ(r->Index, want.Index);
    EXPECT_EQ(r->GroupName, QString());
    EXPECT_EQ(r->GroupIndex, want.GroupIndex);
    EXPECT_EQ(r->ServerIndex, want.ServerIndex);
    EXPECT_EQ(r->IP, want.IP);
    EXPECT_EQ(r->IPType, want.IPType);
    EXPECT_EQ(r->MAC, want.MAC);
    EXPECT_EQ(r->Model, want.Model);
    EXPECT_EQ(r->Name, want.Name);
    EXPECT_EQ(r->LoginID, want.LoginID);
    EXPECT_EQ(r->LoginPW, want.LoginPW);
    EXPECT_EQ(r->SWRUse, want.SWRUse);
    EXPECT_EQ(r->Port, want.Port);
    EXPECT_EQ(r->Right, want.Right);
    EXPECT_EQ(r->Type, want.Type);
    EXPECT_EQ(r->Memo, want.Memo);
}

// A notice that fills nothing beyond kind, action and index (a deletion, or a
// group) carries -1 in every number and zeros in every text.
TEST(ServerChangeData, UnfilledNumbersAreMinusOne) {
    // Only these four fields are set, so each ff ff ff ff expected below comes from the record's
    // own initial values.
    SERVERCHANGE_DATA r;
    r.Kind = 0;
    r.Action = 1;
    r.Index = 5;
    r.GroupName = QString::fromUtf8("본사");
    const QByteArray expected = Image({
        {0, "00 00 00 00"},
        {4, "01 00 00 00"},
        {8, "05 00 00 00"},
        {12, "ba bb bb e7"},   // GroupName, CP949
        {36, "ff ff ff ff"},   // GroupIndex
        {40, "ff ff ff ff"},   // ServerIndex
        {60, "ff ff ff ff"},   // IPType
        {128, "ff ff ff ff"},  // SWRUse
        {132, "ff ff ff ff"},  // Port
        {136, "ff ff ff ff"},  // Right
        {140, "ff ff ff ff"},  // Type
    });
    EXPECT_TRUE(SameBytes(r.Encode(), expected));

    // A deletion names its server by Index alone. This half goes through Encode and Decode, to
    // show that the -1 values and empty texts also survive the reading side.
    SERVERCHANGE_DATA deleted;
    deleted.Kind = 1;
    deleted.Action = 2;
    deleted.Index = 9;
    const auto back = SERVERCHANGE_DATA::Decode(deleted.Encode());
    ASSERT_TRUE(back.has_value());
    for (const std::int32_t v : {back->GroupIndex, back->ServerIndex, back->IPType, back->SWRUse,
                                 back->Port, back->Right, back->Type}) {
        EXPECT_EQ(v, -1);
    }
    for (const QString& t : {back->GroupName, back->IP, back->MAC, back->Model, back->Name,
                             back->LoginID, back->LoginPW, back->Memo}) {
        EXPECT_TRUE(t.isEmpty());
    }
}

// Each text keeps its closing zero: at most size - 1 bytes, and a two-byte
// character that would not fit whole is dropped, never cut in half.
TEST(ServerChangeData, TextsAreCutToFieldSizeMinusOneAtACharacterBoundary) {
    // The member pointer lets one loop set and read back a different text field in each row. The
    // size includes the closing zero, so a size of 15 leaves room for 14 bytes.
    struct Case {
        const char* what;
        QString SERVERCHANGE_DATA::*field;
        int offset;
        int size;
        QString text;
        QString kept;
    };
    const QString korean7 = QString::fromUtf8("한글이름입니다");  // 14 bytes
    const QString memo250(250, QChar('m'));
    // Korean characters take two bytes in CP949. "A" and seven of them need 15 bytes where 14 fit:
    // after six the text is 13 bytes long, and the seventh would need places 14 and 15, so it is
    // dropped whole. The group name has 11 characters, or 22 bytes, for 20 places and keeps ten.
    const std::vector<Case> cases = {
        {"name of 14 bytes fits", &SERVERCHANGE_DATA::Name, 87, 15, korean7, korean7},
        {"name: a lead byte would land on the last place", &SERVERCHANGE_DATA::Name, 87, 15,
         "A" + korean7, "A" + korean7.left(6)},
        {"group name of 11 Korean characters", &SERVERCHANGE_DATA::GroupName, 12, 21,
         korean7 + QString::fromUtf8("그룹이다"), korean7 + QString::fromUtf8("그룹이")},
        {"account of 8", &SERVERCHANGE_DATA::LoginID, 102, 17, "abcdefgh", "abcdefgh"},
        {"password of 8", &SERVERCHANGE_DATA::LoginPW, 119, 9, "12345678", "12345678"},
        {"password of 9", &SERVERCHANGE_DATA::LoginPW, 119, 9, "123456789", "12345678"},
        {"MAC of 17", &SERVERCHANGE_DATA::MAC, 64, 18, "AA:BB:CC:DD:EE:FF", "AA:BB:CC:DD:EE:FF"},
        {"model of 5", &SERVERCHANGE_DATA::Model, 82, 5, "FF001", "FF00"},
        {"IP of 16", &SERVERCHANGE_DATA::IP, 44, 16, "255.255.255.2550", "255.255.255.255"},
        {"memo of 250", &SERVERCHANGE_DATA::Memo, 144, 210, memo250, memo250.left(209)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SERVERCHANGE_DATA r;
        r.*c.field = c.text;
        const QByteArray bytes = r.Encode();
        // Must hold before the indexing below, which reaches up to byte 353 for the memo.
        ASSERT_EQ(bytes.size(), 356);
        // The field's last byte is the closing zero; the next field starts
        // untouched (zero text, or the -1 of a number).
        EXPECT_EQ(bytes[c.offset + c.size - 1], '\0');
        const auto back = SERVERCHANGE_DATA::Decode(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ((*back).*c.field, c.kept);
    }
}

// Whatever a sender puts in a field, the reader stops at the field's end: a
// name with no zero byte does not run on into the account after it.
TEST(ServerChangeData, DecodingNeverReadsPastAField) {
    // The name fills bytes 87 to 101 completely and the account starts at 102, so only the field's
    // size can end it. The ee bytes lie directly behind GroupName, which ends at 32, and behind
    // Memo, which ends at 353; neither text may pick them up.
    QByteArray image = Image({{87, "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41"},  // 15 x 'A'
                              {102, "62 6f 62"},                                     // "bob"
                              {33, "ee ee ee"},                                      // padding
                              {354, "ee ee"}});
    const auto r = SERVERCHANGE_DATA::Decode(image);
    ASSERT_TRUE(r.has_value());
    // One character more than Encode would write into this field: the reader accepts a full field
    // without a closing zero.
    EXPECT_EQ(r->Name, QString(15, QChar('A')));
    EXPECT_EQ(r->LoginID, "bob");
    EXPECT_EQ(r->GroupName, QString());
    // Zero and not -1: Decode takes the number from the image, and -1 is only what an unfilled
    // record starts with. The padding just before offset 36 must not leak in either.
    EXPECT_EQ(r->GroupIndex, 0);
    EXPECT_EQ(r->Memo, QString());
}

TEST(ServerChangeData, OnlyExactly356BytesDecode) {
    const QByteArray good = ModifiedServer().Encode();
    EXPECT_TRUE(SERVERCHANGE_DATA::Decode(good).has_value());
    // One byte to either side of the right size, nearly nothing, and two images' worth. The longer
    // ones begin with a complete valid image, so it is the size alone that gets them refused.
    for (const int size : {0, 1, 355, 357, 712}) {
        SCOPED_TRACE(size);
        QByteArray other = good;
        other.resize(size, '\0');
        EXPECT_FALSE(SERVERCHANGE_DATA::Decode(other).has_value());
    }
    // The length is right here, so the null pointer itself has to be noticed before anything is
    // read.
    EXPECT_FALSE(SERVERCHANGE_DATA::Decode(nullptr, 356).has_value());
}

TEST(ServerChangeData, NegativeAndExtremeNumbersRoundTrip) {
    SERVERCHANGE_DATA r;
    r.Kind = INT32_MIN;
    r.Action = INT32_MAX;
    r.Index = -2;
    // Fits a signed 32-bit field as ff ff 00 00; passing through a signed 16-bit value on the way
    // would turn it into -1.
    r.Port = 65535;
    const QByteArray bytes = r.Encode();
    // Checks the raw bytes as well as the round trip: two's complement, low byte first, so -2 is
    // fe ff ff ff and the sign bit of INT32_MIN lands in the fourth byte.
    EXPECT_EQ(bytes.mid(0, 12), Hex("00 00 00 80 ff ff ff 7f fe ff ff ff"));
    const auto back = SERVERCHANGE_DATA::Decode(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Kind, INT32_MIN);
    EXPECT_EQ(back->Action, INT32_MAX);
    EXPECT_EQ(back->Index, -2);
    EXPECT_EQ(back->Port, 65535);
}

}  // namespace
