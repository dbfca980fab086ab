// The server record's own rules: model codes, channel counts, model names,
// the address in use, the channel-name fields, and the connect calls that
// must not start anything.
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocText.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ServocRecord, String2ModelReadsOnlyFourHexDigits) {
    // Anything but exactly four hex digits gives 0, the same as the valid text "0000", so a caller
    // cannot tell the two apart. " 802", "0x80" and "+802" have the right length and would pass a
    // common number parser, so each character has to be checked.
    const std::pair<const char*, WORD> cases[] = {
        {"8002", 0x8002}, {"FF00", 0xFF00}, {"ff00", 0xFF00}, {"0000", 0}, {"2001", 0x2001},
        {"", 0},          {"800", 0},       {"80021", 0},     {"80G2", 0}, {" 802", 0},
        {"0x80", 0},      {"+802", 0},      {"８００２", 0},  // full-width digits are not hex
                                                              // digits
    };
    CInfoServer server;
    for (const auto& [text, model] : cases) {
        SCOPED_TRACE(text);
        server.m_strModel = QString::fromUtf8(text);
        EXPECT_EQ(server.String2Model(), model);
    }
}

TEST(ServocRecord, ChannelCountFollowsTheModel) {
    // Neighbouring codes can differ: 8003 has 9 channels where 8000 and 8001 have 16. Text that is
    // no model, like "junk", gets 16 just as "0000" does.
    const std::pair<const char*, int> cases[] = {
        {"8003", 9},  {"8000", 16}, {"8001", 16}, {"8FFF", 16}, {"9001", 16},
        {"FF00", 16}, {"2001", 1},  {"4001", 1},  {"4002", 1},  {"7FFF", 1},
        {"2002", 4},  {"4000", 16}, {"2003", 16}, {"0000", 16}, {"junk", 16},
    };
    // One record serves all the cases, so SetMaxChannel() must overwrite the count left by the
    // case before: 7FFF leaves 1, then 2002 must make it 4.
    CInfoServer server;
    for (const auto& [model, count] : cases) {
        SCOPED_TRACE(model);
        server.m_strModel = QString::fromLatin1(model);
        server.SetMaxChannel();
        EXPECT_EQ(server.m_nMaxChannel, count);
    }
}

TEST(ServocRecord, ModelNames) {
    CInfoServer server;
    EXPECT_EQ(server.Model2Name(0x2001), QStringLiteral("BHQ-110"));
    EXPECT_EQ(server.Model2Name(0x8003), QStringLiteral("MXL-480"));
    EXPECT_EQ(server.Model2Name(0x9001), QStringLiteral("MXL-2710"));
    EXPECT_EQ(server.Model2Name(0xFF00), QStringLiteral("Virtual"));
    // An unknown code gives an empty name, not that of a neighbour such as 0x8003.
    EXPECT_TRUE(server.Model2Name(0x8004).isEmpty());
}

TEST(ServocRecord, AddressInUseFollowsRelayUse) {
    CInfoServer server;
    server.m_strIP = QStringLiteral("192.0.2.1");
    server.m_strSWRIP = QStringLiteral("198.51.100.7");
    // A stored relay address has no effect until m_bySWRUse is set.
    EXPECT_EQ(server.GetServerIP(), server.m_strIP);
    server.m_bySWRUse = 1;
    EXPECT_EQ(server.GetServerIP(), server.m_strSWRIP);
}

TEST(ServocRecord, FreshObjectIsIdle) {
    CInfoServer server;
    EXPECT_EQ(server.m_nSession, -1);
    EXPECT_EQ(server.m_byConnectMode, 0);
    EXPECT_EQ(server.m_hSocket, 0u);
    EXPECT_EQ(server.m_byLogin, 0);
    // Calls on an object that never connected do nothing.
    server.SendLiveCheck();
    server.ServerCHClose();
    server.ServerClose();
    // There is no earlier connection to take up again, so the call reports false.
    EXPECT_FALSE(server.Reconnect());
    WEBINFO_DATA info;
    info.byData[WEBINFO_DATA::kCode] = 0x21;
    // Storing the block needs no connection; the byte must read back from the record.
    server.SetWebInfoData(info);
    EXPECT_EQ(server.m_WebInfo.byData[WEBINFO_DATA::kCode], 0x21);
}

TEST(ServocRecord, ConnectStartsNothingForUnusableSettings) {
    struct Case {
        const char* name;
        BYTE mode;
        const char* ip;
        int port;
        bool notify;
    };
    // Each row has one unusable setting and is otherwise fine, so a failure points at that
    // setting. "127.0.1" is a short form that some address parsers accept, and 65536 would become
    // 0 if cut to 16 bits.
    const Case cases[] = {
        {"mode 0", 0, "127.0.0.1", 9000, true},
        {"playback mode", CONNECT_PLAYBACK, "127.0.0.1", 9000, true},
        {"gateway mode", CONNECT_GATE, "127.0.0.1", 9000, true},
        {"host name", CONNECT_LIVE, "localhost", 9000, true},
        {"three parts", CONNECT_LIVE, "127.0.1", 9000, true},
        {"IPv6", CONNECT_LIVE, "::1", 9000, true},
        {"empty address", CONNECT_LIVE, "", 9000, true},
        {"port 0", CONNECT_LIVE, "127.0.0.1", 0, true},
        {"port 65536", CONNECT_LIVE, "127.0.0.1", 65536, true},
        {"no notify window", CONNECT_LIVE, "127.0.0.1", 9000, false},
    };
    QObject window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInfoServer server;
        server.m_byConnectMode = c.mode;
        server.m_strIP = QString::fromLatin1(c.ip);
        server.m_nPort = c.port;
        EXPECT_FALSE(server.ServerConnect(c.notify ? &window : nullptr, 1, 3));
        // The slot number 3 must not be stored by a refused call; the record stays as idle as a
        // fresh one.
        EXPECT_EQ(server.m_nSession, -1);
        EXPECT_EQ(server.m_hSocket, 0u);
    }
}

TEST(ServocText, DottedIPv4) {
    // Four decimal parts from 0 to 255 and nothing else. A leading zero is refused, since some
    // parsers read it as octal, and so are surrounding spaces and full-width digits.
    const std::pair<const char*, bool> cases[] = {
        {"10.0.0.7", true},     {"255.255.255.255", true},
        {"0.0.0.0", true},      {"256.1.1.1", false},
        {"1.2.3", false},       {"1.2.3.4.5", false},
        {"01.2.3.4", false},    {"1.2.3.", false},
        {"a.b.c.d", false},     {" 1.2.3.4", false},
        {"1.2.3.4 ", false},    {"1.2.3.-4", false},
        {"1.2.3.1000", false},  {"", false},
        {"example.com", false}, {"１.2.3.4", false},
    };
    for (const auto& [text, ok] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(servoc::IsDottedIPv4(QString::fromUtf8(text)), ok);
    }
}

TEST(ServocText, ChannelNamesAreCutAtCharacterBoundaries) {
    struct Case {
        const char* name;
        const char* text;
        const char* narrowHex;  // CP949 bytes kept in the 12-byte field
        int wideUnits;          // UTF-16 units kept in the 9-unit field
        const char* exHex;      // CP949 bytes kept in the 18-byte field
    };
    // 가 = b0a1, 나 = b3aa, 다 = b4d9, 라 = b6f3, 마 = b8b6, 바 = b9d9 in CP949.
    const Case cases[] = {
        {"short ASCII", "Gate", "47617465", 4, "47617465"},
        {"ASCII over every limit", "ABCDEFGHIJKLMNOPQRSTUV", "4142434445464748494a4b", 8,
         "4142434445464748494a4b4c4d4e4f5051"},
        {"Hangul: 11 bytes hold five", "가나다라마바", "b0a1b3aab4d9b6f3b8b6", 6,
         "b0a1b3aab4d9b6f3b8b6b9d9"},
        {"Hangul after one ASCII byte", "A가나다라마바", "41b0a1b3aab4d9b6f3b8b6", 7,
         "41b0a1b3aab4d9b6f3b8b6b9d9"},
        {"pair at units 8 and 9 goes whole", "ABCDEFG\xf0\x9f\x98\x80", "414243444546473f", 7,
         "414243444546473f"},
        {"pair at units 7 and 8 stays", "ABCDEF\xf0\x9f\x98\x80Z", "4142434445463f5a", 8,
         "4142434445463f5a"},
        {"empty", "", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char narrow[12];
        char16_t wide[9];
        char ex[18];
        // Filled with x so that a byte the function leaves unwritten shows up in the zero checks
        // below.
        std::memset(narrow, 'x', sizeof narrow);
        std::memset(ex, 'x', sizeof ex);
        std::fill(std::begin(wide), std::end(wide), u'x');
        const QString text = QString::fromUtf8(c.text);
        servoc::FillChannelName(text, narrow, wide, ex);
        // strnlen stops at the field's size, so a missing closing zero gives a length of 12 and
        // fails the size check instead of reading past the array.
        QByteArray narrowKept(narrow, static_cast<qsizetype>(strnlen(narrow, sizeof narrow)));
        QByteArray exKept(ex, static_cast<qsizetype>(strnlen(ex, sizeof ex)));
        EXPECT_EQ(narrowKept.toHex().toStdString(), c.narrowHex);
        EXPECT_EQ(exKept.toHex().toStdString(), c.exHex);
        EXPECT_LT(narrowKept.size(), 12);
        EXPECT_LT(exKept.size(), 18);
        // Every field ends in zeros after its text.
        for (std::size_t i = static_cast<std::size_t>(narrowKept.size()); i < sizeof narrow; ++i) {
            EXPECT_EQ(narrow[i], 0);
        }
        int units = 0;
        while (units < 9 && wide[units] != 0) {
            ++units;
        }
        EXPECT_EQ(units, c.wideUnits);
        // The units kept must be an unchanged beginning of the text.
        EXPECT_EQ(QString::fromUtf16(wide, units), text.left(units));
        for (int i = units; i < 9; ++i) {
            EXPECT_EQ(wide[i], 0);
        }
    }
}

}  // namespace
