// The main window's connections: connect and disconnect, every Servoc
// notice, the login write-back and the keep-alive, with fake windows, fake
// Servoc calls, a shell that records what it is asked to show and the
// seeded texts of a fresh database.
#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/CUiStringTable.h"
#include "db/db_test_util.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "platform/cp949.h"
#include "session/session_fakes.h"
#include "support/manual_tick_timer.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/IServerTreeCtrl.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/IGatewayControls.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// A tree of items that are only (image, data) pairs, in insertion order.
class FakeTree final : public IServerTreeCtrl {
public:
    void DeleteAllItems() override { items.clear(); }
    // The handle given back is the address of a heap item, so it stays valid when the vector
    // grows. The text is dropped, which is why a test can look an item up by its handle, parent,
    // image or data but not by its name.
    HTREEITEM InsertItem(const QString&, int image, void* data, HTREEITEM parent) override {
        items.push_back(std::make_unique<Item>(Item{image, data, parent}));
        return items.back().get();
    }
    // Removal is ignored: an item stays in the vector and its handle stays usable until
    // DeleteAllItems or the end of the test.
    void DeleteItem(HTREEITEM) override {}
    // Scans the flat vector for items with this parent, so children come back in insertion order.
    // The group test relies on this when it takes element 0 as the first server it added.
    std::vector<HTREEITEM> GetChildItems(HTREEITEM parent) const override {
        std::vector<HTREEITEM> out;
        for (const auto& i : items) {
            if (i->parent == parent) {
                out.push_back(i.get());
            }
        }
        return out;
    }
    void* GetItemData(HTREEITEM item) const override { return static_cast<Item*>(item)->data; }
    QString GetItemText(HTREEITEM) const override { return {}; }
    int GetItemImage(HTREEITEM item) const override { return static_cast<Item*>(item)->image; }
    void SetItemText(HTREEITEM, const QString&) override {}
    void SetItemImage(HTREEITEM item, int image) override {
        static_cast<Item*>(item)->image = image;
    }
    void Expand(HTREEITEM) override {}
    void SetRedraw(bool) override {}
    void Invalidate() override {}

    struct Item {
        int image;
        void* data;
        HTREEITEM parent;
    };
    std::vector<std::unique_ptr<Item>> items;
};

// A server of the list with 16 channel records.
struct Server {
    // The constructor stores the addresses of its own members in each other: every channel record
    // points at s, and s points at every record. A Server must therefore not be copied or moved
    // once built. The port follows the index, so index 1 gives 7020 and index 2 gives 7040.
    Server(int index, const char* model, int right = 1) {
        s.m_nIndex = index;
        s.m_strName = QStringLiteral("srv%1").arg(index);
        s.m_strIP = QStringLiteral("127.0.0.1");
        s.m_nPort = 7000 + index * 20;
        s.m_strModel = QString::fromLatin1(model);
        s.m_byRight = static_cast<BYTE>(right);
        for (int i = 0; i < 16; ++i) {
            ch[i].m_pServer = &s;
            ch[i].m_nCHIndex = i;
            ch[i].m_strName = QStringLiteral("%1 CH").arg(i + 1);
            s.m_pChannel[i] = &ch[i];
        }
    }
    CInfoServer s;
    CChannelInfo ch[16];
};

// Builds one CViewerConnections over fakes and drives it through its public calls and through
// posted notices. The tests then read the results from the sessions, from the fake windows and
// from the call lists that the fakes keep.
class ConnectionsTest : public ::testing::Test {
protected:
    // The order matters: the database is opened before the texts are loaded from it, and both must
    // be ready before conn is built from the parts. The parts hold plain pointers to the fixture's
    // members, so these members must outlive conn.
    ConnectionsTest() {
        db.Open();
        texts.Load(&db.db, CUiStringTable::kViewer);
        CViewerConnections::Parts parts;
        parts.shell = &shell;
        parts.tree = &tree;
        parts.lists = &lists;
        parts.database = &db.db;
        parts.texts = &texts;
        parts.calls = &calls;
        parts.windows = &factory;
        parts.keepAliveMs = 0;
        // The connections own the timer, while the fixture keeps a plain pointer in order of
        // creation so that a test can ask whether a tab's pump runs. The tests read timers[0] as
        // the timer of tab 0. The pointers are valid only as long as conn lives.
        parts.makeTimer = [this] {
            auto t = std::make_unique<platform::ManualTickTimer>();
            timers.push_back(t.get());
            return t;
        };
        // A log entry becomes one line of type, source and body with a space between them. An
        // empty body leaves the trailing space, so a login of srv1 reads "12 srv1 " and the
        // expected strings must keep that space.
        parts.log = [this](int type, const QString& source, const QString& body) {
            logs.push_back(QStringLiteral("%1 %2 %3").arg(type).arg(source, body));
        };
        conn = std::make_unique<CViewerConnections>(std::move(parts));
    }
    // The connections go first, while the servers, fakes and texts they point to still exist.
    ~ConnectionsTest() override { conn.reset(); }

    QString T(int n) const { return texts.GetAt(n); }
    // The seeded title texts carry a printf-style %s for the server name. Replacing it here gives
    // the string the shell is expected to receive, so a test does not depend on the wording of the
    // text.
    QString Title(int n, const CInfoServer& s) const { return T(n).replace("%s", s.m_strName); }
    CServerSession& S(int tab) { return *conn->Session(tab); }
    FakeWindow* W(int tab, int place) { return factory.At(tab, place); }
    // Sends a notice the way it arrives in the program, with the server's address in wParam and a
    // slot, failure code or event value in lParam. Flushing the posted events at once makes the
    // handler run before Post returns, so the next line of a test can check the outcome without an
    // event loop.
    void Post(unsigned message, CInfoServer* s, platform::LPARAM l) {
        platform::PostNotice(conn.get(), message, reinterpret_cast<platform::WPARAM>(s), l);
        QCoreApplication::sendPostedEvents(conn.get());
    }
    // Connects and logs in a plain server on the next free tab.
    void Establish(CInfoServer& s, int channels = 16, BYTE connNo = 5) {
        // An ASSERT here leaves only this helper, not the test that called it. The channel count
        // and the connection number have to be set before the login notice is posted, because the
        // handler reads them from the server object while it connects the windows.
        ASSERT_TRUE(conn->Connect(&s));
        s.m_nMaxChannel = channels;
        s.m_byConnNo = connNo;
        Post(WM_SERVER_LOGIN_OK, &s, s.m_nSession);
        ASSERT_EQ(S(s.m_nSession).m_bEstablished, 1);
    }
    void AddRow(const CInfoServer& s, int right) {
        CDaoServerListSet rs(&db.db);
        rs.Open();
        rs.AddNew();
        rs.m_Name = s.m_strName;
        rs.m_IP = QStringLiteral("10.0.0.1");
        rs.m_Model = QStringLiteral("0000");
        rs.m_Right = static_cast<uint8_t>(right);
        rs.Update();
        rs.Close();
    }

    // Servers outlive the connections, as the lists' servers do.
    Server& Make(int index, const char* model, int right = 1) {
        // The vector holds pointers so that references handed out earlier survive when more
        // servers are made. The connections and tree items keep addresses of these objects.
        servers.push_back(std::make_unique<Server>(index, model, right));
        return *servers.back();
    }

    kxtest::TempDb db;
    std::vector<std::unique_ptr<Server>> servers;
    CUiStringTable texts;
    FakeShell shell;
    FakeTree tree;
    CDeviceLists lists;
    FakeCalls calls;
    FakeWindowFactory factory;
    std::vector<platform::ManualTickTimer*> timers;
    QStringList logs;
    // Declared last, so it would also be destroyed before the other members it points to.
    std::unique_ptr<CViewerConnections> conn;
};

TEST_F(ConnectionsTest, ConnectStartsServocOnTheFreeTabAndTheLoginConnectsItsWindows) {
    Server& a = Make(1, "8001");
    EXPECT_EQ(conn->FindFreeTab(), 0);
    ASSERT_TRUE(conn->Connect(&a.s));
    ASSERT_EQ(calls.connects.size(), 1u);
    // Mode 1 is a live connection. The fake notes the mode at the moment of the call, so a mode
    // set after the connect call would show here as another value.
    EXPECT_EQ(calls.connects[0].mode, 1);  // the mode is set before Servoc connects
    EXPECT_EQ(calls.connects[0].slot, 0);
    EXPECT_EQ(calls.lastNotify, conn.get());
    EXPECT_TRUE(shell.Did("select 0"));
    // Until the login arrives the tab shows text 174 in place of the server's name. The name
    // replaces it in the second half of this test.
    EXPECT_EQ(shell.tabText[0], T(174));
    EXPECT_EQ(S(0).m_byState, CServerSession::kLive);
    EXPECT_EQ(S(0).m_pServer, &a.s);
    EXPECT_EQ(S(0).m_bEstablished, 0);
    EXPECT_EQ(conn->m_pSelectServer, &a.s);
    EXPECT_EQ(conn->FindFreeTab(), 1);
    EXPECT_EQ(conn->GetSessionState(0), 1);

    // The handler takes both values from the server object: the connection number 7 must turn up
    // in all sixteen windows.
    a.s.m_nMaxChannel = 16;
    a.s.m_byConnNo = 7;
    Post(WM_SERVER_LOGIN_OK, &a.s, 0);
    EXPECT_EQ(S(0).m_bEstablished, 1);
    EXPECT_EQ(S(0).m_bKeyFrameOnly, 0);
    EXPECT_EQ(shell.tabText[0], a.s.m_strName);
    EXPECT_EQ(logs, QStringList{QStringLiteral("12 srv1 ")});
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(W(0, i)->connected);
        EXPECT_EQ(W(0, i)->connNo, 7);
        EXPECT_TRUE(W(0, i)->paused);  // the layout releases them
    }
    EXPECT_TRUE(timers[0]->IsRunning());
    // Compares everything the shell was asked from the tree repaint to the end, so this fixes the
    // order of the last four steps and also that nothing follows them.
    const QStringList tail = shell.calls.mid(shell.calls.indexOf("repaint tree"));
    EXPECT_EQ(tail, (QStringList{"repaint tree", "layout", "live controls 0", "clear selected"}));
}

// The split a login gives the current tab, by model; a DVR with the quad
// flag also loses its larger layouts and the record button.
// The search window holds an idle tab for its playback; a live connect
// passes over it, and takes it again once the window lets it go.
TEST_F(ConnectionsTest, ALiveConnectPassesOverTheTabTheSearchWindowHolds) {
    // A reservation lives outside the session: tab 0 stays idle and without a server, yet the
    // search for a free tab skips it and gives 1. The value -1 lifts the reservation.
    conn->SetReservedTab(0);
    EXPECT_EQ(conn->FindFreeTab(), 1);
    Server& a = Make(1, "8001");
    ASSERT_TRUE(conn->Connect(&a.s));
    EXPECT_EQ(calls.connects.at(0).slot, 1);
    EXPECT_EQ(S(0).m_pServer, nullptr);
    EXPECT_EQ(S(0).m_byState, CServerSession::kIdle);
    conn->SetReservedTab(-1);
    // Tab 1 is still in use by the live connection, so the lowest free tab is 0 again.
    EXPECT_EQ(conn->FindFreeTab(), 0);
}

TEST_F(ConnectionsTest, LoginLayoutFollowsTheModel) {
    // Each row gives a model and its quad flag, then the split the login should ask for and
    // whether only key frames are wanted. The model 8001 appears twice because its result depends
    // on the flag: with quad 1 it gets split 2, with quad 0 the current split is kept.
    const struct {
        const char* model;
        int quad;
        int split;  // 0: kept
        bool keyFramesOnly;
    } cases[] = {
        {"8003", 0, 3, true},  {"2002", 0, 2, false}, {"3000", 0, 2, false}, {"2001", 0, 1, false},
        {"4001", 0, 1, false}, {"8001", 1, 2, false}, {"8001", 0, 0, false}, {"8002", 0, 0, true},
    };
    int index = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Server& s = Make(index++, c.model);
        s.s.m_byQuad = static_cast<BYTE>(c.quad);
        shell.calls.clear();
        Establish(s.s, 4);
        const int tab = s.s.m_nSession;
        EXPECT_EQ(S(tab).m_bKeyFrameOnly, c.keyFramesOnly ? 1 : 0);
        EXPECT_EQ(shell.Did(QStringLiteral("split %1 1").arg(c.split)), c.split != 0);
        // The filter matches by substring, so it counts "split 2 1" and "split buttons 0 0" alike.
        // The quad row therefore expects two matches, the other rows with a split one, and a kept
        // split none.
        EXPECT_EQ(shell.calls.filter("split ").size(), c.split != 0 ? (c.quad ? 2 : 1) : 0);
        EXPECT_EQ(shell.Did("split buttons 0 0"), c.quad != 0);
        EXPECT_EQ(shell.Did("record button 0"), c.quad != 0);
        if (c.split != 0) {
            EXPECT_EQ(S(tab).m_bySplit, c.split);
        }
        // The login is complete, so the tab is freed only by the close notice. Without both steps
        // the eight rows would run out of the five tabs, and a later server would be refused.
        conn->Disconnect(&s.s);
        Post(WM_SERVER_CLOSED, &s.s, tab);
        ASSERT_EQ(S(tab).m_pServer, nullptr);
    }
}

// The channel records take the device's names: by model and name kind,
// from the short, the wide or the long names.
TEST_F(ConnectionsTest, LoginRenamesTheChannelRecordsFromTheDevicesNames) {
    const struct {
        const char* model;
        int nameKind;
        const char* want;  // the record name of channel 1
    } cases[] = {
        {"8001", 0, "짧은이름"},
        {"8001", 1, "넓은이름가나다라"},
        {"8002", 0, "넓은이름가나다라"},
        {"2002", 0, "긴 이름 채널"},
    };
    int index = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Server& s = Make(index++, c.model);
        s.s.m_byNameKind = static_cast<BYTE>(c.nameKind);
        // All three name fields are filled in every round with different text, so the name that
        // ends up in the record shows which field was read. This one takes eight bytes in CP949,
        // two for each of its four syllables.
        platform::ToCp949Field(QString::fromUtf8("짧은이름"),
                               reinterpret_cast<std::uint8_t*>(s.s.m_szChName[0]),
                               sizeof s.s.m_szChName[0], true);
        const std::u16string wide = u"넓은이름가나다라";
        // The wide field takes UTF-16 units as they are, without the CP949 conversion that the
        // other two fields need.
        std::copy(wide.begin(), wide.end(), s.s.m_wszChName[0]);
        platform::ToCp949Field(QString::fromUtf8("긴 이름 채널"),
                               reinterpret_cast<std::uint8_t*>(s.s.m_szChNameEx[0]),
                               sizeof s.s.m_szChNameEx[0], true);
        // The records start as "1 CH", "2 CH" and so on from the Server constructor. The login
        // overwrites them even where the device sent an empty name, so the default does not
        // survive for channel 2.
        Establish(s.s, 4);
        EXPECT_EQ(s.ch[0].m_strName, QString::fromUtf8(c.want));
        EXPECT_TRUE(s.ch[1].m_strName.isEmpty());  // the device named no second channel
        conn->Disconnect(&s.s);
        Post(WM_SERVER_CLOSED, &s.s, s.s.m_nSession);
    }
}

TEST_F(ConnectionsTest, ALoginOnATabThatIsNotShownOnlyRecordsItsSplit) {
    Server& a = Make(1, "8003");
    Server& b = Make(2, "8001");
    ASSERT_TRUE(conn->Connect(&a.s));
    ASSERT_TRUE(conn->Connect(&b.s));  // tab 1 is now the current one
    // Drops what the two connects asked of the shell, so the checks below see the calls of the
    // login alone.
    shell.calls.clear();
    a.s.m_nMaxChannel = 9;
    Post(WM_SERVER_LOGIN_OK, &a.s, 0);
    // Model 8003 gives split 3, which is kept in the session although the shell is not asked to
    // change the layout of the tab on screen.
    EXPECT_EQ(S(0).m_bySplit, 3);
    EXPECT_TRUE(shell.calls.filter("split").isEmpty());
    EXPECT_FALSE(shell.Did("layout"));
    EXPECT_EQ(S(0).m_nCount, 9);
}

TEST_F(ConnectionsTest, LoginFailureShowsTheTextOfItsCodeLogsAndFreesTheTab) {
    const struct {
        int code;
        // The codes are compared as whole values and not bit by bit: 3 is 1 | 2, yet it shows
        // neither text 165 nor text 166 but an empty line.
        int text;  // -1: an empty line
    } cases[] = {{1, 165}, {2, 166}, {4, 167}, {8, 168}, {16, 169}, {3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Server& a = Make(1, "8001");
        shell.notices.clear();
        logs.clear();
        ASSERT_TRUE(conn->Connect(&a.s));
        const int tab = a.s.m_nSession;
        // The failure notice alone frees the tab; no close notice is posted here. That is why each
        // round finds the same tab free for its new server object.
        Post(WM_SERVER_LOGIN_FAIL, &a.s, c.code);
        const QString message = c.text < 0 ? QString() : T(c.text);
        ASSERT_EQ(shell.notices.size(), 1u);
        EXPECT_EQ(shell.notices[0],
                  (QStringList{Title(164, a.s), QString(), message, QString(), "3000"}));
        EXPECT_FALSE(T(164).isEmpty());
        EXPECT_EQ(logs, QStringList{QStringLiteral("15 srv1 %1").arg(message)});
        // A freed tab goes back to its default label, which counts from one: tab 0 reads "Server
        // 1".
        EXPECT_EQ(shell.tabText[tab], QStringLiteral("Server %1").arg(tab + 1));
        EXPECT_EQ(S(tab).m_pServer, nullptr);
        EXPECT_EQ(S(tab).m_byState, CServerSession::kIdle);
        EXPECT_EQ(a.s.m_nSession, -1);
    }
}

TEST_F(ConnectionsTest, ConnectRefusalsShowTheirTexts) {
    // One server more than there are tabs. The first five fill tabs 0 to 4, and the sixth has
    // nowhere to go.
    for (int i = 1; i <= 6; ++i) {
        Make(i, "8001");
    }
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(conn->Connect(&servers[i]->s));
    }
    EXPECT_EQ(conn->FindFreeTab(), -1);
    shell.notices.clear();
    EXPECT_FALSE(conn->Connect(&servers[5]->s));
    // With no tab free this server could be refused for either reason. Text 173 shows that being
    // connected already takes precedence over the lack of a free tab.
    EXPECT_FALSE(conn->Connect(&servers[2]->s));
    ASSERT_EQ(shell.notices.size(), 2u);
    EXPECT_EQ(shell.notices[0],
              (QStringList{Title(164, servers[5]->s), QString(), T(175), T(176), "3000"}));
    EXPECT_EQ(shell.notices[1],
              (QStringList{Title(164, servers[2]->s), QString(), T(173), QString(), "3000"}));
    EXPECT_EQ(calls.connects.size(), 5u);

    // Servoc cannot start: text 177, the tab stays free but the server is
    // the selected one.
    conn->Disconnect(&servers[0]->s);
    Post(WM_SERVER_CLOSED, &servers[0]->s, 0);
    // The fake refuses by server index, and servers[5] has index 6. Tab 0 was freed just before,
    // so this refusal can only come from Servoc and not from a lack of tabs.
    calls.refuse.insert(6);
    shell.notices.clear();
    EXPECT_FALSE(conn->Connect(&servers[5]->s));
    EXPECT_EQ(shell.notices.at(0).at(2), T(177));
    EXPECT_EQ(S(0).m_pServer, nullptr);
    // The mode is set before Servoc is called, so a refused start has to put it back to 0.
    EXPECT_EQ(servers[5]->s.m_byConnectMode, 0);
    EXPECT_EQ(conn->m_pSelectServer, &servers[5]->s);
}

// An information connection runs on slot 0 while tab 0 shows another
// server: its failure, login, close and loss change nothing on tab 0.
TEST_F(ConnectionsTest, AnInformationConnectionWritesItsRowAndLeavesTabZeroAlone) {
    // The live server is added first and so has row 1, the fresh one row 2. The fresh one starts
    // with model 0000 and right 0, as a server that has not logged in yet.
    Server& live = Make(1, "8001");
    Server& fresh = Make(2, "0000", 0);
    AddRow(live.s, 1);
    AddRow(fresh.s, 0);
    Establish(live.s, 4);
    ASSERT_EQ(live.s.m_nSession, 0);
    HTREEITEM group = tree.InsertItem("g", 0, nullptr, nullptr);
    HTREEITEM item = tree.InsertItem("fresh", 1, &fresh.s, group);
    // Repeated after each notice for the other server. It covers what a mix-up of the two could
    // damage: the session, its first window, its timer and the tab label.
    auto tabZeroIntact = [&] {
        EXPECT_EQ(S(0).m_pServer, &live.s);
        EXPECT_EQ(S(0).m_byState, CServerSession::kLive);
        EXPECT_EQ(S(0).m_bEstablished, 1);
        EXPECT_TRUE(W(0, 0)->connected);
        EXPECT_TRUE(timers[0]->IsRunning());
        EXPECT_EQ(shell.tabText[0], live.s.m_strName);
    };
    shell.notices.clear();
    logs.clear();

    conn->OnTreeClick(item);
    ASSERT_EQ(calls.connects.size(), 2u);
    EXPECT_EQ(calls.connects[1].server, &fresh.s);
    EXPECT_EQ(calls.connects[1].mode, 5);
    // Both connections use slot 0, so the slot number cannot tell their notices apart. The handler
    // has to go by the server object in the notice.
    EXPECT_EQ(calls.connects[1].slot, 0);
    Post(WM_SERVER_LOGIN_FAIL, &fresh.s, 1);
    tabZeroIntact();
    EXPECT_EQ(fresh.s.m_nSession, -1);
    EXPECT_EQ(fresh.s.m_byConnectMode, 0);
    // Unlike the failure of a live connect, this one shows no message and writes no log line; it
    // resets the object's slot and mode.
    EXPECT_TRUE(shell.notices.empty());
    EXPECT_TRUE(logs.isEmpty());

    conn->OnTreeClick(item);
    // Stands in for what the login reply fills in. The MAC is given in lower case on purpose: both
    // the row and the object must hold it in upper case afterwards.
    fresh.s.m_strModel = QStringLiteral("8002");
    fresh.s.m_strMAC = QStringLiteral("0a:1b:2c:3d:4e:5f");
    fresh.s.m_byRight = 2;
    fresh.s.m_byIPType = 1;
    Post(WM_SERVER_LOGIN_OK, &fresh.s, 0);
    tabZeroIntact();
    // An information connection ends itself as soon as it has logged in. It goes through the full
    // close and not the channel-side close, which a live tab uses.
    EXPECT_EQ(calls.closes, std::vector<CInfoServer*>{&fresh.s});
    EXPECT_TRUE(calls.chCloses.empty());
    EXPECT_TRUE(shell.Did("image 2"));
    const QString path = db.path;
    EXPECT_EQ(kxtest::Raw(path, "SELECT [Right] FROM ServerList WHERE [Index] = 2").toInt(), 2);
    EXPECT_EQ(kxtest::Raw(path, "SELECT MAC FROM ServerList WHERE [Index] = 2").toString(),
              QStringLiteral("0A:1B:2C:3D:4E:5F"));
    EXPECT_EQ(kxtest::Raw(path, "SELECT Model FROM ServerList WHERE [Index] = 2").toString(),
              QStringLiteral("8002"));
    EXPECT_EQ(kxtest::Raw(path, "SELECT IPType FROM ServerList WHERE [Index] = 2").toInt(), 1);
    EXPECT_EQ(kxtest::Raw(path, "SELECT IP FROM ServerList WHERE [Index] = 2").toString(),
              QStringLiteral("127.0.0.1"));
    EXPECT_GT(
        kxtest::Raw(path, "SELECT LastDateTime FROM ServerList WHERE [Index] = 2").toLongLong(), 0);
    EXPECT_EQ(fresh.s.m_strMAC, QStringLiteral("0A:1B:2C:3D:4E:5F"));

    // Both notices carry slot 0 as well. If they were taken for tab 0, its sixteen windows would
    // have received a close code.
    Post(WM_SERVER_DISCONNECTED, &fresh.s, 0);
    Post(WM_SERVER_CLOSED, &fresh.s, 0);
    tabZeroIntact();
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(W(0, i)->codes.empty()) << i;
    }
    EXPECT_EQ(fresh.s.m_nSession, -1);
    EXPECT_TRUE(shell.notices.empty());
    // The live login wrote its own row and left its IP as the list has it.
    EXPECT_EQ(kxtest::Raw(path, "SELECT [Right] FROM ServerList WHERE [Index] = 1").toInt(), 1);
    EXPECT_EQ(kxtest::Raw(path, "SELECT IP FROM ServerList WHERE [Index] = 1").toString(),
              QStringLiteral("10.0.0.1"));
}

// A double click on a server that never logged in arrives while the first
// click's information connection runs: the live connect waits for that one
// to close instead of failing on the busy server object; a refused account
// drops it.
TEST_F(ConnectionsTest, ADoubleClickDuringTheInformationConnectionConnectsOnceItCloses) {
    Server& fresh = Make(2, "0000", 0);
    Server& refused = Make(3, "0000", 0);
    AddRow(fresh.s, 0);
    AddRow(refused.s, 0);
    HTREEITEM group = tree.InsertItem("g", 0, nullptr, nullptr);
    HTREEITEM item = tree.InsertItem("fresh", 1, &fresh.s, group);
    HTREEITEM other = tree.InsertItem("refused", 1, &refused.s, group);

    conn->OnTreeClick(item);
    conn->OnTreeDblClick(item);
    // The double click starts no second connect and shows no refusal; the wish for a live
    // connection is only remembered.
    ASSERT_EQ(calls.connects.size(), 1u);
    EXPECT_EQ(calls.connects[0].mode, 5);
    EXPECT_TRUE(shell.notices.empty());

    fresh.s.m_strModel = QStringLiteral("8001");
    fresh.s.m_byRight = 1;
    Post(WM_SERVER_LOGIN_OK, &fresh.s, 0);
    // The login alone does not start the live connect, because the server object is still busy
    // until the close notice. Mode 5 is followed by mode 1 on the same object.
    EXPECT_EQ(calls.connects.size(), 1u);
    Post(WM_SERVER_CLOSED, &fresh.s, 0);
    ASSERT_EQ(calls.connects.size(), 2u);
    EXPECT_EQ(calls.connects[1].server, &fresh.s);
    EXPECT_EQ(calls.connects[1].mode, 1);
    EXPECT_EQ(S(0).m_pServer, &fresh.s);
    EXPECT_EQ(S(0).m_byState, CServerSession::kLive);

    conn->OnTreeClick(other);
    conn->OnTreeDblClick(other);
    ASSERT_EQ(calls.connects.size(), 3u);
    // The failure forgets the remembered double click, so the close notice after it starts nothing
    // and the count stays at three.
    Post(WM_SERVER_LOGIN_FAIL, &refused.s, 1);
    Post(WM_SERVER_CLOSED, &refused.s, 0);
    EXPECT_EQ(calls.connects.size(), 3u);
    EXPECT_EQ(refused.s.m_nSession, -1);
    EXPECT_EQ(S(0).m_pServer, &fresh.s);
}

TEST_F(ConnectionsTest, DisconnectOfALiveTabClosesTheChannelSideAndTheCloseNoticeTheWindows) {
    Server& a = Make(1, "8001");
    Establish(a.s, 4);
    shell.calls.clear();
    shell.notices.clear();
    // A live tab closes in two steps. This call closes the channel side, stops the timer and
    // resets the labels, but the session keeps its server until the close notice arrives, and only
    // then are the windows closed and the slot given back.
    conn->Disconnect(&a.s);
    EXPECT_EQ(calls.chCloses, std::vector<CInfoServer*>{&a.s});
    EXPECT_TRUE(calls.closes.empty());
    EXPECT_FALSE(timers[0]->IsRunning());
    ASSERT_EQ(shell.notices.size(), 1u);
    EXPECT_EQ(shell.notices[0],
              (QStringList{Title(178, a.s), QString(), T(179), QString(), "5000"}));
    EXPECT_TRUE(shell.Did("talk off"));
    EXPECT_TRUE(shell.Did("clear bar"));
    EXPECT_EQ(shell.tabText[0], QStringLiteral("Server 1"));
    EXPECT_EQ(S(0).m_pServer, &a.s);  // until Servoc reports the close

    Post(WM_SERVER_CLOSED, &a.s, 0);
    EXPECT_EQ(S(0).m_pServer, nullptr);
    EXPECT_EQ(S(0).m_byState, CServerSession::kIdle);
    EXPECT_EQ(a.s.m_nSession, -1);
    EXPECT_EQ(a.s.m_byConnectMode, 0);
    EXPECT_TRUE(shell.Did("logos 16"));
    for (int i = 0; i < 16; ++i) {
        // Code 9 is what a window gets on a regular close, while a lost link gives 10. All sixteen
        // windows get it although the login announced four channels.
        EXPECT_EQ(W(0, i)->codes.back(), 9) << i;
        EXPECT_FALSE(W(0, i)->connected);
    }

    // A tab whose login has not come yet closes at once.
    Server& b = Make(2, "8001");
    ASSERT_TRUE(conn->Connect(&b.s));
    // No close notice is posted for this server: with the login still open, the full close is
    // called and the tab is free when Disconnect returns.
    conn->Disconnect(&b.s);
    EXPECT_EQ(calls.closes, std::vector<CInfoServer*>{&b.s});
    EXPECT_EQ(S(0).m_pServer, nullptr);
    EXPECT_EQ(b.s.m_nSession, -1);
}

TEST_F(ConnectionsTest, ALostLinkClosesTheLiveWindowsAndTheReconnectBringsThemBack) {
    Server& a = Make(1, "8001");
    Establish(a.s, 2);
    shell.calls.clear();
    Post(WM_SERVER_DISCONNECTED, &a.s, 0);
    EXPECT_EQ(S(0).m_bDisconnected, 1);
    EXPECT_TRUE(shell.Did("talk off"));
    EXPECT_TRUE(shell.Did("reset indicators"));
    EXPECT_FALSE(W(0, 0)->connected);
    EXPECT_EQ(W(0, 1)->codes.back(), 10);
    EXPECT_FALSE(timers[0]->IsRunning());

    Post(WM_SERVER_RECONNECT, &a.s, 0);
    // The list was not cleared, so a single entry also shows that the connect, the login and the
    // loss of the link put up no message of their own.
    ASSERT_EQ(shell.notices.size(), 1u);
    EXPECT_EQ(shell.notices[0], (QStringList{QStringLiteral("srv1 Live %1").arg(T(170)), T(171),
                                             T(172), QString(), "5000"}));
    EXPECT_EQ(calls.reconnects, std::vector<CInfoServer*>{&a.s});

    // The new login brings a new connection number, and the windows must take it over instead of
    // keeping 5 from the first login.
    a.s.m_byConnNo = 9;
    Post(WM_SERVER_LOGIN_OK, &a.s, 0);
    EXPECT_EQ(S(0).m_bDisconnected, 0);
    EXPECT_TRUE(W(0, 0)->connected);
    EXPECT_EQ(W(0, 1)->connNo, 9);
    EXPECT_TRUE(timers[0]->IsRunning());
}

TEST_F(ConnectionsTest, EventsLightThePlaceOfTheCurrentTabOnly) {
    Server& cam = Make(1, "4001");
    Server& dvr = Make(2, "8001");
    Establish(dvr.s, 16);  // tab 0
    shell.calls.clear();
    // Channels count from 0 to 15, so 16 is out of range and must be dropped before it is used as
    // a place.
    Post(WM_SERVER_EVENT, &dvr.s, ServerEventParam(16, 1));
    EXPECT_TRUE(shell.calls.isEmpty());
    Post(WM_SERVER_EVENT, &dvr.s, ServerEventParam(5, 1));
    EXPECT_TRUE(W(0, 5)->eventShown);
    EXPECT_TRUE(shell.Did("indicator 5 1"));
    Post(WM_SERVER_EVENT, &dvr.s, ServerEventParam(5, 0));
    EXPECT_FALSE(W(0, 5)->eventShown);

    Establish(cam.s, 1);  // tab 1, now current
    shell.calls.clear();
    Post(WM_SERVER_EVENT, &dvr.s, ServerEventParam(3, 1));  // tab 0 is not shown
    EXPECT_TRUE(shell.calls.isEmpty());
    // Channel 3 of the camera lights place 0, the single place such a tab has, whereas channel 5
    // of the recorder above lit place 5.
    Post(WM_SERVER_EVENT, &cam.s, ServerEventParam(3, 1));  // a camera has one place
    EXPECT_TRUE(shell.Did("indicator 0 1"));
    EXPECT_TRUE(W(1, 0)->eventShown);

    // The live window's own event notice.
    shell.calls.clear();
    // This notice names a window by its own id and not by a server address. With value 0 the shell
    // gets state 2 for the place and the event mark of the window goes out.
    conn->HandleNotice(WM_LIVE_EVENT, W(1, 0)->NoticeId(), 0);
    EXPECT_TRUE(shell.Did("indicator 0 2"));
    EXPECT_FALSE(W(1, 0)->eventShown);
    conn->HandleNotice(WM_LIVE_EVENT, W(0, 4)->NoticeId(), 0x20);  // not the current tab
    EXPECT_FALSE(W(0, 4)->eventShown);
}

TEST_F(ConnectionsTest, SocketEventsReachTheObjectOfThatSocketOnly) {
    Server& a = Make(1, "8001");
    lists.Servers().push_back(&a.s);
    a.s.m_hSocket = 42;
    // The notice carries the socket in wParam. In lParam the low 16 bits are the event and the
    // high 16 bits an error: 16 leads to the login call, 1 to the read call, and a nonzero error
    // leads to neither.
    conn->HandleNotice(WM_SERVER_SOCKET, 42, 16);
    conn->HandleNotice(WM_SERVER_SOCKET, 42, 1);
    conn->HandleNotice(WM_SERVER_SOCKET, 42, 1 | (10054 << 16));  // an error
    conn->HandleNotice(WM_SERVER_SOCKET, 43, 1);                  // nobody's socket
    conn->HandleNotice(WM_SERVER_SOCKET, 42, 32);                 // neither event
    EXPECT_EQ(calls.logins, std::vector<CInfoServer*>{&a.s});
    EXPECT_EQ(calls.reads, std::vector<CInfoServer*>{&a.s});
    // Once closing has begun, even a valid read event of a known socket is ignored.
    conn->SetClosing(true);
    conn->HandleNotice(WM_SERVER_SOCKET, 42, 1);
    EXPECT_EQ(calls.reads.size(), 1u);
}

// The manager deleted a connected server: it left the list, but its tab
// still uses it, so its replies are read and a reconnect of its link
// logs in again.
TEST_F(ConnectionsTest, ADeletedServerStillInATabKeepsItsSocketEvents) {
    Server& a = Make(1, "8001");
    Establish(a.s, 16);
    a.s.m_hSocket = 42;
    // With the list empty, the server can be found by its socket only through the session that
    // still holds it.
    lists.Servers().clear();
    conn->HandleNotice(WM_SERVER_SOCKET, 42, 1);
    EXPECT_EQ(calls.reads, std::vector<CInfoServer*>{&a.s});
    Post(WM_SERVER_DISCONNECTED, &a.s, 0);
    Post(WM_SERVER_RECONNECT, &a.s, 0);
    EXPECT_EQ(calls.reconnects, std::vector<CInfoServer*>{&a.s});
    // A reconnect opens a new socket, so the lookup has to use the current value in the server
    // object and not the one from the first connect.
    a.s.m_hSocket = 43;
    conn->HandleNotice(WM_SERVER_SOCKET, 43, 16);
    EXPECT_EQ(calls.logins, std::vector<CInfoServer*>{&a.s});
    Post(WM_SERVER_LOGIN_OK, &a.s, 0);
    EXPECT_EQ(S(0).m_bDisconnected, 0);
    EXPECT_TRUE(W(0, 15)->connected);

    // Once its tab lets it go, nobody holds the socket any more.
    conn->Disconnect(&a.s);
    Post(WM_SERVER_CLOSED, &a.s, 0);
    calls.reads.clear();
    conn->HandleNotice(WM_SERVER_SOCKET, 43, 1);
    EXPECT_TRUE(calls.reads.empty());
}

class VirtualConnectionsTest : public ConnectionsTest {
protected:
    // The twelve used places go round the three real servers. Place 7 shows 7 % 3 = 1, which is b,
    // and its channel 7 / 3 = 2; place 8 shows channel 2 of c. The place numbers in the tests
    // below follow from this.
    VirtualConnectionsTest() : a(1, "8001"), b(2, "8002"), c(3, "2002"), v(9, "FF00") {
        v.s.m_byType = 1;
        Server* real[3] = {&a, &b, &c};
        for (int i = 0; i < 12; ++i) {  // places 12-15 unused
            v.ch[i].m_pRealServer = &real[i % 3]->s;
            v.ch[i].m_nRealServer = real[i % 3]->s.m_nIndex;
            v.ch[i].m_nRealCHIndex = i / 3;
            v.ch[i].m_bUse = true;
        }
    }
    // The servers are members of this class and are destroyed before the base destructor runs.
    // Resetting conn only there would leave it holding pointers to servers that are gone.
    ~VirtualConnectionsTest() override { conn.reset(); }
    Server a, b, c, v;
};

TEST_F(VirtualConnectionsTest, AVirtualTabConnectsEachRealServerOnceAndKeepsEachAlive) {
    ASSERT_TRUE(conn->Connect(&v.s));
    EXPECT_EQ(calls.connects.size(), 3u);
    EXPECT_EQ(v.s.m_nSession, 0);
    EXPECT_EQ(v.s.m_byConnectMode, 1);
    // One bit for each used place: places 0 to 11 give 0x0FFF, and the four unused ones stay 0.
    EXPECT_EQ(S(0).m_wChannelMask, 0x0FFF);
    conn->KeepAliveTick();
    EXPECT_EQ(calls.liveChecks.size(), 3u);
    conn->KeepAliveTick();
    EXPECT_EQ(calls.liveChecks.size(), 6u);

    // The place object of B logs in: only B's places connect.
    CInfoServer* placeB = S(0).ChannelServer(1);
    placeB->m_byConnNo = 4;
    logs.clear();
    shell.calls.clear();
    Post(WM_SERVER_LOGIN_OK, placeB, 0);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(W(0, i)->connected, i % 3 == 1) << i;
    }
    // One real server's login is enough for the tab to count as established. The label and the log
    // line name the virtual server, not b.
    EXPECT_EQ(S(0).m_bEstablished, 1);
    EXPECT_EQ(S(0).m_bHoldDisplay, 1);
    EXPECT_EQ(shell.tabText[0], v.s.m_strName);
    EXPECT_EQ(logs, QStringList{"12 srv9 "});
    EXPECT_TRUE(shell.Did("hold timer"));
    conn->OnHoldTimer();
    EXPECT_EQ(S(0).m_bHoldDisplay, 0);

    // Events of B's channel 2 light its place; a channel no place shows
    // lights nothing.
    shell.calls.clear();
    // Channel 2 of b sits at place 3 * 2 + 1 = 7, so the indicator number is the place and not the
    // channel. Channel 7 of b has no place, since only its channels 0 to 3 are used.
    Post(WM_SERVER_EVENT, placeB, ServerEventParam(2, 1));
    Post(WM_SERVER_EVENT, placeB, ServerEventParam(7, 1));
    EXPECT_EQ(shell.calls, QStringList{"indicator 7 1"});

    // B is lost: its places close, the loss is logged.
    logs.clear();
    Post(WM_SERVER_DISCONNECTED, placeB, 0);
    EXPECT_EQ(S(0).m_bDisconnected, 1);
    EXPECT_FALSE(W(0, 1)->connected);
    EXPECT_EQ(W(0, 1)->codes.back(), 10);
    EXPECT_TRUE(W(0, 0)->codes.empty());
    // The loss is logged under the real server's name, srv2, while the login above was logged
    // under the virtual one, srv9.
    EXPECT_EQ(logs, QStringList{"17 srv2 "});

    // A place's failed login resets only that object.
    CInfoServer* placeC = S(0).ChannelServer(2);
    shell.notices.clear();
    Post(WM_SERVER_LOGIN_FAIL, placeC, 1);
    // In a plain tab a failed login shows a message and frees the tab. Here the tab goes on with
    // the other servers, so only the object of that place gives up its slot and mode.
    EXPECT_EQ(placeC->m_nSession, -1);
    EXPECT_EQ(placeC->m_byConnectMode, 0);
    EXPECT_EQ(S(0).m_pServer, &v.s);
    EXPECT_TRUE(shell.notices.empty());

    // Disconnect closes the channel side of each connected real server once.
    conn->Disconnect(&v.s);
    // A has not logged in and b has lost its link, but both still hold their slot and are closed.
    // The virtual tab is then free at once, without waiting for a close notice.
    EXPECT_EQ(calls.chCloses.size(), 2u);  // A and B; C's login failed
    EXPECT_EQ(S(0).m_pServer, nullptr);
    EXPECT_EQ(v.s.m_nSession, -1);
}

// One real server of a virtual tab drops its link and comes back: only its
// places close and reconnect; the other server's places stay connected and
// the pump never stops.
TEST_F(VirtualConnectionsTest, AReconnectOfOneRealServerLeavesTheOthersPlacesLive) {
    ASSERT_TRUE(conn->Connect(&v.s));
    CInfoServer* placeA = S(0).ChannelServer(0);
    CInfoServer* placeB = S(0).ChannelServer(1);
    Post(WM_SERVER_LOGIN_OK, placeA, 0);
    Post(WM_SERVER_LOGIN_OK, placeB, 0);
    ASSERT_TRUE(timers[0]->IsRunning());
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(W(0, i)->connected, i % 3 != 2) << i;
        // Clears the codes from the connect phase, so any code found later comes from the loss of
        // b.
        W(0, i)->codes.clear();
    }

    Post(WM_SERVER_DISCONNECTED, placeB, 0);
    Post(WM_SERVER_RECONNECT, placeB, 0);
    EXPECT_EQ(calls.reconnects, std::vector<CInfoServer*>{placeB});
    // The timer serves the whole tab. As the places of a are still live, the loss of b must not
    // stop it.
    EXPECT_TRUE(timers[0]->IsRunning());
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(W(0, i)->connected, i % 3 == 0) << i;
        if (i % 3 != 1) {
            EXPECT_TRUE(W(0, i)->codes.empty()) << i;
        }
    }

    placeB->m_byConnNo = 7;
    Post(WM_SERVER_LOGIN_OK, placeB, 0);
    EXPECT_TRUE(timers[0]->IsRunning());
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(W(0, i)->connected, i % 3 != 2) << i;
    }
    // Place 4 is the second place of b (4 % 3 = 1), so the new number reaches more than the first
    // place that uses the connection.
    EXPECT_EQ(W(0, 4)->connNo, 7);
}

TEST_F(ConnectionsTest, ConnectingAGroupStopsAtTheFirstServerThatCannotConnect) {
    Server& a = Make(1, "8001");
    Server& b = Make(2, "8001");
    Server& c = Make(3, "8001");
    CGroupInfo g;
    g.m_hTreeItem = tree.InsertItem("g", 0, &g, nullptr);
    tree.InsertItem("a", 2, &a.s, g.m_hTreeItem);
    tree.InsertItem("b", 2, &b.s, g.m_hTreeItem);
    tree.InsertItem("c", 2, &c.s, g.m_hTreeItem);
    calls.refuse.insert(2);
    conn->OnTreeClick(g.m_hTreeItem);
    EXPECT_EQ(conn->m_pSelectGroup, &g);
    conn->ConnectSelected();
    // Two calls are recorded, a and the refused b. The loop ends there, so c is not tried even
    // though it could connect.
    ASSERT_EQ(calls.connects.size(), 2u);
    EXPECT_EQ(calls.connects[1].server, &b.s);
    EXPECT_EQ(S(0).m_pServer, &a.s);
    EXPECT_EQ(S(1).m_pServer, nullptr);

    // A selected server with no access right does nothing; else it toggles.
    conn->OnTreeClick(tree.GetChildItems(g.m_hTreeItem)[0]);
    EXPECT_EQ(conn->m_pSelectServer, &a.s);
    EXPECT_TRUE(shell.Did("close camera menu"));  // a is shown in a tab
    a.s.m_byRight = 0;
    conn->ConnectSelected();
    EXPECT_EQ(S(0).m_pServer, &a.s);
    EXPECT_TRUE(calls.closes.empty());
    a.s.m_byRight = 1;
    // The server is already shown in a tab, so with the right restored the same command
    // disconnects it. Its login has not come, hence the full close.
    conn->ConnectSelected();
    EXPECT_EQ(calls.closes, std::vector<CInfoServer*>{&a.s});  // not yet logged in
}

TEST_F(ConnectionsTest, DoubleClickConnectsAndTheButtonWithNothingSelectedClosesAPlayback) {
    Server& a = Make(1, "8001");
    HTREEITEM group = tree.InsertItem("g", 0, nullptr, nullptr);
    HTREEITEM item = tree.InsertItem("a", 2, &a.s, group);
    conn->OnTreeDblClick(group);  // a group item connects nothing
    EXPECT_TRUE(calls.connects.empty());
    conn->OnTreeDblClick(item);
    ASSERT_EQ(calls.connects.size(), 1u);
    EXPECT_EQ(conn->m_pSelectServer, &a.s);
    EXPECT_FALSE(shell.Did("close camera menu"));
    conn->OnTreeDblClick(item);  // already shown: the camera menu closes, text 173
    EXPECT_TRUE(shell.Did("close camera menu"));
    EXPECT_EQ(shell.notices.back().at(2), T(173));

    conn->m_pSelectServer = nullptr;
    // Sets the state directly, without a real playback. Of the two playback states tried here,
    // only file playback makes the button close something.
    S(0).m_byState = CServerSession::kBackupPlayback;
    conn->ConnectSelected();
    EXPECT_FALSE(shell.Did("close command"));
    S(0).m_byState = CServerSession::kFilePlayback;
    conn->ConnectSelected();
    EXPECT_TRUE(shell.Did("close command"));
}

TEST_F(ConnectionsTest, CloseEndsEveryConnectionAndStopsEveryPump) {
    Server& a = Make(1, "8001");
    Server& b = Make(2, "8001");
    Establish(a.s, 16);
    ASSERT_TRUE(conn->Connect(&b.s));
    conn->SetClosing(true);
    conn->Close();
    // At exit even the logged-in server gets the full close, where Disconnect would use the
    // channel-side one. Nothing waits for close notices: the first tab is already free on the next
    // lines.
    EXPECT_EQ(calls.closes, (std::vector<CInfoServer*>{&a.s, &b.s}));
    for (auto* t : timers) {
        EXPECT_FALSE(t->IsRunning());
    }
    EXPECT_EQ(S(0).m_pServer, nullptr);
    EXPECT_EQ(a.s.m_nSession, -1);
    // Late notices after the exit began are ignored or only reset objects.
    Post(WM_SERVER_LOGIN_OK, &b.s, 1);
    EXPECT_FALSE(W(1, 0)->connected);
    Post(WM_SERVER_CLOSED, &a.s, 0);
    EXPECT_EQ(S(0).m_byState, CServerSession::kIdle);
}

// Monitor controls and gateway windows as calls written down.
class FakeGateways final : public IGatewayControls {
public:
    // Writes the arguments down in call order and leaves out the last one. An empty id leaves a
    // trailing space, which the expected string has to include.
    void ConnectMonitor(int tab, int place, const QString& address, std::uint16_t port,
                        const QString& id, const QString&) override {
        calls.push_back(QStringLiteral("monitor %1 %2 %3:%4 %5")
                            .arg(tab)
                            .arg(place)
                            .arg(address)
                            .arg(port)
                            .arg(id));
    }
    void ConnectGateWindow(int tab, int place) override {
        calls.push_back(QStringLiteral("window %1 %2").arg(tab).arg(place));
    }
    void DeselectGateWindow() override { calls.push_back("deselect"); }
    void CloseGateWindow(int tab, int place) override {
        calls.push_back(QStringLiteral("close %1 %2").arg(tab).arg(place));
    }
    bool Available(int tab) const override { return tab != 4; }
    QStringList calls;
};

TEST_F(ConnectionsTest, AGatewayTabRunsItsMonitorControlsAndIsFreedOnDisconnectShownOrNot) {
    FakeGateways gateways;
    CViewerConnections::Parts parts;
    parts.shell = &shell;
    parts.texts = &texts;
    parts.calls = &calls;
    parts.gateways = &gateways;
    parts.windows = &factory;
    parts.keepAliveMs = 0;
    parts.makeTimer = [] { return std::make_unique<platform::ManualTickTimer>(); };
    // The new object is built before the old one is destroyed, and it replaces the fixture's
    // connections for this test. It gets no tree, lists or database, so the gateway path must do
    // without them.
    conn = std::make_unique<CViewerConnections>(std::move(parts));
    Server& gate = Make(1, "9001");
    Server& other = Make(2, "9002");
    // The port is cut to 16 bits: 70005 - 65536 = 4469, the number expected in the first recorded
    // call.
    gate.s.m_nPort = 70000 + 5;  // the monitor control takes the port as 16 bits

    ASSERT_TRUE(conn->Connect(&gate.s));
    EXPECT_TRUE(calls.connects.empty());
    EXPECT_EQ(S(0).m_byState, CServerSession::kGateway);
    // A gateway has no login to wait for, so the session counts as established as soon as Connect
    // returns, and the mode is 11 where a live connection has 1.
    EXPECT_EQ(S(0).m_bEstablished, 1);
    EXPECT_EQ(gate.s.m_nSession, 0);
    EXPECT_EQ(gate.s.m_byConnectMode, 11);
    // Sixteen places with one monitor control and one gateway window each make 32 calls.
    ASSERT_EQ(gateways.calls.size(), 32u);
    EXPECT_EQ(gateways.calls[0], "monitor 0 0 127.0.0.1:4469 ");
    EXPECT_EQ(gateways.calls[31], "window 0 15");
    EXPECT_TRUE(shell.Did("layout"));
    conn->KeepAliveTick();  // a gateway has no Servoc link to keep
    EXPECT_TRUE(calls.liveChecks.empty());

    // A gateway shown in a tab that is no longer current is freed as well.
    ASSERT_TRUE(conn->Connect(&other.s));  // tab 1 is current now
    gateways.calls.clear();
    conn->Disconnect(&gate.s);
    // The selection has to be dropped before the sixteen windows of the tab are closed, so it
    // cannot refer to a closed one.
    EXPECT_EQ(gateways.calls.first(), "deselect");
    EXPECT_EQ(gateways.calls.filter("close 0 ").size(), 16);
    EXPECT_EQ(S(0).m_pServer, nullptr);
    EXPECT_EQ(S(0).m_byState, CServerSession::kIdle);
    EXPECT_EQ(gate.s.m_nSession, -1);
    EXPECT_EQ(gate.s.m_byConnectMode, 0);

    shell.notices.clear();
    conn->Disconnect(&other.s);  // the current tab
    // A gateway sends no close notice, so Disconnect frees the tab by itself, in the current tab
    // as in the hidden one. The message of text 179 appears here too.
    EXPECT_EQ(S(1).m_pServer, nullptr);
    EXPECT_EQ(other.s.m_nSession, -1);
    ASSERT_EQ(shell.notices.size(), 1u);
    EXPECT_EQ(shell.notices[0].at(2), T(179));
    EXPECT_EQ(shell.tabText[1], "Server 2");
}

}  // namespace

// What the selected tile's actions, PTZ and video settings address: the
// tile's own session server, never the tree's choice.
TEST_F(ConnectionsTest, TheSelectedTileNamesItsSessionItsServerAndItsChannel) {
    Server& a = Make(1, "8001");
    Server& b = Make(2, "8001");
    Establish(a.s);
    Establish(b.s);
    // Makes the tree's choice differ from the tile's server. Code that took the server from the
    // tree would return a in the checks below instead of b.
    conn->m_pSelectServer = &a.s;  // the tree points elsewhere
    conn->SelectLive(1, 5);
    EXPECT_EQ(conn->SelectedKind(), CViewerConnections::Selection::kLive);
    EXPECT_EQ(conn->SelectedTab(), 1);
    EXPECT_EQ(conn->SelectedPlace(), 5);
    EXPECT_EQ(conn->SelectedSession(), &S(1));
    EXPECT_EQ(conn->SelectedWindow(), W(1, 5));
    EXPECT_EQ(conn->SelectedTileServer(), &b.s);
    EXPECT_EQ(conn->SelectedChannelServer(), &b.s);
    // Channels are counted from one here, so place 5 gives 6. The value 0 is left to mean that
    // there is no channel.
    EXPECT_EQ(conn->SelectedChannel(), 6);

    // One thing at a time: a gateway tile or a logo pane replaces the tile.
    conn->SelectGate(0, 2);
    EXPECT_EQ(conn->SelectedWindow(), nullptr);
    EXPECT_EQ(conn->SelectedTileServer(), &a.s);
    EXPECT_EQ(conn->SelectedChannel(), 3);
    conn->SelectPane(17);
    EXPECT_EQ(conn->SelectedPane(), 17);
    EXPECT_EQ(conn->SelectedTab(), -1);
    EXPECT_EQ(conn->SelectedSession(), nullptr);
    EXPECT_EQ(conn->SelectedTileServer(), nullptr);
    EXPECT_EQ(conn->SelectedChannel(), 0);
    conn->ClearSelectedLive();  // only a live tile is cleared so
    EXPECT_EQ(conn->SelectedPane(), 17);
    // An invalid tab does not leave the earlier choice in place: the pane selected just before is
    // dropped and nothing is selected.
    conn->SelectLive(7, 0);  // no such tab
    EXPECT_EQ(conn->SelectedKind(), CViewerConnections::Selection::kNone);
}

TEST_F(VirtualConnectionsTest, AVirtualPlaceIsAddressedThroughItsRealServersConnection) {
    ASSERT_TRUE(conn->Connect(&v.s));
    // Place 8 belongs to c and shows its channel index 2, which SelectedChannel reports as 3 and
    // not as 9, the number a plain tab would give.
    conn->SelectLive(0, 8);  // C's third channel
    EXPECT_EQ(conn->SelectedTileServer(), &v.s);
    // C's places share the connection of the first of them.
    CInfoServer* via = conn->SelectedChannelServer();
    ASSERT_NE(via, nullptr);
    EXPECT_EQ(via->m_nIndex, c.s.m_nIndex);
    // Looks for the place that holds the connection and keeps the last match. If place 8 held the
    // object itself, the result would be at least 8 and the check against 8 would fail.
    int holder = -1;
    for (int j = 0; j < CServerSession::kPlaces; ++j) {
        holder = S(0).ChannelServer(j) == via ? j : holder;
    }
    ASSERT_GE(holder, 0);
    EXPECT_LT(holder, 8);
    // The holder is marked 0 because it owns the connection, and place 8 is marked 1 because it
    // borrows it.
    EXPECT_EQ(S(0).m_bShared[static_cast<std::size_t>(holder)], 0);
    EXPECT_EQ(S(0).m_bShared[8], 1);
    EXPECT_EQ(conn->SelectedChannel(), 3);
    conn->SelectLive(0, 13);  // a place that shows nothing
    EXPECT_EQ(conn->SelectedChannelServer(), nullptr);
    EXPECT_EQ(conn->SelectedChannel(), 0);
}
