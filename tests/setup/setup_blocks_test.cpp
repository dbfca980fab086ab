// The setup blocks: every block comes back byte for byte when nothing was
// changed (values outside the lists included), and each page action changes
// exactly the bytes it names.
#include "manager/setup/CommSetupBlock.h"
#include "manager/setup/EventSetupBlock.h"
#include "manager/setup/RecordSetupBlock.h"
#include "manager/setup/ScreenSetupBlock.h"
#include "manager/setup/SystemSetupBlock.h"
#include "manager/setup/WebInfoBlock.h"

#include "platform/cp949.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The generator is seeded by the caller and mt19937 gives the same sequence everywhere, so a seed
// named in a failure rebuilds the same block.
QByteArray Random(int size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    QByteArray b(size, '\0');
    for (char& c : b) {
        c = static_cast<char>(rng() & 0xFF);
    }
    return b;
}

// Offsets where two blocks of one length differ, with the new byte.
std::map<int, int> Diff(const QByteArray& before, const QByteArray& after) {
    std::map<int, int> d;
    EXPECT_EQ(before.size(), after.size());
    // A failed size check above does not stop the function, so the loop runs to the shorter length
    // and never reads past either block.
    for (int i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i]) {
            // The cast goes through an unsigned byte, so 200 is recorded as 200 and not as -56.
            // The expected maps hold values from 0 to 255 and would not match otherwise.
            d[i] = static_cast<std::uint8_t>(after[i]);
        }
    }
    return d;
}

// What an untouched block of the two link pages goes back as: the fields
// the link leaves no use for are zeros (the addresses under DHCP with
// Ethernet on the Communication page; on the Basic page the addresses under
// DHCP and the xDSL account unless xDSL is chosen); the rest as it came.
QByteArray CommAsSent(QByteArray b) {
    // Byte 0 is the link type (1 is xDSL) and byte 63 is DHCP. The 64 bytes from 69 to 132 are
    // four addresses of 16 bytes, each octet stored as a 32-bit integer. Under xDSL they are kept
    // even when the DHCP byte is 1.
    if (b[0] != 1 && b[63] == 1) {
        b.replace(69, 64, QByteArray(64, '\0'));
    }
    return b;
}

QByteArray WebAsSent(QByteArray b) {
    // Byte 91 is the link type here, and 94 to 135 hold the xDSL account: one field of 31 bytes
    // and one of 11 that starts at 125.
    if (b[91] != 1) {
        b.replace(94, 31 + 11, QByteArray(31 + 11, '\0'));
    }
    // Unlike the Communication page, DHCP clears the address bytes 69 to 84 whatever the link type
    // is. The two ranges do not overlap, so the order of the two steps does not matter.
    if (b[92] == 1) {
        b.replace(69, 16, QByteArray(16, '\0'));
    }
    return b;
}

TEST(SetupBlocksTest, UntouchedBlocksComeBackAsTheyCame) {
    // Random bytes put most fields outside their lists and texts out of
    // CP949; none of that may change a byte on the way back.
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        for (int size : {ScreenSetupBlock::kSize, ScreenSetupBlock::kWideSize}) {
            ScreenSetupBlock screen;
            const QByteArray in = Random(size, seed);
            // Odd seeds load as model 0x8003 and even ones as 0x8002, so both block sizes are
            // tried with both models.
            ASSERT_TRUE(screen.Load(in, seed % 2 ? 0x8003 : 0x8002));
            EXPECT_EQ(screen.Encode(), in);
        }
        EventSetupBlock event;
        QByteArray in = Random(EventSetupBlock::kSize, seed);
        ASSERT_TRUE(event.Load(in, 0x8002));
        EXPECT_EQ(event.Encode(), in);

        CommSetupBlock comm;
        in = Random(CommSetupBlock::kSize, seed);
        ASSERT_TRUE(comm.Load(in));
        EXPECT_EQ(comm.Encode(), CommAsSent(in));

        SystemSetupBlock system;
        in = Random(SystemSetupBlock::kSize, seed);
        ASSERT_TRUE(system.Load(in, 0x8001));
        EXPECT_EQ(system.Encode(), in);

        WebInfoBlock web;
        in = Random(WebInfoBlock::kSize, seed);
        ASSERT_TRUE(web.Load(in, 0x2002));
        EXPECT_EQ(web.Encode(), WebAsSent(in));
        // The save step adds only the code and the (empty) admin fields.
        in = WebAsSent(in);
        std::map<int, int> expected;
        // Bytes 10 to 43 hold the admin ID and password, and no SetAdmin call was made, so they go
        // out as zeros. Diff lists changed bytes alone, so a random byte that already was zero
        // must be left out of the expectation; byte 8 is handled the same way below.
        for (int o = 10; o < 44; ++o) {
            if (in[o] != 0) {
                expected[o] = 0;
            }
        }
        if (in[8] != 2) {
            expected[8] = 2;
        }
        EXPECT_EQ(Diff(in, web.SaveBlock()), expected);
    }
}

TEST(SetupBlocksTest, BlocksOfAnotherLengthAreRefused) {
    ScreenSetupBlock screen;
    EventSetupBlock event;
    CommSetupBlock comm;
    SystemSetupBlock system;
    WebInfoBlock web;
    RecordSetupBlock record;
    // The sizes lie one below and one above each exact block length: 142, 224, 334, 621, 877 and
    // 1661. For the record block 558 is a minimum and not an exact length, so 557 is refused while
    // 620 and longer are taken.
    for (int size : {0, 1, 141, 143, 223, 225, 333, 335, 557, 620, 622, 876, 878, 1660, 1662}) {
        const QByteArray b(size, '\x01');
        // Neither 621 nor 877 is in the list, so this comes out false for each size tried here.
        // The accepted lengths are covered by the tests that load real blocks.
        EXPECT_EQ(screen.Load(b, 0x8002), size == 621 || size == 877) << size;
        EXPECT_FALSE(event.Load(b, 0x8002)) << size;
        EXPECT_FALSE(comm.Load(b)) << size;
        EXPECT_FALSE(system.Load(b, 0x8002)) << size;
        EXPECT_FALSE(web.Load(b, 0x2001)) << size;
        EXPECT_EQ(record.LoadFirst(b), size >= 558) << size;
    }
}

// A block of zeros but for a few bytes, so a change shows where it lands.
QByteArray Block(int size, std::initializer_list<std::pair<int, int>> bytes = {}) {
    QByteArray b(size, '\0');
    for (auto [o, v] : bytes) {
        b[o] = static_cast<char>(v);
    }
    return b;
}

// Goes through UTF-8 so that Korean literals in the source become the bytes the block stores, two
// for each Hangul syllable.
QByteArray Cp949(const char* utf8) {
    return platform::ToCp949(QString::fromUtf8(utf8));
}

// One row of the action table. Diff(before, run()) must equal changed exactly, so a byte written
// by mistake fails the row just as a missing one does.
struct ActionCase {
    const char* name;
    // Runs inside the loop at the end of the test, not while the table is built, so failures
    // inside it carry the case name. The lambdas refer to local blocks of the test, which must
    // outlive the table.
    std::function<QByteArray()> run;  // gives the encoded block
    QByteArray before;
    // Offset to new byte. An offset whose new value equals the old one must not be listed, and an
    // empty map means the block comes back unchanged.
    std::map<int, int> changed;
};

TEST(SetupBlocksTest, EachActionChangesTheBytesItNames) {
    std::map<int, int> dwellAll, dwellAll13, dhcpZero, title12, alias20, wide8, adminId;
    // The dwell table is one byte per entry from 242 on: 24 entries reach 265, and the 13 of model
    // 0x8003 end at 254.
    for (int k = 0; k < 24; ++k) {
        dwellAll[242 + k] = 5;
        if (k < 13) {
            dwellAll13[242 + k] = 5;
        }
    }
    const QByteArray commDhcp = [] {
        QByteArray b = Block(334, {{0, 0}, {63, 0}});
        // Each address byte is filled with its own offset, which is never zero in this range. A
        // byte that was zero beforehand would not show up in Diff when DHCP clears it.
        for (int o = 69; o < 133; ++o) {
            b[o] = static_cast<char>(o);
        }
        return b;
    }();
    dhcpZero[63] = 1;
    for (int o = 69; o < 133; ++o) {
        dhcpZero[o] = 0;
    }
    for (int o = 0; o < 12; ++o) {
        // Titles are 12 bytes each from offset 1, so channel 2 takes 13 to 24.
        title12[1 + 12 + o] = 'A' + o;  // channel 2, no terminator
    }
    for (int o = 0; o < 20; ++o) {
        // The alias occupies 122 to 141, the last 20 bytes of the 142-byte block, so one byte too
        // many would run off its end.
        alias20[122 + o] = 'a' + o;
    }
    for (int u = 0; u < 8; ++u) {
        // Wide titles follow the 621-byte part, 16 bytes per channel, two bytes per character with
        // the low byte first. Channel 4 starts at 621 + 48 = 669, and the high bytes stay zero, so
        // just 669, 671 and so on to 683 change.
        wide8[621 + 16 * 3 + 2 * u] = '0' + u;  // channel 4: "0123456789" cut to 8
    }
    for (int o = 0; o < 16; ++o) {
        adminId[10 + o] = 'A' + o;
    }
    adminId[8] = 2;

    // The Z stands at 25, directly behind channel 2's field. A terminator written after a full
    // 12-byte title would overwrite it and show up as an extra difference.
    const QByteArray screen621 = Block(621, {{13 + 12, 'Z'}});  // channel 3's title
    const QByteArray screen877 = Block(877);
    const QByteArray event = Block(1661, {{455, 1}});
    const QByteArray comm = Block(334, {{231, 0}, {133, 1}, {138, 0}});
    const QByteArray comm257 = [] {
        QByteArray b = Block(334);
        // The octet is a little-endian 32-bit integer: bytes 1, 1, 0, 0 make 1 + 256 = 257.
        b[69] = 1;  // 257: shown as 1
        b[70] = 1;
        return b;
    }();
    const QByteArray system = Block(142, {{142 - 1, 7}});
    const QByteArray web = Block(224, {{157, 255}, {136, 2}});
    QByteArray webAddr = web;
    std::map<int, int> webDhcpZero = {{92, 1}};
    for (int o = 69; o < 85; ++o) {
        webAddr[o] = 7;
        webDhcpZero[o] = 0;
    }

    const ActionCase cases[] = {
        {"dwell ALL then 5 sets every entry",
         [&] {
             ScreenSetupBlock s;
             s.Load(screen621, 0x8002);
             // Entries() is one past the last entry's index and stands for ALL, so the value goes
             // to each entry of the model.
             s.SetDwell(s.Entries(), 5);
             return s.Encode();
         },
         screen621, dwellAll},
        {"dwell ALL on model 0x8003 sets its 13 entries",
         [&] {
             ScreenSetupBlock s;
             s.Load(screen621, 0x8003);
             s.SetDwell(13, 5);
             return s.Encode();
         },
         screen621, dwellAll13},
        {"a 12-byte title fills its field without a terminator",
         [&] {
             ScreenSetupBlock s;
             s.Load(screen621, 0x8002);
             EXPECT_EQ(s.SetTitle(1, "ABCDEFGHIJKL"), "ABCDEFGHIJKL");
             return s.Encode();
         },
         screen621, title12},
        {"a 14-byte title is cut to 12 at a character boundary",
         [&] {
             ScreenSetupBlock s;
             s.Load(screen621, 0x8002);
             // "A" and six two-byte characters: 13 bytes; the last one goes.
             EXPECT_EQ(s.SetTitle(0, QString::fromUtf8("A가나다라마바")).size(), 6);
             return s.Encode();
         },
         screen621,
         [] {
             // Five two-byte characters and the A make 11 bytes, at offsets 1 to 11. Byte 12 stays
             // zero because half a character is not stored.
             std::map<int, int> d;
             const QByteArray t = Cp949("A가나다라마");
             for (int i = 0; i < t.size(); ++i) {
                 d[1 + i] = static_cast<std::uint8_t>(t[i]);
             }
             return d;
         }()},
        {"a 10-character wide title is stored as its first 8",
         [&] {
             ScreenSetupBlock s;
             s.Load(screen877, 0x8002);
             EXPECT_EQ(s.SetTitle(3, "0123456789"), "01234567");
             return s.Encode();
         },
         screen877, wide8},
        {"brightness of channel 16",
         [&] {
             ScreenSetupBlock s;
             s.Load(screen621, 0x8002);
             // The value comes before the index in SetValue: 14 is the brightness and 15 the index
             // of channel 16. Swapping them would still compile.
             s.Model().SetValue(ScreenSetupBlock::kBrightness, 14, 15);
             return s.Encode();
         },
         screen621,
         {{208, 14}}},
        {"sensor ALL then NC sets byte 474",
         [&] {
             EventSetupBlock e;
             e.Load(event, 0x8002);
             // The channel count used as an index picks the ALL slot behind the channels. Its
             // place therefore moves with the model: byte 474 on 0x8002 and 467 on 0x8003.
             e.Model().SetValue(EventSetupBlock::kSensorType, 1, e.Channels());
             return e.Encode();
         },
         event,
         {{474, 1}}},
        {"sensor ALL then NC on model 0x8003 sets byte 467",
         [&] {
             EventSetupBlock e;
             e.Load(event, 0x8003);
             e.Model().SetValue(EventSetupBlock::kSensorType, 1, e.Channels());
             return e.Encode();
         },
         event,
         {{467, 1}}},
        {"max time byte 1 untouched stays 1",
         [&] {
             EventSetupBlock e;
             e.Load(event, 0x8002);
             // Byte 455 holds 1, which matches no item of the max time list. Changing the buzzer
             // proves that an edit elsewhere does not pull that value into the list.
             e.Model().SetValue(EventSetupBlock::kBuzzer, 1);
             return e.Encode();
         },
         event,
         {{452, 1}}},
        {"max time ALWAYS is 99",
         [&] {
             EventSetupBlock e;
             e.Load(event, 0x8002);
             e.Model().SetValue(EventSetupBlock::kMaxTime, EventSetupBlock::MaxTimeValue(0));
             return e.Encode();
         },
         event,
         {{455, 99}}},
        {"relay 4 power",
         [&] {
             EventSetupBlock e;
             e.Load(event, 0x8002);
             e.Model().SetValue(EventSetupBlock::kRelayPower, 1, 3);
             return e.Encode();
         },
         event,
         {{1091, 1}}},
        {"RS 422/485, PORT B, 19200 sets byte 140 only",
         [&] {
             CommSetupBlock c;
             c.Load(comm);
             // SetSerialValue writes to the settings currently selected, so view and port are
             // chosen first. With no such calls, as in the next case, the value lands in the RS
             // 232 bytes.
             c.SetSerialView(CommSetupBlock::kRs422);
             c.SetSerialPort(1);
             c.SetSerialValue(CommSetupBlock::kBaud, 3);
             return c.Encode();
         },
         comm,
         {{140, 3}}},
        {"RS 232 stop bit 2",
         [&] {
             CommSetupBlock c;
             c.Load(comm);
             c.SetSerialValue(CommSetupBlock::kStopBit, 1);
             return c.Encode();
         },
         comm,
         {{136, 1}}},
        {"DHCP ON zeroes the four addresses",
         [&] {
             CommSetupBlock c;
             c.Load(commDhcp);
             c.SetDhcp(1);
             return c.Encode();
         },
         commDhcp, dhcpZero},
        {"e-mail OFF leaves its fields untouched",
         [&] {
             CommSetupBlock c;
             c.Load(comm);
             // Byte 231 is 0, so e-mail is off. The model accepts both texts but Encode leaves
             // their bytes as they were received.
             c.Model().SetText(CommSetupBlock::kMailTo, "someone@example.org");
             c.Model().SetText(CommSetupBlock::kSmtpPassword, "secret");
             return c.Encode();
         },
         comm,
         {}},
        {"e-mail ON writes the recipient",
         [&] {
             CommSetupBlock c;
             c.Load(comm);
             c.Model().SetValue(CommSetupBlock::kMail, 1);
             c.Model().SetText(CommSetupBlock::kMailTo, "ab");
             return c.Encode();
         },
         comm,
         {{231, 1}, {232, 'a'}, {233, 'b'}}},
        {"octet 257 untouched stays 257",
         [&] {
             CommSetupBlock c;
             c.Load(comm257);
             // 257 is 0x0101, and its low byte is the 1 that is shown. Reading it must not store
             // that 1 back.
             EXPECT_EQ(c.Model().Value(CommSetupBlock::kIp, 0) & 0xFF, 1);
             // 8000 is 0x1F40 and is stored low byte first: 0x40 at 64 and 0x1F at 65.
             c.Model().SetValue(CommSetupBlock::kPort, 8000);
             return c.Encode();
         },
         comm257,
         {{64, 0x40}, {65, 0x1F}}},
        {"octet set to 10 writes its 32-bit integer",
         [&] {
             CommSetupBlock c;
             c.Load(comm257);
             // The whole integer is rewritten, so byte 70 drops from 1 to 0 together with the new
             // 10 at 69. Writing just the low byte would leave 266.
             c.Model().SetValue(CommSetupBlock::kIp, 10, 0);
             return c.Encode();
         },
         comm257,
         {{69, 10}, {70, 0}}},
        {"xDSL account written only while xDSL is chosen",
         [&] {
             CommSetupBlock c;
             c.Load(comm);
             c.Model().SetValue(CommSetupBlock::kLinkType, 1);
             c.Model().SetText(CommSetupBlock::kDslId, "u");
             c.SetDhcp(1);  // hidden with xDSL: left as it was
             return c.Encode();
         },
         comm,
         {{0, 1}, {1, 'u'}}},
        {"a 20-byte alias fills its field",
         [&] {
             SystemSetupBlock s;
             s.Load(system, 0x8002);
             EXPECT_EQ(s.SetAlias("abcdefghijklmnopqrstuvwxyz"), "abcdefghijklmnopqrst");
             return s.Encode();
         },
         system, alias20},
        {"camera ID and PTZ protocol of channel 9",
         [&] {
             SystemSetupBlock s;
             s.Load(system, 0x8003);
             // Index 8 is channel 9. It reaches byte 64 in the camera ID table and 81 in the PTZ
             // protocol table.
             s.Model().SetValue(SystemSetupBlock::kCameraId, 200, 8);
             s.Model().SetValue(SystemSetupBlock::kPtzProtocol, 5, 8);
             return s.Encode();
         },
         system,
         {{64, 200}, {81, 5}}},
        {"bitrate 255 untouched stays; Very low is 4",
         [&] {
             WebInfoBlock w;
             w.Load(web, 0x2001);
             EXPECT_EQ(WebInfoBlock::BitrateItem(255), 0);
             // Item 5 is Very low and its value is 4, since item 0 is taken by 255 and the rest
             // are shifted by one.
             w.Model().SetValue(WebInfoBlock::kBitrate, WebInfoBlock::BitrateValue(5), 0);
             return w.Encode();
         },
         web,
         {{157, 4}}},
        {"the save step sets byte 8 to 2 and a 16-character admin ID",
         [&] {
             WebInfoBlock w;
             w.Load(web, 0x2001);
             // Sixteen characters fill the ID field from 10 to 25 with no terminator. SaveBlock is
             // called in place of Encode because it is the step that adds the admin fields and the
             // code in byte 8.
             w.SetAdmin("ABCDEFGHIJKLMNOP", "");
             return w.SaveBlock();
         },
         web, adminId},
        {"DHCP ON on the Basic page zeroes 69-84",
         [&] {
             WebInfoBlock w;
             w.Load(webAddr, 0x2001);
             w.SetDhcp(1);
             return w.Encode();
         },
         webAddr, webDhcpZero},
        {"xDSL and back to Ethernet clears the xDSL account",
         [&] {
             WebInfoBlock w;
             QByteArray b = web;
             // Marks the first byte of both account fields. The row's before block has neither
             // mark, so the empty map also proves that going back to Ethernet removed them.
             b[94] = 'x';
             b[125] = 'y';
             w.Load(b, 0x2001);
             w.SetNetType(1);
             w.SetNetType(0);
             QByteArray out = w.Encode();
             EXPECT_EQ(out[94], 0);
             EXPECT_EQ(out[125], 0);
             out[94] = 0;
             return out;
         },
         web,
         {}},
        {"only channel 1's title on a 0x2002",
         [&] {
             WebInfoBlock w;
             w.Load(web, 0x2002);
             EXPECT_EQ(w.Channels(), 4);
             w.Model().SetText(WebInfoBlock::kTitle, "Gate", 0);
             return w.Encode();
         },
         web,
         {{139, 'G'}, {140, 'a'}, {141, 't'}, {142, 'e'}}},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Diff(c.before, c.run()), c.changed);
    }
}

TEST(SetupBlocksTest, LinkFieldsTheLinkLeavesUnusedGoBackAsZeros) {
    // Blocks as a device sends them, saved without a touch on the link
    // controls: DHCP ON means the addresses are the network's, and an
    // Ethernet camera keeps no xDSL account.
    QByteArray comm = Block(334, {{0, 0}, {63, 1}});
    QByteArray web = Block(224, {{91, 0}, {92, 1}});
    // Filled with non-zero bytes, as are the ranges below, so that each byte set to zero on the
    // way out appears in Diff.
    for (int o = 69; o < 133; ++o) {
        comm[o] = static_cast<char>(o);
    }
    for (int o = 69; o < 85; ++o) {
        web[o] = static_cast<char>(o);
    }
    for (int o = 94; o < 136; ++o) {
        web[o] = 'x';
    }
    std::map<int, int> commAddresses, webAddresses, webDsl;
    for (int o = 69; o < 133; ++o) {
        commAddresses[o] = 0;
    }
    for (int o = 69; o < 85; ++o) {
        webAddresses[o] = 0;
    }
    for (int o = 94; o < 136; ++o) {
        webDsl[o] = 0;
    }
    // The two ranges share no offset, so the merged map has 16 + 42 = 58 entries.
    std::map<int, int> webBoth = webAddresses;
    webBoth.insert(webDsl.begin(), webDsl.end());
    // Takes the block by value and returns the changed copy, so the rows can all start from the
    // same comm and web.
    const auto with = [](QByteArray b, int offset, int value) {
        b[offset] = static_cast<char>(value);
        return b;
    };
    const auto commSent = [](const QByteArray& b) {
        CommSetupBlock c;
        EXPECT_TRUE(c.Load(b));
        return c.Encode();
    };
    const auto webSent = [](const QByteArray& b) {
        WebInfoBlock w;
        EXPECT_TRUE(w.Load(b, 0x2001));
        // SaveBlock also sets byte 8 to 2, which is why each Basic row includes saveCode. The
        // admin bytes are zero already and add no difference.
        return w.SaveBlock();
    };
    const std::map<int, int> saveCode = {{8, 2}};
    const auto plus = [&](std::map<int, int> m) {
        m.insert(saveCode.begin(), saveCode.end());
        return m;
    };
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray sent;
        std::map<int, int> changed;
    };
    const Case cases[] = {
        {"Communication, Ethernet, DHCP ON: four addresses zero", comm, commSent(comm),
         commAddresses},
        {"Communication, Ethernet, DHCP OFF: addresses kept",
         with(comm, 63, 0),
         commSent(with(comm, 63, 0)),
         {}},
        {"Communication, xDSL: DHCP and addresses kept",
         with(comm, 0, 1),
         commSent(with(comm, 0, 1)),
         {}},
        {"Basic, Ethernet, DHCP ON: addresses and xDSL account zero", web, webSent(web),
         plus(webBoth)},
        {"Basic, Ethernet, DHCP OFF: xDSL account zero", with(web, 92, 0),
         webSent(with(web, 92, 0)), plus(webDsl)},
        {"Basic, xDSL, DHCP OFF: all kept", with(with(web, 91, 1), 92, 0),
         webSent(with(with(web, 91, 1), 92, 0)), saveCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Diff(c.before, c.sent), c.changed);
    }
}

// Check runs on what was typed before anything is encoded. The values here were not clipped by the
// setters, which is how the messages can name 256 or 65536.
TEST(SetupBlocksTest, TypedValuesOutsideTheDeviceRangeAreFoundBeforeSaving) {
    struct Case {
        const char* name;
        std::function<std::optional<SetupFieldError>()> check;
        // The control number in the error tells the page which field to point at.
        int control;  // 0: no error
        const char* message;
    };
    const Case cases[] = {
        {"camera ID 255 is taken",
         [] {
             SystemSetupBlock s;
             s.Load(Block(142), 0x8002);
             // Index 2 is the third channel, which the message of the next case gives as CH 03,
             // counted from 1.
             s.Model().SetValue(SystemSetupBlock::kCameraId, 255, 2);
             return s.Model().Check();
         },
         0, ""},
        {"camera ID 256",
         [] {
             SystemSetupBlock s;
             s.Load(Block(142), 0x8002);
             s.Model().SetValue(SystemSetupBlock::kCameraId, 256, 2);
             return s.Model().Check();
         },
         1075, "CAMERA ID takes 0 to 255 (256 given), CH 03"},
        {"port 0",
         [] {
             CommSetupBlock c;
             // The port is received as 1, so setting it to 0 is a change and gets checked. A 0
             // that came from the device and was not touched is let through, as the next case
             // shows.
             c.Load(Block(334, {{64, 1}}));
             c.Model().SetValue(CommSetupBlock::kPort, 0);
             return c.Check();
         },
         1132, "PORT takes 1 to 65535 (0 given)"},
        {"port 0 as received is not checked",
         [] {
             CommSetupBlock c;
             c.Load(Block(334));
             return c.Check();
         },
         0, ""},
        {"system ID 300",
         [] {
             CommSetupBlock c;
             c.Load(Block(334));
             c.Model().SetValue(CommSetupBlock::kSystemId, 300);
             return c.Check();
         },
         1140, "SYSTEM ID takes 0 to 255 (300 given)"},
        {"SMTP server of 21 bytes with e-mail ON",
         [] {
             CommSetupBlock c;
             c.Load(Block(334, {{231, 1}}));
             // The text is 21 bytes long, one more than the field. With e-mail off the same text
             // is never encoded, so it raises no error.
             c.Model().SetText(CommSetupBlock::kSmtpServer, "smtp.example.org.long");
             return c.Check();
         },
         1063, "SMTP SERVER takes at most 20 bytes of text (21 typed)"},
        {"the same with e-mail OFF is never sent",
         [] {
             CommSetupBlock c;
             c.Load(Block(334));
             c.Model().SetText(CommSetupBlock::kSmtpServer, "smtp.example.org.long");
             return c.Check();
         },
         0, ""},
        {"HTTP port 65536",
         [] {
             WebInfoBlock w;
             w.Load(Block(224), 0x2001);
             w.Model().SetValue(WebInfoBlock::kHttpPort, 65536);
             return w.Check();
         },
         1134, "HTTP PORT takes 1 to 65535 (65536 given)"},
        {"a 17-character admin ID",
         [] {
             WebInfoBlock w;
             w.Load(Block(224), 0x2001);
             w.SetAdmin("ABCDEFGHIJKLMNOPQ", "pw");
             return w.Check();
         },
         1055, "ID takes at most 16 bytes of text (17 typed)"},
        {"a 9-character admin password, never quoted",
         [] {
             WebInfoBlock w;
             w.Load(Block(224), 0x2001);
             // Nine characters against a limit of eight. The message also leaves out the typed
             // length, which the message for the ID does give.
             w.SetAdmin("admin", "123456789");
             return w.Check();
         },
         1054, "PASSWORD takes at most 8 bytes of text"},
        {"a 17-byte camera title",
         [] {
             WebInfoBlock w;
             w.Load(Block(224), 0x2001);
             // Nine syllables are 18 bytes in CP949. The limit counts these bytes, not characters,
             // of which there are just 9, and the title is reported, not cut as the screen page's
             // titles are.
             w.Model().SetText(WebInfoBlock::kTitle, QString::fromUtf8("가나다라마바사아자"), 0);
             return w.Check();
         },
         1360, "TITLE takes at most 16 bytes of text (18 typed), CH 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = c.check();
        if (c.control == 0) {
            // The message is built only if the expectation fails, and then the optional holds an
            // error, so the dereference is valid.
            EXPECT_FALSE(error.has_value()) << error->message.toStdString();
        } else {
            // ASSERT leaves the test here when there is no error, since the lines below
            // dereference the optional.
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->control, c.control);
            EXPECT_EQ(error->message.toStdString(), c.message);
        }
    }
}

TEST(SetupBlocksTest, RecordTextsFollowTheValueTables) {
    RecordSetupBlock r;
    // 559 bytes are enough for LoadFirst, which needs 558, and make offset 557 the last one it
    // requires.
    QByteArray b(559, '\0');
    b[0] = 1;
    b[1] = 19;
    b[2] = 3;
    b[3] = 8;
    b[4] = 2;
    // The value 10 has no text in its table and is shown as the number in brackets, (10).
    b[5] = 10;
    b[557] = 0;
    ASSERT_TRUE(r.LoadFirst(b));
    const std::vector<std::string> expected = {"S&E", "PROGRAM T", "5 sec", "1 min",
                                               "ON",  "(10)",      "OFF"};
    // The expected list is indexed without a bounds check, so it needs one text for each of the
    // kItems items.
    for (int item = 0; item < RecordSetupBlock::kItems; ++item) {
        EXPECT_EQ(r.Text(item).toStdString(), expected[static_cast<std::size_t>(item)]) << item;
    }
    // A longer second part is accepted and cut to kSecondKept bytes.
    EXPECT_TRUE(r.LoadSecond(QByteArray(3000, '\1')));
    EXPECT_EQ(r.Second().size(), RecordSetupBlock::kSecondKept);
}

TEST(SetupBlocksTest, ComboItemsOfTheEventAndBasicPages) {
    // Max display time: item 0 ALWAYS = 99, item n = n + 1; 1 and 100 are in no item.
    const std::vector<std::pair<int, int>> maxTime = {{99, 0}, {2, 1},  {98, 97},
                                                      {1, -1}, {0, -1}, {100, -1}};
    // Each listed value is checked in both directions: 98 gives item 97, and item 97 gives 98
    // again. A value with item -1 has no way back, so the reverse check is skipped.
    for (auto [value, item] : maxTime) {
        EXPECT_EQ(EventSetupBlock::MaxTimeItem(value), item) << value;
        if (item >= 0) {
            EXPECT_EQ(EventSetupBlock::MaxTimeValue(item), value);
        }
    }
    // Item 0 stands for 255 and item n for n - 1, so 4 is the last value in the list and 5 has no
    // item.
    const std::vector<std::pair<int, int>> bitrate = {{255, 0}, {0, 1}, {4, 5}, {5, -1}, {254, -1}};
    for (auto [value, item] : bitrate) {
        EXPECT_EQ(WebInfoBlock::BitrateItem(value), item) << value;
        if (item >= 0) {
            EXPECT_EQ(WebInfoBlock::BitrateValue(item), value);
        }
    }
    ScreenSetupBlock s;
    s.Load(Block(621, {{381, 1}}), 0x8002);
    EXPECT_EQ(s.ContrastItems(), 15);
    // Loads into the same object again: the new model and byte 381 must replace the earlier ones,
    // leaving 19 contrast items, 9 channels and 13 entries.
    s.Load(Block(621, {{381, 2}}), 0x8003);
    EXPECT_EQ(s.ContrastItems(), 19);
    EXPECT_EQ(s.Channels(), 9);
    EXPECT_EQ(s.Entries(), 13);
}

}  // namespace
