// The viewer's device lists loaded from a seeded database: order, every
// member taken from its column, the links between groups, servers and
// channel records, the rows the loader skips, and what a failing table
// leaves. Also the server tree's fill and its image and colour rules.
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/DbErrors.h"
#include "lists/fake_server_tree.h"
#include "lists/lists_test_db.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/ISessionStates.h"
#include "viewer/lists/ServerTreeFill.h"
#include "viewer/lists/ServerTreeLook.h"

namespace {

using liststest::U;

// Collects what the lists report instead of showing it.
class MessageCatcher {
public:
    // SetMessageSink() hands back the sink it replaces, which is kept for the destructor. The
    // lambda holds this, so the catcher must not be copied or moved while it is installed.
    MessageCatcher() {
        m_previous = kxdb::SetMessageSink([this](const QString& t) { messages << t; });
    }
    // Puts the earlier sink back, so that no message reaches a destroyed catcher after the test.
    ~MessageCatcher() { kxdb::SetMessageSink(m_previous); }
    QStringList messages;

private:
    kxdb::MessageSink m_previous;
};

class DeviceListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.Open();
        liststest::Seed(&t.db);
        // Server 5's password as an earlier installation stored it: in clear.
        kxtest::Raw(t.path, QStringLiteral("UPDATE ServerList SET LoginPW = 'plain5' WHERE "
                                           "\"Index\" = 5"));
    }

    kxtest::TempDb t;
    // Built with the fixture and so already in place when SetUp opens and seeds the database; a
    // message from there would be collected too.
    MessageCatcher catcher;
};

TEST_F(DeviceListsTest, LoadsGroupsThenServersThenChannelsWithTheirLinks) {
    CDeviceLists lists(&t.db);
    lists.LoadAll();
    EXPECT_TRUE(catcher.messages.isEmpty()) << catcher.messages.join('\n').toStdString();

    ASSERT_EQ(lists.Groups().size(), 3u);
    const char* groupNames[] = {"본사", "지점 A", "빈 그룹"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lists.Groups()[i]->m_nIndex, i + 1);
        EXPECT_EQ(lists.Groups()[i]->m_strName, U(groupNames[i]));
        // Loading does not touch the tree; the handles are set later by FillServerTree().
        EXPECT_EQ(lists.Groups()[i]->m_hTreeItem, nullptr);
    }

    struct Expected {
        // The number is one more than the group's position in Groups(), so 1 means Groups()[0].
        int group;  // m_pGroup's index, 0 for none
        const char* password;
        int maxChannel;  // from SetMaxChannel
    };
    const Expected expected[] = {
        {1, "secret1", 16}, {2, "secret2", 1}, {1, "", 16},
        {1, "", 16},        {0, "plain5", 1},  {2, "secret6", 4},
    };
    ASSERT_EQ(lists.Servers().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const CInfoServer* s = lists.Servers()[i];
        const liststest::ServerRow& row = liststest::kServers[i];
        // The checks derive several columns from the port, so swapped columns or rows show up. For
        // i = 3 the port is 4003, giving 1 for the IP type and the SWR flag, 1700004003 for the
        // time and, unless the row's type is 1, the address 127.0.0.3.
        const int port = 4000 + i;
        EXPECT_EQ(s->m_nIndex, i + 1);
        // The number as the column holds it; whether it names a loaded group is checked separately
        // through m_pGroup, which is null for server 5.
        EXPECT_EQ(s->m_nGroupIndex, row.group);
        EXPECT_EQ(s->m_strName, U(row.name));
        EXPECT_EQ(s->m_strModel, QString::fromLatin1(row.model));
        EXPECT_EQ(s->m_byType, row.type);
        EXPECT_EQ(s->m_byRight, row.right);
        EXPECT_EQ(s->m_byIPType, port % 2);
        EXPECT_EQ(s->m_bySWRUse, port % 2);
        EXPECT_EQ(s->m_nPort, port);
        // Rows of type 1 are expected with an all-zero address and MAC.
        EXPECT_EQ(s->m_strIP, row.type == 1 ? QStringLiteral("0.0.0.0")
                                            : QStringLiteral("127.0.0.%1").arg(port % 250));
        EXPECT_EQ(s->m_strMAC, row.type == 1 ? QStringLiteral("0:0:0:0:0:0")
                                             : QStringLiteral("00:1A:2B:3C:4D:5E"));
        EXPECT_EQ(s->m_strLoginID, QStringLiteral("molva"));
        EXPECT_EQ(s->m_strLoginPW, QString::fromLatin1(expected[i].password));
        EXPECT_EQ(s->m_strMemo, U("메모 ") + U(row.name));
        EXPECT_EQ(s->m_tLastDateTime, 1700000000 + port);
        EXPECT_EQ(s->m_nMaxChannel, expected[i].maxChannel);
        // -1 means not in a session; 0 is already a valid session number.
        EXPECT_EQ(s->m_nSession, -1);
        const auto* group = static_cast<const CGroupInfo*>(s->m_pGroup);
        if (expected[i].group == 0) {
            EXPECT_EQ(group, nullptr);
        } else {
            ASSERT_NE(group, nullptr);
            // Compares pointers: the server must refer to the very object in the list, not to an
            // equal copy.
            EXPECT_EQ(group, lists.Groups()[expected[i].group - 1]);
        }
    }

    // Channels in ServerIndex order, the row at position 16 left out.
    struct ExpectedChannel {
        const char* name;
        int position;
        bool use;
        int owner;       // m_nServerIndex; -1 when no server has the row's index
        int realServer;  // m_nRealServer
        int realPosition;
        bool realKnown;  // m_pRealServer set
    };
    const ExpectedChannel channels[] = {
        {"현관", 0, true, 1, -1, 0, false},  {"복도", 1, true, 1, -1, 0, false},
        {"창고", 2, false, 1, -1, 0, false}, {"입구", 0, true, 2, -1, 0, false},
        {"가상 1", 0, true, 4, 1, 2, true},  {"가상 2", 1, true, 4, 77, 3, false},
        {"", 2, false, 4, -1, 0, false},     {"주인 없음", 0, true, -1, -1, 0, false},
    };
    // A row whose server is unknown still counts: it stays in the list with owner -1 and no server
    // pointer.
    ASSERT_EQ(lists.Channels().size(), std::size(channels));
    for (std::size_t i = 0; i < std::size(channels); ++i) {
        SCOPED_TRACE(i);
        const CChannelInfo* c = lists.Channels()[i];
        const ExpectedChannel& e = channels[i];
        EXPECT_EQ(c->m_strName, U(e.name));
        EXPECT_EQ(c->m_nCHIndex, e.position);
        EXPECT_EQ(c->m_bUse, e.use);
        EXPECT_EQ(c->m_nServerIndex, e.owner);
        if (e.owner > 0) {
            ASSERT_NE(c->m_pServer, nullptr);
            EXPECT_EQ(c->m_pServer->m_nIndex, e.owner);
            // The link goes both ways: the channel points to its server, and the server's slot at
            // the channel's position points back to the same object.
            EXPECT_EQ(c->m_pServer->m_pChannel[e.position], c);
        } else {
            EXPECT_EQ(c->m_pServer, nullptr);
        }
        // The number survives even when it leads nowhere: "가상 2" names server 77, which is not in
        // the list, so it keeps 77 while its pointer stays null.
        EXPECT_EQ(c->m_nRealServer, e.realServer);
        EXPECT_EQ(c->m_nRealCHIndex, e.realPosition);
        EXPECT_EQ(c->m_pRealServer != nullptr, e.realKnown);
        if (e.realKnown) {
            EXPECT_EQ(c->m_pRealServer, lists.Servers()[e.realServer - 1]);
        }
    }
    // Slots without a row stay empty.
    EXPECT_EQ(lists.Servers()[0]->m_pChannel[3], nullptr);
    // Slot 15 is the last one of a server with 16 channels.
    EXPECT_EQ(lists.Servers()[0]->m_pChannel[15], nullptr);
    EXPECT_EQ(lists.Servers()[2]->m_pChannel[0], nullptr);
}

TEST_F(DeviceListsTest, AFailingTableShowsItsMessageAndTheNextTableStillLoads) {
    struct Case {
        const char* table;
        const char* message;
        std::size_t groups, servers, channels;
    };
    // A full load gives 3 groups, 6 servers and 8 channels; each case lowers just the counts that
    // depend on the dropped table.
    const Case cases[] = {
        {"Group", kxdb::kGroupTableError, 0, 6, 8},
        // Without servers the channel rows are not read at all.
        {"ServerList", kxdb::kServerListTableError, 3, 0, 0},
        {"Channel", kxdb::kChannelTableError, 3, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // A database of its own for each case, because the dropped table would otherwise be
        // missing in the following ones.
        kxtest::TempDb db;
        db.Open();
        liststest::Seed(&db.db);
        // The quotes are needed because GROUP is a reserved word in SQL.
        kxtest::Raw(db.path, QStringLiteral("DROP TABLE \"%1\"").arg(QLatin1String(c.table)));
        catcher.messages.clear();

        CDeviceLists lists(&db.db);
        lists.LoadAll();
        // Exactly one message, so a failing server table must not bring a second complaint about
        // the channels.
        ASSERT_EQ(catcher.messages.size(), 1) << catcher.messages.join('\n').toStdString();
        EXPECT_TRUE(catcher.messages[0].startsWith(QLatin1String(c.message)))
            << catcher.messages[0].toStdString();
        // The message must be longer than its fixed beginning, so some further text has to follow
        // it.
        EXPECT_GT(catcher.messages[0].size(), QLatin1String(c.message).size());
        EXPECT_EQ(lists.Groups().size(), c.groups);
        EXPECT_EQ(lists.Servers().size(), c.servers);
        EXPECT_EQ(lists.Channels().size(), c.channels);
        // A server whose group did not load has no group.
        for (const CInfoServer* s : lists.Servers()) {
            if (c.groups == 0) {
                EXPECT_EQ(s->m_pGroup, nullptr);
            }
        }
    }
}

// A default-constructed object has no database; LoadAll() must then return quietly and leave no
// channel set behind.
TEST(DeviceLists, WithoutADatabaseTheListsStayEmpty) {
    CDeviceLists lists;
    lists.LoadAll();
    EXPECT_TRUE(lists.Groups().empty());
    EXPECT_TRUE(lists.Servers().empty());
    EXPECT_TRUE(lists.Channels().empty());
    EXPECT_EQ(lists.ChannelSet(), nullptr);
}

TEST_F(DeviceListsTest, TheTreeShowsGroupsThenTheirServersExpanded) {
    CDeviceLists lists(&t.db);
    lists.LoadAll();
    FakeServerTree tree;
    FillServerTree(lists, tree);
    EXPECT_EQ(DumpServerTree(tree), liststest::SeededTree());

    for (const CGroupInfo* g : lists.Groups()) {
        ASSERT_NE(g->m_hTreeItem, nullptr);
        EXPECT_EQ(tree.GetItemData(g->m_hTreeItem), g);
        // This holds for the third group as well, although it has no servers. Compare
        // GroupsWithoutServersStayCollapsed, where the lists hold no server at all and the group
        // stays collapsed.
        EXPECT_TRUE(FakeServerTree::IsExpanded(g->m_hTreeItem));
    }
    for (CInfoServer* s : lists.Servers()) {
        // A server without a group has no parent item to hang under, so it is left out of the tree
        // and its handle stays null.
        if (s->m_pGroup == nullptr) {
            EXPECT_EQ(s->m_hTreeItem, nullptr);  // its group is not in the list
            continue;
        }
        ASSERT_NE(s->m_hTreeItem, nullptr);
        EXPECT_EQ(tree.GetItemData(s->m_hTreeItem), s);
    }

    // Filling again replaces the items; no handle to an old item is left.
    FillServerTree(lists, tree);
    EXPECT_EQ(DumpServerTree(tree), liststest::SeededTree());
    // The handle must lead to the item from the second filling; a handle left from the first would
    // point to a removed item.
    EXPECT_EQ(tree.GetItemData(lists.Servers()[0]->m_hTreeItem), lists.Servers()[0]);
}

TEST(ServerTree, GroupsWithoutServersStayCollapsed) {
    CDeviceLists lists;
    CGroupInfo* g = lists.NewGroup();
    g->m_nIndex = 1;
    g->m_strName = QStringLiteral("G");
    // NewGroup() only makes the object; adding it to the list is a separate step, and the single
    // line expected from the dump depends on it being entered once.
    lists.Groups().push_back(g);
    FakeServerTree tree;
    FillServerTree(lists, tree);
    EXPECT_EQ(DumpServerTree(tree), QStringList{QStringLiteral("G [0]")});
    EXPECT_FALSE(FakeServerTree::IsExpanded(g->m_hTreeItem));
}

// The right is looked at first: 0 gives image 1 even for a model with its own image. Otherwise the
// model decides, so 8001 to 8003 and 9001 give 2, 2001 and 2002 give 3, 4001 and 4002 give 4, and
// FF00 in either case gives 5.
TEST(ServerTree, ImageByLoginThenModel) {
    struct Case {
        int right;
        const char* model;
        // Neighbours such as 8000, 8004, 9002, 2003 and 4003 expect the fallback 1, so matching on
        // a prefix or too wide a range would fail.
        int image;
    };
    const Case cases[] = {
        {0, "8001", 1}, {0, "FF00", 1}, {1, "8001", 2}, {2, "8002", 2}, {1, "8003", 2},
        {1, "8004", 1}, {1, "8000", 1}, {3, "9001", 2}, {1, "9002", 1}, {1, "2001", 3},
        {2, "2002", 3}, {1, "2003", 1}, {1, "4001", 4}, {1, "4002", 4}, {1, "4003", 1},
        {1, "FF00", 5}, {1, "ff00", 5}, {1, "", 1},     {1, "FF0", 1},  {255, "4001", 4},
    };
    for (const Case& c : cases) {
        CInfoServer s;
        s.m_byRight = static_cast<BYTE>(c.right);
        s.m_strModel = QString::fromLatin1(c.model);
        EXPECT_EQ(ServerTreeImageOf(s), c.image) << c.right << " " << c.model;
    }
}

class FixedStates : public ISessionStates {
public:
    int state = kIdle;
    // Remains -1 until a state is asked for; afterwards it holds the session number that was
    // passed.
    int asked = -1;
    int GetSessionState(int session) const override {
        // The interface declares the method const. Writing through the cast is allowed because the
        // test's object itself is not const.
        const_cast<FixedStates*>(this)->asked = session;
        return state;
    }
};

TEST(ServerTree, ColoursOfAServerInUse) {
    constexpr platform::COLORREF kBlue = platform::MakeColorref(64, 64, 255);
    constexpr platform::COLORREF kMagenta = platform::MakeColorref(255, 0, 255);
    constexpr platform::COLORREF kPale = platform::MakeColorref(224, 225, 255);
    struct Case {
        int image;
        int session;
        // States 1 and 11 are expected in blue and 2 to 4 in magenta, while 0, 5 and 12 leave the
        // default colours.
        int state;
        // A selected item in a focused tree keeps the default colours, even when its session's
        // state would otherwise colour it.
        bool selectedWithFocus;
        std::optional<platform::COLORREF> text;  // nothing: default colours
    };
    const Case cases[] = {
        {2, 0, 1, false, kBlue},         {5, 4, 11, false, kBlue},
        {3, 1, 2, false, kMagenta},      {4, 2, 3, false, kMagenta},
        {2, 3, 4, false, kMagenta},      {2, 0, 0, false, std::nullopt},
        {2, 0, 5, false, std::nullopt},  {2, 0, 12, false, std::nullopt},
        {2, 0, 1, true, std::nullopt},   {3, 1, 2, true, std::nullopt},
        {2, -1, 1, false, std::nullopt},  // not in a session
        {1, 0, 1, false, std::nullopt},   // no login so far
        {0, 0, 1, false, std::nullopt},   // a group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.image << " " << c.session << " " << c.state << " "
                                          << c.selectedWithFocus);
        CInfoServer s;
        s.m_nSession = c.session;
        FixedStates states;
        states.state = c.state;
        const auto colours = ServerItemColoursOf(c.image, &s, c.selectedWithFocus, &states);
        // Fatal, because *c.text is read next and must not be empty when colours were returned.
        ASSERT_EQ(colours.has_value(), c.text.has_value());
        if (colours) {
            EXPECT_EQ(colours->text, *c.text);
            EXPECT_EQ(colours->background, kPale);
            // Makes sure the state was asked for the server's own session and not for a fixed one.
            EXPECT_EQ(states.asked, c.session);
        }
    }
    // No session states yet: every session counts as idle.
    CInfoServer s;
    // A valid session with image 2, so the missing states object is the one reason left for
    // getting no colours.
    s.m_nSession = 0;
    EXPECT_FALSE(ServerItemColoursOf(2, &s, false, nullptr).has_value());
    // A null server must be accepted too and gives no colours.
    EXPECT_FALSE(ServerItemColoursOf(2, nullptr, false, nullptr).has_value());
}

}  // namespace
