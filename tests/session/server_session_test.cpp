// The session of one tab driven by hand: its windows are fakes, its pump a
// timer ticked by the test, its Servoc calls counted.
#include "common/CChannelInfo.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/settings.h"
#include "session/session_fakes.h"
#include "support/manual_tick_timer.h"
#include "viewer/session/CServerSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// The server and its records point at each other inside one object, so it has to stay where it was
// built: a copy would carry pointers into the old one. The index shapes the name, address and
// port, which lets a test tell the servers apart; index 7 gives port 7000 + 700 = 7700.
struct ServerWithChannels {
    ServerWithChannels(int index, const char* model, int channels) {
        server.m_nIndex = index;
        server.m_strName = QStringLiteral("DVR %1").arg(index);
        server.m_strIP = QStringLiteral("127.0.0.%1").arg(index);
        server.m_nPort = 7000 + index * 100;
        server.m_strModel = QString::fromLatin1(model);
        server.m_strLoginID = QStringLiteral("own");
        server.m_strLoginPW = QStringLiteral("ownpw");
        server.m_nMaxChannel = channels;
        // All sixteen records are linked whatever `channels` says, so a four-channel server still
        // has sixteen records to offer, and a session that stops at four must have taken the limit
        // from m_nMaxChannel.
        for (int i = 0; i < 16; ++i) {
            records[i].m_pServer = &server;
            records[i].m_nServerIndex = index;
            records[i].m_nCHIndex = i;
            records[i].m_strName = QStringLiteral("cam %1").arg(i + 1);
            server.m_pChannel[i] = &records[i];
        }
    }
    CInfoServer server;
    CChannelInfo records[16];
};

// The session drives tab 2, a number that comes back as the slot of a connect, as info.session and
// as the key of the windows in the factory. Members are destroyed in reverse order, so `session`
// goes first, while the calls and the factory it was given still exist.
class SessionTest : public ::testing::Test {
protected:
    SessionTest() {
        auto t = std::make_unique<platform::ManualTickTimer>();
        // The raw pointer has to be taken before the move hands the timer to the session. From
        // then on the session owns it, and `timer` is valid as long as that session lives.
        timer = t.get();
        session = std::make_unique<CServerSession>(nullptr, 2, &calls, std::move(t));
        session->CreateLiveWindows(factory, QStringLiteral("/prog/"));
    }
    // The session owns the window; the factory just remembers where it is. A place that was not
    // created gives null.
    FakeWindow* W(int place) { return factory.At(2, place); }

    FakeCalls calls;
    FakeWindowFactory factory;
    platform::ManualTickTimer* timer = nullptr;
    std::unique_ptr<CServerSession> session;
};

TEST_F(SessionTest, NewSessionIsIdleWithSixteenHiddenWindowsInPlaceOrder) {
    EXPECT_EQ(session->m_byState, CServerSession::kIdle);
    EXPECT_EQ(session->m_wChannelMask, 0xFFFF);
    EXPECT_EQ(session->m_nCount, 16);
    EXPECT_EQ(session->m_bySplit, 4);
    EXPECT_EQ(session->m_nSpeed, 1);
    EXPECT_EQ(session->m_uTimerID, 0u);
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(W(i), nullptr);
        EXPECT_EQ(session->Window(i), W(i));
        // The whole list is compared, so this fixes the order (hidden first, then told its place)
        // and also that creation asks nothing else of a window.
        EXPECT_EQ(W(i)->calls, (std::vector<std::string>{"hide", "place " + std::to_string(i)}));
        // -1 marks a place that no real channel is mapped to; 0 would already be a channel, since
        // real channels count from 0.
        EXPECT_EQ(session->m_nRealChannel[static_cast<std::size_t>(i)], -1);
        ASSERT_NE(session->ChannelServer(i), nullptr);
    }
}

TEST_F(SessionTest, FourChannelServerConnectsPlacesOneToFourPausedAndHidesTheRest) {
    ServerWithChannels dvr(7, "8001", 4);
    // With m_bySWRUse set, the windows must be sent to m_strSWRIP and not to the server's own
    // 127.0.0.7.
    dvr.server.m_bySWRUse = 1;
    dvr.server.m_strSWRIP = QStringLiteral("127.0.0.99");
    session->m_pServer = &dvr.server;
    session->m_byState = CServerSession::kLive;
    session->ConnectLive(0x13, true);

    // One bit per place, lowest first: four channels give binary 1111, which is 0x000F.
    EXPECT_EQ(session->m_wChannelMask, 0x000F);
    EXPECT_EQ(session->m_nCount, 4);
    EXPECT_EQ(session->m_bKeyFrameOnly, 1);
    EXPECT_EQ(session->m_bLineOff, 0);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(timer->PeriodMs(), 4u);
    EXPECT_EQ(session->m_uTimerID, 1u);
    for (int i = 0; i < 4; ++i) {
        FakeWindow* w = W(i);
        EXPECT_TRUE(w->connected);
        EXPECT_TRUE(w->paused);
        EXPECT_TRUE(w->live);
        EXPECT_EQ(w->connNo, 0x13);
        EXPECT_EQ(w->address, QStringLiteral("127.0.0.99"));  // the relay address is in use
        EXPECT_EQ(w->info.session, 2);
        // CHInfo counts places and channels from 1 while the windows and records count from 0, so
        // window 0 is told place 1, channel 1.
        EXPECT_EQ(w->info.place, i + 1);
        EXPECT_EQ(w->info.channel, i + 1);
        EXPECT_EQ(w->info.server, 7);
        EXPECT_EQ(w->info.port, 7700);
        // The model text is read as hexadecimal digits: "8001" becomes 0x8001, not decimal 8001.
        EXPECT_EQ(w->info.model, 0x8001);
        EXPECT_EQ(w->info.isVirtual, 0);
        EXPECT_EQ(w->infoCamera, QStringLiteral("cam %1").arg(i + 1));
        EXPECT_TRUE(w->Did("view 0,0,352,240,352,240"));
    }
    for (int i = 4; i < 16; ++i) {
        EXPECT_FALSE(W(i)->connected);
        EXPECT_EQ(W(i)->calls.back(), "hide");
    }
    // Channel commands reach the four places only.
    session->LineOff();
    // Line-off arrives as code 4. Places 4 to 15 must have an empty list, which also shows that
    // connecting sent them no command code.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(W(i)->codes, i < 4 ? std::vector<int>{4} : std::vector<int>{}) << i;
    }
}

// Which windows each phase of the pump visits, by state; two ticks make one
// round (reading, then decoding and showing).
TEST_F(SessionTest, PumpVisitsWindowsByStateMaskCountPauseAndStep) {
    // One row gives the state, count and mask to set, then the calls expected after a single
    // round. Each place stands for one reason to be visited or skipped, so a wrong number points
    // at the condition that changed.
    struct Case {
        std::uint8_t state;
        int count;
        std::uint16_t mask;
        int reads0, checks0;    // place 0: in mask, below count, running
        int reads2, checks2;    // place 2: in mask, at or above count when count is 2
        int checksPaused;       // place 1: paused
        int checksOutsideMask;  // place 5: outside the mask
    };
    // With count 2 and mask 0x0007, place 2 is in the mask but not below the count. Live and
    // search therefore skip it, while record playback still reads and checks it: there the count
    // is no limit. A paused window is still checked in the first three states but not in playback,
    // and the gateway state visits nothing.
    const Case cases[] = {
        {CServerSession::kIdle, 16, 0x0007, 0, 1, 0, 1, 1, 0},
        {CServerSession::kLive, 2, 0x0007, 0, 1, 0, 0, 1, 0},
        {CServerSession::kSearch, 2, 0x0007, 0, 1, 0, 0, 1, 0},
        {CServerSession::kRecordPlayback, 2, 0x0007, 1, 1, 1, 1, 0, 0},
        {CServerSession::kFilePlayback, 16, 0x0007, 1, 1, 1, 1, 0, 0},
        {CServerSession::kGateway, 16, 0x0007, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // Every case gets new windows, because their counters only grow and the expected values
        // are totals.
        FakeWindowFactory f;
        auto t = std::make_unique<platform::ManualTickTimer>();
        platform::ManualTickTimer* tick = t.get();
        CServerSession s(nullptr, 0, &calls, std::move(t));
        s.CreateLiveWindows(f, QString());
        s.m_byState = c.state;
        s.m_nCount = c.count;
        s.m_wChannelMask = c.mask;
        f.At(0, 1)->paused = true;
        ASSERT_TRUE(s.StartPump());
        // Two ticks are exactly one round, so a window is read at most once and checked at most
        // once. A third tick would begin the next round and could raise the reads.
        EXPECT_EQ(tick->Tick(2), 2);
        EXPECT_EQ(f.At(0, 0)->reads, c.reads0);
        EXPECT_EQ(f.At(0, 0)->checks, c.checks0);
        EXPECT_EQ(f.At(0, 2)->reads, c.reads2);
        EXPECT_EQ(f.At(0, 2)->checks, c.checks2);
        EXPECT_EQ(f.At(0, 1)->checks, c.checksPaused);
        // No state reads a paused window, so this expectation needs no column in the table.
        EXPECT_EQ(f.At(0, 1)->reads, 0);
        EXPECT_EQ(f.At(0, 5)->checks, c.checksOutsideMask);
        EXPECT_EQ(f.At(0, 3)->checks, 0);  // never in the mask
    }
}

TEST_F(SessionTest, HoldDisplayDecodesWithoutShowingAndStepModeIsLeftToTheWindow) {
    session->m_byState = CServerSession::kLive;
    session->m_nCount = 1;
    session->m_wChannelMask = 0x0001;
    session->m_bHoldDisplay = 1;
    ASSERT_TRUE(session->StartPump());
    timer->Tick(2);
    EXPECT_EQ(W(0)->checks, 1);
    // Both counters at 1 mean that the one check came with show off: the frame is still processed,
    // it is just not put on the screen.
    EXPECT_EQ(W(0)->hiddenChecks, 1);

    session->m_bHoldDisplay = 0;
    session->m_byState = CServerSession::kFilePlayback;
    // From here the counters must stand still. The check count stays at the 1 left by the live
    // round above, and the reads stay at 0 although file playback would otherwise read this
    // window.
    W(0)->stepMode = true;
    timer->Tick(2);
    EXPECT_EQ(W(0)->checks, 1);
    EXPECT_EQ(W(0)->reads, 0);
}

TEST_F(SessionTest, StartPumpRestartsFromTheReadingPhaseAndAFailedStartLeavesTheIdZero) {
    session->m_byState = CServerSession::kFilePlayback;
    session->m_wChannelMask = 0x0001;
    ASSERT_TRUE(session->StartPump());
    timer->Tick();  // reading
    EXPECT_EQ(session->m_nPhase, 1);
    // A restart in the middle of a round must drop the half-finished round. The first tick reads
    // and leaves phase 1; after the restart the phase is 0, so the next tick reads again, giving 2
    // reads and 0 checks. Had the phase been kept, it would have been 1 read and 1 check.
    ASSERT_TRUE(session->StartPump());
    EXPECT_EQ(session->m_nPhase, 0);
    timer->Tick();
    EXPECT_EQ(W(0)->reads, 2);
    EXPECT_EQ(W(0)->checks, 0);

    // The pump is still running from the restart above, so this also shows that a failed start
    // does not leave the old timer going: the id is 0 and the timer stands still.
    timer->FailNextStart();
    EXPECT_FALSE(session->StartPump());
    EXPECT_EQ(session->m_uTimerID, 0u);
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_TRUE(session->StartPump());  // the next start tries again
}

TEST_F(SessionTest, StepAndHaltDoNothingInStatesZeroToTwoAndStopThePumpInPlayback) {
    for (std::uint8_t state :
         {CServerSession::kIdle, CServerSession::kLive, CServerSession::kSearch}) {
        session->m_byState = state;
        // Count and mask are wide open, so if window 0 gets no code it is because of the state and
        // not because the place was filtered out.
        session->m_nCount = 16;
        session->m_wChannelMask = 0xFFFF;
        ASSERT_TRUE(session->StartPump());
        session->StepFrame(true);
        session->Halt(18);
        session->Halt(19);
        EXPECT_TRUE(timer->IsRunning()) << int(state);
        EXPECT_TRUE(W(0)->codes.empty()) << int(state);
        EXPECT_EQ(session->m_bPause, 0);
    }
    session->m_byState = CServerSession::kBackupPlayback;
    ASSERT_TRUE(session->StartPump());
    session->StepFrame(false);
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_EQ(session->m_bPause, 1);
    // The pause, code 14, goes out before the step, code 21. The argument of StepFrame travels as
    // the flag of code 21, hence "off" for false.
    EXPECT_EQ(W(3)->codes, (std::vector<int>{14, 21}));
    EXPECT_TRUE(W(3)->Did("code 21 off 0"));

    ASSERT_TRUE(session->StartPump());
    session->Halt(19);
    EXPECT_FALSE(timer->IsRunning());
    // The list has grown by 14 and 19: a halt pauses the windows first as well, then passes on its
    // own code.
    EXPECT_EQ(W(3)->codes, (std::vector<int>{14, 21, 14, 19}));
    session->Halt(7);  // not a halt code
    EXPECT_EQ(W(3)->codes.size(), 4u);
}

TEST_F(SessionTest, SetDirectionOnTheDeviceSearchPausesAndSendsSpeedWithTheDirectionBit) {
    ServerWithChannels dvr(3, "8001", 16);
    session->m_pServer = &dvr.server;
    session->m_byState = CServerSession::kSearch;
    // Setting the speed sends code 17 to the windows and none of the recorded search calls; the
    // device learns the speed with the next direction.
    session->SetSpeed(4);
    session->SetDirection(true);
    session->SetDirection(false);
    // The direction is carried in the high byte beside the speed: 4 + 256 = 260 for true and 4 +
    // 512 = 516 for false. Each change sends its pause call before the speed.
    EXPECT_EQ(calls.search,
              (std::vector<std::string>{"pause 0", "speed 260", "pause 0", "speed 516"}));
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(session->m_bPause, 1);
    // The windows are paused, never sent a direction.
    EXPECT_EQ(W(0)->codes, (std::vector<int>{17, 14, 14}));

    // File playback: the windows turn, and the pump restarts from reading.
    session->m_byState = CServerSession::kFilePlayback;
    // In file playback the direction goes to the windows as code 20 with the argument as its flag.
    // The search calls stay at the four from before, so the device is not asked.
    session->SetDirection(false);
    EXPECT_EQ(W(0)->codes.back(), 20);
    EXPECT_TRUE(W(0)->Did("code 20 off 0"));
    EXPECT_EQ(session->m_nPhase, 0);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(calls.search.size(), 4u);
}

TEST_F(SessionTest, CloseChannelsEndsRecordingsThenDisconnectsAllSixteenAndResets) {
    ServerWithChannels dvr(3, "8001", 4);
    session->m_pServer = &dvr.server;
    session->m_byState = CServerSession::kLive;
    session->ConnectLive(1, false);
    session->RecordStart();
    session->m_bEstablished = 1;
    // The session starts with split 4, so 3 is a value that a reset to the defaults would visibly
    // undo.
    session->m_bySplit = 3;
    session->LineOff();
    session->CloseChannels();

    EXPECT_FALSE(timer->IsRunning());
    EXPECT_EQ(session->m_pServer, nullptr);
    EXPECT_EQ(session->m_byState, CServerSession::kIdle);
    EXPECT_EQ(session->m_nCount, 16);
    EXPECT_EQ(session->m_wChannelMask, 0xFFFF);
    EXPECT_EQ(session->m_bEstablished, 0);
    EXPECT_EQ(session->m_bRecord, 0);
    EXPECT_EQ(session->m_bySplit, 3);  // the reset keeps split and line-off

    EXPECT_EQ(session->m_bLineOff, 1);
    for (int i = 0; i < 16; ++i) {
        // Connected places see record start 6, line-off 4, record end 7 and then disconnect 9. The
        // 7 has to come before the 9, so that a recording ends while its window is still
        // connected. The twelve others get the disconnect alone.
        const std::vector<int> want = i < 4 ? std::vector<int>{6, 4, 7, 9} : std::vector<int>{9};
        EXPECT_EQ(W(i)->codes, want) << i;
        EXPECT_FALSE(W(i)->connected);
    }
}

TEST_F(SessionTest, HideWindowsPausesLiveWindowsAndClearsTheirEventFrame) {
    session->m_byState = CServerSession::kLive;
    session->m_nCount = 2;
    // Three windows are shown but the count is 2, so the third is there to show where the hiding
    // stops.
    for (int i = 0; i < 3; ++i) {
        W(i)->Show(true);
    }
    session->HideWindows();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(W(i)->shown);
        EXPECT_TRUE(W(i)->paused);
        EXPECT_TRUE(W(i)->Did("event off"));
    }
    EXPECT_TRUE(W(2)->shown);  // beyond the channel count
}

// A virtual server whose sixteen places borrow channels from three real ones. A appears again at
// place 11, after C, so a session that compared a place just with its neighbour would connect to A
// twice.
class VirtualSessionTest : public SessionTest {
protected:
    VirtualSessionTest() : a(1, "8001", 16), b(2, "4001", 1), c(3, "8002", 16) {
        virt.m_nIndex = 9;
        virt.m_strName = QStringLiteral("virtual");
        virt.m_strModel = QStringLiteral("FF00");
        // The type is what makes the server virtual to ConnectVirtual. A server with the same
        // model text but no such type is left alone, as the last test shows.
        virt.m_byType = 1;
        // Places 0-4 from A, 5 from B, 6-9 from C, 10 unused, 11 from A
        // again, 12-15 unused.
        const struct {
            ServerWithChannels* real;
            int channel;
        } map[16] = {{&a, 0},      {&a, 1},      {&a, 2},      {&a, 3},     {&a, 4},      {&b, 0},
                     {&c, 0},      {&c, 1},      {&c, 2},      {&c, 3},     {nullptr, 0}, {&a, 2},
                     {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}};
        for (int i = 0; i < 16; ++i) {
            CChannelInfo& r = records[i];
            r.m_pServer = &virt;
            r.m_nCHIndex = i;
            r.m_strName = QStringLiteral("v%1").arg(i);
            // Unused places keep the defaults of their record, including a real server that was
            // not set, so the session has to cope with places that lead nowhere.
            if (map[i].real != nullptr) {
                r.m_pRealServer = &map[i].real->server;
                r.m_nRealServer = map[i].real->server.m_nIndex;
                r.m_nRealCHIndex = map[i].channel;
                r.m_bUse = true;
            }
            virt.m_pChannel[i] = &r;
        }
        // The record still names B and its channel, so the session has to look at the flag and not
        // just at whether a real server is set.
        records[5].m_bUse = false;  // B's place switched off in the list
        session->m_pServer = &virt;
        session->m_byState = CServerSession::kLive;
    }
    ServerWithChannels a, b, c;
    CInfoServer virt;
    CChannelInfo records[16];
};

TEST_F(VirtualSessionTest, OneConnectPerRealServerAndUnusedPlacesStayEmpty) {
    QTemporaryDir dir;
    platform::Settings settings(dir.filePath(QStringLiteral("k.ini")));
    settings.SetString(QStringLiteral("DeviceAccount"), QStringLiteral("acct"));
    settings.SetString(QStringLiteral("DvrPassword"), QStringLiteral("dvrpw"));
    session->SetSettings(&settings);
    session->ConnectVirtual();

    ASSERT_EQ(calls.connects.size(), 2u);  // A and C; B's only place is not in use
    // The connect goes through the session's own object for the first place of each real server:
    // place 0 for A and place 6 for C. It is not made on a.server or c.server.
    EXPECT_EQ(calls.connects[0].server, session->ChannelServer(0));
    EXPECT_EQ(calls.connects[1].server, session->ChannelServer(6));
    for (const auto& connect : calls.connects) {
        EXPECT_EQ(connect.slot, 2);
        EXPECT_EQ(connect.mode, 1);
    }
    // Bits 0-4 give 0x001F, bits 6-9 give 0x03C0 and bit 11 gives 0x0800, together 0x0BDF. Place 5
    // is switched off, and 10 and 12-15 have no channel.
    EXPECT_EQ(session->m_wChannelMask, 0x0BDF);
    EXPECT_TRUE(timer->IsRunning());
    // A place is shared when an earlier place already opened the link to its real server. Places 0
    // and 6 opened theirs and stay 0; place 11 shares the link that place 0 made. Places without a
    // channel are 0 too.
    const std::uint8_t shared[16] = {0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0};
    const int real[16] = {0, 1, 2, 3, 4, -1, 0, 1, 2, 3, -1, 2, -1, -1, -1, -1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(session->m_bShared[static_cast<std::size_t>(i)], shared[i]) << i;
        EXPECT_EQ(session->m_nRealChannel[static_cast<std::size_t>(i)], real[i]) << i;
        // An unmapped place must have its server object empty and must not be told about a
        // channel, so nothing of B shows at place 5.
        if (real[i] == -1) {
            EXPECT_EQ(session->ChannelServer(i)->m_nIndex, -1);
            EXPECT_TRUE(session->ChannelServer(i)->m_strIP.isEmpty());
            EXPECT_EQ(session->ChannelServer(i)->m_nPort, 0);
            EXPECT_FALSE(W(i)->Did("info"));
        }
    }
    // The device login of mapped places comes from the settings, by model.
    EXPECT_EQ(session->ChannelServer(0)->m_strLoginID, QStringLiteral("acct"));
    EXPECT_EQ(session->ChannelServer(0)->m_strLoginPW, QStringLiteral("dvrpw"));
    EXPECT_EQ(session->ChannelServer(6)->m_strIP, c.server.m_strIP);
    // The window of a place carries the virtual server and the real channel.
    EXPECT_EQ(W(7)->info.server, 9);
    // C's channel 1, counted from 0, is told to the window as 2.
    EXPECT_EQ(W(7)->info.channel, 2);
    EXPECT_EQ(W(7)->info.port, c.server.m_nPort);
    EXPECT_EQ(W(7)->info.isVirtual, 1);
    EXPECT_EQ(W(7)->info.realIndex, 3);
    EXPECT_EQ(W(7)->infoRealName, c.server.m_strName);
    EXPECT_EQ(W(7)->infoCamera, QStringLiteral("v7"));

    // The keep-alive: one live check per connected real server.
    session->SendLiveChecks();
    // Ten places are in use but just two links exist, and the keep-alive goes by links.
    ASSERT_EQ(calls.liveChecks.size(), 2u);

    // Events of a real channel find the last place showing it; none is -1.
    EXPECT_EQ(session->FindPlace(1, 2), 11);
    EXPECT_EQ(session->FindPlace(3, 0), 6);
    EXPECT_EQ(session->FindPlace(1, 9), -1);
    // B's channel 0 is still named in the record of place 5, yet it is not found because that
    // place is not in use.
    EXPECT_EQ(session->FindPlace(2, 0), -1);
}

TEST_F(VirtualSessionTest, ThreeRealServersGiveThreeConnectsAndThreeLiveChecksAPeriod) {
    records[5].m_bUse = true;
    session->ConnectVirtual();
    EXPECT_EQ(calls.connects.size(), 3u);
    session->SendLiveChecks();
    EXPECT_EQ(calls.liveChecks.size(), 3u);
    // The checks are sent on the session's place objects, whose addresses differ from the real
    // servers', so they are told apart by the index.
    std::set<int> indices;
    for (CInfoServer* s : calls.liveChecks) {
        indices.insert(s->m_nIndex);
    }
    EXPECT_EQ(indices, (std::set<int>{1, 2, 3}));
}

TEST_F(VirtualSessionTest, AFailedConnectLeavesTheNextPlaceOfThatServerToTry) {
    calls.refuse.insert(1);
    session->ConnectVirtual();
    // A is tried through every one of its places, C once.
    int triesA = 0;
    for (const auto& connect : calls.connects) {
        triesA += connect.server->m_nIndex == 1 ? 1 : 0;
    }
    // A fills places 0-4 and 11. Each refused try leaves no link to share, so the next place tries
    // for itself: 6 tries, and with the one for C 7 connects.
    EXPECT_EQ(triesA, 6);
    EXPECT_EQ(calls.connects.size(), 7u);
    EXPECT_EQ(session->m_bShared[0], 0);
}

TEST_F(VirtualSessionTest, LoginOfOneRealServerConnectsOnlyItsIdleWindows) {
    session->ConnectVirtual();
    W(2)->connected = true;  // still connected from before
    session->ConnectVirtualChannels(1, 0x21);
    for (int i : {0, 1, 3, 4, 11}) {
        EXPECT_TRUE(W(i)->connected) << i;
        EXPECT_EQ(W(i)->connNo, 0x21) << i;
        EXPECT_TRUE(W(i)->live);
        EXPECT_TRUE(W(i)->paused);
        EXPECT_EQ(W(i)->address, a.server.m_strIP);
    }
    EXPECT_FALSE(W(2)->Did("connect 1"));
    // The connects to A and C were both accepted earlier, yet C's windows 6 and 7 stay idle: a
    // window connects once the login of its own real server is reported.
    for (int i : {5, 6, 7, 10, 12}) {
        EXPECT_FALSE(W(i)->connected) << i;
    }
    // The link of A goes: only A's places close.
    session->CloseVirtualChannels(1);
    for (int i = 0; i < 16; ++i) {
        // Place 2 belongs here as well: it was passed over when connecting, but closing goes by
        // the real server and not by who opened the window.
        const bool ofA = i <= 4 || i == 11;
        EXPECT_EQ(W(i)->Did("code 10 off 0"), ofA) << i;
    }
    EXPECT_TRUE(timer->IsRunning());
}

TEST_F(VirtualSessionTest, WithoutSettingsAPlaceLogsInWithTheRealServersOwnAccount) {
    session->ConnectVirtual();
    EXPECT_EQ(session->ChannelServer(6)->m_strLoginID, QStringLiteral("own"));
    EXPECT_EQ(session->ChannelServer(6)->m_strLoginPW, QStringLiteral("ownpw"));
    // Holds goes by the object. The session answers for its place objects and for the server
    // assigned to it, but not for the real server they were filled from, although the index is the
    // same.
    EXPECT_TRUE(session->Holds(session->ChannelServer(6)));
    EXPECT_TRUE(session->Holds(&virt));
    EXPECT_FALSE(session->Holds(&a.server));
}

TEST_F(SessionTest, ConnectVirtualDoesNothingForAPlainServer) {
    ServerWithChannels dvr(3, "FF00", 16);  // virtual model, but not of virtual type
    session->m_pServer = &dvr.server;
    session->ConnectVirtual();
    EXPECT_TRUE(calls.connects.empty());
    EXPECT_FALSE(timer->IsRunning());
}

}  // namespace
