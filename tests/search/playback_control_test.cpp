// The main window's playback control: the notices of a DVR's search
// connection, Play of the search window in its three kinds, the close of a
// search and the selected window's frame times, with the real sessions and
// connections over fake windows, fake Servoc calls and a screen that writes
// down what it is asked to show.
#include "common/CChannelInfo.h"
#include "common/db/CUiStringTable.h"
#include "db/db_test_util.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "session/session_fakes.h"
#include "support/manual_tick_timer.h"
#include "viewer/search/CPlaybackControl.h"
#include "viewer/search/IPlaybackShell.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// Each noted call becomes one line of text in calls, in the order it was made, so a test can check
// both content and order. SetTabText, SetSelectedPlace, SetStatus, ShowNotice and SetRecordRange
// write to fields of their own instead; an empty calls list says nothing about those.
class FakePlaybackShell final : public IPlaybackShell {
public:
    void SelectTab(int tab) override {
        current = tab;
        // The connections are told as well, so that they and this screen agree on which tab is in
        // front. The guard covers the time before the fixture has set conn.
        if (conn != nullptr) {
            conn->SetCurrentTab(tab);
        }
        Note(QStringLiteral("select %1").arg(tab));
    }
    void SetTabText(int tab, const QString& text) override { tabText[tab] = text; }
    void RepaintTabs() override { Note(QStringLiteral("repaint tabs")); }
    void SetLayout(int page, int split) override {
        layoutSplit = split;
        Note(QStringLiteral("layout %1 %2").arg(page).arg(split));
    }
    void EnableSplitButtons(bool a, bool b, bool c) override {
        splitButtons = {a, b, c};
        Note(QStringLiteral("split buttons %1%2%3").arg(a).arg(b).arg(c));
    }
    // A made-up cell that depends on its arguments: place 2 in split 4 gives Cell{20, 4, 100, 80}.
    // It is not noted, since it only answers a question.
    Cell PlaceCell(int place, int split) const override { return Cell{place * 10, split, 100, 80}; }
    void ShowLogoPane(int place, bool show) override {
        Note(QStringLiteral("logo %1 %2").arg(place).arg(show));
    }
    void ShowLogoPanes(int count) override { Note(QStringLiteral("logos %1").arg(count)); }
    int SelectedPlace() const override { return selected; }
    void SetSelectedPlace(int place) override { selected = place; }
    void EnableRecordButton(bool e) override { Note(QStringLiteral("record button %1").arg(e)); }
    void ShowActionButtons() override { Note(QStringLiteral("action buttons")); }
    void SetPauseButton(bool paused) override {
        Note(paused ? QStringLiteral("pause look") : QStringLiteral("play look"));
    }
    void SetStatus(const QString& name, const QString& time, const QString& t1,
                   const QString& t2) override {
        // Only the latest status is kept; a second call replaces all four texts.
        status = {name, time, t1, t2};
    }
    // The last two texts are unnamed and left out of the note, so a test cannot check them through
    // this line.
    void UpdateStatus(int flag, const QString& time, const QString& now, const QString&,
                      const QString&) override {
        Note(QStringLiteral("update %1 %2 | %3").arg(flag).arg(time, now));
    }
    void SetStatusTimes(const QString& time, const QString& now, const QString& t1,
                        const QString& t2) override {
        Note(QStringLiteral("times %1|%2|%3|%4").arg(time, now, t1, t2));
    }
    void ShowNotice(const QString& title, const QString& l1, const QString& l2, const QString& l3,
                    int ms) override {
        // The duration is stored as text, so that a whole notice compares as one list of five
        // strings.
        notices.push_back({title, l1, l2, l3, QString::number(ms)});
    }
    void ShowPlaybackBar(bool local) override {
        Note(QStringLiteral("bar playback %1").arg(local));
    }
    void StartPlay() override { Note(QStringLiteral("bar start")); }
    void ResetSpeed() override { Note(QStringLiteral("bar speed 1")); }
    void RefreshPlayControls() override { Note(QStringLiteral("bar refresh")); }
    void EnablePlayButtons(bool e) override { Note(QStringLiteral("bar buttons %1").arg(e)); }
    void ResetRecordTime() override { Note(QStringLiteral("bar time reset")); }
    void SetRecordTimePos(int s) override { Note(QStringLiteral("bar pos %1").arg(s)); }
    void SetRecordRange(CInfoServer* s, const QDateTime& b, const QDateTime& e) override {
        // One line for each range, beginning with the server's index, so a range handed on for the
        // wrong server shows up too.
        ranges.push_back(QStringLiteral("%1 %2 %3")
                             .arg(s->m_nIndex)
                             .arg(b.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                  e.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    void HideSearchWindow() override { Note(QStringLiteral("hide search")); }

    // Compares whole lines, not parts of them. Flags are written as 1 or 0, so a DVR search gives
    // "bar playback 0".
    bool Did(const QString& line) const { return calls.contains(line); }

    // Set by the fixture once the connections exist; the screen does not own them.
    CViewerConnections* conn = nullptr;
    int current = 0;
    int selected = -1;
    int layoutSplit = 0;
    std::array<bool, 3> splitButtons{};
    QStringList calls;
    QStringList status;
    QStringList ranges;
    std::vector<QStringList> notices;
    std::map<int, QString> tabText;

private:
    void Note(const QString& s) { calls.push_back(s); }
};

// A server with sixteen channels that point back to it. Both directions are plain addresses inside
// this object, so a copied or moved Server would still refer to the old one; the fixture therefore
// holds each in a unique_ptr.
struct Server {
    Server(int index, const char* model) {
        s.m_nIndex = index;
        s.m_strName = QStringLiteral("dvr%1").arg(index);
        s.m_strIP = QStringLiteral("127.0.0.1");
        s.m_nPort = 7000;
        s.m_strModel = QString::fromLatin1(model);
        s.m_byRight = 1;
        for (int i = 0; i < 16; ++i) {
            ch[i].m_pServer = &s;
            // Counted from 0, while record lookups and the windows' play lines count channels from
            // 1.
            ch[i].m_nCHIndex = i;
            s.m_pChannel[i] = &ch[i];
        }
    }
    CInfoServer s;
    CChannelInfo ch[16];
};

// Takes the words as begin year, month, day, hour, minute and then the same five for the end. The
// year counts from 2000: {7, 3, 22, 9, 0, ...} begins on 22 March 2007 at 09:00.
RECRANGE_DATA Range(std::array<WORD, 10> w) {
    RECRANGE_DATA r;
    r.wBeginYear = w[0];
    r.wBeginMonth = w[1];
    r.wBeginDay = w[2];
    r.wBeginHour = w[3];
    r.wBeginMinute = w[4];
    r.wEndYear = w[5];
    r.wEndMonth = w[6];
    r.wEndDay = w[7];
    r.wEndHour = w[8];
    r.wEndMinute = w[9];
    return r;
}

// Builds a real CViewerConnections and a real CPlaybackControl on top of it, with fakes below and
// the recording screen above. A test usually opens a search, starts playback from a Choice, sends
// notices as the device would, and then reads what the windows, the calls and the screen have
// noted.
class PlaybackTest : public ::testing::Test {
protected:
    PlaybackTest() {
        db.Open();
        texts.Load(&db.db, CUiStringTable::kViewer);
        CViewerConnections::Parts parts;
        // The connections and the playback control have separate shells, so what viewerShell
        // receives does not appear in the calls list of screen.
        parts.shell = &viewerShell;
        parts.texts = &texts;
        parts.calls = &calls;
        parts.windows = &factory;
        parts.keepAliveMs = 0;
        parts.makeTimer = [this] {
            // The connections own the timer and the fixture keeps its address. The tests read
            // timers[tab], which depends on the timers being made in tab order.
            auto t = std::make_unique<platform::ManualTickTimer>();
            timers.push_back(t.get());
            return t;
        };
        conn = std::make_unique<CViewerConnections>(std::move(parts));
        // Must follow the creation of conn: from here on SelectTab also changes the current tab of
        // the connections.
        screen.conn = conn.get();
        CPlaybackControl::Parts p;
        p.connections = conn.get();
        p.calls = &calls;
        p.shell = &screen;
        p.notify = conn.get();
        p.texts = &texts;
        p.lookup = [this](int server, int channel, const QString& date, const QString& slot,
                          int steps) {
            // Every request is noted before it is answered, so a lookup that finds nothing still
            // leaves its line.
            lookups.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                                  .arg(server)
                                  .arg(channel)
                                  .arg(date, slot)
                                  .arg(steps));
            auto it = files.find(channel);
            // With 0 steps the answer is the file set for the channel, with 1 step it is next.kvx
            // for nextChannel only, and in all other cases an empty string, which means no file.
            // With files[1] set and nextChannel = 1, channel 1 finds a file both ways and channel
            // 2 neither way.
            return it != files.end() && steps == 0        ? it->second
                   : steps == 1 && channel == nextChannel ? QStringLiteral("/rec/next.kvx")
                                                          : QString();
        };
        control = std::make_unique<CPlaybackControl>(std::move(p));
    }
    ~PlaybackTest() override {
        // The control holds plain pointers to the connections, so it has to go first. The fakes
        // and servers are members declared earlier and outlive both.
        control.reset();
        conn.reset();
    }

    QString T(int n) const { return texts.GetAt(n); }
    CServerSession& S(int tab) { return *conn->Session(tab); }
    FakeWindow* W(int tab, int place) { return factory.At(tab, place); }
    Server& Make(int index, const char* model) {
        // The vector may move its pointers when it grows, but the servers stay where they are,
        // which the sessions' pointers to them need.
        servers.push_back(std::make_unique<Server>(index, model));
        return *servers.back();
    }
    void Notice(unsigned message, CInfoServer* s, platform::LPARAM l) {
        // The server travels as an address in the first parameter, while the second is a code or
        // the address of a range. HandleNotice must return true even for a notice that changes
        // nothing, so every use of this helper checks that too.
        ASSERT_TRUE(control->HandleNotice(message, reinterpret_cast<platform::WPARAM>(s), l));
    }
    // A DVR's search connection in a tab, logged in, its range arrived.
    void OpenSearch(Server& dvr, int tab, int channels = 16) {
        ASSERT_TRUE(control->OpenSearchServer(tab, &dvr.s));
        // Set after the opening, as if the login had just been answered. The range notice below
        // then finds a channel count and a connection number to give to the windows.
        dvr.s.m_nMaxChannel = channels;
        dvr.s.m_byConnNo = 9;
        dvr.s.m_byLogin = 1;
        // A local record whose address is good only during the call, so the handler has to read it
        // before it returns.
        RECRANGE_DATA r = Range({7, 3, 22, 9, 0, 7, 3, 22, 10, 0});
        Notice(WM_SERVER_REC_RANGE, &dvr.s, reinterpret_cast<platform::LPARAM>(&r));
    }
    CPlaybackControl::Choice DvrChoice(Server& dvr, int tab, int type, std::uint16_t mask) {
        CPlaybackControl::Choice c;
        c.session = tab;
        c.server = &dvr.s;
        c.recordType = type;
        // The date and slot texts are what the record lookup receives, and start is what a device
        // search sends. The two must be kept in step: 22 March 2007, 09:30.
        c.date = QStringLiteral("20070322");
        c.slotTime = QStringLiteral("0930");
        c.start = QDateTime(QDate(2007, 3, 22), QTime(9, 30, 0));
        // Bit n stands for place n, so 0x0005 means places 0 and 2.
        c.channelMask = mask;
        return c;
    }

    kxtest::TempDb db;
    CUiStringTable texts;
    FakeShell viewerShell;
    FakePlaybackShell screen;
    FakeCalls calls;
    FakeWindowFactory factory;
    std::vector<platform::ManualTickTimer*> timers;
    std::vector<std::unique_ptr<Server>> servers;
    std::map<int, QString> files;
    // No channel has this number, so a file has no successor unless a test sets one.
    int nextChannel = -1;
    QStringList lookups;
    std::unique_ptr<CViewerConnections> conn;
    std::unique_ptr<CPlaybackControl> control;
};

// The device's range words: only a real, non-empty range reaches the
// calendar and connects the tab's windows for search.
TEST_F(PlaybackTest, RangeWordsAreCheckedBeforeTheCalendarAndTheWindowsGetThem) {
    // Each refused row is wrong in one respect, either in the begin or in the end. These rows come
    // first, so no earlier row has connected a window that they expect to find unconnected.
    const struct {
        const char* what;
        std::array<WORD, 10> words;
        const char* range;  // null: none
    } cases[] = {
        {"zero range", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr},
        {"begin after end", {7, 3, 22, 10, 0, 7, 3, 22, 9, 0}, nullptr},
        {"begin equals end", {7, 3, 22, 10, 0, 7, 3, 22, 10, 0}, nullptr},
        {"bad month", {7, 13, 22, 9, 0, 7, 3, 22, 10, 0}, nullptr},
        {"month 0", {7, 3, 22, 9, 0, 7, 0, 22, 10, 0}, nullptr},
        {"30 February", {7, 2, 30, 9, 0, 7, 3, 22, 10, 0}, nullptr},
        {"hour 24", {7, 3, 22, 24, 0, 7, 3, 23, 10, 0}, nullptr},
        {"minute 60", {7, 3, 22, 9, 60, 7, 3, 22, 10, 0}, nullptr},
        {"one hour", {7, 3, 22, 9, 0, 7, 3, 22, 10, 0}, "2007-03-22 09:00:00 2007-03-22 10:00:00"},
        {"leap day", {8, 2, 29, 23, 59, 8, 3, 1, 0, 0}, "2008-02-29 23:59:00 2008-03-01 00:00:00"},
    };
    int tab = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server with its own index for each row, while the tabs are used in turn: the row
        // number modulo kTabs picks one.
        Server& dvr = Make(tab + 1, "8002");
        const int slot = tab % CViewerConnections::kTabs;
        ASSERT_TRUE(control->OpenSearchServer(slot, &dvr.s));
        EXPECT_EQ(calls.connects.back().mode, CONNECT_SEARCH);
        EXPECT_EQ(calls.connects.back().slot, slot);
        // Four channels, so a good range must connect windows 0 to 3 and leave window 4 alone.
        dvr.s.m_nMaxChannel = 4;
        dvr.s.m_byConnNo = 9;
        screen.ranges.clear();
        RECRANGE_DATA r = Range(c.words);
        Notice(WM_SERVER_REC_RANGE, &dvr.s, reinterpret_cast<platform::LPARAM>(&r));
        if (c.range == nullptr) {
            EXPECT_TRUE(screen.ranges.isEmpty());
            EXPECT_FALSE(W(slot, 0)->connected);
            EXPECT_NE(S(slot).m_byState, CServerSession::kSearch);
        } else {
            EXPECT_EQ(
                screen.ranges,
                QStringList{
                    QStringLiteral("%1 %2").arg(dvr.s.m_nIndex).arg(QString::fromLatin1(c.range))});
            EXPECT_EQ(S(slot).m_byState, CServerSession::kSearch);
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(W(slot, i)->connected);
                // Connected for search and not for live pictures, with the connection number 9 set
                // above.
                EXPECT_FALSE(W(slot, i)->live);
                EXPECT_EQ(W(slot, i)->connNo, 9);
            }
            EXPECT_FALSE(W(slot, 4)->connected);
        }
        // Frees the tab, which a later row may need again.
        control->CloseSearch(slot, &dvr.s);
        ++tab;
    }
}

TEST_F(PlaybackTest, AFailedConnectLeavesTheTabAndTheServerFree) {
    Server& dvr = Make(3, "8002");
    calls.refuse.insert(3);
    EXPECT_FALSE(control->OpenSearchServer(2, &dvr.s));
    // A refused connect has to undo what the opening had set: the tab must not keep the server and
    // the server must not keep its mode. Otherwise neither could be used again.
    EXPECT_EQ(S(2).m_pServer, nullptr);
    EXPECT_EQ(dvr.s.m_byConnectMode, 0);
    EXPECT_FALSE(control->OpenSearchServer(5, &dvr.s));
    EXPECT_FALSE(control->OpenSearchServer(-1, &dvr.s));
}

// Play of a DVR search: the start time goes to the device; the device's
// ready starts the windows' search and the pump, its state pauses them.
TEST_F(PlaybackTest, DeviceSearchPlayReadyAndPauseConfirmation) {
    Server& dvr = Make(1, "8002");
    OpenSearch(dvr, 1);
    ASSERT_EQ(S(1).m_byState, CServerSession::kSearch);
    control->StartPlayback(DvrChoice(dvr, 1, CPlaybackControl::kDeviceSearch, 0x0005));
    // Worked out from local time just as DvrChoice does, so the comparison holds in any time zone.
    const auto start = QDateTime(QDate(2007, 3, 22), QTime(9, 30, 0)).toSecsSinceEpoch();
    // Compares the whole list: one message with the start time and nothing else has gone to the
    // device.
    EXPECT_EQ(calls.search, (std::vector<std::string>{"time " + std::to_string(start)}));
    EXPECT_EQ(screen.current, 1);
    EXPECT_EQ(S(1).m_pServer, &dvr.s);
    EXPECT_EQ(S(1).m_wChannelMask.load(), 0x0005);
    EXPECT_EQ(S(1).m_tSearchTime, start);
    EXPECT_EQ(dvr.s.m_nSession, 1);
    EXPECT_EQ(screen.tabText[1], dvr.s.m_strName);
    EXPECT_EQ(screen.status, (QStringList{dvr.s.m_strName, "2007-03-22 09:30:00", T(200), T(194)}));
    EXPECT_TRUE(screen.Did("bar playback 0"));  // a DVR search: no steps
    EXPECT_FALSE(screen.Did("bar start"));      // until the device is ready
    // The layout is the full 4 x 4 although only two windows play; the mask decides which windows
    // are shown, not the split.
    EXPECT_TRUE(screen.Did("layout 0 4"));
    EXPECT_TRUE(screen.Did("hide search"));
    EXPECT_TRUE(W(1, 0)->shown);
    EXPECT_FALSE(W(1, 1)->shown);
    EXPECT_TRUE(W(1, 2)->shown);
    EXPECT_FALSE(W(1, 0)->Did("ready"));  // the device's stream shows itself
    // The lowest place in the mask is selected: 0 for 0x0005, and 1 for the 0x0006 of a later
    // test.
    EXPECT_EQ(screen.selected, 0);
    EXPECT_TRUE(W(1, 0)->Did("select"));

    Notice(WM_SERVER_SEARCH_READY, &dvr.s, 0);
    // Only the windows in the mask are told to start; window 1 has its bit clear and gets nothing.
    EXPECT_TRUE(W(1, 0)->Did("code 5 off 0"));
    EXPECT_TRUE(W(1, 2)->Did("code 5 off 0"));
    EXPECT_FALSE(W(1, 1)->Did("code 5 off 0"));
    EXPECT_TRUE(timers[1]->IsRunning());
    EXPECT_TRUE(screen.Did("bar start"));

    S(1).m_bPause = 1;  // the bar's pause asked the device
    // The notice carries the same value here and below. Whether it confirms a pause or a resume is
    // read from m_bPause, so that field has to be set before the notice arrives.
    Notice(WM_SERVER_SEARCH_STATE, &dvr.s, 1);
    EXPECT_TRUE(W(1, 0)->Did("code 14 on 0"));
    EXPECT_TRUE(screen.Did("times |||" + T(194)));
    EXPECT_TRUE(screen.Did("pause look"));
    S(1).m_bPause = 0;
    Notice(WM_SERVER_SEARCH_STATE, &dvr.s, 1);
    EXPECT_TRUE(W(1, 0)->Did("code 14 off 0"));
    EXPECT_TRUE(screen.Did("bar refresh"));
    // The single entry is still the start time sent by StartPlayback.
    EXPECT_EQ(calls.search.size(), 1u);  // a confirmation asks the device nothing
    EXPECT_TRUE(screen.Did("play look"));
}

// The device's ready for a tab that is not on screen starts that tab's
// search only: the bar plays whatever tab is on screen, and a live tab
// there must not be paused, turned and un-paused by another tab's device.
TEST_F(PlaybackTest, AReadyForATabNotOnScreenStartsOnlyThatTab) {
    Server& dvr = Make(1, "8002");
    OpenSearch(dvr, 1);
    control->StartPlayback(DvrChoice(dvr, 1, CPlaybackControl::kDeviceSearch, 0x0005));
    screen.SelectTab(0);  // the operator looks at tab 1 again
    // Leaves only what the notice itself causes, so the empty list below means that the screen was
    // not touched at all.
    screen.calls.clear();
    Notice(WM_SERVER_SEARCH_READY, &dvr.s, 0);
    EXPECT_TRUE(W(1, 0)->Did("code 5 off 0"));
    EXPECT_TRUE(timers[1]->IsRunning());
    EXPECT_TRUE(screen.calls.isEmpty()) << screen.calls.join(", ").toStdString();

    // Back on its tab, the next ready plays it.
    screen.SelectTab(1);
    screen.calls.clear();
    Notice(WM_SERVER_SEARCH_READY, &dvr.s, 0);
    EXPECT_TRUE(screen.Did("bar start"));
}

// Whatever speed the bar was left at, a playback starts at 1x.
TEST_F(PlaybackTest, EveryPlayReturnsTheBarToOneTimes) {
    Server& dvr = Make(1, "8002");
    files[1] = QStringLiteral("/rec/ch1.kvx");
    control->StartPlayback(DvrChoice(dvr, 2, CPlaybackControl::kLocalRecordings, 0x0001));
    EXPECT_TRUE(screen.Did("bar speed 1"));
    // A choice for the file page names no server; its paths, its used flags and its mask describe
    // what to play.
    CPlaybackControl::Choice c;
    c.session = 3;
    c.page = CPlaybackControl::kFilePage;
    c.slotPath[0] = QStringLiteral("/rec/a.kvx");
    c.slotUsed[0] = true;
    c.slotMask = 0x0001;
    // Without this the line from the first playback would satisfy the second check as well.
    screen.calls.clear();
    control->StartPlayback(c);
    EXPECT_TRUE(screen.Did("bar speed 1"));
}

// The end of a search frees the tab whatever the code; codes 2-6 tell why.
TEST_F(PlaybackTest, SearchEndCodesFreeTheTabAndTellWhy) {
    const struct {
        // 0 and 1 end quietly, the codes from 2 to 6 tried here have a text, and 7 and 300 stand
        // for codes without one, which must still bring up a notice.
        int code;
        int text;  // 0: no notice; -1: a notice with an empty line
    } cases[] = {{1, 0}, {0, 0}, {2, 195}, {4, 197}, {6, 199}, {7, -1}, {300, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Adding 10 gives each row a server index of its own, from 10 for code 0 to 310 for code
        // 300.
        Server& dvr = Make(c.code + 10, "8002");
        OpenSearch(dvr, 2);
        screen.notices.clear();
        Notice(WM_SERVER_SEARCH_END, &dvr.s, c.code);
        EXPECT_EQ(S(2).m_byState, CServerSession::kIdle);
        EXPECT_EQ(S(2).m_pServer, nullptr);
        // The link is cut on both sides: the tab forgets its server and the server its tab, with
        // -1 meaning none.
        EXPECT_EQ(dvr.s.m_nSession, -1);
        EXPECT_TRUE(W(2, 0)->Did("code 9 off 0"));
        EXPECT_FALSE(timers[2]->IsRunning());
        // The tab's own name returns, counted from 1: tab 2 is "Server 3".
        EXPECT_EQ(screen.tabText[2], QStringLiteral("Server 3"));
        if (c.text == 0) {
            EXPECT_TRUE(screen.notices.empty());
        } else {
            ASSERT_EQ(screen.notices.size(), 1u);
            const QString line = c.text > 0 ? T(c.text) : QString();
            // Title, three lines and the duration in ms. Only the middle line depends on the code.
            EXPECT_EQ(screen.notices[0], (QStringList{T(188), "", line, "", "5000"}));
        }
        // The tab has been freed by the notice already, so this also covers closing a search that
        // has ended.
        control->CloseSearch(2, &dvr.s);
        for (int i = 0; i < 16; ++i) {
            // All rows use tab 2. An old "code 9 off 0" would satisfy the next row's check, so the
            // notes and the connected flags are wiped.
            W(2, i)->calls.clear();
            W(2, i)->connected = false;
        }
    }
}

// Once the search window has closed, late notices of its connection find no
// tab and change nothing; so do notices while the main window closes.
TEST_F(PlaybackTest, NoticesAfterCloseOrWhileClosingChangeNothing) {
    Server& dvr = Make(1, "8002");
    ASSERT_TRUE(control->OpenSearchServer(3, &dvr.s));
    dvr.s.m_nMaxChannel = 4;
    control->CloseSearch(3, &dvr.s);
    EXPECT_EQ(dvr.s.m_nSession, -1);
    EXPECT_EQ(dvr.s.m_byConnectMode, 0);
    EXPECT_EQ(S(3).m_pServer, nullptr);
    // A copy taken after the close, because opening and closing may leave notes of their own; only
    // what comes later counts.
    const QStringList before = screen.calls;
    RECRANGE_DATA r = Range({7, 3, 22, 9, 0, 7, 3, 22, 10, 0});
    Notice(WM_SERVER_REC_RANGE, &dvr.s, reinterpret_cast<platform::LPARAM>(&r));
    Notice(WM_SERVER_SEARCH_READY, &dvr.s, 0);
    // The values 3, -1 and 5 try the state notice beyond the plain 1 used elsewhere; with no tab
    // to act on, each must be accepted and ignored.
    Notice(WM_SERVER_SEARCH_STATE, &dvr.s, 3);
    Notice(WM_SERVER_SEARCH_STATE, &dvr.s, -1);
    Notice(WM_SERVER_SEARCH_STATE, &dvr.s, 5);
    Notice(WM_SERVER_SEARCH_END, &dvr.s, 4);
    // A notice without a server must be taken without following the null address.
    Notice(WM_SERVER_SEARCH_END, nullptr, 4);
    EXPECT_EQ(screen.calls, before);
    EXPECT_TRUE(screen.ranges.isEmpty());
    EXPECT_TRUE(screen.notices.empty());
    EXPECT_FALSE(W(3, 0)->connected);
    // Tab names do not go into calls, so the comparison above would miss a change to them.
    EXPECT_TRUE(screen.tabText.empty());

    // A tab another server has taken since is left alone as well.
    Server& other = Make(2, "8002");
    ASSERT_TRUE(control->OpenSearchServer(3, &other.s));
    // The server now names tab 3 while tab 3 belongs to another. The slot number alone must not be
    // believed; the tab has to hold this very server before it is freed.
    dvr.s.m_nSession = 3;  // a stale slot
    Notice(WM_SERVER_SEARCH_END, &dvr.s, 4);
    EXPECT_EQ(S(3).m_pServer, &other.s);
    EXPECT_TRUE(screen.notices.empty());

    OpenSearch(other, 3);
    // From here both the notice and StartPlayback must leave things as they are, although the tab
    // is in a state in which either would normally act.
    conn->SetClosing(true);
    screen.calls.clear();
    Notice(WM_SERVER_SEARCH_END, &other.s, 4);
    control->StartPlayback(DvrChoice(other, 3, CPlaybackControl::kDeviceSearch, 1));
    EXPECT_TRUE(screen.calls.isEmpty());
    EXPECT_TRUE(screen.notices.empty());
    EXPECT_EQ(S(3).m_byState, CServerSession::kSearch);
    // Put back before the fixture takes the connections down.
    conn->SetClosing(false);
}

TEST_F(PlaybackTest, PlayTimeOfTheSelectedWindowShowsItsSlotChannelAndPosition) {
    Server& dvr = Make(1, "8002");
    OpenSearch(dvr, 0);
    control->StartPlayback(DvrChoice(dvr, 0, CPlaybackControl::kDeviceSearch, 0x0006));
    // The mask 0x0006 holds places 1 and 2, so window 1 is selected and window 2 plays without
    // being selected.
    ASSERT_EQ(screen.selected, 1);
    // Channel numbers that are not place + 1, which shows that the text takes the channel from the
    // window and not from its place.
    W(0, 1)->channel = 3;
    W(0, 2)->channel = 4;
    const auto t = QDateTime(QDate(2007, 3, 22), QTime(14, 37, 25)).toSecsSinceEpoch();
    const auto window = [&](int place) { return W(0, place)->NoticeId(); };
    screen.calls.clear();
    // The window is named by its notice id and the time is in seconds since the epoch.
    ASSERT_TRUE(control->HandleNotice(WM_PLAY_TIME, window(1), static_cast<platform::LPARAM>(t)));
    // A slot is ten minutes long, so 14:37:25 lies in the one from 14:30:00, at 7 * 60 + 25 = 445
    // seconds.
    EXPECT_EQ(screen.calls,
              (QStringList{"bar pos 445", "update 445 2007-03-22 14:30:00 | 3 CH, 14:37:25"}));
    // Twice the same time, or a window that is not selected: nothing.
    screen.calls.clear();
    control->OnPlayTime(window(1), static_cast<platform::LPARAM>(t));
    // Each of these has a new time, so it is the window, not a repeated time, that stops them. The
    // last id belongs to no window.
    control->OnPlayTime(window(2), static_cast<platform::LPARAM>(t + 1));
    control->OnPlayTime(12345, static_cast<platform::LPARAM>(t + 2));
    EXPECT_TRUE(screen.calls.isEmpty());
    // Outside a playback state the plain status update takes the texts.
    S(0).m_byState = CServerSession::kFilePlayback;
    // 35 seconds later is 14:38:00, position 8 * 60 = 480. The bar still moves, but the texts go
    // through SetStatusTimes with its last two left empty.
    control->OnPlayTime(window(1), static_cast<platform::LPARAM>(t + 35));
    EXPECT_EQ(screen.calls,
              (QStringList{"bar pos 480", "times 2007-03-22 14:30:00|3 CH, 14:38:00||"}));
}

TEST_F(PlaybackTest, PlayTimeTextsAtTheEdgesOfASlot) {
    const struct {
        QTime time;
        const char* slot;
        int position;
    } cases[] = {
        {QTime(0, 0, 0), "2007-03-22 00:00:00", 0},
        {QTime(9, 9, 59), "2007-03-22 09:00:00", 599},
        {QTime(9, 10, 0), "2007-03-22 09:10:00", 0},
        {QTime(23, 59, 59), "2007-03-22 23:50:00", 599},
    };
    for (const auto& c : cases) {
        const QDateTime t(QDate(2007, 3, 22), c.time);
        EXPECT_EQ(CPlaybackControl::SlotText(t), QString::fromLatin1(c.slot));
        EXPECT_EQ(CPlaybackControl::SlotPosition(t), c.position);
    }
    // The channel is written without padding, the time with two digits in each part.
    EXPECT_EQ(CPlaybackControl::ChannelTimeText(12, QDateTime(QDate(2007, 3, 22), QTime(1, 2, 3))),
              QStringLiteral("12 CH, 01:02:03"));
}

// Local recordings of a 9-channel DVR: places 1-9 only, each with its slot's
// file from the record lookup; a slot without a file stays closed.
TEST_F(PlaybackTest, LocalRecordingsOfANineChannelDvrUsePlacesOneToNine) {
    Server& dvr = Make(4, "8003");
    // Channel 10 has a file on purpose: the mask 0xFFFF asks for it, and it must still not be
    // played on a 9-channel model.
    files = {{1, "/rec/a.kvx"}, {2, "/rec/b.kvx"}, {9, "/rec/i.kvx"}, {10, "/rec/j.kvx"}};
    S(0).m_bySplit = 4;
    control->StartPlayback(DvrChoice(dvr, 0, CPlaybackControl::kLocalRecordings, 0xFFFF));
    EXPECT_EQ(S(0).m_byState, CServerSession::kRecordPlayback);
    EXPECT_EQ(dvr.s.m_byConnectMode, CONNECT_PLAYBACK);
    EXPECT_EQ(dvr.s.m_nSession, 0);
    EXPECT_TRUE(calls.search.empty());
    // One lookup for each of the nine places, whether it finds a file or not. Only channels 1, 2
    // and 9 have one.
    EXPECT_EQ(lookups.size(), 9u);
    // Server index, channel, date, slot and steps. Channel 1 belongs to place 0, and 0 steps asks
    // for the chosen slot itself.
    EXPECT_EQ(lookups[0], QStringLiteral("4 1 20070322 0930 0"));
    EXPECT_TRUE(W(0, 0)->Did("search time 4 1 20070322 0930"));
    EXPECT_TRUE(W(0, 0)->Did("play 0 1 -1 /rec/a.kvx"));
    EXPECT_TRUE(W(0, 8)->Did("play 0 9 -1 /rec/i.kvx"));
    EXPECT_FALSE(W(0, 2)->playing);  // no file for channel 3
    // The window without a file still gets its picture area; the places beyond the ninth get not
    // even that.
    EXPECT_TRUE(W(0, 2)->Did("view 0,0,352,240,352,240"));
    for (int i = 9; i < 16; ++i) {
        EXPECT_FALSE(W(0, i)->playing) << i;
        EXPECT_FALSE(W(0, i)->Did("view 0,0,352,240,352,240")) << i;
        EXPECT_FALSE(W(0, i)->shown);
    }
    EXPECT_TRUE(W(0, 0)->Did("ready"));
    EXPECT_TRUE(W(0, 8)->Did("ready"));
    EXPECT_EQ(screen.layoutSplit, 3);
    // The tab began with split 4, so the change to 3 must come before the layout is drawn and not
    // as a second layout after it.
    EXPECT_FALSE(screen.Did("layout 0 4"));
    EXPECT_EQ(screen.splitButtons, (std::array<bool, 3>{true, true, false}));
    EXPECT_TRUE(screen.Did("bar playback 1"));
    // The tabs are repainted last, when everything else on the screen has been set.
    EXPECT_EQ(screen.calls.last(), QStringLiteral("repaint tabs"));

    // The end of a file carries on with the next slot's file, or pauses.
    nextChannel = 1;
    // Window 0 shows channel 1, for which the lookup now has a next file: it is asked with 1 step,
    // the window moves its time on, and the file plays.
    control->OnPlayFileEnd(W(0, 0)->NoticeId(), 4);
    EXPECT_EQ(lookups.last(), QStringLiteral("4 1 20070322 0930 1"));
    EXPECT_TRUE(W(0, 0)->Did("time change 1"));
    EXPECT_TRUE(W(0, 0)->Did("play 0 1 0 /rec/next.kvx next"));
    control->OnPlayFileEnd(W(0, 0)->NoticeId(), 4);
    // The search now starts from 0940: the step that succeeded moved the window's slot on by ten
    // minutes, and the next one counts from there.
    EXPECT_EQ(lookups.last(), QStringLiteral("4 1 20070322 0940 1"));
    control->OnPlayFileEnd(W(0, 1)->NoticeId(), 4);
    // Channel 2 has no next file, so the window pauses.
    EXPECT_EQ(W(0, 1)->calls.back(), "pause");
}

TEST_F(PlaybackTest, LocalPlaybackLayoutFollowsTheModel) {
    const struct {
        const char* model;
        std::uint16_t mask;
        int split;
        std::array<bool, 3> buttons;
        // Windows expected on screen: those in the mask that the split has room for. Split 2 holds
        // 4, so 0xFFFF on "2002" shows 4, while 0x0003 on "8002" shows 2 of its 16.
        int places;
    } cases[] = {
        {"8002", 0x0003, 4, {true, true, true}, 2},
        {"8002", 0xFFFF, 4, {true, true, true}, 16},
        {"4001", 0x000F, 1, {false, false, false}, 1},
        {"2002", 0xFFFF, 2, {true, false, false}, 4},
        {"2001", 0x0001, 1, {false, false, false}, 1},
        {"5001", 0x0003, 1, {false, false, false}, 1},
    };
    int tab = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Server& s = Make(tab + 20, c.model);
        const int slot = tab % CViewerConnections::kTabs;
        for (int i = 0; i < 16; ++i) {
            // All sixteen channels have a file, so a smaller number of windows can only come from
            // the model or the mask.
            files[i + 1] = QStringLiteral("/rec/%1.kvx").arg(i + 1);
        }
        control->StartPlayback(DvrChoice(s, slot, CPlaybackControl::kBackupFiles, c.mask));
        EXPECT_EQ(S(slot).m_byState, CServerSession::kBackupPlayback);
        EXPECT_EQ(screen.layoutSplit, c.split);
        EXPECT_EQ(screen.splitButtons, c.buttons);
        int shown = 0;
        for (int i = 0; i < 16; ++i) {
            shown += W(slot, i)->shown ? 1 : 0;
            // A later row may use this tab again and must not count windows left over from this
            // one.
            W(slot, i)->shown = false;
        }
        EXPECT_EQ(shown, c.places);
        ++tab;
    }
}

// File page: only the places with a file in their slot open; the split
// stays unless more windows are in use than it holds. A DVR search open in
// the tab is closed first.
TEST_F(PlaybackTest, FilePagePlaysItsSlotsAndClosesADeviceSearchFirst) {
    Server& dvr = Make(1, "8002");
    // The tab first holds a real device search with four channels, so the file playback below has
    // something to close.
    OpenSearch(dvr, 0, 4);
    S(0).m_bySplit = 2;
    CPlaybackControl::Choice c;
    c.session = 0;
    c.page = CPlaybackControl::kFilePage;
    c.slotPath[0] = QStringLiteral("/any/ch01.kvx");
    c.slotPath[2] = QStringLiteral("/any/ch03.kvx");
    // A place needs its path, its used flag and its bit in the mask; the three are filled in
    // together, here for places 0 and 2.
    c.slotUsed[0] = c.slotUsed[2] = true;
    c.slotMask = 0x0005;
    control->StartPlayback(c);
    // The device is told to stop and its connection is closed once. Nothing is sent to start a
    // search, because files play without the device.
    EXPECT_EQ(calls.search, (std::vector<std::string>{"stop"}));
    ASSERT_EQ(calls.closes.size(), 1u);
    EXPECT_EQ(calls.closes[0], &dvr.s);
    EXPECT_EQ(dvr.s.m_nSession, -1);
    EXPECT_EQ(dvr.s.m_byConnectMode, 0);
    EXPECT_TRUE(W(0, 1)->Did("code 9 off 0"));
    EXPECT_EQ(S(0).m_byState, CServerSession::kFilePlayback);
    // File playback has no server, which is why the tab takes a fixed name and the status has an
    // empty time.
    EXPECT_EQ(S(0).m_pServer, nullptr);
    EXPECT_EQ(S(0).m_wChannelMask.load(), 0x0005);
    EXPECT_EQ(screen.tabText[0], QStringLiteral("File Search"));
    EXPECT_EQ(screen.status, (QStringList{"File Search", "", T(200), T(194)}));
    EXPECT_TRUE(W(0, 0)->Did("play 0 1 -1 /any/ch01.kvx"));
    // Place 2 plays as channel 3: the number is the place plus one and has nothing to do with the
    // file's name.
    EXPECT_TRUE(W(0, 2)->Did("play 0 3 -1 /any/ch03.kvx"));
    EXPECT_FALSE(W(0, 1)->playing);
    EXPECT_FALSE(W(0, 3)->playing);
    EXPECT_TRUE(W(0, 0)->Did("ready"));
    EXPECT_TRUE(W(0, 2)->Did("ready"));
    // Place 2 is the third window and fits into 2 x 2, so the split the tab had is kept.
    EXPECT_EQ(screen.layoutSplit, 2);
    EXPECT_EQ(screen.selected, 0);
    // A late end of the closed search finds nothing to free.
    screen.notices.clear();
    // Code 2 would bring up a notice if the server still had a tab. The close above took that
    // away, so the running playback is left alone.
    Notice(WM_SERVER_SEARCH_END, &dvr.s, 2);
    EXPECT_EQ(S(0).m_byState, CServerSession::kFilePlayback);
    EXPECT_TRUE(screen.notices.empty());

    // Five windows in a 2 x 2 tab take the 4 x 4 layout.
    c.session = 1;
    // The same choice is used again for another tab, so its split is set here and the loop below
    // overwrites the earlier paths.
    S(1).m_bySplit = 2;
    // Bits 0 to 4: five windows, one more than a 2 x 2 layout holds.
    c.slotMask = 0x001F;
    for (int i = 0; i < 5; ++i) {
        c.slotUsed[static_cast<std::size_t>(i)] = true;
        c.slotPath[static_cast<std::size_t>(i)] = QStringLiteral("/any/%1.kvx").arg(i);
    }
    control->StartPlayback(c);
    EXPECT_EQ(screen.layoutSplit, 4);
}

}  // namespace
