// CInfoServer against a device on loopback: login, failures, keep-alive,
// loss and reconnect, the close rules, every device message as its notice
// and every call as its request.
#include "FakeServocDevice.h"
#include "ServocHarness.h"

#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <thread>

namespace servoctest {
namespace {

// Passed as the last argument of ServerConnect, and must come back as m_nSession and as the lParam
// of the login, loss, reconnect and closed notices. It is not 0, so a notice that carried a zero
// lParam would fail the checks.
constexpr int kSlot = 2;

// A device, a server record pointed at it and a window in front of the
// record. The waits are short so failures show quickly.
struct Rig {
    // The config is moved into the device, so the login fields are read back from device.Config()
    // and not from the parameter. They are copied once: a test that wants the two sides to
    // disagree changes one of them after the rig is built.
    explicit Rig(FakeDeviceConfig config = {}, BYTE mode = CONNECT_LIVE)
        : device(std::move(config)) {
        server.m_strIP = QStringLiteral("127.0.0.1");
        server.m_nPort = device.Port();
        // WM_BACKUP_PROGRESS carries this number as its wParam, where the other notices carry the
        // record's address.
        server.m_nIndex = 42;
        server.m_strLoginID = QString::fromUtf8(device.Config().account);
        server.m_strLoginPW = QString::fromUtf8(device.Config().password);
        server.m_byConnectMode = mode;
        // The waits in the tests are picked against these three numbers: 600 lies inside the 1000
        // login wait, 450 spans four of the 100 retry delays, and 500 is past both the 300 close
        // wait and a retry. Whoever changes a number here has to check those waits too.
        server.SetLinkTimings(1000, 300, 100);
    }
    // True means only that an attempt has started. The outcome comes later as a notice, even when
    // nobody listens on the port, so a test must wait on the harness before it looks at the
    // record.
    bool Connect() { return server.ServerConnect(&harness, 1, kSlot); }
    // WaitFor counts notices over the harness's whole life. On a rig that has logged in before,
    // the old notice would satisfy this at once, so tests that log in again wait for a higher
    // count instead.
    bool LogIn() { return Connect() && harness.WaitFor(WM_SERVER_LOGIN_OK); }
    // Notices that came after the first `from`.
    std::vector<unsigned> Since(std::size_t from) const {
        // The argument is an earlier size of harness.seen and must not exceed the present count.
        // After a plain login it is 1, which leaves out the WM_SERVER_LOGIN_OK at index 0.
        auto all = harness.Messages();
        return std::vector<unsigned>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }

    // Member order matters. The harness is given the server's address, so the server is built
    // before it and destroyed after it; the device, declared first, outlives both.
    FakeServocDevice device;
    CInfoServer server;
    ServocHarness harness{&server};
};

TEST(ServocLink, LoginFillsTheRecordFromTheDevice) {
    FakeDeviceConfig config;
    config.relay = "10.0.0.9";
    config.names[0] = "Gate";
    config.names[1] = "주차장";
    config.names[2] = "가나다라마바";
    // The literal is split because a hex escape swallows all the hex digits that follow it:
    // "\x01B" would be the single character 0x1B, not 0x01 and a B.
    config.names[3] =
        "A\x01"
        "B\x7f";
    Rig rig(config);
    ASSERT_TRUE(rig.LogIn());

    const CInfoServer& s = rig.server;
    const SeenNotice* ok = rig.harness.Last(WM_SERVER_LOGIN_OK);
    EXPECT_EQ(ok->wParam, reinterpret_cast<platform::WPARAM>(&rig.server));
    EXPECT_EQ(ok->lParam, kSlot);
    // The list is exact. Socket notices are counted apart in socketNotices, and in live mode no
    // recorded range follows the login as it does in search and backup mode.
    EXPECT_EQ(rig.harness.Messages(), std::vector<unsigned>{WM_SERVER_LOGIN_OK});
    EXPECT_GE(rig.harness.socketNotices, 2);  // connect, then the device's bytes
    EXPECT_NE(s.m_hSocket, 0u);
    EXPECT_EQ(s.m_nSession, kSlot);
    EXPECT_EQ(s.m_byLogin, 1);
    EXPECT_EQ(s.m_strModel, QStringLiteral("8002"));
    EXPECT_EQ(s.m_nMaxChannel, 16);
    EXPECT_EQ(s.m_byRight, 1);
    EXPECT_EQ(s.m_byConnNo, 7);
    EXPECT_EQ(s.m_byQuad, 1);
    EXPECT_EQ(s.m_byNameKind, 1);
    EXPECT_EQ(s.m_byIPType, 1);
    EXPECT_EQ(s.m_byCaps, 0x21);
    EXPECT_EQ(s.m_wWebPort, 8080);
    EXPECT_EQ(s.m_byWebFlag, 1);
    EXPECT_EQ(s.m_strMAC, QStringLiteral("00:1A:2B:3C:4D:5E"));
    EXPECT_EQ(s.m_strSWRIP, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(QString::fromUtf16(s.m_wszChName[0]), QStringLiteral("Gate"));
    EXPECT_EQ(QString::fromUtf16(s.m_wszChName[1]), QStringLiteral("주차장"));
    EXPECT_STREQ(s.m_szChName[1], "\xc1\xd6\xc2\xf7\xc0\xe5");  // 주차장 in CP949
    // A Hangul character takes two bytes in CP949, so five make 10. The sixth would end at byte
    // 12, which the closing zero needs, and cutting at 11 would leave half a character.
    EXPECT_EQ(std::strlen(s.m_szChName[2]), 10u);    // five of six characters fit 11 bytes
    EXPECT_EQ(std::strlen(s.m_szChNameEx[2]), 12u);  // all six fit 17
    EXPECT_STREQ(s.m_szChNameEx[3], "AB");           // control characters dropped
    EXPECT_STREQ(s.m_szChName[15], "");
    EXPECT_EQ(rig.device.lastMode, CONNECT_LIVE);
    EXPECT_EQ(rig.device.lastAccount, QByteArray("admin"));
}

TEST(ServocLink, RelayAddressThatIsNotIPv4IsIgnored) {
    FakeDeviceConfig config;
    config.relay = "relay.example";
    Rig rig(config);
    // Set beforehand so that an ignored address can be told from one that cleared or replaced the
    // field.
    rig.server.m_strSWRIP = QStringLiteral("192.0.2.5");
    ASSERT_TRUE(rig.LogIn());
    EXPECT_EQ(rig.server.m_strSWRIP, QStringLiteral("192.0.2.5"));
}

TEST(ServocLink, FailedLoginsEndWithOneFailureNotice) {
    struct Case {
        const char* name;
        // Runs after the rig is built and before Connect(), so the change is in force for the
        // first connection.
        std::function<void(Rig&)> setUp;
        int code;
        bool loginSent;
    };
    // Failure can be found on either side. With proofPassword changed, account and password still
    // match, yet the client must refuse a device that cannot show it knows the password; the
    // window sees the same SERVER_FAIL_ACCOUNT as for a wrong password.
    const Case cases[] = {
        {"wrong password", [](Rig& r) { r.server.m_strLoginPW = QStringLiteral("wrong"); },
         SERVER_FAIL_ACCOUNT, true},
        {"unknown account", [](Rig& r) { r.server.m_strLoginID = QStringLiteral("guest"); },
         SERVER_FAIL_ACCOUNT, true},
        {"device does not know the password",
         [](Rig& r) { r.device.Config().proofPassword = "impostor"; }, SERVER_FAIL_ACCOUNT, true},
        {"user limit", [](Rig& r) { r.device.Config().failCode = 2; }, SERVER_FAIL_USERS, true},
        {"busy", [](Rig& r) { r.device.Config().failCode = 4; }, SERVER_FAIL_BUSY, true},
        {"device refuses the version", [](Rig& r) { r.device.Config().failCode = 8; },
         SERVER_FAIL_VERSION, true},
        {"device speaks only newer versions",
         [](Rig& r) {
             // The range 2 to 3 leaves out the client's version, so the client gives up by itself
             // and no login goes out. With failCode 8 the same SERVER_FAIL_VERSION comes from the
             // device's answer to a login.
             r.device.Config().lowest = 2;
             r.device.Config().highest = 3;
         },
         SERVER_FAIL_VERSION, false},
        {"silent device", [](Rig& r) { r.device.Config().sendHello = false; }, SERVER_FAIL_SILENT,
         false},
        {"lost after HELLO", [](Rig& r) { r.device.Config().closeAfterHello = true; },
         SERVER_FAIL_SILENT, false},
        {"nobody listening", [](Rig& r) { r.device.StopListening(); }, SERVER_FAIL_SILENT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.setUp(rig);
        ASSERT_TRUE(rig.Connect());
        ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_LOGIN_FAIL));
        // Leaves time for a second notice to show up. A failed login must not be followed by
        // WM_SERVER_DISCONNECTED or WM_SERVER_CLOSED, since the failure notice already ends the
        // connection.
        Spin(100);
        EXPECT_EQ(rig.harness.Messages(), std::vector<unsigned>{WM_SERVER_LOGIN_FAIL});
        // In this notice lParam is the reason for the failure, not the slot number.
        EXPECT_EQ(rig.harness.Last(WM_SERVER_LOGIN_FAIL)->lParam, c.code);
        EXPECT_EQ(rig.device.FramesOf(0x0002).size(), c.loginSent ? 1u : 0u);
        EXPECT_EQ(rig.server.m_byLogin, 0);
        EXPECT_EQ(rig.server.m_hSocket, 0u);
        // The connection is over: closing it posts nothing more.
        rig.server.ServerCHClose();
        rig.server.ServerClose();
        Spin(50);
        EXPECT_EQ(rig.harness.seen.size(), 1u);
    }
}

TEST(ServocLink, SilentDeviceIsGivenTheWholeLoginWait) {
    FakeDeviceConfig config;
    config.sendHello = false;
    Rig rig(config);
    ASSERT_TRUE(rig.Connect());
    // Still inside the 1000 login wait, so a failure by now would mean that the client gave up
    // early. The 30000 below is only an upper bound for slow machines.
    Spin(600);
    EXPECT_EQ(rig.harness.Count(WM_SERVER_LOGIN_FAIL), 0);
    EXPECT_TRUE(rig.harness.WaitFor(WM_SERVER_LOGIN_FAIL, 1, 30000));
}

TEST(ServocLink, ThreeUnansweredKeepAlivesLoseTheLink) {
    struct Case {
        BYTE mode;
        unsigned second;  // the notice after WM_SERVER_DISCONNECTED
    };
    // The mode decides what follows a loss. Live and search connections announce a reconnect;
    // backup, setup and info connections are closed for good.
    const Case cases[] = {{CONNECT_LIVE, WM_SERVER_RECONNECT},
                          {CONNECT_SEARCH, WM_SERVER_RECONNECT},
                          {CONNECT_BACKUP, WM_SERVER_CLOSED},
                          {CONNECT_SETUP, WM_SERVER_CLOSED},
                          {CONNECT_INFO, WM_SERVER_CLOSED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        FakeDeviceConfig config;
        config.answerLiveCheck = false;
        Rig rig(config, c.mode);
        ASSERT_TRUE(rig.LogIn());
        // In search and backup mode a recorded-range notice follows the login. It has to arrive
        // before the count is taken, or it would be mistaken for a result of the keep-alives.
        Spin(50);
        const std::size_t from = rig.harness.seen.size();
        // Three checks may stay unanswered without any effect: no notice, and the record is still
        // logged in.
        for (int i = 0; i < 3; ++i) {
            rig.server.SendLiveCheck();
            Spin(20);
        }
        EXPECT_TRUE(rig.Since(from).empty());
        EXPECT_EQ(rig.server.m_byLogin, 1);
        // The fourth call finds three checks unanswered and gives up the link instead of sending,
        // which is why the device sees three 0x0005 frames and not four.
        rig.server.SendLiveCheck();
        ASSERT_TRUE(rig.harness.WaitFor(c.second));
        EXPECT_EQ(rig.Since(from), (std::vector<unsigned>{WM_SERVER_DISCONNECTED, c.second}));
        EXPECT_EQ(rig.harness.Last(WM_SERVER_DISCONNECTED)->lParam, kSlot);
        EXPECT_EQ(rig.harness.Last(c.second)->lParam, kSlot);
        EXPECT_EQ(rig.device.FramesOf(0x0005).size(), 3u);
        EXPECT_EQ(rig.server.m_byLogin, 0);
        EXPECT_EQ(rig.server.m_hSocket, 0u);
        // A later close adds nothing where the link already closed, and
        // closes once where it waits to reconnect.
        rig.server.ServerClose();
        Spin(50);
        EXPECT_EQ(rig.harness.Count(WM_SERVER_CLOSED), 1);
        EXPECT_EQ(rig.harness.Messages().back(), WM_SERVER_CLOSED);
    }
}

TEST(ServocLink, AnsweredKeepAlivesKeepTheLink) {
    Rig rig;
    ASSERT_TRUE(rig.LogIn());
    // Ten checks are well over the three that may stay unanswered, so the link survives only if an
    // answer clears the count.
    for (int i = 0; i < 10; ++i) {
        rig.server.SendLiveCheck();
        // Each check must reach the device before the next one is made, and the short wait after
        // it lets the answer come back. Without these waits several checks could be outstanding at
        // once.
        ASSERT_TRUE(Spin(30000, [&] { return rig.device.FramesOf(0x0005).size() == i + 1u; }));
        Spin(10);
    }
    EXPECT_EQ(rig.harness.Count(WM_SERVER_DISCONNECTED), 0);
    EXPECT_EQ(rig.server.m_byLogin, 1);
    // Each check has its own request id.
    auto checks = rig.device.FramesOf(0x0005);
    for (std::size_t i = 1; i < checks.size(); ++i) {
        EXPECT_NE(checks[i].id, 0);
        EXPECT_NE(checks[i].id, checks[i - 1].id);
    }
}

TEST(ServocLink, DroppedLinkReconnectsAndLogsInAgain) {
    Rig rig;
    ASSERT_TRUE(rig.LogIn());
    const SOCKET first = rig.server.m_hSocket;
    rig.device.DropAll();
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_RECONNECT));
    // The loss is announced first and the reconnect after it. The test then plays the window's
    // part and answers WM_SERVER_RECONNECT by calling Reconnect().
    EXPECT_EQ(
        rig.harness.Messages(),
        (std::vector<unsigned>{WM_SERVER_LOGIN_OK, WM_SERVER_DISCONNECTED, WM_SERVER_RECONNECT}));
    EXPECT_TRUE(rig.server.Reconnect());
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_LOGIN_OK, 2));
    EXPECT_NE(rig.server.m_hSocket, first);
    EXPECT_EQ(rig.server.m_byLogin, 1);
    EXPECT_EQ(rig.device.logins, 2);
}

TEST(ServocLink, FailedReconnectIsRetriedUntilTheDeviceIsBack) {
    Rig rig;
    ASSERT_TRUE(rig.LogIn());
    rig.device.StopListening();
    rig.device.DropAll();
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_RECONNECT));
    // Called once. The record repeats the attempt by itself after each retry delay until the
    // device accepts it.
    rig.server.Reconnect();
    Spin(450);  // several retry delays
    EXPECT_EQ(rig.harness.Count(WM_SERVER_LOGIN_FAIL), 0);
    // The three are login, disconnect and reconnect. Failed retries stay silent, whereas an
    // unreachable device on a first connect is reported as SERVER_FAIL_SILENT.
    EXPECT_EQ(rig.harness.seen.size(), 3u);
    // The record still holds the port it was given at the start, so the device has to come back on
    // that same port.
    ASSERT_TRUE(rig.device.Listen());
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_LOGIN_OK, 2));
    EXPECT_EQ(rig.server.m_byLogin, 1);
}

TEST(ServocLink, RefusalDuringReconnectEndsTheConnection) {
    Rig rig;
    ASSERT_TRUE(rig.LogIn());
    rig.device.DropAll();
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_RECONNECT));
    // Set only after the first login has succeeded, so the second one is refused. Unlike an
    // unreachable device, a device that answers with a refusal ends the retries.
    rig.device.Config().failCode = 4;
    rig.server.Reconnect();
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_LOGIN_FAIL));
    Spin(300);
    EXPECT_EQ(rig.harness.Messages().back(), WM_SERVER_LOGIN_FAIL);
    EXPECT_EQ(rig.harness.Last(WM_SERVER_LOGIN_FAIL)->lParam, SERVER_FAIL_BUSY);
    // One connection for the login and one for the refused reconnect. The wait above covers about
    // three retry delays, so a further attempt would have made this 3.
    EXPECT_EQ(rig.device.accepted, 2);
}

TEST(ServocLink, BadInputAfterLoginLosesTheLink) {
    // A good event frame reads 5356, 01 00, type 8105 (0x0581, low byte first), id 0000, length
    // 02000000, payload 0401. The first three cases each break one part of it; 01000100 is 65,537,
    // one over the limit. The bytes c0af are not valid UTF-8. The second HELLO is refused for its
    // place: it comes after the login.
    const std::pair<const char*, QByteArray> cases[] = {
        {"bad magic", QByteArray::fromHex("5357010081050000020000000401")},
        {"version 2", QByteArray::fromHex("5356020081050000020000000401")},
        {"length over 65,536", QByteArray::fromHex("535601008105000001000100")},
        {"malformed EVENT", FakeServocDevice::Frame(0x0581, 0, QByteArray::fromHex("0002"))},
        {"bad UTF-8 address", FakeServocDevice::Frame(0x0582, 0, QByteArray::fromHex("02c0af"))},
        {"second HELLO",
         FakeServocDevice::Frame(0x0001, 0, QByteArray::fromHex("01010000") + QByteArray(16, 0))},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Rig rig;
        ASSERT_TRUE(rig.LogIn());
        rig.device.SendRaw(bytes);
        // The reconnect notice is the later of the two that a loss posts in live mode, so after it
        // the whole list can be compared.
        ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_RECONNECT));
        EXPECT_EQ(rig.harness.Messages(),
                  (std::vector<unsigned>{WM_SERVER_LOGIN_OK, WM_SERVER_DISCONNECTED,
                                         WM_SERVER_RECONNECT}));
    }
}

TEST(ServocLink, DeviceMessagesBecomeNotices) {
    struct Case {
        const char* name;
        std::uint16_t type;
        // Hex of the frame's payload, without the header; Send() is given the type and an id of 0
        // separately.
        const char* payload;
        unsigned message;  // 0: no notice
        std::function<void(const SeenNotice&, const CInfoServer&)> check;
    };
    const Case cases[] = {
        {"event on", 0x0581, "0401", WM_SERVER_EVENT,
         [](const SeenNotice& n, const CInfoServer&) {
             // The channel sits in bits 16 and up and the state in bits 8 and up: payload 04 01
             // gives 4 << 16 | 1 << 8. Channel 20 with state 0 gives 0x00140000.
             EXPECT_EQ(n.lParam, 0x00040100);
             EXPECT_EQ(ServerEventChannel(n.lParam), 4u);
             EXPECT_EQ(ServerEventState(n.lParam), 1u);
         }},
        {"event off, channel 20", 0x0581, "1400", WM_SERVER_EVENT,
         [](const SeenNotice& n, const CInfoServer&) { EXPECT_EQ(n.lParam, 0x00140000); }},
        {"address", 0x0582, "0831302e302e302e37", WM_SERVER_ADDRESS,
         [](const SeenNotice& n, const CInfoServer& s) {
             EXPECT_EQ(n.lParam, 0);
             EXPECT_EQ(s.m_strSWRIP, QStringLiteral("10.0.0.7"));
         }},
        {"address not IPv4", 0x0582, "0d72656c61792e6578616d706c65", 0, nullptr},
        {"recorded range", 0x0280, "d7070316090000d70703160a003b", WM_SERVER_REC_RANGE,
         [](const SeenNotice& n, const CInfoServer&) {
             // Each time is seven bytes: d707 is 2007, low byte first, then 03, 16 (day 22), 09,
             // 00, 00. The year is kept as 7. The end's last byte, 3b, is second 59, which none of
             // these checks reads.
             const RECRANGE_DATA& r = n.range;
             EXPECT_EQ(r.wBeginYear, 7);
             EXPECT_EQ(r.wBeginMonth, 3);
             EXPECT_EQ(r.wBeginDay, 22);
             EXPECT_EQ(r.wBeginHour, 9);
             EXPECT_EQ(r.wBeginMinute, 0);
             EXPECT_EQ(r.wEndYear, 7);
             EXPECT_EQ(r.wEndHour, 10);
             EXPECT_EQ(r.wEndMinute, 0);
         }},
        {"nothing recorded", 0x0280, "0000000000000000000000000000", WM_SERVER_REC_RANGE,
         [](const SeenNotice& n, const CInfoServer&) {
             // An empty archive is still announced, with all 20 bytes of the range zero, so a
             // receiver has to test for zeros before it treats the fields as dates.
             EXPECT_EQ(std::memcmp(&n.range, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20), 0);
         }},
        {"search ready", 0x0281, "", WM_SERVER_SEARCH_READY,
         [](const SeenNotice& n, const CInfoServer&) { EXPECT_EQ(n.lParam, 0); }},
        {"search state", 0x0282, "01000000", WM_SERVER_SEARCH_STATE,
         [](const SeenNotice& n, const CInfoServer&) { EXPECT_EQ(n.lParam, kSlot); }},
        {"search end", 0x0283, "0400", WM_SERVER_SEARCH_END,
         [](const SeenNotice& n, const CInfoServer&) { EXPECT_EQ(n.lParam, 4); }},
        {"setup block", 0x0381, "04000300aabbcc", WM_SERVER_SETUP_DATA,
         [](const SeenNotice& n, const CInfoServer&) {
             // The payload starts with page 0400 and length 0300, both low byte first, and the
             // data bytes follow. A block of length 0 posts nothing.
             EXPECT_EQ(n.setup.wPage, 4);
             EXPECT_EQ(n.setup.wLength, 3);
             EXPECT_EQ(n.setup.byData, (std::vector<BYTE>{0xaa, 0xbb, 0xcc}));
         }},
        {"empty setup block", 0x0381, "06000000", 0, nullptr},
        {"setup saved", 0x0382, "0300", WM_SERVER_SETUP_SAVED, nullptr},
        {"setup closed", 0x0383, "", WM_SERVER_SETUP_CLOSED, nullptr},
        {"backup refused", 0x0481, "0100", WM_SERVER_BACKUP_REPLY,
         [](const SeenNotice& n, const CInfoServer&) { EXPECT_EQ(n.lParam, 1); }},
        {"backup progress", 0x0482, "e8070301090c05", WM_BACKUP_PROGRESS,
         [](const SeenNotice& n, const CInfoServer&) {
             // The wParam is m_nIndex here, so the common check of wParam further down leaves this
             // message out. The lParam is the device's time e807 03 01 09 0c 05 taken as local
             // time.
             EXPECT_EQ(n.wParam, 42u);
             EXPECT_EQ(n.lParam, LocalTime(2024, 3, 1, 9, 12, 5));
         }},
        {"backup end", 0x0483, "0500", WM_SERVER_BACKUP_END,
         [](const SeenNotice& n, const CInfoServer&) { EXPECT_EQ(n.lParam, 5); }},
        {"unknown type", 0x0999, "01020304", 0, nullptr},
        {"a client's type", 0x0101, "0100", 0, nullptr},
    };
    // One login serves all the cases, so a message that cost the link would also make the cases
    // after it fail.
    Rig rig;
    ASSERT_TRUE(rig.LogIn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t from = rig.harness.seen.size();
        rig.device.Send(c.type, 0, QByteArray::fromHex(c.payload));
        // An event after each message shows it was handled and the link lives.
        rig.device.Send(0x0581, 0, QByteArray::fromHex("0f01"));
        // The marker is channel 15, which no case uses. When a case starts, the last notice seen
        // is still the marker of the case before, so the size check is needed to keep that one
        // from ending the wait at once.
        ASSERT_TRUE(Spin(30000, [&] {
            return !rig.harness.seen.empty() &&
                   rig.harness.seen.back().message == WM_SERVER_EVENT &&
                   rig.harness.seen.back().lParam == 0x000F0100 && rig.harness.seen.size() > from;
        }));
        std::vector<unsigned> got = rig.Since(from);
        // Takes off the marker, leaving what the message itself caused.
        got.pop_back();
        if (c.message == 0) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got, std::vector<unsigned>{c.message});
        const SeenNotice& n = rig.harness.seen[from];
        if (c.message != WM_BACKUP_PROGRESS) {
            EXPECT_EQ(n.wParam, reinterpret_cast<platform::WPARAM>(&rig.server));
        }
        if (c.check) {
            c.check(n, rig.server);
        }
    }
    EXPECT_EQ(rig.harness.Count(WM_SERVER_DISCONNECTED), 0);
}

TEST(ServocLink, RecordedRangeFollowsLoginInSearchAndBackup) {
    // No call asks for the range: in these two modes it must arrive after the login by itself.
    for (BYTE mode : {CONNECT_SEARCH, CONNECT_BACKUP}) {
        Rig rig({}, mode);
        ASSERT_TRUE(rig.LogIn());
        ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_REC_RANGE));
        EXPECT_EQ(rig.harness.Messages(),
                  (std::vector<unsigned>{WM_SERVER_LOGIN_OK, WM_SERVER_REC_RANGE}));
        EXPECT_EQ(rig.harness.Last(WM_SERVER_REC_RANGE)->range.wEndHour, 10);
    }
}

TEST(ServocLink, CallsBecomeRequests) {
    struct Case {
        const char* name;
        std::function<void(CInfoServer&)> call;
        std::uint16_t type;  // 0: nothing may be sent
        QByteArray payload;
    };
    // Static, so that the lambdas can use the arrays without capturing them. Raw audio is sent
    // only as 1024 bytes and ADPCM only as 2112; the request starts with the raw flag and the
    // length, 0004 for 1024 and 4008 for 2112, low byte first.
    static const BYTE pcm[1024] = {0x80};
    static const BYTE adpcm[2112] = {0x11};
    // The six values set here go out as 03, then 02 02 08 10 10 after one byte between them. The
    // block is a local variable, so its lambda captures it by reference.
    PTZCMD_DATA ptz;
    ptz.byChannel = 3;
    ptz.byCommand = 2;
    ptz.byPan = 2;
    ptz.byTilt = 8;
    ptz.byPanSpeed = 16;
    ptz.byTiltSpeed = 16;
    static const BYTE block[3] = {1, 2, 3};
    // The expected payloads are fixed bytes, so the record must turn these times back into local
    // calendar fields. Leap day 14:30:00 becomes e807 02 1d 0e 1e 00: 2024, month 2, day 29, hour
    // 14, minute 30, second 0.
    const std::int64_t leapDay = LocalTime(2024, 2, 29, 14, 30, 0);
    const std::int64_t begin = LocalTime(2024, 3, 1, 9, 0, 0);
    const std::int64_t end = LocalTime(2024, 3, 1, 10, 30, 0);
    // Packed arguments are split into bytes. A relay command holds the relay above bit 8 and the
    // action below, so 2 << 8 | 1 goes out as 02 01, and speed 3 | 0x200 as 03 02. Arguments out
    // of range send nothing at all; they are not clipped to a near value.
    const Case cases[] = {
        {"talk on", [](CInfoServer& s) { s.SetAudioCmd(1); }, 0x0101, QByteArray::fromHex("0100")},
        {"talk off", [](CInfoServer& s) { s.SetAudioCmd(2); }, 0x0101, QByteArray::fromHex("0200")},
        {"raw talk audio", [](CInfoServer& s) { s.SendAudioIn(true, 1024, pcm, true); }, 0x0102,
         QByteArray::fromHex("01000004") + QByteArray(reinterpret_cast<const char*>(pcm), 1024)},
        {"ADPCM talk packet", [](CInfoServer& s) { s.SendAudioIn(true, 2112, adpcm, false); },
         0x0102,
         QByteArray::fromHex("00004008") + QByteArray(reinterpret_cast<const char*>(adpcm), 2112)},
        {"relay 2 off", [](CInfoServer& s) { s.SetRelayCmd(2 << 8 | 1); }, 0x0103,
         QByteArray::fromHex("0201")},
        {"relay 4 on", [](CInfoServer& s) { s.SetRelayCmd(4 << 8); }, 0x0103,
         QByteArray::fromHex("0400")},
        {"PTZ", [&ptz](CInfoServer& s) { s.MovePTZCmd(reinterpret_cast<const BYTE*>(&ptz)); },
         0x0104, QByteArray::fromHex("030002020810100000fdff3f")},
        {"camera key", [](CInfoServer& s) { s.SendCamCtrl(true, 1, 160, 2, 0, 0); }, 0x0105,
         QByteArray::fromHex("01000100a0020000")},
        {"on-screen key", [](CInfoServer& s) { s.SendOSDCtrl(2, 12, 6); }, 0x0106,
         QByteArray::fromHex("020c06")},
        {"video settings", [](CInfoServer& s) { s.SendVideoCtrl(3, 1, 2, 15, 3); }, 0x0107,
         QByteArray::fromHex("030001020f03")},
        {"search time", [leapDay](CInfoServer& s) { s.SetSearchTime(leapDay); }, 0x0201,
         QByteArray::fromHex("e807021d0e1e00")},
        {"search pause", [](CInfoServer& s) { s.SetSearchPause(1); }, 0x0202,
         QByteArray::fromHex("0100")},
        {"search speed back", [](CInfoServer& s) { s.SetSearchDirectSpeed(3 | 0x200); }, 0x0203,
         QByteArray::fromHex("0302")},
        {"search stop", [](CInfoServer& s) { s.SetSearchStop(); }, 0x0204, QByteArray()},
        {"setup load", [](CInfoServer& s) { s.SetupLoad(4); }, 0x0301, QByteArray::fromHex("0400")},
        {"setup save", [](CInfoServer& s) { s.SetupSave(5, 3, block); }, 0x0302,
         QByteArray::fromHex("05000300010203")},
        {"setup end", [](CInfoServer& s) { s.SetupEnd(); }, 0x0303, QByteArray()},
        {"backup time", [begin, end](CInfoServer& s) { s.SetBackupTime(begin, end); }, 0x0401,
         QByteArray::fromHex("e8070301090000e80703010a1e00")},
        {"backup resume", [](CInfoServer& s) { s.SetBackupPause(0); }, 0x0402,
         QByteArray::fromHex("0000")},
        {"backup stop", [](CInfoServer& s) { s.SetBackupStop(); }, 0x0403, QByteArray()},
        {"talk audio of another length",
         [](CInfoServer& s) { s.SendAudioIn(true, 1000, pcm, true); },
         0,
         {}},
        {"raw audio in an ADPCM size",
         [](CInfoServer& s) { s.SendAudioIn(true, 2112, adpcm, true); },
         0,
         {}},
        {"talk audio not to be sent",
         [](CInfoServer& s) { s.SendAudioIn(false, 1024, pcm, true); },
         0,
         {}},
        {"talk command 3", [](CInfoServer& s) { s.SetAudioCmd(3); }, 0, {}},
        {"relay 5", [](CInfoServer& s) { s.SetRelayCmd(5 << 8); }, 0, {}},
        {"relay action 2", [](CInfoServer& s) { s.SetRelayCmd(1 << 8 | 2); }, 0, {}},
        {"no PTZ block", [](CInfoServer& s) { s.MovePTZCmd(nullptr); }, 0, {}},
        {"speed without direction", [](CInfoServer& s) { s.SetSearchDirectSpeed(4); }, 0, {}},
        {"search pause 2", [](CInfoServer& s) { s.SetSearchPause(2); }, 0, {}},
        {"search time in 1990",
         [](CInfoServer& s) { s.SetSearchTime(LocalTime(1990, 1, 1, 0, 0, 0)); },
         0,
         {}},
        {"setup page 0", [](CInfoServer& s) { s.SetupLoad(0); }, 0, {}},
        {"setup save of page 9 not 224 bytes",
         [](CInfoServer& s) { s.SetupSave(9, 3, block); },
         0,
         {}},
        {"setup save without bytes", [](CInfoServer& s) { s.SetupSave(3, 0, block); }, 0, {}},
    };
    Rig rig;
    ASSERT_TRUE(rig.LogIn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t from = rig.device.frames.size();
        c.call(rig.server);
        // A keep-alive after the call marks where its request would be.
        rig.server.SendLiveCheck();
        // As with the notices, the size check keeps the previous case's keep-alive from being
        // taken for this one's.
        ASSERT_TRUE(Spin(30000, [&] {
            return !rig.device.frames.empty() && rig.device.frames.back().type == 0x0005 &&
                   rig.device.frames.size() > from;
        }));
        // The 1 is the keep-alive itself. With 5 frames before the call and 7 now, the call sent 7
        // - 5 - 1 = 1.
        const std::size_t got = rig.device.frames.size() - from - 1;
        if (c.type == 0) {
            EXPECT_EQ(got, 0u);
            continue;
        }
        ASSERT_EQ(got, 1u);
        const FakeFrame& f = rig.device.frames[from];
        EXPECT_EQ(f.type, c.type);
        EXPECT_NE(f.id, 0);
        // The first 32 bytes as hex make a wrong header easy to read in the failure text; the next
        // check covers the whole payload, up to 2116 bytes for ADPCM audio.
        EXPECT_EQ(f.payload.toHex().left(64), c.payload.toHex().left(64));
        EXPECT_EQ(f.payload, c.payload);
        // Lets the keep-alive's answer come back. There are far more than three cases, so
        // unanswered checks piling up would lose the link.
        Spin(5);
    }
    EXPECT_EQ(rig.harness.Count(WM_SERVER_DISCONNECTED), 0);
}

TEST(ServocLink, RequestsBeforeLoginAreNotSent) {
    FakeDeviceConfig config;
    config.sendHello = false;
    Rig rig(config);
    ASSERT_TRUE(rig.Connect());
    // The connection must really stand, or the empty received buffer would prove nothing.
    ASSERT_TRUE(Spin(30000, [&] { return rig.device.accepted == 1; }));
    rig.server.SetAudioCmd(1);
    rig.server.SetupLoad(1);
    rig.server.SendLiveCheck();
    Spin(100);
    // Not even a login is there: the client sends nothing until the device's HELLO has come.
    EXPECT_TRUE(rig.device.received.isEmpty());
    rig.server.ServerClose();
}

TEST(ServocLink, CloseEndsWithExactlyOneClosedNotice) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> setUp;  // before login
        bool logIn;
        std::function<void(Rig&)> close;
        // Whether a 0x0007 frame reaches the device. ServerCHClose() sends one if logged in and
        // waits for the answer; ServerClose() ends the connection without one.
        bool chCloseSent;
    };
    const Case cases[] = {
        {"channel close answered", nullptr, true, [](Rig& r) { r.server.ServerCHClose(); }, true},
        {"channel close unanswered", [](Rig& r) { r.device.Config().answerChClose = false; }, true,
         [](Rig& r) { r.server.ServerCHClose(); }, true},
        {"device drops while closing", [](Rig& r) { r.device.Config().answerChClose = false; },
         true,
         [](Rig& r) {
             r.server.ServerCHClose();
             // 50 is well inside the 300 close wait, so the device drops the link while its answer
             // is still awaited. That must end in WM_SERVER_CLOSED like an answered close.
             Spin(50);
             r.device.DropAll();
         },
         true},
        {"channel close, then close", nullptr, true,
         [](Rig& r) {
             r.server.ServerCHClose();
             r.server.ServerClose();
         },
         true},
        {"close, then channel close", nullptr, true,
         [](Rig& r) {
             r.server.ServerClose();
             r.server.ServerCHClose();
         },
         false},
        {"close twice", nullptr, true,
         [](Rig& r) {
             r.server.ServerClose();
             r.server.ServerClose();
         },
         false},
        {"channel close before login", [](Rig& r) { r.device.Config().sendHello = false; }, false,
         [](Rig& r) { r.server.ServerCHClose(); }, false},
        {"close while waiting to reconnect", nullptr, true,
         [](Rig& r) {
             r.device.StopListening();
             r.device.DropAll();
             // Inside a lambda a failed ASSERT leaves only the lambda. The test goes on and then
             // fails in its own wait for WM_SERVER_CLOSED.
             ASSERT_TRUE(r.harness.WaitFor(WM_SERVER_RECONNECT));
             r.server.Reconnect();
             // Past the first retry delay of 100, so the close has to stop a retry cycle that is
             // already running.
             Spin(150);
             r.server.ServerClose();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.setUp) {
            c.setUp(rig);
        }
        if (c.logIn) {
            ASSERT_TRUE(rig.LogIn());
        } else {
            ASSERT_TRUE(rig.Connect());
            // Without a login there is no notice to wait for, so the device's accept count shows
            // that the connection is up before it is closed.
            ASSERT_TRUE(Spin(30000, [&] { return rig.device.accepted == 1; }));
        }
        c.close(rig);
        ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_CLOSED));
        Spin(500);  // past the close wait and any retry
        EXPECT_EQ(rig.harness.Count(WM_SERVER_CLOSED), 1);
        EXPECT_EQ(rig.harness.Messages().back(), WM_SERVER_CLOSED);
        EXPECT_EQ(rig.harness.Last(WM_SERVER_CLOSED)->lParam, kSlot);
        EXPECT_EQ(rig.harness.Count(WM_SERVER_LOGIN_FAIL), 0);
        EXPECT_EQ(rig.device.FramesOf(0x0007).size(), c.chCloseSent ? 1u : 0u);
        EXPECT_EQ(rig.server.m_byLogin, 0);
        EXPECT_EQ(rig.server.m_hSocket, 0u);
        // The object can connect again.
        rig.device.Listen();
        EXPECT_TRUE(rig.Connect());
        rig.server.ServerClose();
    }
}

TEST(ServocLink, KeepAliveFromAnotherThreadGoesOutOnTheConnectionsThread) {
    Rig rig;
    ASSERT_TRUE(rig.LogIn());
    std::thread tick([&] {
        // Three is the most that can go unanswered. This thread is blocked in join() and handles
        // no answers meanwhile, so a fourth check could lose the link.
        for (int i = 0; i < 3; ++i) {
            rig.server.SendLiveCheck();
        }
    });
    // The calls must return without help from this thread, or the join would hang. The frames go
    // out once Spin() runs the connection's own thread again.
    tick.join();
    EXPECT_TRUE(Spin(30000, [&] { return rig.device.FramesOf(0x0005).size() == 3u; }));
    Spin(50);
    EXPECT_EQ(rig.harness.Count(WM_SERVER_DISCONNECTED), 0);
}

TEST(ServocLink, PasswordNeverCrossesTheWire) {
    FakeDeviceConfig config;
    // The ë has different bytes in UTF-8, UTF-16 and Latin-1, so the searches below look for truly
    // different forms.
    config.password = "Pw-7c1e9d-Sëcret";
    Rig rig(config);
    ASSERT_TRUE(rig.LogIn());
    rig.server.SetupLoad(1);
    rig.server.SendLiveCheck();
    rig.device.DropAll();
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_RECONNECT));
    rig.server.Reconnect();
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_LOGIN_OK, 2));
    rig.server.ServerCHClose();
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_CLOSED));
    // A wrong password is not sent either.
    rig.server.m_strLoginPW = QStringLiteral("Wrong-Pw-4242");
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_LOGIN_FAIL));

    const QByteArray& wire = rig.device.received;
    // The first login, the reconnect and the attempt with the wrong password, so the bytes
    // searched cover all three.
    EXPECT_EQ(rig.device.FramesOf(0x0002).size(), 3u);
    // The account name does travel readably. Finding it also shows that the search works on these
    // bytes, which gives the negative checks below their meaning.
    EXPECT_TRUE(wire.contains("admin"));
    for (const QString& pw :
         {QString::fromUtf8(config.password), QStringLiteral("Wrong-Pw-4242")}) {
        const QByteArray utf8 = pw.toUtf8();
        const QByteArray utf16(reinterpret_cast<const char*>(pw.utf16()), pw.size() * 2);
        EXPECT_FALSE(wire.contains(utf8));
        EXPECT_FALSE(wire.contains(utf16));
        EXPECT_FALSE(wire.contains(pw.toLatin1()));
        EXPECT_FALSE(wire.contains(utf8.toHex()));
        EXPECT_FALSE(wire.contains(utf8.toBase64()));
        // Not even a piece of it long enough to matter.
        EXPECT_FALSE(wire.contains(utf8.left(6)));
    }
}

TEST(ServocLink, ThousandConnectCloseCyclesKeepTheDescriptorCount) {
    Rig rig;
    // The notice counts run on over the cycles, so cycle i waits for number i + 1. Even cycles
    // close directly and odd ones go through the channel close, so both ways of releasing a socket
    // are covered.
    auto cycle = [&rig](int i) {
        ASSERT_TRUE(rig.Connect());
        ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_LOGIN_OK, i + 1));
        if (i % 2 == 0) {
            rig.server.ServerClose();
        } else {
            rig.server.ServerCHClose();
        }
        ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_CLOSED, i + 1));
    };
    auto settled = [&rig] {
        // The device lives in this process, so its ends of the connections count as descriptors
        // too and must be gone first. The comma drops the result of the short extra wait and
        // yields true.
        return Spin(5000, [&] { return rig.device.OpenConnections() == 0; }) && (Spin(20), true);
    };
    // A first cycle before counting, so that descriptors opened once on first use are not taken
    // for a leak.
    cycle(0);
    ASSERT_TRUE(settled());
    const int before = OpenDescriptors();
    for (int i = 1; i <= 1000; ++i) {
        cycle(i);
        // An ASSERT in the lambda leaves only the lambda, so the loop has to stop itself or it
        // would run on through the remaining cycles.
        if (HasFatalFailure()) {
            return;
        }
    }
    ASSERT_TRUE(settled());
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(rig.harness.Count(WM_SERVER_CLOSED), 1001);
    EXPECT_EQ(rig.harness.Count(WM_SERVER_DISCONNECTED), 0);
    EXPECT_EQ(rig.device.logins, 1001);
}

}  // namespace
}  // namespace servoctest
