// Change notices applied to the seeded lists and a tree: every kind and
// action, moves between groups, a group deleted with its servers, virtual
// servers whose channel mapping is read from the database, notices naming
// records the lists do not have, blocks of the wrong size, and a database
// that fails while a mapping is read.
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/ServerChangeData.h"
#include "common/db/DbErrors.h"
#include "lists/fake_server_tree.h"
#include "lists/lists_test_db.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/CServerChangeReceiver.h"
#include "viewer/lists/ServerTreeFill.h"

namespace {

using liststest::U;

// Builds a group notice. The cases below use action 0 for added, 1 for changed and 2 for deleted;
// other numbers go through unchecked, which the case of unknown actions relies on.
SERVERCHANGE_DATA Group(int action, int index, const char* name = "") {
    SERVERCHANGE_DATA n;
    n.Kind = SERVERCHANGE_DATA::kGroup;
    n.Action = action;
    n.Index = index;
    n.GroupName = U(name);
    return n;
}

// Builds a server notice. The fixed values differ from the seeded ones (port 5000 against 4000 to
// 4005, login admin against molva), so a member that was not copied from the notice shows up in
// the checks.
SERVERCHANGE_DATA Server(int action, int index, int group = -1, const char* name = "",
                         const char* model = "", int right = -1, int type = -1) {
    SERVERCHANGE_DATA n;
    n.Kind = SERVERCHANGE_DATA::kServer;
    n.Action = action;
    n.Index = index;
    // A deletion names its record by index alone; the other members keep the defaults of the
    // struct.
    if (action == SERVERCHANGE_DATA::kDeleted) {
        return n;
    }
    n.GroupIndex = group;
    n.ServerIndex = index;
    n.Name = U(name);
    n.Model = QString::fromLatin1(model);
    n.Right = right;
    n.Type = type;
    // A virtual server (type 1) has no address of its own and gets the same placeholder as in the
    // seeded rows.
    n.IP = type == 1 ? QStringLiteral("0.0.0.0") : QStringLiteral("10.1.2.3");
    n.IPType = 1;
    n.MAC = QStringLiteral("00:11:22:33:44:55");
    n.LoginID = QStringLiteral("admin");
    n.LoginPW = QStringLiteral("pw12345");
    n.SWRUse = 1;
    n.Port = 5000;
    n.Memo = U("바뀐 메모");
    return n;
}

// The seeded database, its lists loaded and the tree filled, as at the
// viewer's start.
struct World {
    World() {
        // The order matters: the rows must be in the database before LoadAll reads them, and the
        // tree is filled from the loaded lists.
        t.Open();
        liststest::Seed(&t.db);
        lists.SetDatabase(&t.db);
        lists.LoadAll();
        FillServerTree(lists, tree);
    }

    // Every notice goes through Encode, so the cases exercise the byte layout as well as the
    // handling of the decoded values.
    bool Send(const SERVERCHANGE_DATA& n) { return receiver.OnCopyData(n.Encode()); }
    CInfoServer* Listed(int index) const { return lists.FindServer(index); }
    // The server must be listed and the slot must hold a record before the result is used; the
    // slots are stored under another pointer type, hence the cast.
    const CChannelInfo* Channel(int server, int position) const {
        return static_cast<const CChannelInfo*>(Listed(server)->m_pChannel[position]);
    }
    // Gives the indices in list order, so a comparison checks the order as well as who is listed.
    std::vector<int> ServerIndices() const {
        std::vector<int> out;
        for (const CInfoServer* s : lists.Servers()) {
            out.push_back(s->m_nIndex);
        }
        return out;
    }
    // The manager's own write of a channel row, before it sends the notice.
    void Sql(const char* sql) const { kxtest::Raw(t.path, U(sql)); }

    kxtest::TempDb t;
    CDeviceLists lists;
    FakeServerTree tree;
    // Declared last because it refers to the lists and the tree. Members are destroyed in reverse
    // order, so the receiver goes first and the database last.
    CServerChangeReceiver receiver{lists, &tree};
};

// Collects what the database layer reports while a test runs, so that tests can require silence.
class ServerChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink is global and the lambda captures this fixture, so the previous one is kept and
        // must be put back before the fixture is destroyed.
        m_sink = kxdb::SetMessageSink([this](const QString& t) { messages << t; });
    }
    void TearDown() override { kxdb::SetMessageSink(m_sink); }

    QStringList messages;

private:
    kxdb::MessageSink m_sink;
};

// The whole tree after one or more notices, and what else must hold.
struct NoticeCase {
    const char* name;
    // Sent in this order to one World; the tree is compared only after the last of them.
    std::vector<SERVERCHANGE_DATA> notices;
    QStringList tree;
    // Called without a null test, so every case must set it.
    std::function<void(World&)> check;
    // Runs after the seeded tree has been verified and before the first notice. Null means there
    // is nothing to prepare.
    std::function<void(World&)> prepare = nullptr;
    // Whether the receiver takes the blocks as notices.
    bool taken = true;
};

// Runs a table of cases, each against a freshly seeded database, lists and tree, so no case
// depends on what another one left behind.
TEST_F(ServerChangeTest, NoticeCases) {
    // The empty group comes last in the seeded tree, so a new group, or a server put into the
    // empty group, can be expected as this list plus a line at the end.
    const QStringList seeded = liststest::SeededTree();
    const std::vector<NoticeCase> cases = {
        {"group added at the end",
         {Group(0, 10, "신규 그룹")},
         seeded + QStringList{U("신규 그룹 [0]")},
         [](World& f) {
             // Must hold before the checks below use the last group; a failed assertion leaves
             // only this lambda.
             ASSERT_EQ(f.lists.Groups().size(), 4u);
             EXPECT_EQ(f.lists.Groups().back()->m_nIndex, 10);
             // The item must carry the record's address, since that is how a tree item leads back
             // to its group.
             EXPECT_EQ(f.tree.GetItemData(f.lists.Groups().back()->m_hTreeItem),
                       f.lists.Groups().back());
         }},
        {"group renamed",
         {Group(1, 2, "지점 B")},
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  신규 장비 [1]"), U("  가상 서버 [5]"),
          U("지점 B [0]"), U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("빈 그룹 [0]")},
         [](World& f) { EXPECT_EQ(f.lists.Groups()[1]->m_strName, U("지점 B")); }},
        {"group deleted with its servers; their channel records stay",
         {Group(2, 1)},
         {U("지점 A [0]"), U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("빈 그룹 [0]")},
         [](World& f) {
             EXPECT_EQ(f.lists.Groups().size(), 2u);
             // 떠돌이 (5) has no tree item, so deleting a group never reaches it.
             EXPECT_EQ(f.ServerIndices(), (std::vector<int>{2, 5, 6}));
             // Nine channel rows are seeded and the one at position 16 is skipped, which leaves
             // eight. Removing the group and its servers does not lower that number.
             EXPECT_EQ(f.lists.Channels().size(), 8u);
             // Counted since the tree was made, the initial fill included: one off and one on in
             // all.
             EXPECT_EQ(f.tree.redrawOffs, 1);
             EXPECT_EQ(f.tree.redrawOns, 1);
         }},
        {"real server added without a login so far: image 1, channels 1 CH to 16 CH",
         {Server(0, 20, 2, "새 DVR", "8003", 0, 0)},
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  신규 장비 [1]"), U("  가상 서버 [5]"),
          U("지점 A [0]"), U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("  새 DVR [1]"),
          U("빈 그룹 [0]")},
         [](World& f) {
             CInfoServer* s = f.Listed(20);
             ASSERT_NE(s, nullptr);
             // A new server goes to the end of the list, whatever group it belongs to.
             EXPECT_EQ(f.lists.Servers().back(), s);
             EXPECT_EQ(s->m_pGroup, f.lists.Groups()[1]);
             EXPECT_EQ(s->m_nGroupIndex, 2);
             EXPECT_EQ(s->m_strIP, QStringLiteral("10.1.2.3"));
             EXPECT_EQ(s->m_strLoginPW, QStringLiteral("pw12345"));
             EXPECT_EQ(s->m_nPort, 5000);
             EXPECT_EQ(s->m_bySWRUse, 1);
             EXPECT_EQ(s->m_byIPType, 1);
             EXPECT_EQ(s->m_strMemo, U("바뀐 메모"));
             // The preparation collapsed the groups, so the flag can only come from this notice.
             EXPECT_TRUE(FakeServerTree::IsExpanded(f.lists.Groups()[1]->m_hTreeItem));
             // The eight loaded records plus one for each of the sixteen positions of the new
             // server.
             ASSERT_EQ(f.lists.Channels().size(), 8u + 16u);
             for (int i = 0; i < 16; ++i) {
                 const auto* c = static_cast<const CChannelInfo*>(s->m_pChannel[i]);
                 ASSERT_NE(c, nullptr);
                 // The slot and the list must share one record, and the new records follow the
                 // loaded ones in position order: position 0 is entry 8, position 15 is entry 23.
                 EXPECT_EQ(f.lists.Channels()[8 + static_cast<std::size_t>(i)], c);
                 // Names count from 1 and positions from 0, so position 0 is called "1 CH".
                 EXPECT_EQ(c->m_strName, QStringLiteral("%1 CH").arg(i + 1));
                 EXPECT_EQ(c->m_nCHIndex, i);
                 EXPECT_EQ(c->m_pServer, s);
                 EXPECT_EQ(c->m_nServerIndex, 20);
                 EXPECT_FALSE(c->m_bUse);
             }
         },
         [](World& f) { f.tree.CollapseAll(); }},
        {"network camera added with a login",
         {Server(0, 21, 3, "새 카메라", "4002", 1, 0)},
         seeded + QStringList{U("  새 카메라 [4]")},
         [](World& f) {
             // The third group was empty until now and had been collapsed, so its first server has
             // to open it.
             EXPECT_TRUE(FakeServerTree::IsExpanded(f.lists.Groups()[2]->m_hTreeItem));
         },
         [](World& f) { f.tree.CollapseAll(); }},
        {"virtual server added: its mapping comes from the Channel rows",
         {Server(0, 30, 1, "새 가상", "FF00", 1, 1)},
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  신규 장비 [1]"), U("  가상 서버 [5]"),
          U("  새 가상 [5]"), U("지점 A [0]"), U("  주차장 카메라 [4]"), U("  영상 서버 [3]"),
          U("빈 그룹 [0]")},
         [](World& f) {
             CInfoServer* s = f.Listed(30);
             ASSERT_NE(s, nullptr);
             // The sixteen default records are overwritten by the rows found for server 30; here
             // the row maps position 0 to channel 0 of server 2.
             const auto* c0 = static_cast<const CChannelInfo*>(s->m_pChannel[0]);
             EXPECT_EQ(c0->m_strName, U("가상 A"));
             EXPECT_TRUE(c0->m_bUse);
             EXPECT_EQ(c0->m_pRealServer, f.Listed(2));
             EXPECT_EQ(c0->m_nRealServer, 2);
             EXPECT_EQ(c0->m_nRealCHIndex, 0);
             // A row not in use clears the record.
             const auto* c1 = static_cast<const CChannelInfo*>(s->m_pChannel[1]);
             // The row does hold a name and server 1, yet with its use flag at 0 neither is taken
             // over.
             EXPECT_EQ(c1->m_strName, QString());
             EXPECT_FALSE(c1->m_bUse);
             EXPECT_EQ(c1->m_pRealServer, nullptr);
             EXPECT_EQ(c1->m_nRealServer, 0);
             // Mapped to a server the lists do not have.
             const auto* c2 = static_cast<const CChannelInfo*>(s->m_pChannel[2]);
             EXPECT_EQ(c2->m_strName, U("가상 C"));
             EXPECT_TRUE(c2->m_bUse);
             // The link stays null because server 88 cannot be found, while the numbers from the
             // row are kept beside it.
             EXPECT_EQ(c2->m_pRealServer, nullptr);
             EXPECT_EQ(c2->m_nRealServer, 88);
             EXPECT_EQ(c2->m_nRealCHIndex, 5);
             // No row: the default record stays.
             const auto* c3 = static_cast<const CChannelInfo*>(s->m_pChannel[3]);
             EXPECT_EQ(c3->m_strName, QStringLiteral("4 CH"));
             EXPECT_FALSE(c3->m_bUse);
             // A default record has -1 here, whereas one cleared by an unused row has 0, so the
             // two can be told apart.
             EXPECT_EQ(c3->m_nRealServer, -1);
         },
         [](World& f) {
             // The values stand in the order CHIndex, ServerIndex, Name, Real_CHIndex,
             // Real_Server, UseChannel. They must be written before the notice is sent, because
             // the notice itself carries no mapping.
             f.Sql("INSERT INTO \"Channel\" VALUES (0, 30, '가상 A', 0, 2, 1)");
             f.Sql("INSERT INTO \"Channel\" VALUES (1, 30, '안 씀', 1, 1, 0)");
             f.Sql("INSERT INTO \"Channel\" VALUES (2, 30, '가상 C', 5, 88, 1)");
         }},
        {"server modified: new name and members, image from the new model",
         {Server(1, 1, 1, "정문 DVR-2", "2001", 2, 0)},
         {U("본사 [0]"), U("  정문 DVR-2 [3]"), U("  신규 장비 [1]"), U("  가상 서버 [5]"),
          U("지점 A [0]"), U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("빈 그룹 [0]")},
         [](World& f) {
             CInfoServer* s = f.Listed(1);
             EXPECT_EQ(s->m_strModel, QStringLiteral("2001"));
             EXPECT_EQ(s->m_byRight, 2);
             EXPECT_EQ(s->m_strLoginID, QStringLiteral("admin"));
             EXPECT_EQ(s->m_strLoginPW, QStringLiteral("pw12345"));
             EXPECT_EQ(s->m_strMAC, QStringLiteral("00:11:22:33:44:55"));
             EXPECT_EQ(s->m_nPort, 5000);
             // Members the notice does not carry stay.
             EXPECT_EQ(s->m_tLastDateTime, 1700000000 + 4000);
             // The channel count stays at 16 although the model went from 8001 to 2001.
             EXPECT_EQ(s->m_nMaxChannel, 16);
         }},
        {"server moved to another group: to the end of that group, expanded",
         {Server(1, 3, 2, "신규 장비", "8002", 0, 0)},
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  가상 서버 [5]"), U("지점 A [0]"),
          U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("  신규 장비 [1]"), U("빈 그룹 [0]")},
         [](World& f) {
             CInfoServer* s = f.Listed(3);
             EXPECT_EQ(s->m_nGroupIndex, 2);
             EXPECT_EQ(s->m_pGroup, f.lists.Groups()[1]);
             // Whatever item the server has after the move, it must lead back to the same record.
             EXPECT_EQ(f.tree.GetItemData(s->m_hTreeItem), s);
             EXPECT_TRUE(FakeServerTree::IsExpanded(f.lists.Groups()[1]->m_hTreeItem));
             // Moving changes the place in the tree only; the order of the server list stays as
             // loaded.
             EXPECT_EQ(f.ServerIndices(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
         },
         [](World& f) { f.tree.CollapseAll(); }},
        {"server moved to the empty group and renamed in one notice",
         {Server(1, 2, 3, "후문 카메라", "4001", 2, 0)},
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  신규 장비 [1]"), U("  가상 서버 [5]"),
          U("지점 A [0]"), U("  영상 서버 [3]"), U("빈 그룹 [0]"), U("  후문 카메라 [4]")},
         [](World& f) {
             // The notice changes group and name together, and the target group must still be
             // opened.
             EXPECT_TRUE(FakeServerTree::IsExpanded(f.lists.Groups()[2]->m_hTreeItem));
         },
         [](World& f) { f.tree.CollapseAll(); }},
        {"server moved to a group the lists do not have: out of the tree, still listed",
         {Server(1, 6, 55, "영상 서버", "2002", 1, 0)},
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  신규 장비 [1]"), U("  가상 서버 [5]"),
          U("지점 A [0]"), U("  주차장 카메라 [4]"), U("빈 그룹 [0]")},
         [](World& f) {
             CInfoServer* s = f.Listed(6);
             ASSERT_NE(s, nullptr);
             // The server loses its group and its item but keeps the number 55 it was sent, so the
             // unknown group is still on record.
             EXPECT_EQ(s->m_pGroup, nullptr);
             EXPECT_EQ(s->m_hTreeItem, nullptr);
             EXPECT_EQ(s->m_nGroupIndex, 55);
         }},
        {"a server without a tree item joins a known group",
         {Server(1, 5, 3, "떠돌이", "2001", 1, 0)},
         seeded + QStringList{U("  떠돌이 [3]")},
         [](World& f) { EXPECT_EQ(f.Listed(5)->m_pGroup, f.lists.Groups()[2]); }},
        {"virtual server modified: mapping read again",
         {Server(1, 4, 1, "가상 서버", "FF00", 1, 1)},
         seeded,
         [](World& f) {
             CInfoServer* s = f.Listed(4);
             const auto* c0 = static_cast<const CChannelInfo*>(s->m_pChannel[0]);
             EXPECT_EQ(c0->m_strName, U("가상 1 새 이름"));
             EXPECT_TRUE(c0->m_bUse);
             // Slot 0 was loaded as channel 2 of server 1; after the update it must point to
             // server 6, channel 3, with both the link and the numbers replaced.
             EXPECT_EQ(c0->m_pRealServer, f.Listed(6));
             EXPECT_EQ(c0->m_nRealServer, 6);
             EXPECT_EQ(c0->m_nRealCHIndex, 3);
             const auto* c1 = static_cast<const CChannelInfo*>(s->m_pChannel[1]);
             EXPECT_EQ(c1->m_strName, QString());  // unmapped since
             EXPECT_FALSE(c1->m_bUse);
             EXPECT_EQ(c1->m_nRealServer, 0);
             EXPECT_EQ(c1->m_nRealCHIndex, 0);
             // A position without a record is left alone, even with a row.
             EXPECT_EQ(s->m_pChannel[5], nullptr);
         },
         [](World& f) {
             f.Sql(
                 "UPDATE \"Channel\" SET \"Name\" = '가상 1 새 이름', \"Real_Server\" = 6, "
                 "\"Real_CHIndex\" = 3 WHERE \"ServerIndex\" = 4 AND \"CHIndex\" = 0");
             f.Sql(
                 "UPDATE \"Channel\" SET \"UseChannel\" = 0 WHERE \"ServerIndex\" = 4 AND "
                 "\"CHIndex\" = 1");
             f.Sql("INSERT INTO \"Channel\" VALUES (5, 4, '자리 없음', 0, 1, 1)");
         }},
        {"server deleted",
         {Server(2, 2)},
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  신규 장비 [1]"), U("  가상 서버 [5]"),
          U("지점 A [0]"), U("  영상 서버 [3]"), U("빈 그룹 [0]")},
         [](World& f) {
             EXPECT_EQ(f.ServerIndices(), (std::vector<int>{1, 3, 4, 5, 6}));
             // The channel record of the deleted server is still counted among the eight.
             EXPECT_EQ(f.lists.Channels().size(), 8u);
         }},
        {"server added to a group the lists do not have: listed, no item",
         {Server(0, 40, 77, "외톨이", "8001", 1, 0)},
         seeded,
         [](World& f) {
             CInfoServer* s = f.Listed(40);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->m_pGroup, nullptr);
             EXPECT_EQ(s->m_hTreeItem, nullptr);
             // The sixteen default channels are made even when the server has no group to be shown
             // in.
             EXPECT_EQ(f.lists.Channels().size(), 8u + 16u);
         }},
        {"notices naming no known record change nothing",
         {Group(1, 999, "없음"), Group(2, 999), Server(1, 999, 1, "없음", "8001", 1, 0),
          Server(2, 999)},
         seeded,
         [](World& f) {
             EXPECT_EQ(f.lists.Groups().size(), 3u);
             EXPECT_EQ(f.ServerIndices(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
         }},
        {"unknown kinds and actions are not notices: dropped, nothing changes",
         {Group(3, 1), Server(3, 1), Group(-1, 1),
          [] {
              // The action is a valid 0, so the kind alone is what gets this notice dropped.
              SERVERCHANGE_DATA n = Group(0, 11, "무시");
              n.Kind = 2;
              return n;
          }()},
         seeded,
         [](World& f) { EXPECT_EQ(f.lists.Groups().size(), 3u); },
         nullptr,
         false},
        {"the same group added again keeps its one item and takes the new name",
         {Group(0, 12, "신규 서버"), Group(0, 12, "신규 서버"), Group(0, 12, "신규 서버 2"),
          Server(0, 42, 12, "새 DVR", "8001", 1, 0), Server(0, 42, 12, "새 DVR", "8001", 1, 0),
          Server(1, 42, 12, "새 DVR", "8001", 1, 0)},
         seeded + QStringList{U("신규 서버 2 [0]"), U("  새 DVR [2]")},
         [](World& f) {
             // Three adds of group 12 make one group, four in all, and the last name wins.
             EXPECT_EQ(f.lists.Groups().size(), 4u);
             // Adding server 42 twice and then modifying it within the same group leaves a single
             // entry.
             EXPECT_EQ(f.ServerIndices(), (std::vector<int>{1, 2, 3, 4, 5, 6, 42}));
         }},
        {"a group added, a server added to it, moved out again, the group deleted",
         {Group(0, 12, "임시"), Server(0, 41, 12, "임시 DVR", "8001", 1, 0),
          Server(1, 41, 3, "임시 DVR", "8001", 1, 0), Group(2, 12)},
         seeded + QStringList{U("  임시 DVR [2]")},
         [](World& f) {
             // Back to the three seeded groups. Server 41 outlives group 12 because it had been
             // moved out before the deletion.
             EXPECT_EQ(f.lists.Groups().size(), 3u);
             EXPECT_EQ(f.Listed(41)->m_pGroup, f.lists.Groups()[2]);
         }},
    };

    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all the cases, so messages from an earlier one must not count against
        // the next.
        messages.clear();
        World w;
        // Fixes the starting point: if loading or filling is broken, the test stops here instead
        // of blaming the notices.
        ASSERT_EQ(DumpServerTree(w.tree), seeded);
        if (c.prepare) {
            c.prepare(w);
        }
        for (const SERVERCHANGE_DATA& n : c.notices) {
            // Taken means the block was understood, not that something changed: a notice for an
            // unknown record still returns true. All notices of a case must give the same answer.
            EXPECT_EQ(w.Send(n), c.taken);
        }
        EXPECT_EQ(DumpServerTree(w.tree), c.tree)
            << DumpServerTree(w.tree).join('\n').toStdString();
        // Drawing must be on again at the end, also when a notice switched it off in between.
        EXPECT_TRUE(w.tree.redraw);
        // Unknown records and missing groups are expected situations and must not produce a
        // database message.
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        c.check(w);
    }
}

TEST_F(ServerChangeTest, OnlyBlocksOfExactlyTheNoticeSizeAreTaken) {
    World w;
    const QByteArray notice = Group(0, 10, "새 그룹").Encode();
    // The size the encoder writes. The sizes tried below lie around it, so a change of the layout
    // has to stop the test here.
    ASSERT_EQ(notice.size(), 356);
    for (const int size : {0, 1, 4, 355, 357, 712}) {
        SCOPED_TRACE(size);
        // Shorter sizes cut the notice and longer ones pad it with zeros: 357 is the full notice
        // plus one byte, 712 the notice plus 356 bytes. Only the length is wrong, as the start is
        // a valid notice.
        QByteArray block = notice.left(size);
        block.append(QByteArray(std::max(0, size - 356), '\0'));
        EXPECT_FALSE(w.receiver.OnCopyData(block));
    }
    // The size is right but there is no data, so the pointer has to be tested as well.
    EXPECT_FALSE(w.receiver.OnCopyData(nullptr, 356));
    // Zeros would read as "group 0 added"; the manager never sends them.
    EXPECT_FALSE(w.receiver.OnCopyData(QByteArray(356, '\0')));
    EXPECT_EQ(DumpServerTree(w.tree), liststest::SeededTree());
    EXPECT_EQ(w.lists.Groups().size(), 3u);

    // A rename written out byte by byte: Kind 0, Action 1, Index 2, the
    // name "AB" in CP949 at offset 12, the unused numbers -1.
    QByteArray raw(356, '\0');
    // Overwrites as many bytes as it writes, so the block keeps its 356 bytes.
    const auto put = [&raw](int at, const char* hex) {
        const QByteArray bytes = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
        raw.replace(at, bytes.size(), bytes);
    };
    // Numbers are little-endian with four bytes each. Kind, at offset 0, needs no write because it
    // is already zero.
    put(4, "01 00 00 00");
    put(8, "02 00 00 00");
    // Two single-byte letters and two double-byte characters make six bytes; the zeros behind them
    // must not become part of the name.
    put(12, "41 42 c1 f6 c1 a1");  // "AB지점"
    for (const int at : {36, 40, 60, 128, 132, 136, 140}) {
        put(at, "ff ff ff ff");
    }
    EXPECT_TRUE(w.receiver.OnCopyData(raw.constData(), 356));
    // The notice names the group by its key 2, which is the second group of the list, at position
    // 1.
    EXPECT_EQ(w.lists.Groups()[1]->m_strName, U("AB지점"));
    EXPECT_EQ(w.tree.GetItemText(w.lists.Groups()[1]->m_hTreeItem), U("AB지점"));
}

// Takes plain pointers to records before a deletion and reads through them afterwards. This holds
// only if removal takes records out of the lists without destroying them.
TEST_F(ServerChangeTest, RemovedRecordsStayUsableForTheSessionsThatHoldThem) {
    World w;
    CGroupInfo* head = w.lists.Groups()[0];
    CInfoServer* dvr = w.Listed(1);
    CInfoServer* virt = w.Listed(4);
    const CChannelInfo* mapped = w.Channel(4, 0);
    // A session holds the DVR: it stays connected through the deletion.
    dvr->m_nSession = 2;

    // Removes group 1 together with servers 1, 3 and 4, which are its items in the tree.
    EXPECT_TRUE(w.Send(Group(2, 1)));
    EXPECT_EQ(w.lists.FindServer(1), nullptr);
    EXPECT_EQ(head->m_strName, U("본사"));
    // The tree item has been freed, so a handle left in the record would dangle; it must be null,
    // here and in the servers below.
    EXPECT_EQ(head->m_hTreeItem, nullptr);
    EXPECT_EQ(dvr->m_strName, U("정문 DVR"));
    EXPECT_EQ(dvr->m_nSession, 2);
    EXPECT_EQ(dvr->m_hTreeItem, nullptr);
    // Links between removed records stay whole: the server still names its group, and the virtual
    // channel still names the real server behind it.
    EXPECT_EQ(dvr->m_pGroup, head);
    EXPECT_EQ(virt->m_hTreeItem, nullptr);
    EXPECT_EQ(mapped->m_pRealServer, dvr);
    EXPECT_EQ(mapped->m_pServer, virt);

    // The tree filled again from the lists no longer shows them.
    FillServerTree(w.lists, w.tree);
    EXPECT_EQ(DumpServerTree(w.tree), (QStringList{U("지점 A [0]"), U("  주차장 카메라 [4]"),
                                                   U("  영상 서버 [3]"), U("빈 그룹 [0]")}));

    // A deleted server is gone for later notices too.
    EXPECT_TRUE(w.Send(Server(2, 2)));
    // The notice is well formed and therefore taken, but a modification must not bring a deleted
    // server back, even though its old record still exists.
    EXPECT_TRUE(w.Send(Server(1, 2, 2, "되살림", "4001", 1, 0)));
    EXPECT_EQ(w.lists.FindServer(2), nullptr);
}

TEST_F(ServerChangeTest, ADatabaseFailureWhileReadingAMappingEndsThatNoticeQuietly) {
    World w;
    // Makes the next read of a mapping fail while the lists and the tree are already loaded.
    w.Sql("DROP TABLE \"Channel\"");
    // The result tells only that the block was a notice, so it is true although the mapping could
    // not be read.
    EXPECT_TRUE(w.Send(Server(0, 30, 1, "새 가상", "FF00", 1, 1)));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    CInfoServer* s = w.Listed(30);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->m_hTreeItem, nullptr);
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(s->m_pChannel[i], nullptr);
        // The server is added all the same and keeps the default records, as no row could be read
        // to overwrite them.
        EXPECT_EQ(w.Channel(30, i)->m_strName, QStringLiteral("%1 CH").arg(i + 1));
    }
    EXPECT_TRUE(w.Send(Server(1, 4, 1, "가상 서버", "FF00", 1, 1)));
    // For a server that already had a mapping, the failed read must leave the old one in place and
    // not clear it.
    EXPECT_EQ(w.Channel(4, 0)->m_strName, U("가상 1"));  // as loaded

    // Once the table is back, the same recordset reads it again.
    w.Sql(
        "CREATE TABLE \"Channel\" (\"CHIndex\" INTEGER, \"ServerIndex\" INTEGER, "
        "\"Name\" TEXT, \"Real_CHIndex\" INTEGER, \"Real_Server\" INTEGER, "
        "\"UseChannel\" INTEGER)");
    // Maps position 0 of server 4 to channel 1 of server 2, which differs from the loaded mapping,
    // so a fresh read can be recognised.
    w.Sql("INSERT INTO \"Channel\" VALUES (0, 4, '다시 읽음', 1, 2, 1)");
    EXPECT_TRUE(w.Send(Server(1, 4, 1, "가상 서버", "FF00", 1, 1)));
    EXPECT_EQ(w.Channel(4, 0)->m_strName, U("다시 읽음"));
    EXPECT_EQ(w.Channel(4, 0)->m_pRealServer, w.Listed(2));
    EXPECT_TRUE(messages.isEmpty());
}

// Covers a receiver that is given no tree: groups and servers must still be added, linked and
// moved in the lists.
TEST_F(ServerChangeTest, WithoutATreeOnlyTheListsChange) {
    World w;
    // Works on the same lists as the World's own receiver, so the World's tree falls behind until
    // it is filled again.
    CServerChangeReceiver bare(w.lists);
    EXPECT_TRUE(bare.OnCopyData(Group(0, 10, "새 그룹").Encode()));
    // Group 10 exists only since the notice before, so the server can be linked only if that one
    // was applied first.
    EXPECT_TRUE(bare.OnCopyData(Server(0, 20, 10, "새 DVR", "8001", 1, 0).Encode()));
    EXPECT_TRUE(bare.OnCopyData(Server(1, 1, 10, "정문", "8001", 1, 0).Encode()));
    EXPECT_EQ(w.lists.Groups().back()->m_hTreeItem, nullptr);
    EXPECT_EQ(w.Listed(20)->m_pGroup, w.lists.Groups().back());
    EXPECT_EQ(w.Listed(20)->m_hTreeItem, nullptr);
    EXPECT_EQ(w.Listed(1)->m_pGroup, w.lists.Groups().back());
    // The tree shows them once it is filled.
    FillServerTree(w.lists, w.tree);
    // The first five lines, two groups with three servers between them, are skipped. Within the
    // new group the servers follow the order of the server list: number 1 comes before number 20,
    // though it was moved in later.
    EXPECT_EQ(DumpServerTree(w.tree).mid(5),
              (QStringList{U("  영상 서버 [3]"), U("빈 그룹 [0]"), U("새 그룹 [0]"),
                           U("  정문 [2]"), U("  새 DVR [2]")}));
}

}  // namespace
