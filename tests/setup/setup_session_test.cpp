// The remote setup session against a scripted Servoc and main window: what
// it asks of each, in order, for the flows and edge cases of a session.
#include "manager/setup/CSetupSession.h"

#include "outside/Servoc/CInfoServer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using Transcript = std::vector<std::string>;

// Stands in for the network side. Each call becomes one transcript line that starts with the
// server's name, and nothing is connected or sent, so a test has to feed the session the replies
// itself through its On... methods and SaveNext.
class FakeServoc final : public ISetupServoc {
public:
    explicit FakeServoc(Transcript& t) : m_t(t) {}
    bool connectResult = true;
    // Payloads in the order they were sent, so the index counts saves and is not a page number:
    // with pages 1, 3, 4 and 5 saved, saved[1] holds page 3 and saved[3] holds page 5.
    std::vector<QByteArray> saved;

    bool ServerConnect(CInfoServer* s) override {
        // The mode is read during the call, so the transcript also proves that the session sets
        // m_byConnectMode before it connects.
        m_t.push_back(Name(s) + " connect mode=" + std::to_string(s->m_byConnectMode));
        return connectResult;
    }
    void SendLogin(CInfoServer* s) override { m_t.push_back(Name(s) + " login"); }
    void ReceivePacketControl(CInfoServer* s) override { m_t.push_back(Name(s) + " read"); }
    void SendLiveCheck(CInfoServer* s) override { m_t.push_back(Name(s) + " live-check"); }
    void SetupLoad(CInfoServer* s, WORD page) override {
        m_t.push_back(Name(s) + " load " + std::to_string(page));
    }
    void SetupSave(CInfoServer* s, int page, int length, const BYTE* data) override {
        m_t.push_back(Name(s) + " save " + std::to_string(page) + " len=" + std::to_string(length));
        // This makes a deep copy, so the bytes can still be checked after the session has cleared
        // or changed its blocks.
        saved.emplace_back(reinterpret_cast<const char*>(data), length);
    }
    void SetupEnd(CInfoServer* s) override { m_t.push_back(Name(s) + " end"); }
    void ServerClose(CInfoServer* s) override { m_t.push_back(Name(s) + " close"); }

private:
    static std::string Name(CInfoServer* s) { return s->m_strName.toStdString(); }
    Transcript& m_t;
};

// Stands in for the main window. It writes to the same transcript as FakeServoc, which lets one
// comparison check the order of calls across both interfaces, for example that the connection
// comes before the change of look.
class FakeHost final : public ISetupHost {
public:
    explicit FakeHost(Transcript& t) : m_t(t) {}
    CInfoServer* selected = nullptr;
    std::deque<Answer> answers;
    bool discoverySends = true;
    QByteArray discoveryBlock;

    CInfoServer* SelectedServer() const override { return selected; }
    void EnterSetupLook(bool dvr) override { m_t.push_back(dvr ? "look dvr" : "look camera"); }
    void LeaveSetupLook() override { m_t.push_back("look normal"); }
    void EnablePageButtons(bool on) override { m_t.push_back(on ? "buttons on" : "buttons off"); }
    void ShowPage(int page) override { m_t.push_back("page " + std::to_string(page)); }
    void PageLoaded(int p) override { m_t.push_back("loaded " + std::to_string(p)); }
    void FocusControl(int page, int control) override {
        m_t.push_back("focus " + std::to_string(page) + " ctl_" + std::to_string(control));
    }
    void StartLiveCheckTimer() override { m_t.push_back("timer on"); }
    void StopLiveCheckTimer() override { m_t.push_back("timer off"); }
    void ShowText(int text) override { m_t.push_back("text " + std::to_string(text)); }
    void ShowMessage(const QString& m) override { m_t.push_back("message " + m.toStdString()); }
    Answer Ask(int text) override {
        // Scripted answers are used up from the front. When none is left the answer is Cancel, so
        // a question that a test did not expect keeps the session in setup mode and shows up as an
        // extra "ask" line.
        const Answer a = answers.empty() ? kCancel : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        m_t.push_back("ask " + std::to_string(text) +
                      (a == kYes  ? " yes"
                       : a == kNo ? " no"
                                  : " cancel"));
        return a;
    }
    void BeginCloseWait(int ms) override { m_t.push_back("wait " + std::to_string(ms)); }
    void ShowServer() override { m_t.push_back("show server"); }
    bool SendDiscoverySettings(const QByteArray& block) override {
        m_t.push_back("discovery send " + std::to_string(block.size()));
        // The block is kept whatever result is scripted, since the caller's array may be wiped
        // once the admin fields are forgotten.
        discoveryBlock = block;
        return discoverySends;
    }

private:
    Transcript& m_t;
};

// Builds a device reply of the given page with every byte set to fill. wLength and the real size
// of byData agree, so a refusal in these tests comes from the length itself and not from a
// mismatch between the two.
SETUP_DATA Data(WORD page, int length, char fill = 0) {
    SETUP_DATA d;
    d.wPage = page;
    d.wLength = static_cast<WORD>(length);
    d.byData.assign(static_cast<std::size_t>(length), static_cast<BYTE>(fill));
    return d;
}

// Holds one session between the two fakes, with a DVR selected unless a test picks another server.
// The session never runs a loop of its own here: each test plays the notices in the order a device
// would cause them.
class SetupSessionTest : public ::testing::Test {
protected:
    SetupSessionTest() : servoc(t), host(t), session(servoc, host, blocks) {
        Server(dvr, "dvr", "8002");
        Server(other, "other", "8002");
        Server(camera, "cam", "2001");
        host.selected = &dvr;
    }
    // The model decides which look the session takes: 8002 gets the DVR pages and 2001 the camera
    // page. Right 1 is the one that may enter setup; WhoNeverEntersSetupMode shows right 2 being
    // turned away.
    static void Server(CInfoServer& s, const char* name, const char* model) {
        s.m_strName = name;
        s.m_strModel = model;
        s.m_byRight = 1;
    }
    // The notices of a connection that came up and logged in.
    void LogIn(CInfoServer& s) {
        s.m_byLogin = 1;
        session.OnLoginOk(&s);
    }
    // A DVR session with pages 1 to 5 shown once each.
    void DvrWithPages() {
        // The login asks for pages 1 and 2, and the three buttons ask for 3, 4 and 5. Here the
        // buttons are pressed before any of those replies arrive, so the replies come in for pages
        // that are not all on screen.
        session.Start();
        LogIn(dvr);
        session.OnSetupData(&dvr, Data(1, 877));
        session.OnSetupData(&dvr, Data(2, 559));
        for (int button : {1003, 1010, 1004}) {
            session.OnPageButton(button);
        }
        session.OnSetupData(&dvr, Data(3, 1661));
        session.OnSetupData(&dvr, Data(4, 334));
        session.OnSetupData(&dvr, Data(5, 142));
        // Drops the opening calls, so a test that starts from here compares only what it causes
        // itself.
        t.clear();
    }

    // The order of these members matters: the fakes keep references to t, and the session is built
    // from the fakes and blocks, so each must be constructed before its users and destroyed after
    // them.
    Transcript t;
    FakeServoc servoc;
    FakeHost host;
    SetupBlocks blocks;
    CSetupSession session;
    CInfoServer dvr, other, camera;
};

// Follows one whole session. Window pages are numbered one above the device's pages, so button
// 1003 shows page 4 and loads device page 3.
TEST_F(SetupSessionTest, DvrSessionLoadsPagesAndSavesTheChangedOnesInOrder) {
    session.Start();
    LogIn(dvr);
    session.OnSetupData(&dvr, Data(1, 877));
    session.OnSetupData(&dvr, Data(2, 559));
    session.OnPageButton(1002);  // Record again: loaded, not asked for
    session.OnPageButton(1003);
    session.OnSetupData(&dvr, Data(3, 1661));
    session.OnPageButton(1010);
    session.OnSetupData(&dvr, Data(4, 334));
    session.OnPageButton(1004);
    session.OnSetupData(&dvr, Data(5, 142));
    session.OnLiveCheckTimer();
    blocks.system.SetAlias("Lobby");
    blocks.event.Model().SetValue(EventSetupBlock::kBuzzer, 1);
    host.answers = {ISetupHost::kYes};
    // Leave asks the question and sends the first save itself. Every further save waits for the
    // device to confirm the one before, so the four calls below send pages 3, 4 and 5 and then the
    // end notice.
    ASSERT_TRUE(session.Leave());
    session.SaveNext(&dvr);  // SETUP_SAVED of page 1
    session.SaveNext(&dvr);
    session.SaveNext(&dvr);
    session.SaveNext(&dvr);
    // The device's answer to the end notice makes the session close the connection and start the
    // 5000 ms wait. Setup mode lasts until CloseWaitOver, even though the link is already gone.
    session.OnSetupClosed(&dvr);
    session.OnServerClosed(&dvr);  // the close it asked for: the wait ends setup mode
    EXPECT_TRUE(session.InSetupMode());
    session.CloseWaitOver();
    EXPECT_FALSE(session.InSetupMode());
    const Transcript expected = {
        "dvr connect mode=4", "timer on", "look dvr", "page 2", "buttons on", "dvr load 1",
        "dvr load 2", "loaded 1", "loaded 2", "page 3", "page 4", "dvr load 3", "loaded 3",
        "page 5", "dvr load 4", "loaded 4", "page 6", "dvr load 5", "loaded 5", "dvr live-check",
        "ask 206 yes",
        // A loaded page is always sent; the Record page never is.
        "dvr save 1 len=877", "dvr save 3 len=1661", "dvr save 4 len=334", "dvr save 5 len=142",
        "dvr end", "dvr close", "wait 5000", "timer off", "look normal", "show server"};
    EXPECT_EQ(t, expected);
    // saved[3] is page 5, whose alias starts at byte 122, so "Lobby" puts an L there. saved[1] is
    // page 3, with the buzzer in byte 452.
    EXPECT_EQ(servoc.saved[3][122], 'L');
    EXPECT_EQ(servoc.saved[1][452], 1);
}

// Answering No closes at once, without an end notice and without the 5000 ms wait. What was loaded
// must not carry over into the next session, because the device may hold other values by then.
TEST_F(SetupSessionTest, NoAnswerClosesAndTheNextSessionAsksForEveryPageAgain) {
    DvrWithPages();
    host.answers = {ISetupHost::kNo};
    session.Leave();
    EXPECT_EQ(t,
              (Transcript{"ask 206 no", "dvr close", "timer off", "look normal", "show server"}));
    t.clear();
    // The fake's ServerClose leaves the server untouched, so the login state is put back by hand
    // before the second session.
    dvr.m_byLogin = 0;
    session.Start();
    LogIn(dvr);
    // No reply is given in this session, so buttons 1001 and 1002 ask for pages 1 and 2 a second
    // time: a page counts as present when its data has arrived, not when it has been requested.
    for (int button : {1001, 1002, 1003, 1010, 1004}) {
        session.OnPageButton(button);
    }
    EXPECT_EQ(
        t, (Transcript{"dvr connect mode=4", "timer on", "look dvr", "page 2", "buttons on",
                       "dvr load 1", "dvr load 2", "page 2", "dvr load 1", "page 3", "dvr load 2",
                       "page 4", "dvr load 3", "page 5", "dvr load 4", "page 6", "dvr load 5"}));
}

// Cancel leaves the session as it was, so Leave can be called again. The Record page is not among
// the saved ones, so Yes finds nothing to send and goes straight to the end notice.
TEST_F(SetupSessionTest, CancelStaysAndAPageThatWasNeverShownSavesNothing) {
    session.Start();
    LogIn(dvr);
    session.OnSetupData(&dvr, Data(2, 600));  // only the Record page arrived
    t.clear();
    host.answers = {ISetupHost::kCancel, ISetupHost::kYes};
    session.Leave();
    EXPECT_TRUE(session.InSetupMode());
    session.Leave();
    EXPECT_EQ(t, (Transcript{"ask 206 cancel", "ask 206 yes", "dvr end"}));
}

// Several servers can report while setup is open, so every notice has to be matched against the
// session's own server before it has any effect.
TEST_F(SetupSessionTest, NoticesOfAnotherServerChangeNothing) {
    DvrWithPages();
    other.m_byConnectMode = CONNECT_INFO;
    other.m_byLogin = 1;
    // An information connection that logs in during setup is not the session's.
    EXPECT_FALSE(session.OnLoginOk(&other));
    // Filled with ones where the loaded page holds zeros, so a block taken over by mistake would
    // show in the kCheck value read below.
    session.OnSetupData(&other, Data(3, 1661, 1));
    session.SaveNext(&other);
    session.OnSetupClosed(&other);
    EXPECT_FALSE(session.OnServerClosed(&other));
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(blocks.event.Model().Value(EventSetupBlock::kCheck), 0);
    EXPECT_TRUE(session.InSetupMode());
}

// All loaded pages are checked before the first save, so the device never receives half of a
// change. Both the port and the camera ID are bad here, and only the first in page order is
// reported: Communication on page 5 comes before System on page 6.
TEST_F(SetupSessionTest, ABadTypedValueStopsBeforeAnythingIsSent) {
    DvrWithPages();
    blocks.comm.Model().SetValue(CommSetupBlock::kPort, 70000);
    blocks.system.Model().SetValue(SystemSetupBlock::kCameraId, 256, 0);
    host.answers = {ISetupHost::kYes};
    session.Leave();
    EXPECT_EQ(t, (Transcript{"ask 206 yes", "page 5", "focus 5 ctl_1132",
                             "message Communication setup: PORT takes 1 to 65535 (70000 given). "
                             "Nothing has been sent."}));
    EXPECT_TRUE(session.InSetupMode());
    EXPECT_TRUE(blocks.commLoaded);
    // Mended, the next Yes goes on to the camera ID.
    t.clear();
    // The mask leaves 0x5678, which is 22136 and inside 1 to 65535, so the check now passes the
    // port and reaches the camera ID.
    blocks.comm.Model().SetValue(CommSetupBlock::kPort, 0x12345678 & 0xFFFF);
    host.answers = {ISetupHost::kYes};
    session.Leave();
    // Question, page, focus and message: the same four calls as for the port, now pointing at page
    // 6.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[2], "focus 6 ctl_1075");
}

// A close that the session did not ask for ends setup mode at once. There is no question, since
// nothing could be sent any more, and no ServerClose or wait either. OnServerClosed returns true
// here because the server was the session's own.
TEST_F(SetupSessionTest, TheLinkDroppingEndsSetupModeWithoutSaving) {
    DvrWithPages();
    EXPECT_TRUE(session.OnServerClosed(&dvr));
    EXPECT_EQ(t, (Transcript{"timer off", "look normal", "show server"}));
    EXPECT_EQ(dvr.m_nSession, -1);
    EXPECT_EQ(dvr.m_byConnectMode, 0);
    EXPECT_FALSE(blocks.screenLoaded || blocks.eventLoaded || blocks.commLoaded);
}

// Five blocks give four messages, in order of arrival. Page 3 is one byte short (1660 for 1661),
// and page 9 is measured although a DVR session never asks for it, while the unknown page 7 is
// dropped silently.
TEST_F(SetupSessionTest, WrongLengthsAreRefusedWithAMessage) {
    session.Start();
    LogIn(dvr);
    t.clear();
    session.OnSetupData(&dvr, Data(1, 700));
    session.OnSetupData(&dvr, Data(3, 1660));
    session.OnSetupData(&dvr, Data(2, 557));
    session.OnSetupData(&dvr, Data(9, 200));
    session.OnSetupData(&dvr, Data(7, 10));  // no page of ours
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[3],
              "message The device sent setup page 9 with 200 bytes; the page takes 224. "
              "It is not shown and will not be saved.");
    EXPECT_EQ(t[0],
              "message The device sent setup page 1 with 700 bytes; the page takes 621 or 877. "
              "It is not shown and will not be saved.");
    EXPECT_FALSE(blocks.screenLoaded);
    EXPECT_FALSE(blocks.eventLoaded);
}

// A camera has a single page: window page 7, which is device page 9. It goes through the same
// chain of save, end, close and wait as a DVR.
TEST_F(SetupSessionTest, ACameraWorksOnItsBasicPage) {
    host.selected = &camera;
    session.Start();
    LogIn(camera);
    QByteArray block(224, '\0');
    block[157] = static_cast<char>(255);
    SETUP_DATA d = Data(9, 224);
    // A byte the test does not edit, with a value that must come back unchanged in the saved
    // block.
    d.byData[157] = 255;
    session.OnSetupData(&camera, d);
    blocks.basic.SetAdmin("admin", "pw");
    host.answers = {ISetupHost::kYes};
    session.Leave();
    session.SaveNext(&camera);
    session.OnSetupClosed(&camera);
    session.CloseWaitOver();
    EXPECT_EQ(t,
              (Transcript{"cam connect mode=4", "timer on", "look camera", "page 7", "cam load 9",
                          "loaded 9", "ask 206 yes", "cam save 9 len=224", "cam end", "cam close",
                          "wait 5000", "timer off", "look normal", "show server"}));
    ASSERT_EQ(servoc.saved.size(), 1u);
    // Byte 8 was zero in the loaded block and is 2 in the one sent with typed admin fields. The ID
    // starts at byte 10 and is compared with its closing zero, five letters and one zero making
    // the length 6.
    EXPECT_EQ(servoc.saved[0][8], 2);
    EXPECT_EQ(servoc.saved[0].mid(10, 6), QByteArray("admin\0", 6));
    // QByteArray holds plain char, where 255 may read as -1, hence the cast before comparing.
    EXPECT_EQ(static_cast<std::uint8_t>(servoc.saved[0][157]), 255);
    EXPECT_EQ(camera.m_WebInfo.byData[157], 255);
    // Sent once, the typed admin fields are gone.
    EXPECT_TRUE(blocks.basic.AdminId().isEmpty());
    EXPECT_TRUE(blocks.basic.AdminPassword().isEmpty());
}

// With m_bInfoRead set, the page is filled from the server's m_WebInfo, so there is no connect,
// login or load. Yes sends the whole 224-byte block through the host instead, and the
// acknowledgement takes the place of the save chain and the wait.
TEST_F(SetupSessionTest, ADiscoveredCameraNeedsNoConnection) {
    host.selected = &camera;
    camera.m_bInfoRead = 1;
    camera.m_WebInfo.byData[136] = 2;
    session.Start();
    blocks.basic.SetAdmin("admin", "secret");
    host.answers = {ISetupHost::kYes};
    session.Leave();
    EXPECT_TRUE(session.InSetupMode());  // until the device's acknowledgement
    session.OnDiscoveryAck();
    EXPECT_FALSE(session.InSetupMode());
    EXPECT_EQ(t, (Transcript{"look camera", "page 7", "loaded 9", "ask 206 yes",
                             "discovery send 224", "timer off", "look normal", "show server"}));
    EXPECT_TRUE(blocks.basic.AdminPassword().isEmpty());

    // The block joins old and new: byte 136 comes from m_WebInfo, while the typed password starts
    // at byte 27 and is checked with its closing zero, 6 + 1 = 7 bytes.
    EXPECT_EQ(host.discoveryBlock[8], 2);
    EXPECT_EQ(host.discoveryBlock[136], 2);
    EXPECT_EQ(host.discoveryBlock.mid(27, 7), QByteArray("secret\0", 7));

    // A device that never answers: Exit again leaves without sending again.
    t.clear();
    session.Start();
    // One answer for two calls of Leave. If the second call asked again, the empty queue would
    // answer Cancel and the session would stay in setup mode.
    host.answers = {ISetupHost::kYes};
    session.Leave();
    session.Leave();
    EXPECT_FALSE(session.InSetupMode());
    EXPECT_EQ(t, (Transcript{"look camera", "page 7", "loaded 9", "ask 206 yes",
                             "discovery send 224", "timer off", "look normal", "show server"}));
}

TEST_F(SetupSessionTest, WhoNeverEntersSetupMode) {
    struct Case {
        const char* name;
        const char* model;
        BYTE type;
        BYTE right;
        bool connects;
    };
    // The type is looked at as well as the model: a server of type 1 stays out even with model
    // 8002, which enters setup with type 0 in the other tests.
    const Case cases[] = {
        {"gateway 0x9001", "9001", 0, 1, false},
        {"virtual server", "FF00", 1, 1, false},
        {"virtual server of DVR model", "8002", 1, 1, false},
        {"camera with guest right", "2001", 0, 2, false},
        {"camera with admin right", "2001", 0, 1, true},
        {"model 0x8000 is a camera", "8000", 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInfoServer s;
        s.m_strName = "s";
        s.m_strModel = c.model;
        s.m_byType = c.type;
        s.m_byRight = c.right;
        host.selected = &s;
        t.clear();
        session.Start();
        EXPECT_EQ(session.InSetupMode(), c.connects);
        if (c.connects) {
            EXPECT_EQ(t, (Transcript{"s connect mode=4", "timer on", "look camera", "page 7"}));
            s.m_byLogin = 1;
            session.OnLoginOk(&s);
            EXPECT_EQ(t.back(), "s load 9");
            // Ends setup mode before s goes out of scope, so the session does not keep working
            // with a dead server and the next case starts from outside.
            session.OnServerClosed(&s);
        } else {
            EXPECT_TRUE(t.empty());
        }
    }
}

// The connection is tried before the timer and the look are touched, so a failure has only the
// connect mode to put back, from 4 to 0.
TEST_F(SetupSessionTest, AFailedConnectShowsText190AndStaysOut) {
    servoc.connectResult = false;
    session.Start();
    EXPECT_EQ(t, (Transcript{"dvr connect mode=4", "text 190"}));
    EXPECT_FALSE(session.InSetupMode());
    EXPECT_EQ(dvr.m_byConnectMode, 0);
}

// Socket lookup and notices work without a setup session, so Start is not called. A socket that
// belongs to no server gives null.
TEST_F(SetupSessionTest, SocketNoticesGoToTheServerOfTheSocket) {
    dvr.m_hSocket = 11;
    other.m_hSocket = 12;
    const std::vector<CInfoServer*> list = {&dvr, &other};
    EXPECT_EQ(CSetupSession::ServerOfSocket(&dvr, list, 12), &other);
    EXPECT_EQ(CSetupSession::ServerOfSocket(nullptr, list, 11), &dvr);
    EXPECT_EQ(CSetupSession::ServerOfSocket(&dvr, list, 13), nullptr);
    // The low 16 bits carry the event and the high 16 bits an error code. Event 16 leads to a
    // login and event 1 to a read, but 1 with 10054 in the upper half does neither.
    session.OnServerSocket(&other, 16);
    session.OnServerSocket(&other, 1);
    session.OnServerSocket(&other, 1 | (10054 << 16));  // an error: nothing
    session.OnServerSocket(&other, 32);
    EXPECT_EQ(t, (Transcript{"other login", "other read"}));
}

// A refusal for another server is ignored. For the session's own server it ends setup mode without
// a ServerClose call from the session and without a wait.
TEST_F(SetupSessionTest, ALoginRefusedEndsSetupMode) {
    session.Start();
    t.clear();
    session.OnLoginFail(&other);
    EXPECT_TRUE(session.InSetupMode());
    session.OnLoginFail(&dvr);
    EXPECT_FALSE(session.InSetupMode());
    EXPECT_EQ(t, (Transcript{"timer off", "look normal", "show server"}));
}

}  // namespace
