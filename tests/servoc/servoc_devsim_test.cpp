// CInfoServer against the devsim program: the client library and the
// device simulator were written apart from the same protocol document, so
// each checks the other. Every call shows up as its line in devsim's trace,
// every device message as its notice.
#include "ServocHarness.h"
#include "livewnd/devsim_process.h"

#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servoctest {
namespace {

using streamtest::DevsimProcess;

// The tests pass this slot to ServerConnect and expect it back as the lParam of WM_SERVER_LOGIN_OK
// and of the pause step's WM_SERVER_SEARCH_STATE. It differs from the record's index of 17, which
// comes back as the wParam of the backup progress, so the two can't be mixed up unnoticed.
constexpr int kSlot = 3;
// Login id, password and right, split by colons: a login with this account must end with m_byRight
// at 1. Rig's default arguments repeat the first two fields, so change them together.
constexpr const char* kAccount = "admin:s3cret:1";

// A temporary folder for scripts and setup pages.
class Folder {
public:
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a string literal. m_path is set only when the folder was made.
    Folder() {
        char dir[] = "/tmp/servoc-devsim-XXXXXX";
        if (::mkdtemp(dir) != nullptr) {
            m_path = dir;
        }
    }
    ~Folder() {
        // The error_code overload reports a failed removal through ec, so the destructor doesn't
        // throw.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = m_path + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // bytes are therefore on their way to the file system before the path is handed to a
        // device that will read it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A server record pointed at a devsim and a window in front of it.
struct Rig {
    // Fills the record and nothing more; no connection is tried until Connect. That leaves a test
    // free to change a field first, as the relay test does with m_nPort.
    Rig(const DevsimProcess& device, BYTE mode, const char* id = "admin",
        const char* password = "s3cret") {
        server.m_strIP = QStringLiteral("127.0.0.1");
        server.m_nPort = device.BasePort();
        server.m_nIndex = 17;
        server.m_strLoginID = QString::fromUtf8(id);
        server.m_strLoginPW = QString::fromUtf8(password);
        server.m_byConnectMode = mode;
    }
    // True means the attempt was started, not that the login succeeded: the refused logins below
    // also expect true here, and learn the outcome from a later notice.
    bool Connect() { return server.ServerConnect(&harness, 1, kSlot); }
    bool LogIn() { return Connect() && harness.WaitFor(WM_SERVER_LOGIN_OK); }

    CInfoServer server;
    // The harness is built from the server's address, so it is declared after it and is destroyed
    // before it.
    ServocHarness harness{&server};
};

// A trace line that starts "ctl NAME " and holds every given part, waited
// for while the event loop runs.
bool TraceHas(const DevsimProcess& device, const std::string& name,
              const std::vector<std::string>& parts, int ms = 30000) {
    // Each try reads the whole trace again, so a line left by an earlier step or connection also
    // counts. Steps that reuse a message name need parts that tell their lines apart, as the two
    // SETUP_LOAD steps do with their page numbers.
    const auto found = [&] {
        for (const auto& line : device.TraceLines()) {
            // rfind with position 0 tests the start of the line only. The space after the name
            // keeps it from matching a longer name that begins the same way.
            if (line.rfind("ctl " + name + " ", 0) != 0) {
                continue;
            }
            bool all = true;
            for (const auto& p : parts) {
                // All parts have to be on this one line, in whatever order; parts spread over two
                // lines don't count.
                all = all && line.find(p) != std::string::npos;
            }
            if (all) {
                return true;
            }
        }
        return false;
    };
    return Spin(ms, found);
}

TEST(ServocDevsim, LoginsAsTheDeviceIsSetUp) {
    DevsimProcess device;
    // With one session allowed, the login held below uses up the limit, and that is what makes the
    // guest account fail later with the user limit.
    ASSERT_TRUE(device.Start({"--account",       kAccount,
                              "--account",       "guest:visitor:2",
                              "--max-sessions",  "1",
                              "--model",         "8003",
                              "--mac",           "00:1A:2B:3C:4D:5E",
                              "--name",          "1=Gate",
                              "--name",          "2=\xec\xa3\xbc\xec\xb0\xa8\xec\x9e\xa5",
                              "--relay-address", "10.0.0.9",
                              "--quad",          "1",
                              "--web-port",      "8080"}));
    DevsimProcess busy;
    ASSERT_TRUE(busy.Start({"--account", kAccount, "--busy"}));
    DevsimProcess newer;
    ASSERT_TRUE(newer.Start({"--account", kAccount, "--versions", "2-3"}));
    DevsimProcess silent;
    ASSERT_TRUE(silent.Start({"--account", kAccount, "--silent"}));

    // Right: the record is filled from devsim's options, and its connection
    // number is the one the trace shows.
    Rig held(device, CONNECT_LIVE);
    ASSERT_TRUE(held.LogIn());
    const CInfoServer& s = held.server;
    EXPECT_TRUE(TraceHas(device, "LOGIN",
                         {"account=admin mode=1 ok conn=" + std::to_string(s.m_byConnNo)}));
    EXPECT_EQ(held.harness.Last(WM_SERVER_LOGIN_OK)->lParam, kSlot);
    EXPECT_EQ(s.m_strModel, QStringLiteral("8003"));
    EXPECT_EQ(s.m_nMaxChannel, 9);
    EXPECT_EQ(s.m_byRight, 1);
    EXPECT_EQ(s.m_byQuad, 1);
    EXPECT_EQ(s.m_wWebPort, 8080);
    EXPECT_EQ(s.m_strMAC, QStringLiteral("00:1A:2B:3C:4D:5E"));
    EXPECT_EQ(s.m_strSWRIP, QStringLiteral("10.0.0.9"));
    // Channels count from 1 in the options and from 0 in the array, so "1=Gate" is found at [0].
    // Channel 3 was given no name and must read CH3.
    EXPECT_EQ(QString::fromUtf16(s.m_wszChName[0]), QStringLiteral("Gate"));
    EXPECT_EQ(QString::fromUtf16(s.m_wszChName[1]), QString::fromUtf8("주차장"));
    EXPECT_EQ(QString::fromUtf16(s.m_wszChName[2]), QStringLiteral("CH3"));

    struct Case {
        const char* name;
        const DevsimProcess* device;
        const char* id;
        const char* password;
        int code;
        const char* trace;  // "" when no LOGIN reaches the device
    };
    // Each case pairs the code that Servoc reports with the number the device puts in its trace.
    // The wrong password and the unknown account must give fail=1 and not fail=2 although the
    // session limit is already reached, so the account is judged before the limit.
    const Case cases[] = {
        {"wrong password", &device, "admin", "S3cret", SERVER_FAIL_ACCOUNT,
         "account=admin mode=1 fail=1"},
        {"unknown account", &device, "root", "s3cret", SERVER_FAIL_ACCOUNT,
         "account=root mode=1 fail=1"},
        {"user limit", &device, "guest", "visitor", SERVER_FAIL_USERS,
         "account=guest mode=1 fail=2"},
        {"busy", &busy, "admin", "s3cret", SERVER_FAIL_BUSY, "account=admin mode=1 fail=4"},
        {"version", &newer, "admin", "s3cret", SERVER_FAIL_VERSION, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(*c.device, CONNECT_LIVE, c.id, c.password);
        ASSERT_TRUE(rig.Connect());
        ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_LOGIN_FAIL));
        // A second notice would arrive a little after the failure. The loop runs on for 200 ms so
        // that the exact list compared next would show it.
        Spin(200);
        EXPECT_EQ(rig.harness.Messages(), std::vector<unsigned>{WM_SERVER_LOGIN_FAIL});
        EXPECT_EQ(rig.harness.Last(WM_SERVER_LOGIN_FAIL)->lParam, c.code);
        EXPECT_EQ(rig.server.m_byLogin, 0);
        if (*c.trace != '\0') {
            EXPECT_TRUE(TraceHas(*c.device, "LOGIN", {c.trace}));
        } else {
            // Zero is a fair count here because no other case uses this device. The client itself
            // has to notice the version, hang up without sending LOGIN, and so leave a CLOSE with
            // reason=peer.
            EXPECT_EQ(c.device->CountTrace("ctl LOGIN"), 0);
            EXPECT_TRUE(TraceHas(*c.device, "CLOSE", {"reason=peer"}));
        }
    }

    // Silent: HELLO, then nothing; Servoc gives up after its 10 s.
    Rig quiet(silent, CONNECT_LIVE);
    // The clock starts before Connect, so the measured time includes setting up the connection as
    // well as the silence.
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(quiet.Connect());
    ASSERT_TRUE(quiet.harness.WaitFor(WM_SERVER_LOGIN_FAIL, 1, 40000));
    const qint64 waited = t.elapsed();
    // Not before the 10 s; the bound above leaves room for a loaded machine.
    EXPECT_GE(waited, 9500);
    EXPECT_LT(waited, 15000);
    EXPECT_EQ(quiet.harness.Messages(), std::vector<unsigned>{WM_SERVER_LOGIN_FAIL});
    EXPECT_EQ(quiet.harness.Last(WM_SERVER_LOGIN_FAIL)->lParam, SERVER_FAIL_SILENT);
    EXPECT_TRUE(TraceHas(silent, "LOGIN", {"unanswered"}));
    EXPECT_TRUE(TraceHas(silent, "CLOSE", {"reason=peer"}));
}

TEST(ServocDevsim, EachCallIsItsTraceLineAndEachAnswerItsNotice) {
    Folder folder;
    // The bytes are i * 7 cut to eight bits, so index 37 gives 259 and is stored as 3. As 7 is
    // odd, the first 256 bytes all differ, and a shifted or swapped byte shows. Index 0 gives a
    // zero byte, which would end a plain C string early.
    std::string page4(334, '\0');
    for (std::size_t i = 0; i < page4.size(); ++i) {
        page4[i] = static_cast<char>(i * 7);
    }
    // The file name carries the page number that SetupLoad(4) asks for. Page 5 has no file at the
    // start; it is saved by a step before it is loaded.
    folder.Write("4.bin", page4);
    DevsimProcess device;
    // The recording ends at 12:00:59, so the search from 12:01:00 is one second too late and must
    // end with no data, while the one from 09:30:00 is inside and gets ready.
    ASSERT_TRUE(
        device.Start({"--account", kAccount, "--rec-range",
                      "2024-03-01T08:00:00,2024-03-01T12:00:59", "--setup-dir", folder.Path()}));

    // One call and what it must cause, in the order checked: the trace line, then the notice, then
    // the notice's content. The steps of a case share one connection and build on each other, so
    // their order matters.
    struct Step {
        const char* what;
        std::function<void(CInfoServer&)> call;
        const char* name;  // the trace line's message
        std::vector<std::string> parts;
        unsigned notice;  // 0: the device does not answer
        // May be null, when the arrival of the notice is all that counts.
        std::function<void(const SeenNotice&)> check;
    };
    struct Case {
        BYTE mode;
        std::vector<Step> steps;
    };
    // Static, so that the lambdas can use it without a capture. The ADPCM step sends all 2112
    // bytes, the raw step the first 1024.
    static const BYTE kAudio[2112] = {};
    // The device prints the block in hex: channel 3 leads it as 03, and the two speeds of 16
    // appear as 10 10.
    PTZCMD_DATA ptz;
    ptz.byChannel = 3;
    ptz.byCommand = 2;
    ptz.byPan = 2;
    ptz.byTilt = 8;
    ptz.byPanSpeed = 16;
    ptz.byTiltSpeed = 16;
    const BYTE saved[3] = {1, 2, 3};
    // Arguments are chosen so that each can be found again in the trace. For the relay, 2 << 8 | 1
    // is 0x201: relay 2 in the high byte, and a low byte of 1 that must read as off. Camera keys
    // 160 and 2 become a0 02, and OSD keys 12 and 6 become 0c06. The lambdas that capture do so by
    // reference, so ptz, saved and page4 must stay in scope while the steps run.
    const Case cases[] = {
        {CONNECT_LIVE,
         {{"keep-alive",
           [](CInfoServer& s) { s.SendLiveCheck(); },
           "LIVE_CHECK",
           {"answered"},
           0,
           nullptr},
          {"talk on",
           [](CInfoServer& s) { s.SetAudioCmd(1); },
           "AUDIO_CMD",
           {"talk=on"},
           0,
           nullptr},
          {"ADPCM talk",
           [](CInfoServer& s) { s.SendAudioIn(true, 2112, kAudio, false); },
           "AUDIO_IN",
           {"format=0 length=2112"},
           0,
           nullptr},
          {"raw talk",
           [](CInfoServer& s) { s.SendAudioIn(true, 1024, kAudio, true); },
           "AUDIO_IN",
           {"format=1 length=1024"},
           0,
           nullptr},
          {"relay 2 off",
           [](CInfoServer& s) { s.SetRelayCmd(2 << 8 | 1); },
           "RELAY",
           {"relay=2 state=off"},
           0,
           nullptr},
          {"PTZ",
           [&ptz](CInfoServer& s) { s.MovePTZCmd(reinterpret_cast<const BYTE*>(&ptz)); },
           "PTZ",
           {"ch=3 block=030002020810100000fdff3f"},
           0,
           nullptr},
          {"camera key",
           [](CInfoServer& s) { s.SendCamCtrl(true, 1, 160, 2, 0, 0); },
           "CAM_CTRL",
           {"ch=1 pressed=1 keys=a0020000"},
           0,
           nullptr},
          {"OSD key",
           [](CInfoServer& s) { s.SendOSDCtrl(2, 12, 6); },
           "OSD_CTRL",
           {"index=2 keys=0c06"},
           0,
           nullptr},
          {"video settings",
           [](CInfoServer& s) { s.SendVideoCtrl(3, 1, 2, 15, 3); },
           "VIDEO_CTRL",
           {"ch=3 codec=1 resolution=2 rate=15 bitrate=3"},
           0,
           nullptr}}},
        {CONNECT_SEARCH,
         {{"search from a recorded time",
           [](CInfoServer& s) { s.SetSearchTime(LocalTime(2024, 3, 1, 9, 30, 0)); },
           "SEARCH_TIME",
           {"start=2024-03-01T09:30:00 ready"},
           WM_SERVER_SEARCH_READY,
           nullptr},
          {"pause",
           [](CInfoServer& s) { s.SetSearchPause(1); },
           "SEARCH_PAUSE",
           {"pause=1 paused=1"},
           WM_SERVER_SEARCH_STATE,
           [](const SeenNotice& n) { EXPECT_EQ(n.lParam, kSlot); }},
          {"speed 4 forward",
           [](CInfoServer& s) { s.SetSearchDirectSpeed(0x104); },
           "SEARCH_SPEED",
           {"speed=0x0104"},
           WM_SERVER_SEARCH_STATE,
           nullptr},
          {"stop",
           [](CInfoServer& s) { s.SetSearchStop(); },
           "SEARCH_STOP",
           {"end=1"},
           WM_SERVER_SEARCH_END,
           [](const SeenNotice& n) { EXPECT_EQ(n.lParam, 1); }},
          {"search after the recording",
           [](CInfoServer& s) { s.SetSearchTime(LocalTime(2024, 3, 1, 12, 1, 0)); },
           "SEARCH_TIME",
           {"start=2024-03-01T12:01:00 end=4"},
           WM_SERVER_SEARCH_END,
           [](const SeenNotice& n) { EXPECT_EQ(n.lParam, SERVER_END_NO_DATA); }}}},
        {CONNECT_SETUP,
         {{"load page 4",
           [](CInfoServer& s) { s.SetupLoad(4); },
           "SETUP_LOAD",
           {"page=4 length=334"},
           WM_SERVER_SETUP_DATA,
           [&page4](const SeenNotice& n) {
               EXPECT_EQ(n.setup.wPage, 4);
               EXPECT_EQ(n.setup.wLength, 334);
               // The comparison goes by length and not up to a zero byte, so the zeros inside the
               // page are checked too.
               EXPECT_EQ(std::string(n.setup.byData.begin(), n.setup.byData.end()), page4);
           }},
          {"save page 5",
           [&saved](CInfoServer& s) { s.SetupSave(5, 3, saved); },
           "SETUP_SAVE",
           {"page=5 len=3 sha256=039058c6f2c0cb49 saved"},
           WM_SERVER_SETUP_SAVED,
           nullptr},
          {"load what was saved",
           [](CInfoServer& s) { s.SetupLoad(5); },
           "SETUP_LOAD",
           {"page=5 length=3"},
           WM_SERVER_SETUP_DATA,
           [](const SeenNotice& n) {
               // These are the bytes of the save step before it, so this shows that the device
               // kept the page and not just that it confirmed it.
               EXPECT_EQ(n.setup.byData, (std::vector<BYTE>{1, 2, 3}));
           }},
          {"end",
           [](CInfoServer& s) { s.SetupEnd(); },
           "SETUP_END",
           {"closed"},
           WM_SERVER_SETUP_CLOSED,
           nullptr}}},
        {CONNECT_BACKUP,
         {{"copy 11:00-12:00",
           [](CInfoServer& s) {
               // The range lies inside the recording, and its end is the time that the last
               // progress report must carry. The next step makes no call of its own: it waits for
               // what this one set going.
               s.SetBackupTime(LocalTime(2024, 3, 1, 11, 0, 0), LocalTime(2024, 3, 1, 12, 0, 0));
           },
           "BACKUP_TIME",
           {"begin=2024-03-01T11:00:00 end=2024-03-01T12:00:00 reply=0"},
           WM_SERVER_BACKUP_REPLY,
           [](const SeenNotice& n) { EXPECT_EQ(n.lParam, 0); }},
          {"progress to the end",
           [](CInfoServer&) {},
           "BACKUP_PROGRESS",
           {"time=2024-03-01T12:00:00"},
           WM_SERVER_BACKUP_END,
           [](const SeenNotice& n) { EXPECT_EQ(n.lParam, SERVER_END_DATA); }},
          {"pause",
           [](CInfoServer& s) { s.SetBackupPause(1); },
           "BACKUP_PAUSE",
           {"pause=1"},
           0,
           nullptr},
          {"stop",
           [](CInfoServer& s) { s.SetBackupStop(); },
           "BACKUP_STOP",
           {"end=1"},
           WM_SERVER_BACKUP_END,
           [](const SeenNotice& n) { EXPECT_EQ(n.lParam, 1); }}}},
    };
    // One device serves the four modes in turn, and each connection is closed before the next
    // begins. The trace keeps growing across them, which the totals after the loop rely on.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rig rig(device, c.mode);
        ASSERT_TRUE(rig.LogIn());
        // The recorded range is awaited only in the two modes that play or copy recordings.
        if (c.mode == CONNECT_SEARCH || c.mode == CONNECT_BACKUP) {
            ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_REC_RANGE));
            const RECRANGE_DATA& r = rig.harness.Last(WM_SERVER_REC_RANGE)->range;
            // The year is held without its century: 2024 is 24.
            EXPECT_EQ(r.wBeginYear, 24);
            EXPECT_EQ(r.wBeginHour, 8);
            EXPECT_EQ(r.wEndHour, 12);
            EXPECT_EQ(r.wEndMinute, 0);
        }
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            // Counted before the call, so that an older notice of the same kind can't pass for the
            // answer. The backup's stop step needs this: WM_SERVER_BACKUP_END has already come
            // once, at the end of the data.
            const int before = step.notice != 0 ? rig.harness.Count(step.notice) : 0;
            step.call(rig.server);
            EXPECT_TRUE(TraceHas(device, step.name, step.parts));
            if (step.notice != 0) {
                // This one is an ASSERT because the check reads the last notice, which must exist.
                // A wrong trace line above is noted and the steps go on.
                ASSERT_TRUE(rig.harness.WaitFor(step.notice, before + 1));
                if (step.check) {
                    step.check(*rig.harness.Last(step.notice));
                }
            }
        }
        if (c.mode == CONNECT_BACKUP) {
            // Four reports, on the chosen range's axis.
            ASSERT_EQ(rig.harness.Count(WM_BACKUP_PROGRESS), 4);
            EXPECT_EQ(rig.harness.Last(WM_BACKUP_PROGRESS)->lParam,
                      LocalTime(2024, 3, 1, 12, 0, 0));
            // The wParam is the m_nIndex that Rig gave the record, not the slot.
            EXPECT_EQ(rig.harness.Last(WM_BACKUP_PROGRESS)->wParam, 17u);
        }
        rig.server.ServerCHClose();
        ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_CLOSED));
        // Gives a repeated WM_SERVER_CLOSED or a late WM_SERVER_DISCONNECTED time to show up. A
        // close that the program asked for must not look like a lost link.
        Spin(100);
        EXPECT_EQ(rig.harness.Count(WM_SERVER_CLOSED), 1);
        EXPECT_EQ(rig.harness.Messages().back(), WM_SERVER_CLOSED);
        EXPECT_EQ(rig.harness.Count(WM_SERVER_DISCONNECTED), 0);
    }
    // One for each of the four modes. This and the next two counts cover the whole trace, so a
    // message that the device ignored or found malformed in any mode fails the test here.
    EXPECT_EQ(device.CountTrace("ctl CH_CLOSE"), 4);
    EXPECT_EQ(device.CountTrace("ignored="), 0);
    EXPECT_EQ(device.CountTrace("MALFORMED"), 0);
}

TEST(ServocDevsim, DeviceReportsBecomeNotices) {
    Folder folder;
    const std::string script = folder.Write("script",
                                            "100 event 5 1\n"
                                            "200 address 10.0.0.7\n"
                                            "300 address relay.example\n"
                                            "400 event 16 0\n"
                                            "500 search-end 3\n");
    DevsimProcess device;
    ASSERT_TRUE(device.Start({"--account", kAccount, "--script", script}));
    Rig rig(device, CONNECT_SEARCH);
    ASSERT_TRUE(rig.LogIn());
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_SEARCH_END));
    // The list is exact. The script sends two addresses but one WM_SERVER_ADDRESS is expected, so
    // the second one must pass without a notice.
    EXPECT_EQ(rig.harness.Messages(),
              (std::vector<unsigned>{WM_SERVER_LOGIN_OK, WM_SERVER_REC_RANGE, WM_SERVER_EVENT,
                                     WM_SERVER_ADDRESS, WM_SERVER_EVENT, WM_SERVER_SEARCH_END}));
    const auto& seen = rig.harness.seen;
    // The script counts events from 1 and the notice from 0: "event 5 1" arrives as 4 with state
    // 1, and "event 16 0" as 15 with state 0.
    EXPECT_EQ(seen[2].lParam, ServerEventParam(4, 1));
    EXPECT_EQ(seen[4].lParam, ServerEventParam(15, 0));
    EXPECT_EQ(seen[5].lParam, 3);
    // A relay address that is not dotted IPv4 is passed over.
    EXPECT_EQ(rig.server.m_strSWRIP, QStringLiteral("10.0.0.7"));
    // Shows that the device did send the name, so the missing notice is the client's doing and not
    // a script line that failed to run.
    EXPECT_TRUE(TraceHas(device, "ADDRESS", {"relay=relay.example"}));
    // Nothing recorded: the range is all zero.
    const RECRANGE_DATA& r = rig.harness.Last(WM_SERVER_REC_RANGE)->range;
    EXPECT_EQ(r.wBeginYear + r.wEndYear + r.wBeginMonth + r.wEndMonth, 0);
    // Unlike ServerCHClose, which the device logs as reason=ch-close, this drops the connection,
    // and the device sees its peer go.
    rig.server.ServerClose();
    ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_CLOSED));
    EXPECT_TRUE(TraceHas(device, "CLOSE", {"reason=peer"}));
}

TEST(ServocDevsim, DropAndMuteLoseTheLinkAndEachConnectionClosesOnce) {
    struct Case {
        const char* name;
        const char* script;
        BYTE mode;
        bool driveChecks;  // the program's keep-alives, which go unanswered
        unsigned second;   // the notice after WM_SERVER_DISCONNECTED
    };
    // A lost live or search connection is followed by an offer to reconnect. A lost backup is
    // over, so it must go straight to WM_SERVER_CLOSED.
    const Case cases[] = {
        {"drop, live", "300 drop\n", CONNECT_LIVE, false, WM_SERVER_RECONNECT},
        {"mute, search", "0 mute 0\n", CONNECT_SEARCH, true, WM_SERVER_RECONNECT},
        {"drop, backup", "300 drop\n", CONNECT_BACKUP, false, WM_SERVER_CLOSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folder and device are made anew for each case, so trace counts start at zero. The folder
        // is declared first and so outlives the device that was given its script.
        Folder folder;
        DevsimProcess device;
        ASSERT_TRUE(
            device.Start({"--account", kAccount, "--script", folder.Write("script", c.script)}));
        Rig rig(device, c.mode);
        ASSERT_TRUE(rig.LogIn());
        // Marks where the login's notices end; what follows is compared on its own.
        const std::size_t from = rig.harness.seen.size();
        if (c.driveChecks) {
            // A keep-alive sent before the mute would be answered and would not count towards the
            // loss.
            ASSERT_TRUE(TraceHas(device, "MUTE", {"ms=0"}));  // the mute is in place
            // Up to four calls are made, but three muted lines are expected below, so the link has
            // to be given up without a fourth keep-alive reaching the device. The loop stops as
            // soon as the loss is reported.
            for (int i = 0; i < 4 && rig.harness.Count(WM_SERVER_DISCONNECTED) == 0; ++i) {
                rig.server.SendLiveCheck();
                Spin(100);
            }
            // The trace comes from another process and can lag behind the notices. Waiting for at
            // least three and then demanding exactly three catches both too few and too many.
            Spin(30000, [&] { return device.CountTrace(" muted") >= 3; });
            EXPECT_EQ(device.CountTrace(" muted"), 3);
        }
        ASSERT_TRUE(rig.harness.WaitFor(c.second));
        const auto all = rig.harness.Messages();
        EXPECT_EQ(std::vector<unsigned>(all.begin() + static_cast<long>(from), all.end()),
                  (std::vector<unsigned>{WM_SERVER_DISCONNECTED, c.second}));
        EXPECT_EQ(rig.server.m_byLogin, 0);
        if (c.second == WM_SERVER_CLOSED) {
            // The backup is closed without a call from the program; the wait would reveal a second
            // WM_SERVER_CLOSED. There is nothing to reconnect, so the rest is skipped.
            Spin(300);
            EXPECT_EQ(rig.harness.Count(WM_SERVER_CLOSED), 1);
            continue;
        }
        // Reconnect logs in again; the script has played, so the link holds.
        ASSERT_TRUE(rig.server.Reconnect());
        // The count is 2 because the harness still holds the first login's notice.
        ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_LOGIN_OK, 2));
        rig.server.SendLiveCheck();
        EXPECT_TRUE(TraceHas(device, "LIVE_CHECK", {"answered"}));
        EXPECT_EQ(device.CountTrace("ctl LOGIN account=admin"), 2);
        rig.server.ServerCHClose();
        ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_CLOSED));
        Spin(300);
        // The harness has seen both connections, so a count of one also means that the dropped one
        // gave no WM_SERVER_CLOSED of its own.
        EXPECT_EQ(rig.harness.Count(WM_SERVER_CLOSED), 1);
        EXPECT_EQ(rig.harness.Messages().back(), WM_SERVER_CLOSED);
        EXPECT_TRUE(TraceHas(device, "CLOSE", {"reason=ch-close"}));
    }
}

// A TCP relay between Servoc and devsim that keeps what the client sent.
class Relay {
public:
    // The port is left at 0 in the bind, so the system picks a free one and getsockname reads it
    // back. The socket is already listening when the thread starts, so a client may connect as
    // soon as the constructor returns.
    explicit Relay(int target) : m_target(target) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 8);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &size);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~Relay() {
        // The order matters: Run polls m_listen, so the thread must have ended before that socket
        // is closed. Its 50 ms poll timeout lets it see the flag soon even when nothing arrives.
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    int Port() const { return m_port; }
    std::string Sent() {
        // Run may be appending at this moment, so the text is copied under the lock. It holds the
        // bytes of all connections so far, one after another.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }

private:
    void Run() {
        // Belongs to the relay thread alone, so it needs no lock.
        std::vector<std::pair<int, int>> pairs;  // client, device
        while (!m_stop) {
            // Rebuilt each round to match pairs: the listener is entry 0, and pair i has its
            // client at 1 + 2 * i and its device at 2 + 2 * i. For the second pair that is 3 and
            // 4.
            std::vector<pollfd> fds = {{m_listen, POLLIN, 0}};
            for (const auto& [client, dev] : pairs) {
                fds.push_back({client, POLLIN, 0});
                fds.push_back({dev, POLLIN, 0});
            }
            // A timeout or an error leads back to the loop's test of m_stop.
            if (::poll(fds.data(), fds.size(), 50) <= 0) {
                continue;
            }
            if (fds[0].revents & POLLIN) {
                const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                const int dev = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(static_cast<std::uint16_t>(m_target));
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (client >= 0 && ::connect(dev, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                    pairs.emplace_back(client, dev);
                } else {
                    ::close(client);
                    ::close(dev);
                }
                // pairs may have grown by one, and fds has no entries for the newcomer. Skipping
                // the data this round loses nothing, since poll reports waiting bytes again next
                // time.
                continue;
            }
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                // A copy of the two descriptors, so they remain valid when the pair is erased
                // below.
                const auto [client, dev] = pairs[i];
                bool ended = false;
                for (const int side : {0, 1}) {
                    // poll reports POLLHUP and POLLERR without being asked. They are let through
                    // to recv, whose result of 0 or less then ends the pair.
                    if ((fds[1 + 2 * i + side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                        continue;
                    }
                    const int from = side == 0 ? client : dev;
                    const int to = side == 0 ? dev : client;
                    char buffer[8192];
                    const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        ended = true;
                        break;
                    }
                    // Only the client's side is kept. It is stored before it is sent on, so by the
                    // time the device reacts to a message, Sent already contains it.
                    if (side == 0) {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_sent.append(buffer, static_cast<std::size_t>(n));
                    }
                    ::send(to, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
                }
                // Closing both sockets passes one side's hang-up on to the other. After the erase
                // the later pairs no longer line up with fds, so the scan stops and they wait for
                // the next round.
                if (ended) {
                    ::close(client);
                    ::close(dev);
                    pairs.erase(pairs.begin() + static_cast<long>(i));
                    break;
                }
            }
        }
        for (const auto& [client, dev] : pairs) {
            ::close(client);
            ::close(dev);
        }
    }

    int m_target;
    int m_listen = -1;
    int m_port = 0;
    // Set by the thread that destroys the relay and read by Run, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    // Guarded by m_mutex.
    std::string m_sent;
};

TEST(ServocDevsim, PasswordNeverCrossesARelay) {
    // The literal is split because a hex escape takes every hex digit that follows: joined up, the
    // c of "cret" would become part of \xab. The two escaped bytes are one UTF-8 letter outside
    // ASCII, so the UTF-8 and UTF-16 forms differ by more than zero bytes.
    const std::string password =
        "Kx-Relay-9f3b7e-S\xc3\xab"
        "cret";
    DevsimProcess device;
    ASSERT_TRUE(device.Start({"--account", "admin:" + password + ":1"}));
    Relay relay(device.BasePort());
    // The wrong password has to stay hidden as well, since a refused login also sends something
    // derived from what was typed.
    for (const std::string& tried : {password, std::string("Wrong-4242-Pw")}) {
        Rig rig(device, CONNECT_SETUP, "admin", tried.c_str());
        // Replaces the device's own port that Rig filled in, so that the whole connection runs
        // through the relay.
        rig.server.m_nPort = relay.Port();
        ASSERT_TRUE(rig.Connect());
        // Waits for either outcome, so an unexpected one fails at once in the branch below instead
        // of running out the time.
        Spin(30000, [&] {
            return rig.harness.Count(WM_SERVER_LOGIN_OK) + rig.harness.Count(WM_SERVER_LOGIN_FAIL) >
                   0;
        });
        if (tried == password) {
            ASSERT_EQ(rig.harness.Count(WM_SERVER_LOGIN_OK), 1);
            // Puts some traffic after the login through the relay too, so the search below covers
            // more than the login itself.
            rig.server.SetupLoad(1);
            rig.server.SendLiveCheck();
            // An empty page gives no notice; the trace shows both went by.
            EXPECT_TRUE(TraceHas(device, "SETUP_LOAD", {"page=1 length=0"}));
            EXPECT_TRUE(TraceHas(device, "LIVE_CHECK", {"answered"}));
            EXPECT_EQ(rig.harness.Count(WM_SERVER_SETUP_DATA), 0);
            rig.server.ServerCHClose();
            ASSERT_TRUE(rig.harness.WaitFor(WM_SERVER_CLOSED));
        } else {
            ASSERT_EQ(rig.harness.Count(WM_SERVER_LOGIN_FAIL), 1);
            EXPECT_EQ(rig.harness.Last(WM_SERVER_LOGIN_FAIL)->lParam, SERVER_FAIL_ACCOUNT);
        }
    }
    EXPECT_TRUE(TraceHas(device, "LOGIN", {"ok"}));
    EXPECT_TRUE(TraceHas(device, "LOGIN", {"fail=1"}));

    const std::string sent = relay.Sent();
    // Without this the searches below would also pass on an empty recording.
    EXPECT_NE(sent.find("admin"), std::string::npos);  // the logins did pass the relay
    for (const std::string& pw : {password, std::string("Wrong-4242-Pw")}) {
        const QString q = QString::fromUtf8(pw.c_str());
        // The same password as UTF-16 in the machine's byte order, two bytes for each unit.
        const QByteArray utf16(reinterpret_cast<const char*>(q.utf16()), q.size() * 2);
        // Six characters are enough to fail, so a cut-off password is found too: "Kx-Rel" or
        // "Wrong-". In UTF-16 the same six take 12 bytes, which is the length used in the next
        // search. The hex form is searched for in full.
        EXPECT_EQ(sent.find(pw.substr(0, 6)), std::string::npos) << pw;
        EXPECT_EQ(sent.find(utf16.toStdString().substr(0, 12)), std::string::npos) << pw;
        EXPECT_EQ(sent.find(QByteArray::fromStdString(pw).toHex().toStdString()),
                  std::string::npos);
    }
    for (const auto& line : device.TraceLines()) {
        // The device knows the right password from its options, and its trace must not give it
        // away either. The first part of it is enough to look for.
        EXPECT_EQ(line.find("Kx-Relay"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace servoctest
