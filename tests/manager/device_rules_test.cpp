// The rules of the manager's dialogs and pages, apart from their widgets:
// the server checks, the virtual-server rows, what selecting a server does,
// a device's web address and the channel names a login brings.
#include "common/CChannelInfo.h"
#include "manager/devices/HomepageUrl.h"
#include "manager/devices/LoginChannelNames.h"
#include "manager/devices/ServerEntryCheck.h"
#include "manager/devices/ShowServerPlan.h"
#include "manager/devices/VirtualRows.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/cp949.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Turns a UTF-8 literal into a QString. The Korean and accented texts need it, because fromLatin1
// would make a separate character of each of their bytes.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

TEST(ServerEntryCheckTest, ChecksInTheirOrderWithTheirTexts) {
    // One entry and what the check makes of it: expected is the returned code, 0 for accepted, and
    // macAfter is the MAC left in the entry, which the check rewrites in place.
    struct Case {
        const char* what;
        bool group;
        const char* name;
        int ipType;
        const char* ip;
        const char* mac;
        const char* pw;
        int expected;
        const char* macAfter;
    };
    // clang-format off
    const Case cases[] = {
        {"all fine, fixed, no MAC", true, "dvr", 0, "10.0.0.1", "", "pw", 0, "00:00:00:00:00:00"},
        {"no group before no name", false, "", 0, "", "", "", 172, "00:00:00:00:00:00"},
        {"no name", true, "", 0, "10.0.0.1", "", "pw", 173, "00:00:00:00:00:00"},
        {"slash in the name", true, "a/b", 0, "10.0.0.1", "", "pw", 174, "00:00:00:00:00:00"},
        {"quote in the name", true, "a\"b", 0, "10.0.0.1", "", "pw", 174, "00:00:00:00:00:00"},
        {"hyphen in the name", true, "a-b", 0, "10.0.0.1", "", "pw", 0, "00:00:00:00:00:00"},
        {"no password", true, "a", 0, "10.0.0.1", "", "", 198, "00:00:00:00:00:00"},
        {"fixed without address", true, "a", 0, "", "", "pw", 175, "00:00:00:00:00:00"},
        {"dynamic without MAC", true, "a", 1, "", "", "pw", 201, "00:00:00:00:00:00"},
        {"dynamic with zero MAC", true, "a", 1, "", "00:00:00:00:00:00", "pw", 201, "00:00:00:00:00:00"},
        {"dynamic, dashes", true, "a", 1, "", "00-1A-2B-3C-4D-5E", "pw", 176, "00-1A-2B-3C-4D-5E"},
        {"dynamic, a letter past F", true, "a", 1, "", "00:1A:2B:3C:4D:5G", "pw", 176, "00:1A:2B:3C:4D:5G"},
        {"dynamic, 18 characters", true, "a", 1, "", "00:1A:2B:3C:4D:5E:", "pw", 176, "00:1A:2B:3C:4D:5E:"},
        {"dynamic, lower case accepted and raised", true, "a", 1, "", "00:1a:2b:3c:4d:5e", "pw", 0, "00:1A:2B:3C:4D:5E"},
        {"fixed, a bad MAC is not checked", true, "a", 0, "10.0.0.1", "xyz", "pw", 0, "XYZ"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several rows break more than one rule, which fixes the order of the checks. The row
        // without a group also lacks name, address and password, yet gives 172, so the group is
        // looked at first.
        ServerEntry e;
        e.hasGroup = c.group;
        e.name = QString::fromUtf8(c.name);
        e.ipType = c.ipType;
        e.ip = c.ip;
        e.mac = c.mac;
        e.loginPw = c.pw;
        // The relay starts switched on in each row, so an accepted fixed address has to turn 1
        // into 0 while the accepted dynamic one keeps its 1.
        e.swrUse = 1;
        EXPECT_EQ(CheckServerEntry(e), c.expected);
        // The MAC is normalised even when the entry is refused or its address is fixed: an empty
        // one becomes the all-zero MAC, and "xyz" comes back as "XYZ" without being judged.
        EXPECT_EQ(e.mac, QString::fromLatin1(c.macAfter));
        if (c.expected == 0) {
            // The relay stays only with a dynamic address.
            EXPECT_EQ(e.swrUse, c.ipType);
        }
    }
    // This call fails on name and last argument as well, so 172 shows that the group comes first
    // here too. The fourth call differs from the fifth just in its last argument, which alone
    // brings 209.
    EXPECT_EQ(CheckVirtualEntry(false, "", false), 172);
    EXPECT_EQ(CheckVirtualEntry(true, "", true), 173);
    EXPECT_EQ(CheckVirtualEntry(true, "a*b", true), 174);
    EXPECT_EQ(CheckVirtualEntry(true, "v", false), 209);
    EXPECT_EQ(CheckVirtualEntry(true, "v", true), 0);
}

TEST(ServerEntryCheckTest, ConnectionChangesAreTheValuesThatReachTheDevice) {
    CInfoServer s;
    s.m_byIPType = 0;
    s.m_strIP = "10.0.0.1";
    s.m_strMAC = "00:00:00:00:00:00";
    s.m_nPort = 4000;
    s.m_strLoginID = "molva";
    s.m_strLoginPW = "pw";
    s.m_strName = "a";
    // Aggregate initialisation fills the fields by position, so a field added or moved in
    // ServerEntry shifts these values. The last two are the relay flag and the memo.
    const ServerEntry same{true, "a",     0,    "10.0.0.1", "00:00:00:00:00:00",
                           4000, "molva", "pw", 0,          ""};
    // The baseline: if equal values already counted as a change, the seven expectations at the end
    // would prove nothing.
    EXPECT_FALSE(ConnectionChanged(s, same));
    ServerEntry e = same;
    e.name = "renamed";
    e.memo = "memo";
    EXPECT_FALSE(ConnectionChanged(s, e));
    // Edits a fresh copy of the unchanged entry, so exactly one field differs per call and a true
    // result can be traced to that field.
    const auto changed = [&](auto edit) {
        ServerEntry x = same;
        edit(x);
        return ConnectionChanged(s, x);
    };
    EXPECT_TRUE(changed([](ServerEntry& x) { x.ipType = 1; }));
    EXPECT_TRUE(changed([](ServerEntry& x) { x.ip = "10.0.0.2"; }));
    EXPECT_TRUE(changed([](ServerEntry& x) { x.mac = "00:1A:2B:3C:4D:5E"; }));
    EXPECT_TRUE(changed([](ServerEntry& x) { x.port = 4001; }));
    EXPECT_TRUE(changed([](ServerEntry& x) { x.loginId = "admin"; }));
    EXPECT_TRUE(changed([](ServerEntry& x) { x.loginPw = "other"; }));
    EXPECT_TRUE(changed([](ServerEntry& x) { x.swrUse = 1; }));
}

TEST(ServerEntryCheckTest, ByteLimitsCountCp949AndNeverCutACharacter) {
    struct Case {
        const char* text;
        int limit;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdefghijklmnop", 14, "abcdefghijklmn"},
        {"가나다라마바사아", 14, "가나다라마바사"},  // 7 x 2 bytes
        {"a가나다라마바사아", 14, "a가나다라마바"},  // the 14th byte would split 사
        {"가나다라마바사아자차", 20, "가나다라마바사아자차"},
        {"ok", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The limit is in CP949 bytes, not characters. Ten Hangul syllables take exactly 20 bytes
        // and pass whole at limit 20, while at 14 just seven of eight remain.
        const QString out = LimitCp949(U(c.text), c.limit);
        EXPECT_EQ(out, U(c.expected));
        // At most, not equal: "a" plus six syllables is 1 + 12 = 13 bytes, and the next syllable
        // would make 15, so the result stays one byte under the limit of 14.
        EXPECT_LE(platform::ToCp949(out).size(), c.limit);
    }
    // A character CP949 cannot hold stays itself and counts as its '?'.
    EXPECT_EQ(LimitCp949(U("é1234"), 3), U("é12"));
}

// Channels with names, owned by the test.
struct Channels {
    // Makes n channels whose m_nCHIndex equals their position, so ptrs[i] is channel i.
    explicit Channels(int n) {
        for (int i = 0; i < n; ++i) {
            auto c = std::make_unique<CChannelInfo>();
            c->m_nCHIndex = i;
            ptrs.push_back(c.get());
            owned.push_back(std::move(c));
        }
    }
    // Keeps the records alive while ptrs lends them out. They sit on the heap, so the pointers in
    // ptrs stay valid when this vector grows.
    std::vector<std::unique_ptr<CChannelInfo>> owned;
    std::vector<CChannelInfo*> ptrs;
};

// Translates the pointers in the rows back to positions in ch, so expectations can be written as
// numbers. A row that is empty or holds a channel from elsewhere gives -1.
std::vector<int> RowsOf(const VirtualRows& rows, const Channels& ch) {
    std::vector<int> out;
    for (int r = 0; r < VirtualRows::kRows; ++r) {
        int v = -1;
        for (std::size_t i = 0; i < ch.ptrs.size(); ++i) {
            if (rows.At(r) == ch.ptrs[i]) {
                v = static_cast<int>(i);
            }
        }
        out.push_back(v);
    }
    return out;
}

TEST(VirtualRowsTest, TickingFillsTheFirstEmptyRowAndTheSeventeenthIsRefused) {
    Channels ch(17);
    VirtualRows rows;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rows.Add(ch.ptrs[static_cast<std::size_t>(i)]), i);
    }
    // Adding a channel that already has a row returns that row, here 3, even though the table is
    // full. A new channel gets -1 in the same state.
    EXPECT_EQ(rows.Add(ch.ptrs[3]), 3);  // not added twice
    EXPECT_FALSE(rows.HasFreeRow());
    EXPECT_EQ(rows.Add(ch.ptrs[16]), -1);
    EXPECT_FALSE(rows.Contains(ch.ptrs[16]));
    // Clearing a channel frees its row, which the next tick takes.
    rows.Clear(ch.ptrs[5]);
    // Row 5 is now the one gap, so channel 16 lands there; nothing moved up to close it when it
    // was cleared.
    EXPECT_EQ(rows.Add(ch.ptrs[16]), 5);
}

TEST(VirtualRowsTest, AGroupOfTwentyChannelsFillsSixteenRowsAndLeavesTheRest) {
    // Two servers of 12 and 8 channels under one group.
    Channels a(12);
    Channels b(8);
    VirtualRows rows;
    rows.Set(2, a.ptrs[0]);  // already in a row
    // The first channel already sits in row 2 and counts as placed. The other eleven take rows 0,
    // 1 and 3 to 11, so twelve rows are used and four are left for the second run.
    const std::vector<bool> first = rows.AddRun(a.ptrs);
    EXPECT_EQ(first, std::vector<bool>(12, true));
    const std::vector<bool> second = rows.AddRun(b.ptrs);
    EXPECT_EQ(second, (std::vector<bool>{true, true, true, true, false, false, false, false}));
    EXPECT_FALSE(rows.HasFreeRow());
    // A run does not move a channel that already had a row. The second channel takes row 0, the
    // first gap.
    EXPECT_EQ(rows.At(2), a.ptrs[0]);
    EXPECT_EQ(rows.At(0), a.ptrs[1]);
}

TEST(VirtualRowsTest, MovesAtTheEdgesAndInBlocks) {
    // The descriptions count rows from 1, while selected and selectedAfter hold row numbers from
    // 0.
    struct Case {
        const char* what;
        bool up;
        std::vector<int> selected;
        std::vector<int> selectedAfter;
        std::vector<int> firstFour;  // the channel in rows 0-3 afterwards (-1 empty)
        int last;                    // the channel in row 15 afterwards
    };
    // Start: row r holds channel r for r < 4, rows 4-14 empty, row 15 holds channel 15.
    const Case cases[] = {
        {"row 1 up stays", true, {0}, {0}, {0, 1, 2, 3}, 15},
        {"row 16 down stays", false, {15}, {15}, {0, 1, 2, 3}, 15},
        {"row 2 up", true, {1}, {0}, {1, 0, 2, 3}, 15},
        {"row 3 down", false, {2}, {3}, {0, 1, 3, 2}, 15},
        {"rows 2 and 3 up as a block", true, {1, 2}, {0, 1}, {1, 2, 0, 3}, 15},
        {"rows 1 and 2 up: row 1 stays, row 2 passes it", true, {0, 1}, {0}, {1, 0, 2, 3}, 15},
        {"rows 3 and 4 down as a block", false, {2, 3}, {3, 4}, {0, 1, -1, 2}, 15},
        {"rows 15 and 16 down: row 16 stays", false, {14, 15}, {15}, {0, 1, 2, 3}, -1},
        {"row 16 up", true, {15}, {14}, {0, 1, 2, 3}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Channels ch(16);
        VirtualRows rows;
        for (int r = 0; r < 4; ++r) {
            rows.Set(r, ch.ptrs[static_cast<std::size_t>(r)]);
        }
        rows.Set(15, ch.ptrs[15]);
        // A move swaps neighbouring rows, starting at the edge it heads for. Rows 1 and 2 up:
        // 0,1,2,3 becomes 1,0,2,3 and then 1,2,0,3. Taking row 2 first would end in 2,0,1,3 and
        // tear the block apart. With rows 0 and 1 selected, row 0 stays and row 1 swaps into it,
        // so both selections fall together on row 0.
        const std::vector<int> after = c.up ? rows.MoveUp(c.selected) : rows.MoveDown(c.selected);
        EXPECT_EQ(after, c.selectedAfter);
        const std::vector<int> now = RowsOf(rows, ch);
        EXPECT_EQ(std::vector<int>(now.begin(), now.begin() + 4), c.firstFour);
        EXPECT_EQ(now[15], c.last);
    }
    Channels ch(3);
    VirtualRows rows;
    rows.Set(0, ch.ptrs[0]);
    rows.Set(1, ch.ptrs[1]);
    // Row 2 is empty and adds nothing to the result; the removed channels come back without null
    // entries.
    EXPECT_EQ(rows.Remove({1, 2}), std::vector<CChannelInfo*>{ch.ptrs[1]});
    EXPECT_TRUE(rows.AnyUsed());
    rows.Remove({0});
    EXPECT_FALSE(rows.AnyUsed());
}

TEST(ShowServerPlanTest, DecisionsByKindRightAndTime) {
    using S = ShowServerPlan::Setup;
    // A fixed time instead of the clock, so the one-second step between fresh and stale can be hit
    // exactly.
    const std::int64_t now = 1700000000;
    struct Case {
        const char* what;
        int type;
        int model;
        // By the rows below: 0 is unknown, 1 an administrator, 2 a guest.
        int right;
        std::int64_t last;
        // A setup value and three flags. Among cameras and DVRs, the first flag is set when the
        // right is known but the last login is stale, and the second when the right is unknown or
        // the login stale. The third is set just for the gateway with an unknown right.
        ShowServerPlan expected;
    };
    // clang-format off
    const Case cases[] = {
        {"virtual server", 1, 0xFF00, 1, 0, {S::Disable, false, false, false}},
        {"gateway, right unknown", 0, 0x9001, 0, 0, {S::Keep, false, false, true}},
        {"gateway, right known", 0, 0x9001, 1, 0, {S::Keep, false, false, false}},
        {"camera, right unknown", 0, 0x4001, 0, now, {S::Enable, false, true, false}},
        {"camera, fresh", 0, 0x4001, 2, now - 60, {S::Enable, false, false, false}},
        {"camera, stale", 0, 0x4001, 2, now - 61, {S::Enable, true, true, false}},
        {"model 0x8000 counts as a camera", 0, 0x8000, 1, now - 61, {S::Enable, true, true, false}},
        {"DVR, right unknown", 0, 0x8001, 0, now, {S::Disable, false, true, false}},
        {"DVR admin, fresh", 0, 0x8002, 1, now - 10, {S::Enable, false, false, false}},
        {"DVR guest, fresh", 0, 0x8002, 2, now - 10, {S::Disable, false, false, false}},
        {"DVR admin, stale", 0, 0x8003, 1, now - 3600, {S::Enable, true, true, false}},
        {"DVR, last login in the future", 0, 0x8001, 1, now + 5, {S::Enable, true, true, false}},
        {"unknown model 0", 0, 0, 1, now, {S::Enable, false, false, false}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A login exactly 60 seconds old is still fresh and 61 is stale; one 5 seconds in the
        // future counts as stale too. A guest gets setup enabled on a camera but disabled on a
        // DVR.
        EXPECT_EQ(
            PlanShowServer(static_cast<std::uint8_t>(c.type), static_cast<std::uint16_t>(c.model),
                           static_cast<std::uint8_t>(c.right), c.last, now),
            c.expected);
    }
}

TEST(HomepageUrlTest, PortRuleAndCheckedAddress) {
    struct Case {
        const char* address;
        int port;
        int flag;
        const char* expected;  // empty: none
    };
    // Port 80 is left out of the address. Port 15 is written just when the flag is 1, and port 0
    // gives no address at all. The host must be four numbers in range, so a host name or trailing
    // text is refused.
    const Case cases[] = {
        {"192.0.2.7", 80, 0, "http://192.0.2.7"},
        {"192.0.2.7", 80, 1, "http://192.0.2.7"},
        {"192.0.2.7", 15, 0, "http://192.0.2.7"},
        {"192.0.2.7", 15, 1, "http://192.0.2.7:15"},
        {"192.0.2.7", 8080, 0, "http://192.0.2.7:8080"},
        {"192.0.2.7", 0, 0, ""},
        {"192.0.2.256", 80, 0, ""},
        {"192.0.2", 80, 0, ""},
        {"example.com", 80, 0, ""},
        {"192.0.2.7/evil", 80, 0, ""},
        {"192.0.2.7 --x", 80, 0, ""},
        {"", 80, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<QUrl> url =
            HomepageUrl(QString::fromLatin1(c.address), static_cast<std::uint16_t>(c.port),
                        static_cast<std::uint8_t>(c.flag));
        if (c.expected[0] == 0) {
            EXPECT_FALSE(url.has_value());
        } else {
            // ASSERT stops here when there is no address, before the empty optional would be
            // dereferenced.
            ASSERT_TRUE(url.has_value());
            EXPECT_EQ(url->toString(), QString::fromLatin1(c.expected));
        }
    }
}

TEST(LoginChannelNamesTest, TheFieldFollowsTheModel) {
    CInfoServer s;
    const QByteArray hall = platform::ToCp949(U("현관"));
    // Copies the four CP949 bytes without a terminator; the name ends correctly because the rest
    // of the field is zero.
    std::memcpy(s.m_szChName[0], hall.constData(), static_cast<std::size_t>(hall.size()));
    std::memcpy(s.m_wszChName[0], u"wide", 8);
    std::memcpy(s.m_szChNameEx[0], "long name", 9);
    // Eight wide units of two-byte characters hold 16 bytes: all fit.
    std::memcpy(s.m_wszChName[1], u"가나다라마바사아", 16);
    std::memcpy(s.m_wszChName[12], u"12", 4);
    struct Case {
        const char* model;
        int nameKind;
        const char* first;
        // Whether the name at index 12, the thirteenth channel, comes through. It was set in the
        // wide field alone, so models read from another field give an empty one. 8003 does read
        // the wide field but still gives none there.
        bool twelfth;
    };
    const Case cases[] = {
        {"8001", 0, "현관", false},      {"8001", 1, "wide", true},
        {"8002", 0, "wide", true},       {"8003", 1, "wide", false},
        {"4001", 0, "long name", false}, {"2002", 1, "long name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // For 8001 the name kind picks the field: 0 the CP949 one, 1 the wide one. 8002 uses the
        // wide one even with kind 0, and 4001 and 2002 take the long one although their kinds
        // differ.
        s.m_strModel = c.model;
        s.m_byNameKind = static_cast<BYTE>(c.nameKind);
        const QStringList names = LoginChannelNames(s);
        // The list has 16 entries whatever the model, with empty strings for missing names. The
        // check must stop the test, since index 12 is read next.
        ASSERT_EQ(names.size(), 16);
        EXPECT_EQ(names[0], U(c.first));
        EXPECT_EQ(names[12], c.twelfth ? QStringLiteral("12") : QString());
    }
    s.m_strModel = "8002";
    // The full eight characters come back, so none is given up for a terminator.
    EXPECT_EQ(LoginChannelNames(s)[1], U("가나다라마바사아"));
}

}  // namespace
