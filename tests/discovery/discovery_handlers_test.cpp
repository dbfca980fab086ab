// What each reply and control result makes of the device list, on a
// temporary database with the window's side recorded by fakes.
#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CDaoServerListSet.h"
#include "db/db_test_util.h"
#include "discovery/discovery_test_util.h"
#include "manager/devices/CDeviceStore.h"
#include "manager/devices/CManagerLists.h"
#include "manager/discovery/CLanDiscovery.h"
#include "manager/discovery/DiscoveryCodec.h"
#include "outside/Servoc/CInfoServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

namespace {

using namespace discoverytest;
using Notice = std::tuple<int, int, int>;

const Mac kMacA{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x01};
const Mac kMacB{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x02};
constexpr std::int64_t kNow = 1900000000;  // after 2038 on purpose

// Runs the real store, lists and discovery object on a temporary database, with the hooks
// recording their calls in vectors. A test lists servers, feeds in a datagram or a control result,
// and then compares three places: the row in the file, the object in memory and the recorded
// calls.
class DiscoveryHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        // The database has to be open before the store gets it, and LoadAll has to run before a
        // test calls Listed, which takes the first group from the lists. Notices given while
        // loading are cleared so that tests see their own.
        m_t.Open();
        m_store.SetDatabase(&m_t.db);
        m_store.LoadAll();
        m_notices.clear();
        CLanDiscovery::Hooks h;
        h.startInfo = [this](CInfoServer* s) { m_info.push_back(s); };
        h.addTreeItem = [this](CInfoServer* s) { m_treeAdded.push_back(s); };
        h.serverChanged = [this](CInfoServer* s) { m_changed.push_back(s); };
        h.groupChanged = [this](CGroupInfo* g) { m_groups.push_back(g); };
        h.monitorLoggedIn = [this](CInfoServer* s) { m_monitor.push_back(s); };
        h.message = [this](const QString& m) { m_messages.push_back(m); };
        h.notify = [this](int k, int a, int i) { m_notices.emplace_back(k, a, i); };
        h.settingsTaken = [this] { ++m_taken; };
        // The text carries its number, so a test can tell which one was chosen: number 197 comes
        // out as "text 197".
        h.uiText = [](int n) { return QStringLiteral("text %1").arg(n); };
        h.loginId = [] { return QStringLiteral("molva"); };
        // Model 0x8001 lies above the limit and gets the digits, while 0x2001 lies below it and
        // gets the same word as the login name. Tests use this to see which model the password was
        // asked for.
        h.loginPw = [](std::uint16_t model) {
            return model > 0x8000 ? QStringLiteral("57193846") : QStringLiteral("molva");
        };
        h.now = [] { return kNow; };
        // Returning n reports the whole block as sent; the bytes are copied because the caller's
        // buffer need not outlive the call.
        h.send = [this](const char* d, int n) {
            m_sent.emplace_back(d, n);
            return n;
        };
        m_d = std::make_unique<CLanDiscovery>(m_store, std::move(h));
    }

    // Goes to the file by its path and not through the store, so a test sees what was really
    // written and not what the store holds in memory.
    QVariant Sql(const QString& sql) const { return kxtest::Raw(m_t.path, sql); }
    int Rows(const QString& where = QString()) const {
        return static_cast<int>(kxtest::RawCount(m_t.path, QStringLiteral("ServerList"), where));
    }
    // The names are quoted because Index is an SQL keyword, and they are put into the text because
    // a column name can't be a bound parameter.
    QVariant Col(int index, const char* column) const {
        return Sql(QStringLiteral("SELECT \"%1\" FROM ServerList WHERE \"Index\" = %2")
                       .arg(QLatin1String(column))
                       .arg(index));
    }

    // Hands the datagram straight to the handler, with no socket or event loop between, so results
    // can be checked on the next line. The source is independent of the address inside the bytes,
    // which lets a test send a record from a foreign sender.
    void Receive(const QByteArray& bytes, std::uint32_t source) {
        CBroadcastSocket::Datagram d;
        d.bytes = bytes;
        d.length = static_cast<std::size_t>(bytes.size());
        d.source = source;
        m_d->HandleDatagram(d);
    }

    // A server as the server dialog saves it.
    CInfoServer* Listed(const QString& name, const QString& ip, const QString& mac, int right) {
        auto s = std::make_unique<CInfoServer>();
        s->m_strName = name;
        s->m_strIP = ip;
        s->m_nPort = 4000;
        s->m_strMAC = mac;
        s->m_strModel = QStringLiteral("8001");
        s->m_byRight = static_cast<BYTE>(right);
        // front() needs at least one group, which loading the fresh database has to supply.
        CGroupInfo* g = m_lists.GroupList().front();
        s->m_pGroup = g;
        s->m_nGroupIndex = g->m_nIndex;
        // The unique_ptr is given away here, so from now on the server is reached through the
        // returned pointer.
        CInfoServer* added = m_lists.AddServer(std::move(s));
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and this function
        // has to return a pointer.
        EXPECT_EQ(m_store.SaveServer(true, added, false, false), CDeviceStore::kSaved);
        // The right is set again in the object, and below in the row, whatever the save made of
        // it. A test that expects 0 afterwards then knows that the handler took the right away.
        added->m_byRight = static_cast<BYTE>(right);
        if (right != 0) {
            Sql(QStringLiteral("UPDATE ServerList SET \"Right\" = %1 WHERE \"Index\" = %2")
                    .arg(right)
                    .arg(added->m_nIndex));
        }
        // Saving reports through the same callback as the handlers, so its notices are removed
        // before the test proper begins.
        m_notices.clear();
        return added;
    }

    // Relies on new servers going to the end of the list; the list must not be empty.
    CInfoServer* Last() const { return m_lists.ServerList().back(); }

    // The order of these members matters: the store refers to the lists and its callback writes to
    // m_notices, so both come before it, and m_d, which uses the store, comes after it and is
    // destroyed first.
    kxtest::TempDb m_t;
    CManagerLists m_lists;
    std::vector<Notice> m_notices;
    CDeviceStore m_store{m_lists, [this](int k, int a, int i) { m_notices.emplace_back(k, a, i); }};
    std::unique_ptr<CLanDiscovery> m_d;
    std::vector<CInfoServer*> m_info, m_treeAdded, m_changed, m_monitor;
    std::vector<CGroupInfo*> m_groups;
    std::vector<QString> m_messages;
    std::vector<QByteArray> m_sent;
    int m_taken = 0;
};

TEST_F(DiscoveryHandlers, NewDvrBecomesARowWithSixteenChannelsATreeItemAndAnInfoConnection) {
    // Same address as the record that follows but another MAC, so the record is a new device and
    // not this one.
    CInfoServer* before = Listed(QStringLiteral("old"), QStringLiteral("192.0.2.10"),
                                 QStringLiteral("00:1A:2B:3C:4D:99"), 1);
    Receive(DeviceRecord(0x8001, kMacA, Ip(192, 0, 2, 10), 4100, 1), Ip(192, 0, 2, 10));
    ASSERT_EQ(m_lists.ServerList().size(), 2u);
    CInfoServer* s = Last();
    const int idx = s->m_nIndex;
    EXPECT_EQ(Col(idx, "Name").toString(), QStringLiteral("MXL-2730 - 10"));
    EXPECT_EQ(Col(idx, "Model").toString(), QStringLiteral("8001"));
    EXPECT_EQ(Col(idx, "MAC").toString(), QStringLiteral("00:1A:2B:3C:4D:01"));
    EXPECT_EQ(Col(idx, "Port").toInt(), 4100);
    EXPECT_EQ(Col(idx, "IPType").toInt(), 1);
    EXPECT_EQ(Col(idx, "SWRUse").toInt(), 1);
    EXPECT_EQ(Col(idx, "Right").toInt(), 0);
    EXPECT_EQ(Col(idx, "LoginID").toString(), QStringLiteral("molva"));
    EXPECT_EQ(Col(idx, "LastDateTime").toLongLong(), kNow);
    // The device password is in the row only sealed.
    const QString stored = Col(idx, "LoginPW").toString();
    // The row must not hold the password in readable form, while the object in memory keeps it
    // plain for logging in.
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("57193846")));
    EXPECT_EQ(s->m_strLoginPW, QStringLiteral("57193846"));
    EXPECT_EQ(kxtest::RawCount(m_t.path, QStringLiteral("Channel"),
                               QStringLiteral("ServerIndex = %1").arg(idx)),
              16);
    EXPECT_EQ(s->m_pChannel[15] != nullptr, true);
    EXPECT_EQ(s->m_bInfoRead, 1);
    EXPECT_EQ(m_treeAdded, std::vector<CInfoServer*>{s});
    EXPECT_EQ(m_info, std::vector<CInfoServer*>{s});
    // The other server at that address must prove its right again; both
    // are announced.
    EXPECT_EQ(before->m_byRight, 0);
    EXPECT_EQ(Col(before->m_nIndex, "Right").toInt(), 0);
    // The middle number is 0 for a row that was added and 1 for one that changed; the last is the
    // row's index. The order counts too: the new row is reported before the changes.
    EXPECT_EQ(m_notices, (std::vector<Notice>{{1, 0, idx}, {1, 1, before->m_nIndex}, {1, 1, idx}}));
}

// A device record for a MAC already listed refreshes the row's time and nothing else in it. An
// information connection follows when the right is still unknown (0) and is left out when it is 1.
TEST_F(DiscoveryHandlers, ListedMacKeepsAddressPortAndModel) {
    struct Case {
        int right;
        std::uint8_t macEnd;
        size_t infoConnections;
    };
    for (const Case c : {Case{0, 0x41, 1}, Case{1, 0x42, 0}}) {
        m_info.clear();
        m_notices.clear();
        // Each case has its own MAC because the server of the first one stays listed during the
        // second.
        Mac mac = kMacA;
        mac[5] = c.macEnd;
        CInfoServer* s = Listed(QStringLiteral("dvr %1").arg(c.right), QStringLiteral("192.0.2.50"),
                                DiscoveryCodec::MacText(mac), c.right);
        // Counted after listing, since the rows add up over the cases: 1 in the first, 2 in the
        // second.
        const std::size_t listed = m_lists.ServerList().size();
        Receive(DeviceRecord(0x8002, mac, Ip(192, 0, 2, 10), 5000, 1), Ip(192, 0, 2, 10));
        EXPECT_EQ(m_lists.ServerList().size(), listed);
        EXPECT_EQ(Col(s->m_nIndex, "IP").toString(), QStringLiteral("192.0.2.50"));
        EXPECT_EQ(Col(s->m_nIndex, "Port").toInt(), 4000);
        EXPECT_EQ(Col(s->m_nIndex, "Model").toString(), QStringLiteral("8001"));
        EXPECT_EQ(Col(s->m_nIndex, "LastDateTime").toLongLong(), kNow);
        EXPECT_EQ(s->m_strIP, QStringLiteral("192.0.2.50"));
        EXPECT_EQ(s->m_bInfoRead, 1);
        EXPECT_EQ(m_info.size(), c.infoConnections) << c.right;
        // Writing the new time to the row is not announced.
        EXPECT_TRUE(m_notices.empty());
    }
}

TEST_F(DiscoveryHandlers, AddressListedWithoutMacIsCompletedNotDoubled) {
    // The zero MAC stands for none, so this server can be matched by its address alone. The record
    // then fills in MAC, model and port, and the right falls back to 0.
    CInfoServer* s = Listed(QStringLiteral("by address"), QStringLiteral("192.0.2.10"),
                            QStringLiteral("00:00:00:00:00:00"), 1);
    // A second server without MAC elsewhere stays as it is.
    CInfoServer* other = Listed(QStringLiteral("elsewhere"), QStringLiteral("192.0.2.99"),
                                QStringLiteral("00:00:00:00:00:00"), 1);
    Receive(DeviceRecord(0x8003, kMacA, Ip(192, 0, 2, 10), 4200, 1), Ip(192, 0, 2, 10));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Col(s->m_nIndex, "MAC").toString(), QStringLiteral("00:1A:2B:3C:4D:01"));
    EXPECT_EQ(Col(s->m_nIndex, "Model").toString(), QStringLiteral("8003"));
    EXPECT_EQ(Col(s->m_nIndex, "Port").toInt(), 4200);
    EXPECT_EQ(Col(s->m_nIndex, "Right").toInt(), 0);
    EXPECT_EQ(Col(s->m_nIndex, "SWRUse").toInt(), 1);
    EXPECT_EQ(s->m_strMAC, QStringLiteral("00:1A:2B:3C:4D:01"));
    EXPECT_EQ(s->m_byRight, 0);
    EXPECT_EQ(Col(other->m_nIndex, "MAC").toString(), QStringLiteral("00:00:00:00:00:00"));
    EXPECT_EQ(Col(other->m_nIndex, "Right").toInt(), 1);
    // One change and no addition: the existing row was completed. Its group is reported once as
    // well.
    EXPECT_EQ(m_notices, (std::vector<Notice>{{1, 1, s->m_nIndex}}));
    EXPECT_EQ(m_groups.size(), 1u);
}

TEST_F(DiscoveryHandlers, DroppedRecordsAddNothing) {
    // Listed without a MAC at the address the records name, so a bad record that got through would
    // complete this row even if it added none.
    Listed(QStringLiteral("no mac"), QStringLiteral("192.0.2.10"),
           QStringLiteral("00:00:00:00:00:00"), 1);
    // A sound record, varied in one respect at a time: cut to 25 bytes, sent from another address,
    // then built with a zero MAC. The web record after them is one byte short of its 224.
    const QByteArray good = DeviceRecord(0x8001, kMacA, Ip(192, 0, 2, 10), 4000, 1);
    Receive(good.left(25), Ip(192, 0, 2, 10));
    Receive(good, Ip(192, 0, 2, 66));
    Receive(DeviceRecord(0x8001, Mac{}, Ip(192, 0, 2, 10), 4000, 1), Ip(192, 0, 2, 10));
    Receive(WebRecord(0x2001, kMacB, Ip(192, 0, 2, 11), 4000, 0, 223), Ip(192, 0, 2, 11));
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Col(m_lists.ServerList()[0]->m_nIndex, "MAC").toString(),
              QStringLiteral("00:00:00:00:00:00"));
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(DiscoveryHandlers, SecondSearchAddsNothing) {
    // The second round sends the same two records again. Two rows with 16 channels each make the
    // 32 expected below, where a repeat that added would give 64.
    for (int round = 0; round < 2; ++round) {
        Receive(DeviceRecord(0x8001, kMacA, Ip(192, 0, 2, 10), 4000, 1), Ip(192, 0, 2, 10));
        Receive(WebRecord(0x2001, kMacB, Ip(192, 0, 2, 11), 4000, 0), Ip(192, 0, 2, 11));
    }
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(kxtest::RawCount(m_t.path, QStringLiteral("Channel")), 32);
}

TEST_F(DiscoveryHandlers, WebRecordMakesACameraWithItsBlock) {
    const QByteArray web = WebRecord(0x2001, kMacB, Ip(192, 0, 2, 11), 4300, 1);
    Receive(web, Ip(192, 0, 2, 11));
    ASSERT_EQ(m_lists.ServerList().size(), 1u);
    CInfoServer* s = Last();
    EXPECT_EQ(Col(s->m_nIndex, "Name").toString(), QStringLiteral("BHQ-110 - 11"));
    EXPECT_EQ(Col(s->m_nIndex, "Model").toString(), QStringLiteral("2001"));
    EXPECT_EQ(Col(s->m_nIndex, "Port").toInt(), 4300);
    EXPECT_EQ(Col(s->m_nIndex, "SWRUse").toInt(), 1);
    EXPECT_EQ(s->m_strLoginPW, QStringLiteral("molva"));
    // The record is kept byte for byte, all 224 of them, beside the values taken from it into the
    // row.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(s->m_WebInfo.byData), 224), web);
    EXPECT_EQ(m_info.size(), 1u);
    // No other server has this address, so the addition is the single notice, unlike the DVR that
    // met an older entry at its address.
    EXPECT_EQ(m_notices, (std::vector<Notice>{{1, 0, s->m_nIndex}}));
}

// Unlike a device record, a web record moves a listed server to the address it came from. The
// user's name is replaced when that address is new and kept when it is the one already listed.
TEST_F(DiscoveryHandlers, WebRecordOfAListedMacRenamesOnlyWhenTheAddressMoved) {
    // The host number serves three times: as the end of the MAC, as the end of the record's
    // address and in the expected name.
    struct Case {
        const char* listedIp;
        std::uint8_t host;
        const char* name;
        bool announced;
    };
    const Case cases[] = {
        {"192.0.2.11", 11, "mine 11", false},
        {"192.0.2.77", 12, "TPK-310 - 12", true},
    };
    for (const Case& c : cases) {
        m_changed.clear();
        m_notices.clear();
        Mac mac = kMacB;
        mac[5] = c.host;
        CInfoServer* s = Listed(QStringLiteral("mine %1").arg(c.host),
                                QString::fromLatin1(c.listedIp), DiscoveryCodec::MacText(mac), 1);
        const int rows = Rows();
        Receive(WebRecord(0x4002, mac, Ip(192, 0, 2, c.host), 4400, 1), Ip(192, 0, 2, c.host));
        const QString ip = QStringLiteral("192.0.2.%1").arg(c.host);
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(Col(s->m_nIndex, "Name").toString(), QString::fromLatin1(c.name));
        EXPECT_EQ(Col(s->m_nIndex, "IP").toString(), ip);
        EXPECT_EQ(s->m_strName, QString::fromLatin1(c.name));
        EXPECT_EQ(s->m_strIP, ip);
        // These values are set whether or not the address moved, even though the unmoved case
        // announces nothing.
        EXPECT_EQ(s->m_byWebState, 2);
        EXPECT_EQ(s->m_byCaps, 0x80);
        EXPECT_EQ(s->m_bInfoRead, 1);
        // A move is announced twice, by the store's notice and by the serverChanged hook.
        EXPECT_EQ(!m_notices.empty(), c.announced) << c.listedIp;
        EXPECT_EQ(!m_changed.empty(), c.announced) << c.listedIp;
    }
}

TEST_F(DiscoveryHandlers, GatewayResults) {
    // A result lists product, MAC, address, two texts and port. For a case that adds nothing the
    // last three strings are not looked at.
    struct Case {
        const char* what;
        CLanDiscovery::GatewayResult result;
        bool added;
        const char* name;
        const char* model;
        const char* memo;
    };
    // The order matters: "listed MAC" repeats the first case's MAC in capitals and must be
    // recognised as the same. "MXL-2710" alone becomes model 9001, while a product that continues
    // after it is kept as text. The memo joins both texts with a line break, even when both are
    // empty. Of "\x1b[2J" just the escape byte goes, so "[2J" remains in name and model.
    const Case cases[] = {
        {"exact product",
         {"MXL-2710", "00:1a:2b:3c:4d:0a", "192.0.2.12", "a", "b", 8404},
         true,
         "MXL-2710 - 12",
         "9001",
         "a\r\nb"},
        {"longer product",
         {"MXL-2710B", "00:1A:2B:3C:4D:0B", "192.0.2.13", "", "", 8404},
         true,
         "MXL-2710B - 13",
         "MXL-2710B",
         "\r\n"},
        {"control characters",
         {"MXL-2710\x1b[2J", "00:1A:2B:3C:4D:0C", "192.0.2.14", "line\rone\x07", "two", 8404},
         true,
         "MXL-2710[2J - 14",
         "MXL-2710[2J",
         "lineone\r\ntwo"},
        {"16-character MAC",
         {"MXL-2710", "00:1A:2B:3C:4D:0", "192.0.2.15", "", "", 8404},
         false,
         "",
         "",
         ""},
        {"other product",
         {"MXL-2700", "00:1A:2B:3C:4D:0D", "192.0.2.16", "", "", 8404},
         false,
         "",
         "",
         ""},
        {"no address", {"MXL-2710", "00:1A:2B:3C:4D:0E", "", "", "", 8404}, false, "", "", ""},
        {"not an address",
         {"MXL-2710", "00:1A:2B:3C:4D:0F", "gw.example", "", "", 8404},
         false,
         "",
         "",
         ""},
        {"listed MAC",
         {"MXL-2710", "00:1A:2B:3C:4D:0A", "192.0.2.17", "", "", 8404},
         false,
         "",
         "",
         ""},
    };
    // The running total of rows that should exist, because the cases share one database.
    int rows = 0;
    for (const Case& c : cases) {
        m_d->OnDiscoveryResult(c.result);
        if (c.added) {
            ++rows;
        }
        // Stops the test on a wrong count, since Last() would otherwise return the server of an
        // earlier case and mislead the checks below.
        ASSERT_EQ(Rows(), rows) << c.what;
        if (!c.added) {
            continue;
        }
        CInfoServer* s = Last();
        EXPECT_EQ(Col(s->m_nIndex, "Name").toString(), QString::fromLatin1(c.name)) << c.what;
        EXPECT_EQ(Col(s->m_nIndex, "Model").toString(), QString::fromLatin1(c.model)) << c.what;
        EXPECT_EQ(Col(s->m_nIndex, "Memo").toString(), QString::fromLatin1(c.memo)) << c.what;
        EXPECT_EQ(Col(s->m_nIndex, "Port").toInt(), 8404);
        EXPECT_EQ(Col(s->m_nIndex, "IPType").toInt(), 0);
        EXPECT_EQ(s->m_strLoginPW, QStringLiteral("molva"));
        EXPECT_EQ(kxtest::RawCount(m_t.path, QStringLiteral("Channel"),
                                   QStringLiteral("ServerIndex = %1").arg(s->m_nIndex)),
                  16);
    }
    // A gateway's information connection belongs to the monitor control.
    EXPECT_TRUE(m_info.empty());
    // Three of the eight results were taken, and each has its tree item.
    EXPECT_EQ(m_treeAdded.size(), 3u);
}

// What the control made of text that was not UTF-8 (U+FFFD for each bad
// byte) is kept in the name, model and memo; characters beyond U+FFFF and
// control characters go, and a MAC or product that lost its form is dropped.
TEST_F(DiscoveryHandlers, GatewayTextsKeepReplacementCharactersAndLoseWhatCannotBeShown) {
    const QChar bad(0xFFFD);
    // A QString holds this character as two surrogate units, and both have to go; half a pair left
    // behind would be broken text.
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");  // beyond U+FFFF
    const int before = Rows();
    // The replacement character after "MXL-2710" makes it a longer product, so the model stays
    // text and does not become 9001. The second text consists of that character alone and is still
    // kept in the memo.
    m_d->OnDiscoveryResult({QStringLiteral("MXL-2710") + bad + smile,
                            QStringLiteral("00:1A:2B:3C:4D:1A"), QStringLiteral("192.0.2.31"),
                            QStringLiteral("a") + bad + smile + QChar(0x07), bad, 8404});
    ASSERT_EQ(Rows(), before + 1);
    const CInfoServer* s = Last();
    EXPECT_EQ(Col(s->m_nIndex, "Name").toString(), QStringLiteral("MXL-2710") + bad + " - 31");
    EXPECT_EQ(Col(s->m_nIndex, "Model").toString(), QStringLiteral("MXL-2710") + bad);
    EXPECT_EQ(Col(s->m_nIndex, "Memo").toString(), QStringLiteral("a") + bad + "\r\n" + bad);
    // A replacement character in the MAC, or inside "MXL-2710": no server.
    m_d->OnDiscoveryResult({QStringLiteral("MXL-2710"), QStringLiteral("00:1A:2B:3C:4D:") + bad,
                            QStringLiteral("192.0.2.32"), QString(), QString(), 8404});
    // Here the damage is inside the product name, so it no longer begins with "MXL-2710".
    m_d->OnDiscoveryResult({QStringLiteral("MXL-27") + bad + "0",
                            QStringLiteral("00:1A:2B:3C:4D:1C"), QStringLiteral("192.0.2.33"),
                            QString(), QString(), 8404});
    EXPECT_EQ(Rows(), before + 1);
}

TEST_F(DiscoveryHandlers, AnswersCountOnlyFromTheDeviceWhileSettingsWait) {
    CInfoServer* cam = Listed(QStringLiteral("cam"), QStringLiteral("192.0.2.11"),
                              QStringLiteral("00:1A:2B:3C:4D:02"), 1);
    // Unsolicited: nothing.
    Receive(Answer(0x22), Ip(192, 0, 2, 11));
    // These are the two codes that later count as taken (0x22) and refused (0x24), sent from the
    // listed address. With no settings waiting, even the right sender has no effect.
    Receive(Answer(0x24), Ip(192, 0, 2, 11));
    EXPECT_EQ(m_taken, 0);
    EXPECT_TRUE(m_messages.empty());

    QByteArray block = WebRecord(0x2001, kMacB, Ip(192, 0, 2, 21), 4000, 0);
    block[8] = 2;
    std::memcpy(block.data() + 10, "admin", 5);
    std::memcpy(block.data() + 27, "secret", 6);
    ASSERT_TRUE(m_d->SendSettings(block, cam));
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0], block);
    // A foreign answer and one without the marker change nothing.
    Receive(Answer(0x22), Ip(192, 0, 2, 66));
    // Right sender and right code, but no marker: the settings go on waiting.
    Receive(Answer(0x22, false), Ip(192, 0, 2, 11));
    EXPECT_EQ(m_taken, 0);
    EXPECT_TRUE(m_d->SettingsWaiting());
    // A refusal shows one message and ends the waiting without counting as taken, which is why the
    // block has to be sent again below.
    Receive(Answer(0x24), Ip(192, 0, 2, 11));
    EXPECT_EQ(m_messages, std::vector<QString>{QStringLiteral("text 197")});
    EXPECT_FALSE(m_d->SettingsWaiting());
    // Sent again; the device answers from the address the block gives it.
    ASSERT_TRUE(m_d->SendSettings(block, cam));
    Receive(Answer(0x22), Ip(192, 0, 2, 21));
    EXPECT_EQ(m_taken, 1);
    // The first answer ended the waiting, so its repeat is as unsolicited as those at the start
    // and the count stays 1.
    Receive(Answer(0x22), Ip(192, 0, 2, 21));
    EXPECT_EQ(m_taken, 1);
    // Not a settings block: not sent.
    block[8] = 0x21;
    EXPECT_FALSE(m_d->SendSettings(block, cam));
    EXPECT_FALSE(m_d->SendSettings(block.left(223), cam));
}

TEST_F(DiscoveryHandlers, SearchStartsInfoConnectionsForUnknownRightsAndSendsTheRequest) {
    // Right 0 means not known yet, so this server gets an information connection; the one listed
    // next with right 1 gets none.
    CInfoServer* unknown = Listed(QStringLiteral("u"), QStringLiteral("192.0.2.30"),
                                  QStringLiteral("00:1A:2B:3C:4D:30"), 0);
    Listed(QStringLiteral("k"), QStringLiteral("192.0.2.31"), QStringLiteral("00:1A:2B:3C:4D:31"),
           1);
    EXPECT_TRUE(m_d->StartSearch());
    EXPECT_EQ(m_info, std::vector<CInfoServer*>{unknown});
    ASSERT_EQ(m_sent.size(), 1u);
    // Eight marker bytes, 0x01 and a closing zero; the length is given so that the zero is
    // compared too.
    EXPECT_EQ(m_sent[0], QByteArray("QOFIND01\x01\x00", 10));
}

TEST_F(DiscoveryHandlers, ControlFailuresAndMonitorLogin) {
    // 1 and 2 have texts of their own. 9 has none, and yet a message is shown, with empty text, so
    // three failures give three messages.
    for (int code : {1, 2, 9}) {
        m_d->OnDiscoveryFailed(code);
    }
    EXPECT_EQ(
        m_messages,
        (std::vector<QString>{
            QStringLiteral("TCP Discovery Failed \r\n FAIL_NOT_EXIST_SERVER"),
            QStringLiteral("TCP Discovery Failed \r\n FAIL_NOT_MATCH_SERVER_TYPE"), QString()}));
    CInfoServer* gw = Listed(QStringLiteral("gw"), QStringLiteral("192.0.2.12"),
                             QStringLiteral("00:1A:2B:3C:4D:0A"), 0);
    // State 2 leaves the right at 0 and calls no hook. State 1 after it sets right 3 in object and
    // row, stamps the time and calls the monitor hook.
    m_d->OnMonitorState(2, gw);
    EXPECT_EQ(gw->m_byRight, 0);
    EXPECT_TRUE(m_monitor.empty());
    m_d->OnMonitorState(1, gw);
    EXPECT_EQ(gw->m_byRight, 3);
    EXPECT_EQ(Col(gw->m_nIndex, "Right").toInt(), 3);
    EXPECT_EQ(Col(gw->m_nIndex, "LastDateTime").toLongLong(), kNow);
    EXPECT_EQ(m_monitor, std::vector<CInfoServer*>{gw});
    // One notice for both states, so state 2 announced nothing.
    EXPECT_EQ(m_notices, (std::vector<Notice>{{1, 1, gw->m_nIndex}}));
}

}  // namespace
