// The manager's device list store on a temporary database, with the change
// notices recorded instead of sent.
#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/CLoginPwCipher.h"
#include "common/db/DbErrors.h"
#include "db/db_test_util.h"
#include "manager/devices/CDeviceStore.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/VirtualRows.h"
#include "outside/Servoc/CInfoServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using Notice = std::tuple<int, int, int>;  // kind, action, index

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Gives each test its own database, lists and store. A test changes things through m_store, then
// compares three places: the rows through Sql and Count, the records in m_lists, and the notices
// in m_notices.
class DeviceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database must be open before the store gets its pointer. Nothing is loaded here: a
        // test calls LoadAll itself, so the default group and its notice appear where the test
        // expects them.
        m_t.Open();
        m_store.SetDatabase(&m_t.db);
    }

    // Reads by the file's path and not through the store or its records, so a value that changed
    // just in memory does not pass for a stored one.
    QVariant Sql(const QString& sql) const { return kxtest::Raw(m_t.path, sql); }
    // The table name is quoted because Group is an SQL keyword. The condition goes in as it
    // stands, so a column such as "Index" or "Right" has to be quoted by the caller.
    int Count(const QString& table, const QString& where = QString()) const {
        return Sql(QStringLiteral("SELECT COUNT(*) FROM \"%1\"%2")
                       .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }

    // A real server as the server dialog fills it, put into the list.
    CInfoServer* NewReal(const QString& name, const QString& ip, int port, const QString& mac,
                         CGroupInfo* group) {
        auto s = std::make_unique<CInfoServer>();
        s->m_strName = name;
        s->m_strIP = ip;
        s->m_nPort = port;
        s->m_strMAC = mac;
        s->m_strLoginID = QStringLiteral("molva");
        s->m_strLoginPW = QStringLiteral("57193846");
        // The group is held twice, as a pointer for the records in memory and as the index that
        // its row carries. Both must name the same group.
        s->m_pGroup = group;
        s->m_nGroupIndex = group->m_nIndex;
        // The list takes ownership, and the tests go on with the borrowed pointer. The record is
        // in the list before it is saved, so a refused save has to be followed by RemoveServer.
        return m_lists.AddServer(std::move(s));
    }
    CInfoServer* NewVirtual(const QString& name, CGroupInfo* group) {
        CInfoServer* s =
            NewReal(name, QStringLiteral("0.0.0.0"), 4000, QStringLiteral("0:0:0:0:0:0"), group);
        // The type is what makes the server virtual. Virtual servers made here share one dummy
        // address, port and zero MAC, and a second one is still accepted, so the duplicate checks
        // on those values do not apply to them.
        s->m_byType = 1;
        s->m_strModel = QStringLiteral("FF00");
        s->m_byRight = 1;
        return s;
    }

    kxtest::TempDb m_t;
    CManagerLists m_lists;
    // In the first number 0 is a group and 1 a server; in the second 0 is added, 1 changed and 2
    // deleted. The third is the record's database index.
    std::vector<Notice> m_notices;
    // Declared last because it is built on m_lists and its callback writes to m_notices: both
    // exist before it and outlive it.
    CDeviceStore m_store{m_lists, [this](int k, int a, int i) { m_notices.emplace_back(k, a, i); }};
};

TEST_F(DeviceStoreTest, EmptyGroupTableGetsOneDefaultGroupAndItsNotice) {
    m_store.LoadAll();
    ASSERT_EQ(m_lists.GroupList().size(), 1u);
    EXPECT_EQ(m_lists.GroupList()[0]->m_strName, U("신규 서버"));
    const int index = m_lists.GroupList()[0]->m_nIndex;
    EXPECT_EQ(Sql(QStringLiteral("SELECT Name FROM \"Group\" WHERE \"Index\" = %1").arg(index))
                  .toString(),
              U("신규 서버"));
    // One notice for the group that LoadAll made itself: kind 0, action 0. Tests that look at
    // later notices either clear the list after LoadAll or count this one in.
    EXPECT_EQ(m_notices, (std::vector<Notice>{{0, 0, index}}));

    // A second start finds the group and adds nothing.
    m_notices.clear();
    // Loading again replaces the list instead of adding to it, so the size stays 1.
    m_store.LoadAll();
    EXPECT_EQ(m_lists.GroupList().size(), 1u);
    EXPECT_TRUE(m_notices.empty());
    EXPECT_EQ(Count("Group"), 1);
}

TEST_F(DeviceStoreTest, NewServerGetsItsOwnIndexSixteenChannelsSealedPasswordAndOneNotice) {
    m_store.LoadAll();
    CGroupInfo* group = m_lists.GroupList()[0];
    // Two servers at one address without a MAC: each must get its own
    // channel rows, which a read-back by address would mix up.
    CInfoServer* first = NewReal("a", "10.0.0.5", 4000, "00:00:00:00:00:00", group);
    // Longer than the column takes: the save cuts the 250 characters to 200, as the stored length
    // shows further down.
    first->m_strMemo = QString(250, QLatin1Char('m'));
    ASSERT_EQ(m_store.SaveServer(true, first, false, false), 0);
    CInfoServer* second = NewReal("b", "10.0.0.5", 4001, "00:00:00:00:00:00", group);
    ASSERT_EQ(m_store.SaveServer(true, second, false, false), 0);

    // The index of a new row is written back into the record, and it rises from one save to the
    // next.
    EXPECT_GT(second->m_nIndex, first->m_nIndex);
    for (CInfoServer* s : {first, second}) {
        EXPECT_EQ(Count("Channel", QStringLiteral("ServerIndex = %1").arg(s->m_nIndex)), 16);
        for (int n = 0; n < 16; ++n) {
            // Saving a new server also creates its 16 channel records. They point back to the
            // server, are named from "1 CH" to "16 CH" and are in use; real server 0 marks a
            // channel that stands for no other.
            auto* c = static_cast<CChannelInfo*>(s->m_pChannel[n]);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->m_pServer, s);
            EXPECT_EQ(c->m_strName, QStringLiteral("%1 CH").arg(n + 1));
            EXPECT_TRUE(c->m_bUse);
            EXPECT_EQ(c->m_nRealServer, 0);
        }
    }
    // Two, one for each server: had both saves written to the same server index, the counts of 16
    // above would not hold.
    EXPECT_EQ(Count("Channel", "UseChannel = 1 AND Real_Server = 0 AND Name = '16 CH'"), 2);
    EXPECT_EQ(Sql(QStringLiteral("SELECT length(Memo) FROM ServerList WHERE \"Index\" = %1")
                      .arg(first->m_nIndex))
                  .toInt(),
              200);
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT MAC FROM ServerList WHERE \"Index\" = %1").arg(first->m_nIndex))
            .toString(),
        "00:00:00:00:00:00");
    const QString stored = Sql(QStringLiteral("SELECT LoginPW FROM ServerList WHERE \"Index\" = %1")
                                   .arg(first->m_nIndex))
                               .toString();
    // Three checks that need each other: the prefix marks the value as sealed, the plain text must
    // not occur in it, and Reveal must still give back what was typed.
    EXPECT_TRUE(stored.startsWith(CLoginPwCipher::kPrefix));
    EXPECT_FALSE(stored.contains("57193846"));
    EXPECT_EQ(CLoginPwCipher::Reveal(stored), "57193846");
    const int group0 = group->m_nIndex;
    // The notices were not cleared after LoadAll, so the default group's notice leads the list.
    EXPECT_EQ(m_notices, (std::vector<Notice>{
                             {0, 0, group0}, {1, 0, first->m_nIndex}, {1, 0, second->m_nIndex}}));

    // A virtual server writes its rows too but leaves its notice to its dialog.
    m_notices.clear();
    CInfoServer* virt = NewVirtual(U("가상"), group);
    ASSERT_EQ(m_store.SaveServer(true, virt, false, false), 0);
    EXPECT_EQ(Count("Channel", QStringLiteral("ServerIndex = %1").arg(virt->m_nIndex)), 16);
    // Joins the three columns into one text, because Sql returns a single value.
    EXPECT_EQ(Sql(QStringLiteral("SELECT Model || '/' || Type || '/' || \"Right\" FROM ServerList "
                                 "WHERE \"Index\" = %1")
                      .arg(virt->m_nIndex))
                  .toString(),
              "FF00/1/1");
    EXPECT_TRUE(m_notices.empty());
}

// The duplicate checks, over a database holding:
//   1 "정문"  10.0.0.1:4000  MAC 00:1A:2B:3C:4D:5E
//   2 "후문"  10.0.0.1:4000  MAC 00:1A:2B:3C:4D:5F  (same address: both have MACs)
//   3 "창고"  10.0.0.2:4000  no MAC
//   4 "가상"  virtual
TEST_F(DeviceStoreTest, SaveServerDuplicateTable) {
    m_store.LoadAll();
    CGroupInfo* g = m_lists.GroupList()[0];
    ASSERT_EQ(m_store.SaveServer(true, NewReal(U("정문"), "10.0.0.1", 4000, "00:1A:2B:3C:4D:5E", g),
                                 false, false),
              0);
    ASSERT_EQ(m_store.SaveServer(true, NewReal(U("후문"), "10.0.0.1", 4000, "00:1A:2B:3C:4D:5F", g),
                                 false, false),
              0);
    ASSERT_EQ(m_store.SaveServer(true, NewReal(U("창고"), "10.0.0.2", 4000, "00:00:00:00:00:00", g),
                                 false, false),
              0);
    ASSERT_EQ(m_store.SaveServer(true, NewVirtual(U("가상"), g), false, false), 0);
    // The table below picks existing servers by list position, so these four must be the whole
    // list, in the order they were saved.
    ASSERT_EQ(m_lists.ServerList().size(), 4u);

    struct Case {
        const char* what;
        int existing;  // 0: a new server; else the list position + 1 of the one edited
        const char* name;
        const char* ip;
        int port;
        const char* mac;
        bool isVirtual;
        // The result of SaveServer: 0 saved, 1 name taken, 2 MAC taken, 3 address and port taken.
        // Names and MACs are compared without case. The address counts just when the server being
        // saved is real and has no usable MAC, which is why the first row passes at an address
        // already in use.
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {"new, usable MAC, address of another", 0, "n1", "10.0.0.1", 4000, "00:AA:00:00:00:01", false, 0},
        {"new, MAC taken (other case)", 0, "n2", "10.0.0.9", 1, "00:1a:2b:3c:4d:5e", false, 2},
        {"new, no MAC, address and port taken", 0, "n3", "10.0.0.2", 4000, "00:00:00:00:00:00", false, 3},
        {"new, no MAC, same address other port", 0, "n4", "10.0.0.2", 4001, "", false, 0},
        {"new, short MAC counts as none", 0, "n5", "10.0.0.1", 4000, "00:1A", false, 3},
        {"new, name free", 0, "ABC", "10.0.0.7", 1, "", false, 0},
        {"new, name of ABC in lower case", 0, "abc", "10.0.0.8", 1, "", false, 1},
        {"new virtual, name free", 0, "v2", "0.0.0.0", 4000, "0:0:0:0:0:0", true, 0},
        {"new virtual, name taken", 0, "가상", "0.0.0.0", 4000, "0:0:0:0:0:0", true, 1},
        {"existing, own name, MAC and address", 1, "정문", "10.0.0.1", 4000, "00:1A:2B:3C:4D:5E", false, 0},
        {"existing, no MAC, own address", 3, "창고", "10.0.0.2", 4000, "00:00:00:00:00:00", false, 0},
        {"existing, name of another", 1, "후문", "10.0.0.1", 4000, "00:1A:2B:3C:4D:5E", false, 1},
        {"existing, MAC of another", 1, "정문", "10.0.0.1", 4000, "00:1A:2B:3C:4D:5F", false, 2},
        // Row 1 itself is found first; row 2 at the same address still counts.
        {"existing, MAC dropped, another row at the address", 1, "정문", "10.0.0.1", 4000, "00:00:00:00:00:00", false, 3},
        {"existing virtual, own name", 4, "가상", "0.0.0.0", 4000, "0:0:0:0:0:0", true, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted anew for each case, because accepted servers stay. The table relies on that:
        // "abc" is refused just because "ABC" was saved one row earlier.
        const int rowsBefore = Count("ServerList");
        m_notices.clear();
        CInfoServer* s;
        if (c.existing == 0) {
            s = c.isVirtual ? NewVirtual(U(c.name), g) : NewReal(U(c.name), c.ip, c.port, c.mac, g);
        } else {
            // New servers are appended behind the first four, so positions 0 to 3 keep their
            // meaning through the table: existing 3 is position 2, the third one saved.
            s = m_lists.ServerList()[static_cast<std::size_t>(c.existing - 1)];
            s->m_strName = U(c.name);
            s->m_strIP = c.ip;
            s->m_nPort = c.port;
            s->m_strMAC = c.mac;
        }
        // An edited server does not collide with its own row, but the search must go on past it.
        // In the case with the dropped MAC, server 1 meets its own row first and then server 2 at
        // the same address and port, which gives 3 although server 2 has a MAC.
        const int result = m_store.SaveServer(c.existing == 0, s, false, false);
        EXPECT_EQ(result, c.expected);
        if (c.existing == 0) {
            EXPECT_EQ(Count("ServerList"), rowsBefore + (result == 0 ? 1 : 0));
            // A refused server has no row but is still in the list, where it was put before the
            // save; it has to go, so that memory matches the table for the next case.
            if (result != 0) {
                m_lists.RemoveServer(s);
            }
        }
        if (result != 0) {
            EXPECT_TRUE(m_notices.empty());
        }
        if (c.existing != 0) {
            // Put the row's values back into the record for the next case.
            CDaoServerListSet set(&m_t.db);
            // Index is an SQL keyword, hence the brackets; the value is bound to the question
            // mark.
            set.SetFilter(QStringLiteral("[Index] = ?"), {s->m_nIndex});
            set.Open();
            // The case wrote its values into the record before the save, and a refused save leaves
            // them there. The row still holds the old ones, so it serves as the source.
            s->m_strName = set.m_Name;
            s->m_strIP = set.m_IP;
            s->m_nPort = set.m_Port;
            s->m_strMAC = set.m_MAC;
            set.Close();
        }
    }
}

TEST_F(DeviceStoreTest, EditingTheConnectionDropsTheRightButNameAndMemoDoNot) {
    m_store.LoadAll();
    CGroupInfo* g = m_lists.GroupList()[0];
    CInfoServer* s = NewReal("dvr", "10.0.0.1", 4000, "00:1A:2B:3C:4D:5E", g);
    s->m_strModel = "8001";
    ASSERT_EQ(m_store.SaveServer(true, s, false, false), 0);
    const QString where = QStringLiteral("\"Index\" = %1").arg(s->m_nIndex);
    // Row and record are both set to a known right by hand, as they stand after a login, so that
    // losing it can be seen in both places.
    m_t.db.Execute(QStringLiteral("UPDATE ServerList SET \"Right\" = 1 WHERE ") + where);
    s->m_byRight = 1;

    m_notices.clear();
    s->m_strName = "dvr2";
    s->m_strMemo = "memo";
    s->m_strModel = "9999";  // an edit never writes the model
    // The last argument tells the store whether the connection changed. With false the right stays
    // 1 in row and record; the same call with true further down sets it to 0 in both.
    ASSERT_EQ(m_store.SaveServer(false, s, false, false), 0);
    EXPECT_EQ(Count("ServerList", where + " AND \"Right\" = 1 AND Name = 'dvr2' AND Memo = 'memo'"
                                          " AND Model = '8001' AND Type = 0"),
              1);
    EXPECT_EQ(s->m_byRight, 1);

    s->m_nPort = 4100;
    ASSERT_EQ(m_store.SaveServer(false, s, false, true), 0);
    EXPECT_EQ(Count("ServerList", where + " AND \"Right\" = 0 AND Port = 4100"), 1);
    EXPECT_EQ(s->m_byRight, 0);
    EXPECT_EQ(m_notices, (std::vector<Notice>{{1, 1, s->m_nIndex}, {1, 1, s->m_nIndex}}));

    // A record whose row is gone writes nothing and announces nothing.
    m_t.db.Execute(QStringLiteral("DELETE FROM ServerList WHERE ") + where);
    m_notices.clear();
    // The result is 0 even though no row was updated: 0 says that no duplicate stood in the way,
    // not that something was written.
    EXPECT_EQ(m_store.SaveServer(false, s, false, true), 0);
    EXPECT_EQ(Count("ServerList"), 0);
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(DeviceStoreTest, RenamingARealChannelRenamesItsVirtualChannelsInRowsAndMemory) {
    m_store.LoadAll();
    CGroupInfo* g = m_lists.GroupList()[0];
    CInfoServer* dvr = NewReal("dvr", "10.0.0.1", 4000, "00:1A:2B:3C:4D:5E", g);
    ASSERT_EQ(m_store.SaveServer(true, dvr, false, false), 0);
    CInfoServer* virt = NewVirtual("v", g);
    ASSERT_EQ(m_store.SaveServer(true, virt, false, false), 0);
    VirtualRows rows;
    // One real channel goes into two rows of the virtual server, so the rename has more than one
    // copy to reach. Channel 3 in row 7 is the control that must keep its name.
    rows.Set(0, static_cast<CChannelInfo*>(dvr->m_pChannel[2]));
    rows.Set(5, static_cast<CChannelInfo*>(dvr->m_pChannel[2]));
    rows.Set(7, static_cast<CChannelInfo*>(dvr->m_pChannel[3]));
    m_store.SaveVirtualChannels(virt, rows);
    // The virtual server keeps its 16 channel rows; just the three filled ones are marked as used.
    EXPECT_EQ(
        Count("Channel", QStringLiteral("ServerIndex = %1 AND UseChannel = 1").arg(virt->m_nIndex)),
        3);

    m_store.RenameChannel(static_cast<CChannelInfo*>(dvr->m_pChannel[2]), U("현관"));
    // Three rows: the real channel and its two copies in the virtual server.
    EXPECT_EQ(Count("Channel", QStringLiteral("Name = '현관'")), 3);
    EXPECT_EQ(static_cast<CChannelInfo*>(virt->m_pChannel[0])->m_strName, U("현관"));
    EXPECT_EQ(static_cast<CChannelInfo*>(virt->m_pChannel[5])->m_strName, U("현관"));
    // The default name counts from 1, so channel index 3 is "4 CH". A virtual channel takes over
    // the name of the real one it stands for, and one without a real channel has an empty name.
    EXPECT_EQ(static_cast<CChannelInfo*>(virt->m_pChannel[7])->m_strName, "4 CH");
    EXPECT_EQ(static_cast<CChannelInfo*>(virt->m_pChannel[1])->m_strName, "");

    // What the rows say survives a new start.
    CManagerLists fresh;
    // The order matters: a channel's m_pRealServer points to a server record, so the servers have
    // to be loaded before the channels.
    ASSERT_TRUE(fresh.LoadGroups(&m_t.db));
    ASSERT_TRUE(fresh.LoadServers(&m_t.db));
    ASSERT_TRUE(fresh.LoadChannels(&m_t.db));
    const CInfoServer* v = fresh.FindServer(virt->m_nIndex);
    ASSERT_NE(v, nullptr);
    auto* c5 = static_cast<CChannelInfo*>(v->m_pChannel[5]);
    ASSERT_NE(c5, nullptr);
    // Compared with the server found in the fresh lists, not with dvr itself, which is a different
    // record for the same row.
    EXPECT_EQ(c5->m_pRealServer, fresh.FindServer(dvr->m_nIndex));
    EXPECT_EQ(c5->m_nRealCHIndex, 2);
    EXPECT_EQ(c5->m_strName, U("현관"));
}

TEST_F(DeviceStoreTest, GroupsAddRenameMoveAndDeleteWithTheirNotices) {
    m_store.LoadAll();
    CGroupInfo* first = m_lists.GroupList()[0];
    m_notices.clear();
    EXPECT_FALSE(m_store.IsGroupNameFree(U("신규 서버")));
    CGroupInfo* second = m_store.AddGroup("Branch");
    EXPECT_FALSE(m_store.IsGroupNameFree("BRANCH"));  // without case, as the schema compares
    EXPECT_TRUE(m_store.IsGroupNameFree("Branch 2"));
    m_store.RenameGroup(second, "Branch 2");
    EXPECT_EQ(Count("Group", "Name = 'Branch 2'"), 1);

    CInfoServer* a = NewReal("a", "10.0.0.1", 4000, "", second);
    CInfoServer* b = NewReal("b", "10.0.0.2", 4000, "", second);
    ASSERT_EQ(m_store.SaveServer(true, a, false, false), 0);
    ASSERT_EQ(m_store.SaveServer(true, b, false, false), 0);
    // Moves b out before its group is deleted, so that the deletion has one server to take along
    // and one to leave alone.
    m_store.MoveServer(b, first);
    EXPECT_EQ(Count("ServerList", QStringLiteral("GroupIndex = %1").arg(first->m_nIndex)), 1);
    m_notices.clear();

    // Returns the servers that went with the group, here just a, so the caller can let go of them.
    const std::vector<CInfoServer*> gone = m_store.DeleteGroup(second);
    EXPECT_EQ(gone, std::vector<CInfoServer*>{a});
    EXPECT_EQ(Count("ServerList"), 1);
    // Two saved servers had 32 channel rows; the 16 of a are gone and the 16 of b remain.
    EXPECT_EQ(Count("Channel"), 16);
    EXPECT_EQ(Count("Group"), 1);
    EXPECT_FALSE(m_lists.HasServer(a));
    EXPECT_FALSE(m_lists.HasGroup(second));
    // One notice, for the group only.
    EXPECT_EQ(m_notices, (std::vector<Notice>{{0, 2, second->m_nIndex}}));

    m_notices.clear();
    // Deleting a server takes its channels along, in the table as well as in the list in memory,
    // but leaves the group. Unlike the group's deletion, it sends a notice for the server itself.
    EXPECT_TRUE(m_store.DeleteServer(b));
    EXPECT_EQ(Count("ServerList"), 0);
    EXPECT_EQ(Count("Channel"), 0);
    EXPECT_TRUE(m_lists.ChannelList().empty());
    EXPECT_EQ(m_notices, (std::vector<Notice>{{1, 2, b->m_nIndex}}));
}

TEST_F(DeviceStoreTest, LoginDetailsAreStoredOnlyForTheSameOrAnUnknownMac) {
    m_store.LoadAll();
    CGroupInfo* g = m_lists.GroupList()[0];
    CInfoServer* s = NewReal("dvr", "10.0.0.1", 4000, "00:00:00:00:00:00", g);
    ASSERT_EQ(m_store.SaveServer(true, s, false, false), 0);
    const QString where = QStringLiteral("\"Index\" = %1").arg(s->m_nIndex);
    // Reads one column of this server's row afresh at each call, so it shows what the last store
    // call left there.
    const auto row = [&](const char* column) {
        return Sql(QStringLiteral("SELECT \"%1\" FROM ServerList WHERE ").arg(column) + where);
    };

    // What the device said at login.
    s->m_strMAC = "00:1a:2b:3c:4d:5e";
    s->m_strModel = "8003";
    s->m_byRight = 1;
    s->m_byNameKind = 1;
    // Six bytes are the two characters and their terminator.
    std::memcpy(s->m_wszChName[0], u"현관", 6);
    std::memcpy(s->m_wszChName[9], u"ten", 8);
    m_notices.clear();
    // The row still holds the all-zero MAC, which counts as unknown, so the login is accepted. Its
    // right is 0 as well, so model, right, time and channel names are written and a notice goes
    // out.
    const CDeviceStore::LoginStore first = m_store.StoreLogin(s, 1700000000);
    EXPECT_TRUE(first.stored);
    EXPECT_TRUE(first.announced);
    EXPECT_EQ(row("Right").toInt(), 1);
    EXPECT_EQ(row("Model").toString(), "8003");
    EXPECT_EQ(row("LastDateTime").toLongLong(), 1700000000);
    EXPECT_EQ(row("MAC").toString(), "00:00:00:00:00:00");  // the MAC itself is never written
    EXPECT_EQ(s->m_tLastDateTime, 1700000000);
    EXPECT_EQ(static_cast<CChannelInfo*>(s->m_pChannel[0])->m_strName, U("현관"));
    // This channel was called "10 CH" since the save. Index 9 lies past the nine channels, so the
    // name sent for it is ignored, yet the old name is replaced by an empty one.
    EXPECT_EQ(static_cast<CChannelInfo*>(s->m_pChannel[9])->m_strName, "");  // a 9-channel DVR
    EXPECT_EQ(Count("Channel", QStringLiteral("Name = '현관'")), 1);
    EXPECT_EQ(m_notices, (std::vector<Notice>{{1, 1, s->m_nIndex}}));

    // A known right: only the time (and a relay's address), no notice.
    m_notices.clear();
    s->m_bySWRUse = 1;
    s->m_strSWRIP = "192.0.2.7";
    // The record says right 1 at both logins; the row's right was 0 before the first and is 1 now.
    // With a relay in use, the address in m_strSWRIP goes to the IP column.
    const CDeviceStore::LoginStore again = m_store.StoreLogin(s, 1700000100);
    EXPECT_TRUE(again.stored);
    EXPECT_FALSE(again.announced);
    EXPECT_EQ(row("IP").toString(), "192.0.2.7");
    EXPECT_EQ(row("LastDateTime").toLongLong(), 1700000100);
    EXPECT_TRUE(m_notices.empty());

    // The row learns a MAC elsewhere; a device with another one changes nothing.
    m_t.db.Execute(QStringLiteral("UPDATE ServerList SET MAC = '00:1A:2B:3C:4D:5E' WHERE ") +
                   where);
    // Differs from the row's MAC in the last pair, so the login belongs to another device. Nothing
    // of it is stored: time and model in the row stay as the earlier logins left them.
    s->m_strMAC = "00:1A:2B:3C:4D:99";
    s->m_strModel = "4001";
    const CDeviceStore::LoginStore other = m_store.StoreLogin(s, 1700000200);
    EXPECT_FALSE(other.stored);
    EXPECT_EQ(row("LastDateTime").toLongLong(), 1700000100);
    EXPECT_EQ(row("Model").toString(), "8003");
    EXPECT_TRUE(m_notices.empty());

    // A due check resets the right in memory and row, and says so.
    m_store.ResetRight(s);
    EXPECT_EQ(s->m_byRight, 0);
    EXPECT_EQ(row("Right").toInt(), 0);
    // The list was just seen to be empty, so this one notice comes from the reset.
    EXPECT_EQ(m_notices, (std::vector<Notice>{{1, 1, s->m_nIndex}}));

    // A relay's new address goes to the row only.
    s->m_strSWRIP = "192.0.2.8";
    m_store.StoreRelayAddress(s);
    EXPECT_EQ(row("IP").toString(), "192.0.2.8");
    // The record keeps the address it was created with, while the row now has the relay's.
    EXPECT_EQ(s->m_strIP, "10.0.0.1");
}

TEST_F(DeviceStoreTest, ATableThatFailsShowsItsOwnMessageAndMemoryStillChanges) {
    m_store.LoadAll();
    QStringList shown;
    // The sink is shared by the whole process, and the one set here writes to the local list
    // shown. The previous sink goes back in at the end, before that list is gone.
    const kxdb::MessageSink previous =
        kxdb::SetMessageSink([&](const QString& text) { shown << text; });
    m_t.db.Execute(QStringLiteral("DROP TABLE Channel"));
    CGroupInfo* g = m_lists.GroupList()[0];
    CInfoServer* s = NewReal("a", "10.0.0.1", 4000, "", g);
    // The missing channel table does not undo the save: the server row is written, the result is
    // 0, and the failure shows just in the message.
    EXPECT_EQ(m_store.SaveServer(true, s, false, false), 0);
    EXPECT_EQ(Count("ServerList"), 1);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].startsWith("Channel table open error : \n"));
    EXPECT_NE(s->m_pChannel[15], nullptr);  // the records are there all the same
    shown.clear();
    EXPECT_FALSE(m_lists.LoadChannels(&m_t.db));
    // One failed load gives one message, and the text names the table that could not be opened.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Channel table open error : \n"));
    m_t.db.Execute(QStringLiteral("DROP TABLE \"Group\""));
    shown.clear();
    EXPECT_FALSE(m_store.LoadGroups());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Group table open error : \n"));
    kxdb::SetMessageSink(previous);
}

TEST_F(DeviceStoreTest, WithoutADatabaseOnlyMemoryChanges) {
    // Takes back the database given in SetUp. LoadAll is not called, so there is no default group
    // and the test has to add its own.
    m_store.SetDatabase(nullptr);
    CGroupInfo* g = m_store.AddGroup("g");
    // The name is found in the list in memory, again without regard to case.
    EXPECT_FALSE(m_store.IsGroupNameFree("G"));
    CInfoServer* s = NewReal("a", "10.0.0.1", 4000, "", g);
    EXPECT_EQ(m_store.SaveServer(true, s, false, false), 0);
    // The channel records are made without a table too, up to the last of the 16.
    EXPECT_NE(s->m_pChannel[15], nullptr);
    EXPECT_TRUE(m_store.DeleteServer(s));
    EXPECT_FALSE(m_lists.HasServer(s));
}

}  // namespace
