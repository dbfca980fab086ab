// The .kvx byte layout against hand-written hex, and the names and texts made
// from a file's start time.
#include "livewnd/record/RecFile.h"
#include "rec_fixture.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <string>

using namespace livewnd;

namespace {

// Pins down the bytes of the .kvx header and index entry, and the names, texts and slot numbers
// derived from a time. Encoded structs are turned into hex and compared with literals before being
// decoded again, so the same mistake in encoder and decoder cannot cancel out. The test of names
// and seconds switches to UTC first because those values follow local time.
std::string Hex(const std::uint8_t* p, std::size_t n) {
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        // The width of two keeps leading zeros, so byte 0x0a prints as "0a" and each byte takes
        // exactly two characters.
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        s += buf;
    }
    return s;
}

TEST(RecFileLayout, HeaderMatchesHandWrittenHex) {
    RecFileHeader h;
    h.serverIndex = 0x1234;
    h.channel = 3;
    const char name[] = "Gate Camera 1234";  // fills all 16 bytes, no terminator
    for (int i = 0; i < 16; ++i) {
        h.cameraName[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(name[i]);
    }
    // The map counts bits from the top: second s sits in byte s / 8 at bit 7 - s % 8. Second 9
    // therefore sets 0x40 in byte 1. Ten minutes are 600 bits, or 75 bytes.
    h.MarkSecond(0);    // byte 0, bit 7
    h.MarkSecond(9);    // byte 1, bit 6
    h.MarkSecond(599);  // byte 74, bit 0
    // Distinct bytes make a wrong byte order visible.
    h.indexOffset = 0x000A0B0C;
    std::uint8_t raw[kRecHeaderSize];
    EncodeRecFileHeader(h, raw);
    // The parts add up to 4 + 2 + 1 + 1 + 16 + 75 + 1 + 4 = 104 bytes. The 72 zero bytes are map
    // bytes 2 to 73, between the marked ones.
    const std::string expect =
        "4b565852"  // "KVXR"
        "3412"      // server index
        "03"
        "00"  // channel, reserved
        "476174652043616d657261203132333"
        "4"  // "Gate Camera 1234"
        "8040" +
        std::string(2 * 72, '0') +
        "01"         // second map, 75 bytes
        "00"         // reserved
        "0c0b0a00";  // index offset
    EXPECT_EQ(Hex(raw, sizeof raw), expect);
    const RecFileHeader back = DecodeRecFileHeader(raw);
    EXPECT_TRUE(back.HasMagic());
    EXPECT_EQ(back.serverIndex, 0x1234);
    EXPECT_EQ(back.cameraName, h.cameraName);
    EXPECT_TRUE(back.IsSecondMarked(9));
    // Second 8 shares its byte with second 9, so a test of the whole byte would fail here.
    EXPECT_FALSE(back.IsSecondMarked(8));
    EXPECT_EQ(back.indexOffset, 0x000A0B0Cu);
}

TEST(RecFileLayout, IndexEntryMatchesHandWrittenHex) {
    RecIndexEntry e;
    // 0x68 is 104, the first byte after the header.
    e.offset = 0x00000068;
    e.length = 0x00001F40;
    e.flags = 0x01;
    e.format = 0x5E;
    e.sinceKey = 7;
    std::uint8_t raw[kRecIndexEntrySize];
    EncodeRecIndexEntry(e, raw);
    // Twelve bytes, low byte first: offset and length take four each, flags and format one each,
    // sinceKey two.
    EXPECT_EQ(Hex(raw, sizeof raw), "68000000401f0000015e0700");
    const RecIndexEntry back = DecodeRecIndexEntry(raw);
    EXPECT_EQ(back.offset, 0x68u);
    EXPECT_EQ(back.length, 0x1F40u);
    EXPECT_EQ(back.sinceKey, 7);
}

TEST(RecFileNames, FileNameTextsAndSecondsFollowLocalTime) {
    rectest::UseUtc();
    const std::time_t t = rectest::Utc(2006, 5, 12, 14, 37, 10);
    // The minutes round down to the ten-minute slot, so 14:37:10 is named 14-30.
    EXPECT_EQ(RecordFileName(QStringLiteral("/rec"), QStringLiteral("Gate"), 3, t),
              QStringLiteral("/rec/Gate CH03 06-05-12 14-30 Live.kvx"));
    EXPECT_EQ(RecordFolderFor(QStringLiteral("/rec"), QStringLiteral("Gate"), true),
              QStringLiteral("/rec/Gate"));
    EXPECT_EQ(RecordFolderFor(QStringLiteral("/rec"), QStringLiteral("Gate"), false),
              QStringLiteral("/rec"));
    const RecordFileTexts texts = MakeRecordFileTexts(t, QStringLiteral("/rec/x.kvx"));
    EXPECT_EQ(texts.startDate, QStringLiteral("20060512"));
    EXPECT_EQ(texts.startTime, QStringLiteral("1430"));
    EXPECT_EQ(texts.recordData, QStringLiteral("00"));
    EXPECT_EQ(texts.isEvent, QStringLiteral("00000"));
    EXPECT_EQ(texts.recordPath, QStringLiteral("/rec/x.kvx"));
    // Counted from the start of the slot, 14:30:00, which gives 430.
    EXPECT_EQ(SlotSecond(t), 7 * 60 + 10);
    // The key holds through 14:39:59 and changes at 14:40:00. The same minute in another hour or
    // on another day must differ too.
    EXPECT_EQ(SlotKey(t), SlotKey(rectest::Utc(2006, 5, 12, 14, 39, 59)));
    EXPECT_NE(SlotKey(t), SlotKey(rectest::Utc(2006, 5, 12, 14, 40, 0)));
    EXPECT_NE(SlotKey(t), SlotKey(rectest::Utc(2006, 5, 12, 15, 37, 10)));
    EXPECT_NE(SlotKey(t), SlotKey(rectest::Utc(2006, 5, 13, 14, 37, 10)));
}

TEST(RecFileNames, NamesFromDevicesCannotLeaveTheFolder) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Gate", "Gate"},
        {"../../etc", ".._.._etc"},
        {"..", "__"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"tab\there", "tab_here"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // A name of just ".." would mean the parent folder, so its dots are replaced. Dots within
        // a longer name may stay once the separators are gone.
        EXPECT_EQ(CleanPathComponent(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
    EXPECT_EQ(RecordFileName(QStringLiteral("/rec"), QStringLiteral("../x"), 1,
                             rectest::Utc(2006, 5, 12, 14, 0, 0)),
              QStringLiteral("/rec/.._x CH01 06-05-12 14-00 Live.kvx"));
}

TEST(RecFileNames, SearchTimeStepsWholeSlotsOfTheDay) {
    struct Case {
        const char* in;
        int steps;
        const char* out;
    } cases[] = {
        {"1430", 1, "1440"},  {"1450", 1, "1500"}, {"2350", 1, "2400"},  {"1400", -1, "1350"},
        {"0000", -1, "0000"}, {"1437", 0, "1437"}, {"0010", -2, "0010"}, {"1200", 6, "1300"},
    };
    for (const Case& c : cases) {
        // A step is ten minutes and carries into the hour: "1450" becomes "1500". "2400" is
        // allowed as the end of the day. A move past the start is dropped whole, not cut short, so
        // "0010" with -2 stays "0010". Zero steps leave "1437" unrounded.
        EXPECT_EQ(SearchTimeChange(QString::fromLatin1(c.in), c.steps), QString::fromLatin1(c.out))
            << c.in << " " << c.steps;
    }
}

}  // namespace
