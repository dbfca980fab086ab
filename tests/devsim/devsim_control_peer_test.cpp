// One control connection as the device plays it, without sockets: bytes in,
// bytes and trace lines out. The client side here is built by hand from the
// document's layouts, not with the device's own encoder.
#include "support/control_client.h"
#include "tools/devsim/ControlCodec.h"
#include "tools/devsim/ControlPeer.h"
#include "tools/devsim/ControlReader.h"
#include "tools/devsim/Options.h"
#include "tools/devsim/SessionTable.h"
#include "tools/devsim/SetupPages.h"
#include "tools/devsim/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using devsim::Bytes;
using devsim::Nonce;
using kxtest::control::DeviceProof;
using kxtest::control::Frame;
using kxtest::control::Login;
using kxtest::control::Message;

// Two addresses are enough to show that a session number is admitted from the address that logged
// in and from no other.
constexpr std::uint32_t kHere = 0x7F000001;   // 127.0.0.1
constexpr std::uint32_t kThere = 0x7F000002;  // 127.0.0.2

// A nonce of one repeated byte lets expected bytes be written by hand and makes a leak into the
// trace easy to search for.
Nonce Filled(std::uint8_t v) {
    Nonce n{};
    n.fill(v);
    return n;
}

// A device with its trace in a file of its own, and a peer or two on it.
class Device {
public:
    // The session table reads m_options and not the parameter, which has been moved from by then.
    // That works only while m_options is declared before m_sessions, since members are initialised
    // in declaration order.
    explicit Device(devsim::ControlOptions options)
        : m_options(std::move(options)), m_sessions(!m_options.accounts.empty()) {
        char path[] = "/tmp/devsim-peer-trace-XXXXXX";
        // mkstemp creates the file and writes the unique name over the X's. Its descriptor is
        // closed at once because the trace opens the file by path.
        const int fd = ::mkstemp(path);
        if (fd >= 0) {
            ::close(fd);
        }
        m_path = path;
        m_trace.Open(m_path);
        // The context has to see later changes to the options: the login test switches busy after
        // construction and expects the next login to notice. The 4 is the number of cameras, which
        // is why channel 5 is ignored further down and why default names stop at CH4.
        m_context = std::make_unique<devsim::ControlContext>(
            devsim::ControlContext{m_options, m_pages, m_sessions, m_trace, 4});
    }
    ~Device() { std::remove(m_path.c_str()); }

    std::unique_ptr<devsim::ControlPeer> Peer(std::uint32_t address = kHere,
                                              std::int64_t nowMs = 0) {
        // Peers are numbered from 1 in order of creation, the sess= value in the trace. A
        // logged-in peer gives its number back to this device's session table when destroyed, so a
        // peer must not outlive its Device; the tests declare the device first. The nonce is fixed
        // at D0 so that Login can be built to match.
        return std::make_unique<devsim::ControlPeer>(*m_context, ++m_count, address, Filled(0xD0),
                                                     nowMs);
    }

    std::vector<std::string> Trace() const {
        // The file is read afresh on each call, so the tests depend on a trace line having reached
        // the file by the time the peer's call returns.
        std::ifstream in(m_path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    std::string LastTrace() const {
        const auto lines = Trace();
        return lines.empty() ? std::string() : lines.back();
    }

    devsim::ControlOptions& Options() { return m_options; }
    devsim::SetupPages& Pages() { return m_pages; }
    devsim::SessionTable& Sessions() { return m_sessions; }

private:
    // The order of these members matters. m_sessions is initialised from m_options, and m_context,
    // made from the four members at the top, is declared after them and so destroyed before them.
    devsim::ControlOptions m_options;
    devsim::SetupPages m_pages;
    devsim::SessionTable m_sessions;
    devsim::Trace m_trace;
    std::string m_path;
    std::unique_ptr<devsim::ControlContext> m_context;
    std::uint64_t m_count = 0;
};

// Takes the frames the peer has queued (a client's reading, by hand).
std::vector<Message> Drain(devsim::ControlPeer& peer) {
    std::vector<Message> frames;
    Bytes& b = peer.Output();
    std::size_t at = 0;
    constexpr std::size_t kHeader = kxtest::control::kHeaderSize;
    while (b.size() - at >= kHeader) {
        const kxtest::control::Header h = kxtest::control::ReadHeader(b.data() + at);
        frames.push_back({h.type, h.id,
                          Bytes(b.begin() + static_cast<long>(at + kHeader),
                                b.begin() + static_cast<long>(at + kHeader + h.length))});
        at += kHeader + h.length;
    }
    // The frames must fill the output exactly. Stray bytes or an unfinished header at the end fail
    // here.
    EXPECT_EQ(at, b.size());
    // Output() is the peer's own buffer, so clearing it is what marks the frames as read. Without
    // this the next Drain would return them again.
    b.clear();
    return frames;
}

// Time is a plain argument in milliseconds and no test waits on a real clock, so limits can be
// checked to the millisecond.
void Feed(devsim::ControlPeer& peer, const Bytes& bytes, std::int64_t nowMs = 0) {
    peer.OnBytes(bytes.data(), bytes.size(), nowMs);
}

// The two accounts differ in their right, 1 and 2. The recording from 08:00 to 12:00 on 2024-03-01
// is what the search and backup requests below are measured against.
devsim::ControlOptions WithAccounts() {
    devsim::ControlOptions o;
    o.accounts = {{"admin", "s3cret", 1}, {"guest", "visitor", 2}};
    o.recFirst = devsim::ControlTime(2024, 3, 1, 8, 0, 0);
    o.recLast = devsim::ControlTime(2024, 3, 1, 12, 0, 0);
    return o;
}

// A logged-in peer in the given mode, its HELLO, LOGIN_OK and REC_RANGE taken.
std::unique_ptr<devsim::ControlPeer> LoggedIn(Device& device, int mode,
                                              std::uint32_t address = kHere) {
    auto peer = device.Peer(address);
    Drain(*peer);
    // The D0 nonce has to be the one Device::Peer hands to the peer, or the login proof would not
    // match. HELLO is drained before this and the login answers after it, so callers start with an
    // empty output.
    Feed(*peer, Login(1, 1, mode, Filled(0xD0), Filled(0xC0), "admin", "s3cret"));
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(peer->LoggedIn());
    Drain(*peer);
    return peer;
}

TEST(DevsimControlPeerTest, LoginAnswersInTheDocumentsOrderOfChecks) {
    struct Case {
        const char* name;
        bool busy;
        int maxSessions;
        int version;
        const char* account;
        const char* password;
        int mode;
        unsigned fail;  // 0: LOGIN_OK
        const char* trace;
    };
    // Rows with two faults at once fix the order of checks: version (8), then busy (4), then
    // account and password (1), then the user limit (2). For example, busy with version 2 gives 8,
    // and a bad password with the table full gives 1. An unknown account gets the same code as a
    // wrong password. A version refusal traces neither account nor mode.
    const Case cases[] = {
        {"right", false, 4, 1, "admin", "s3cret", 1, 0,
         "ctl LOGIN account=admin mode=1 ok conn=2 right=1 sess=2"},
        {"guest", false, 4, 1, "guest", "visitor", 5, 0,
         "ctl LOGIN account=guest mode=5 ok conn=2 right=2 sess=2"},
        {"wrong password", false, 4, 1, "admin", "s3cret!", 1, 1,
         "ctl LOGIN account=admin mode=1 fail=1 sess=2"},
        {"another account's password", false, 4, 1, "guest", "s3cret", 1, 1,
         "ctl LOGIN account=guest mode=1 fail=1 sess=2"},
        {"unknown account", false, 4, 1, "root", "", 1, 1,
         "ctl LOGIN account=root mode=1 fail=1 sess=2"},
        {"user limit", false, 1, 1, "admin", "s3cret", 1, 2,
         "ctl LOGIN account=admin mode=1 fail=2 sess=2"},
        {"busy", true, 4, 1, "admin", "s3cret", 1, 4,
         "ctl LOGIN account=admin mode=1 fail=4 sess=2"},
        {"busy before a wrong password", true, 4, 1, "admin", "nope", 1, 4,
         "ctl LOGIN account=admin mode=1 fail=4 sess=2"},
        {"version", true, 4, 2, "admin", "s3cret", 1, 8, "ctl LOGIN version=2 fail=8 sess=2"},
        {"wrong password before the user limit", false, 1, 1, "admin", "x", 1, 1,
         "ctl LOGIN account=admin mode=1 fail=1 sess=2"},
    };
    for (const Case& c : cases) {
        devsim::ControlOptions o = WithAccounts();
        o.busy = c.busy;
        o.maxSessions = c.maxSessions;
        Device device(o);
        // One session is already in, from elsewhere.
        device.Options().busy = false;
        // This session stays open for the whole row. It takes number 1, which is why the next
        // login gets conn=2, and with maxSessions at 1 it fills the table. Busy is off while it
        // logs in, as it would be refused otherwise.
        auto first = LoggedIn(device, 1, kThere);
        device.Options().busy = c.busy;

        auto peer = device.Peer();
        const auto hello = Drain(*peer);
        ASSERT_EQ(hello.size(), 1u) << c.name;
        EXPECT_EQ(hello[0].type, 0x0001u);
        // The nonce is the last 16 bytes of HELLO, after four bytes of other fields.
        EXPECT_EQ(Bytes(hello[0].payload.begin() + 4, hello[0].payload.end()), Bytes(16, 0xD0));
        Feed(*peer, Login(9, c.version, c.mode, Filled(0xD0), Filled(0xC0), c.account, c.password));
        const auto answer = Drain(*peer);
        ASSERT_FALSE(answer.empty()) << c.name;
        EXPECT_EQ(answer[0].id, 9u) << c.name;
        EXPECT_EQ(device.LastTrace(), c.trace) << c.name;
        if (c.fail != 0) {
            ASSERT_EQ(answer.size(), 1u) << c.name;
            EXPECT_EQ(answer[0].type, 0x0004u) << c.name;
            // The code is two bytes, low byte first. A refused login also closes the connection
            // and takes no number, so the count below stays at the one session already in.
            EXPECT_EQ(answer[0].payload, (Bytes{static_cast<std::uint8_t>(c.fail), 0})) << c.name;
            EXPECT_TRUE(peer->Closing()) << c.name;
            EXPECT_FALSE(peer->LoggedIn()) << c.name;
            EXPECT_EQ(device.Sessions().Count(), 1u) << c.name;
            continue;
        }
        ASSERT_EQ(answer[0].type, 0x0003u) << c.name;
        const Bytes& p = answer[0].payload;
        // The device proves it knows the password too.
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 32),
                  DeviceProof(c.password, Filled(0xC0), Filled(0xD0)))
            << c.name;
        EXPECT_EQ(p[34], std::string(c.account) == "admin" ? 1 : 2) << c.name;
        EXPECT_EQ(p[35], 2) << c.name;  // the first session holds number 1
        EXPECT_EQ(peer->ConnectionNumber(), 2);
        EXPECT_TRUE(device.Sessions().Admits(2, kHere));
        EXPECT_FALSE(device.Sessions().Admits(2, kThere));
        EXPECT_FALSE(peer->Closing());
        // No password or proof ever reaches the trace.
        for (const auto& line : device.Trace()) {
            // Only successful rows get here. That matters for the row with an empty password,
            // which would be found in every line. The search for "c0c0" would catch the client's
            // nonce printed in hex.
            EXPECT_EQ(line.find(c.password), std::string::npos) << line;
            EXPECT_EQ(line.find("c0c0"), std::string::npos) << line;
        }
    }
}

TEST(DevsimControlPeerTest, LoginOkCarriesTheOptionsAndRecRangeFollowsInModesTwoAndThree) {
    devsim::ControlOptions o = WithAccounts();
    o.model = 0x8003;
    o.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    o.names = {{2, "Gate"}, {16, "\xec\xa3\xbc"}};
    o.quad = 1;
    o.nameKind = 0;
    o.ipType = 1;
    o.caps = 0x21;
    o.webPort = 8080;
    o.webFlag = 3;
    o.relayAddress = "10.1.2.3";
    Device device(o);
    // The peers are kept so that all five sessions are open together and none gets a number freed
    // by another.
    std::vector<std::unique_ptr<devsim::ControlPeer>> peers;
    for (int mode = 1; mode <= 5; ++mode) {
        peers.push_back(device.Peer());
        devsim::ControlPeer* peer = peers.back().get();
        Drain(*peer);
        Feed(*peer, Login(3, 1, mode, Filled(0xD0), Filled(0xC0), "admin", "s3cret"));
        const auto out = Drain(*peer);
        const bool range = mode == 2 || mode == 3;
        ASSERT_EQ(out.size(), range ? 2u : 1u) << mode;
        const Bytes& p = out[0].payload;
        // From byte 32: the model low byte first (0x8003 as 03 80), the account's right, the
        // connection number, quad, name kind, address type, caps, the port (8080 is 0x1F90, sent
        // as 90 1F), the web flag and the MAC. The connection number is written as `mode` only
        // because the peers log in one per mode, 1 to 5, and so draw the same numbers.
        EXPECT_EQ(Bytes(p.begin() + 32, p.begin() + 49),
                  (Bytes{0x03, 0x80, 1, static_cast<std::uint8_t>(mode), 1, 0, 1, 0x21, 0x90, 0x1F,
                         3, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}))
            << mode;
        // Relay address, then 16 names: channels up to 4 have defaults.
        Bytes rest = {8, '1', '0', '.', '1', '.', '2', '.', '3', 3, 'C', 'H', '1',
                      4, 'G', 'a', 't', 'e', 3,   'C', 'H', '3', 3, 'C', 'H', '4'};
        // Channels 5 to 15 have neither a camera nor a configured name, so each is a single zero
        // length. Channel 16 has no camera either, but its configured name is still sent.
        rest.insert(rest.end(), 11, 0);
        rest.insert(rest.end(), {3, 0xec, 0xa3, 0xbc});
        rest.push_back(4);  // the channel count
        EXPECT_EQ(Bytes(p.begin() + 49, p.end()), rest) << mode;
        if (range) {
            EXPECT_EQ(out[1].type, 0x0280u);
            // Id 0 because no request asked for this frame. The payload is two times of seven
            // bytes each: the year low byte first (e8 07 is 2024), then month, day, hour, minute
            // and second.
            EXPECT_EQ(out[1].id, 0u);
            EXPECT_EQ(out[1].payload,
                      (Bytes{0xe8, 0x07, 3, 1, 8, 0, 0, 0xe8, 0x07, 3, 1, 12, 0, 0}));
        }
    }
    // Each session holds its own number until it goes.
    EXPECT_EQ(device.Sessions().Count(), 5u);
    // Destroying the mode 2 peer, without closing it first, has to free its number 2. The others
    // keep theirs and are not renumbered.
    peers.erase(peers.begin() + 1);
    EXPECT_EQ(device.Sessions().Count(), 4u);
    EXPECT_FALSE(device.Sessions().Admits(2, kHere));
    EXPECT_TRUE(device.Sessions().Admits(3, kHere));
}

TEST(DevsimControlPeerTest, OrderFramesAndLayoutsCloseTheConnection) {
    struct Case {
        const char* name;
        std::vector<Bytes> input;
        const char* trace;
        bool closes;
        std::size_t answers;  // frames after HELLO
    };
    const Bytes login = Login(1, 1, 1, Filled(0xD0), Filled(0xC0), "admin", "s3cret");
    // Broken framing, a bad payload and a second login close the connection; unknown types, the
    // wrong mode, an absent camera and requests before login are traced and otherwise ignored. The
    // length row sends a header alone, ending in 01 00 01 00, which is 65,537 low byte first, and
    // is refused without waiting for a payload. In the relay row the length is right and the value
    // 9 is what makes it malformed. Where login succeeded, the one answer counted is LOGIN_OK.
    const Case cases[] = {
        {"second login", {login, login}, "ctl OUT_OF_ORDER name=LOGIN id=1 sess=1", true, 1},
        {"bad magic",
         {Bytes{'Q', 'D', 'V', 'R', 0, 0x11, 12, 0, 0x30, 0x11, 0x80, 5}},
         "ctl BAD_FRAME reason=magic sess=1",
         true,
         0},
        {"announced 65,537 bytes",
         {Bytes{0x53, 0x56, 1, 0, 5, 0, 1, 0, 1, 0, 1, 0}},
         "ctl BAD_FRAME reason=length sess=1",
         true,
         0},
        {"malformed relay",
         {login, Frame(0x0103, 5, {9, 0})},
         "ctl MALFORMED name=RELAY id=5 length=2 sess=1",
         true,
         1},
        {"malformed login",
         {Frame(0x0002, 1, {1, 1, 0})},
         "ctl MALFORMED name=LOGIN id=1 length=3 sess=1",
         true,
         0},
        {"request before login",
         {Frame(0x0103, 5, {2, 1})},
         "ctl RELAY id=5 relay=2 state=off ignored=before-login sess=1",
         false,
         0},
        {"unknown type",
         {login, Frame(0x0999, 7, {1, 2, 3})},
         "ctl IGNORED type=0x0999 length=3 sess=1",
         false,
         1},
        {"a device's own type",
         {login, Frame(0x0006, 7, {})},
         "ctl IGNORED type=0x0006 name=LIVE_ANSWER length=0 sess=1",
         false,
         1},
        {"search in live mode",
         {login, Frame(0x0201, 8, {0xe8, 0x07, 3, 1, 9, 0, 0})},
         "ctl SEARCH_TIME id=8 start=2024-03-01T09:00:00 ignored=mode sess=1",
         false,
         1},
        {"camera that is not there",
         {login, Frame(0x0105, 8, {1, 0, 5, 0, 1, 2, 3, 4})},
         "ctl CAM_CTRL id=8 ch=5 pressed=1 keys=01020304 ignored=channel sess=1",
         false,
         1},
    };
    for (const Case& c : cases) {
        Device device(WithAccounts());
        auto peer = device.Peer();
        Drain(*peer);
        for (const Bytes& b : c.input) {
            Feed(*peer, b);
        }
        // Checked before Ended, which adds a CLOSE line of its own and would hide this one.
        EXPECT_EQ(device.LastTrace(), c.trace) << c.name;
        EXPECT_EQ(peer->Closing(), c.closes) << c.name;
        EXPECT_EQ(Drain(*peer).size(), c.answers) << c.name;
        if (c.closes) {
            // A closing peer reads nothing more and has given its number back.
            EXPECT_EQ(device.Sessions().Count(), 0u) << c.name;
            // A well-formed keep-alive, so the lack of an answer can only come from the peer being
            // closed.
            Feed(*peer, Frame(0x0005, 3, {}));
            EXPECT_TRUE(Drain(*peer).empty()) << c.name;
        }
        peer->Ended("peer");
        EXPECT_EQ(device.LastTrace(), "ctl CLOSE reason=peer sess=1") << c.name;
    }
}

TEST(DevsimControlPeerTest, RequestsOfEachModeAreAnswered) {
    struct Step {
        Bytes request;
        std::vector<Bytes> answers;  // whole frames
        const char* trace;
    };
    struct Case {
        const char* name;
        int mode;
        std::vector<Step> steps;
    };
    const Bytes block3 = {0xaa, 0xbb, 0xcc};
    // Steps run in order on one peer and build on each other. In search, the pause set by id 11 is
    // still reported in the answer to the speed change of id 12, where 04 02 reads as 0x0204. A
    // search from 12:00:00, the last recorded second, is ready, while 12:00:01 ends with code 4.
    // In setup, page 5 is saved and then loads back the same bytes. In backup, a begin after the
    // end is refused with 1, while a range on the next day is accepted with 0 and then ended at
    // once with code 4.
    const Case cases[] = {
        {"live view",
         1,
         {{Frame(0x0005, 2, {}), {Frame(0x0006, 2, {})}, "ctl LIVE_CHECK id=2 answered sess=1"},
          {Frame(0x0101, 4, {1, 0}), {}, "ctl AUDIO_CMD id=4 talk=on sess=1"},
          {Frame(0x0103, 5, {2, 1}), {}, "ctl RELAY id=5 relay=2 state=off sess=1"},
          {Frame(0x0104, 6, {3, 0, 2, 2, 8, 0x10, 0x10, 0, 0, 0xfd, 0xff, 0x3f}),
           {},
           "ctl PTZ id=6 ch=3 block=030002020810100000fdff3f sess=1"},
          {Frame(0x0106, 8, {2, 12, 6}), {}, "ctl OSD_CTRL id=8 index=2 keys=0c06 sess=1"},
          {Frame(0x0107, 9, {3, 0, 1, 2, 15, 3}),
           {},
           "ctl VIDEO_CTRL id=9 ch=3 codec=1 resolution=2 rate=15 bitrate=3 sess=1"},
          {Frame(0x0007, 3, {}), {Frame(0x0008, 3, {})}, "ctl CH_CLOSE id=3 closed sess=1"}}},
        {"search",
         2,
         {{Frame(0x0201, 10, {0xe8, 0x07, 3, 1, 12, 0, 0}),
           {Frame(0x0281, 10, {})},
           "ctl SEARCH_TIME id=10 start=2024-03-01T12:00:00 ready sess=1"},
          {Frame(0x0202, 11, {1, 0}),
           {Frame(0x0282, 11, {1, 0, 0, 0})},
           "ctl SEARCH_PAUSE id=11 pause=1 paused=1 speed=0x0000 sess=1"},
          {Frame(0x0203, 12, {4, 2}),
           {Frame(0x0282, 12, {1, 0, 4, 2})},
           "ctl SEARCH_SPEED id=12 speed=0x0204 paused=1 sess=1"},
          {Frame(0x0204, 13, {}),
           {Frame(0x0283, 13, {1, 0})},
           "ctl SEARCH_STOP id=13 end=1 sess=1"},
          {Frame(0x0201, 14, {0xe8, 0x07, 3, 1, 12, 0, 1}),
           {Frame(0x0283, 14, {4, 0})},
           "ctl SEARCH_TIME id=14 start=2024-03-01T12:00:01 end=4 sess=1"}}},
        {"setup",
         4,
         {{Frame(0x0301, 14, {4, 0}),
           {Frame(0x0381, 14, {4, 0, 3, 0, 0xaa, 0xbb, 0xcc})},
           "ctl SETUP_LOAD id=14 page=4 length=3 sess=1"},
          {Frame(0x0301, 15, {7, 0}),
           {Frame(0x0381, 15, {7, 0, 0, 0})},
           "ctl SETUP_LOAD id=15 page=7 length=0 sess=1"},
          {Frame(0x0302, 19, {5, 0, 3, 0, 1, 2, 3}),
           {Frame(0x0382, 19, {5, 0})},
           // sha256 of 01 02 03, first 8 bytes
           "ctl SETUP_SAVE id=19 page=5 len=3 sha256=039058c6f2c0cb49 saved sess=1"},
          {Frame(0x0301, 20, {5, 0}),
           {Frame(0x0381, 20, {5, 0, 3, 0, 1, 2, 3})},
           "ctl SETUP_LOAD id=20 page=5 length=3 sess=1"},
          {Frame(0x0303, 21, {}), {Frame(0x0383, 21, {})}, "ctl SETUP_END id=21 closed sess=1"}}},
        {"backup, refused and outside the recording",
         3,
         {{Frame(0x0401, 16, {0xe8, 0x07, 3, 1, 9, 0, 0, 0xe8, 0x07, 3, 1, 8, 0, 0}),
           {Frame(0x0481, 16, {1, 0})},
           "ctl BACKUP_TIME id=16 begin=2024-03-01T09:00:00 end=2024-03-01T08:00:00 reply=1 "
           "sess=1"},
          {Frame(0x0401, 17, {0xe8, 0x07, 3, 2, 9, 0, 0, 0xe8, 0x07, 3, 2, 10, 0, 0}),
           {Frame(0x0481, 17, {0, 0}), Frame(0x0483, 0, {4, 0})},
           "ctl BACKUP_TIME id=17 begin=2024-03-02T09:00:00 end=2024-03-02T10:00:00 reply=0 end=4 "
           "sess=1"},
          {Frame(0x0403, 18, {}),
           {Frame(0x0483, 18, {1, 0})},
           "ctl BACKUP_STOP id=18 end=1 sess=1"},
          {Frame(0x0301, 19, {4, 0}), {}, "ctl SETUP_LOAD id=19 page=4 ignored=mode sess=1"}}},
    };
    for (const Case& c : cases) {
        Device device(WithAccounts());
        // Page 4 is the only page filled in advance, so loading page 7 in the setup case shows the
        // answer for a page that has no block: length 0, not an error.
        device.Pages().Put(4, block3);
        auto peer = LoggedIn(device, c.mode);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            Feed(*peer, s.request);
            // The answers are compared as raw bytes in one piece, so frame headers and the order
            // of frames are checked as well as payloads.
            Bytes expected;
            for (const Bytes& a : s.answers) {
                expected.insert(expected.end(), a.begin(), a.end());
            }
            EXPECT_EQ(peer->Output(), expected) << c.name << ", step " << i;
            // The peer appends to this buffer, so it has to be emptied before the next step is
            // compared.
            peer->Output().clear();
            EXPECT_EQ(device.LastTrace(), s.trace) << c.name << ", step " << i;
        }
    }
}

TEST(DevsimControlPeerTest, BackupReportsProgressPausesAndEnds) {
    Device device(WithAccounts());
    auto peer = LoggedIn(device, 3);
    // 07:00-09:00 asked, 08:00-12:00 recorded: the copy runs 08:00-09:00.
    Feed(*peer, Frame(0x0401, 16, {0xe8, 0x07, 3, 1, 7, 0, 0, 0xe8, 0x07, 3, 1, 9, 0, 0}), 1000);
    ASSERT_EQ(Drain(*peer).size(), 1u);  // BACKUP_REPLY 0
    // The copy started at 1000 and moves once per 100 ms, so nothing is due at 1099. The step at
    // 1100 reports 08:15, a quarter of the hour being copied.
    peer->Tick(1099);
    EXPECT_TRUE(Drain(*peer).empty());
    peer->Tick(1100);
    auto out = Drain(*peer);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, 0x0482u);
    EXPECT_EQ(out[0].payload, (Bytes{0xe8, 0x07, 3, 1, 8, 15, 0}));
    // Paused: no progress however long; resumed: on again a step later.
    Feed(*peer, Frame(0x0402, 17, {1, 0}), 1150);
    // Almost four seconds pass while paused, enough for the whole copy at normal pace, and still
    // nothing may be sent.
    peer->Tick(5000);
    EXPECT_TRUE(Drain(*peer).empty());
    Feed(*peer, Frame(0x0402, 18, {0, 0}), 5000);
    // The pace restarts from the resume at 5000, with no catching up for the pause. Three ticks
    // bring 08:30, 08:45 and 09:00, and the last also brings the end frame with code 2, hence four
    // frames.
    for (std::int64_t t = 5100; t <= 5300; t += 100) {
        peer->Tick(t);
    }
    out = Drain(*peer);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].payload, (Bytes{0xe8, 0x07, 3, 1, 9, 0, 0}));
    EXPECT_EQ(out[3].type, 0x0483u);
    EXPECT_EQ(out[3].payload, (Bytes{2, 0}));
    EXPECT_EQ(device.LastTrace(), "ctl BACKUP_END code=2 sess=1");
    // Once the end has been sent the copy is over, and later ticks add nothing.
    peer->Tick(9000);
    EXPECT_TRUE(Drain(*peer).empty());
}

TEST(DevsimControlPeerTest, KeepAliveMuteIdleLimitsAndScriptActions) {
    devsim::ControlOptions o = WithAccounts();
    o.idleMs = 1000;
    Device device(o);
    auto peer = LoggedIn(device, 2);
    // Muted from 0 for 500 ms, with the end not included: the keep-alive at 100 is traced but gets
    // no answer, and the one at exactly 500 is answered.
    peer->Mute(0, 500);
    Feed(*peer, Frame(0x0005, 2, {}), 100);
    EXPECT_TRUE(Drain(*peer).empty());
    EXPECT_EQ(device.LastTrace(), "ctl LIVE_CHECK id=2 muted sess=1");
    Feed(*peer, Frame(0x0005, 3, {}), 500);
    EXPECT_EQ(Drain(*peer).size(), 1u);

    peer->SendEvent(5, true);
    peer->SendAddress("host name");
    peer->SendSearchEnd(3);
    peer->SendBackupEnd(3);  // not in backup mode: nothing
    const auto out = Drain(*peer);
    ASSERT_EQ(out.size(), 3u);
    // The event's channel counts from 0 on the wire, so channel 5 leaves as 4. It is sent although
    // this device has only four cameras.
    EXPECT_EQ(out[0].payload, (Bytes{4, 1}));
    EXPECT_EQ(out[1].payload, (Bytes{9, 'h', 'o', 's', 't', ' ', 'n', 'a', 'm', 'e'}));
    EXPECT_EQ(out[2].payload, (Bytes{3, 0}));
    // The address is the second line from the end because the search end wrote one line after it
    // and the refused backup end wrote none. The space is traced as %20, which keeps each trace
    // field free of spaces.
    EXPECT_EQ(device.Trace()[device.Trace().size() - 2], "ctl ADDRESS relay=host%20name sess=1");

    // A session quiet for the idle limit is ended; so is a connection
    // that never logs in.
    peer->Tick(1499);
    EXPECT_FALSE(peer->Closing());
    // The last bytes arrived at 500, so with a limit of 1000 the session ends at exactly 1500 and
    // not at 1499. Ending it also gives its number back.
    peer->Tick(1500);
    EXPECT_TRUE(peer->Closing());
    EXPECT_EQ(device.LastTrace(), "ctl TIMEOUT idle=1000 sess=1");
    EXPECT_EQ(device.Sessions().Count(), 0u);
    // With no bytes received, the limit counts from the time the peer was created, here 2000, so
    // it closes at 3000.
    auto quiet = device.Peer(kHere, 2000);
    quiet->Tick(2999);
    EXPECT_FALSE(quiet->Closing());
    quiet->Tick(3000);
    EXPECT_TRUE(quiet->Closing());

    auto dropped = LoggedIn(device, 1);
    // Drop has to release the session number straight away, while the peer object still exists,
    // and leaves "drop" as the reason to close with.
    dropped->Drop();
    EXPECT_TRUE(dropped->Closing());
    EXPECT_EQ(dropped->CloseReason(), "drop");
    EXPECT_EQ(device.Sessions().Count(), 0u);
}

TEST(DevsimControlPeerTest, SilentDeviceSendsHelloAndNothingMore) {
    devsim::ControlOptions o = WithAccounts();
    o.silent = true;
    Device device(o);
    auto peer = device.Peer();
    EXPECT_EQ(Drain(*peer).size(), 1u);
    // The login is a correct one, so its lack of an answer can only be due to the silent option.
    // The keep-alive after it is still read and traced, marked as unanswered.
    Feed(*peer, Login(1, 1, 1, Filled(0xD0), Filled(0xC0), "admin", "s3cret"));
    Feed(*peer, Frame(0x0005, 2, {}));
    EXPECT_TRUE(Drain(*peer).empty());
    EXPECT_EQ(device.LastTrace(), "ctl LIVE_CHECK type=0x0005 id=2 unanswered sess=1");
    peer->Tick(60000);  // it has sent LOGIN: no idle limit while it waits
    EXPECT_FALSE(peer->Closing());
}

TEST(DevsimControlPeerTest, SplitAndJoinedFramesGiveTheSameAnswers) {
    Device device(WithAccounts());
    // One buffer holds a login and four keep-alives with ids 2 to 5. The first peer gets it in a
    // single call and must work through every frame in it; the second gets it byte by byte and
    // must hold each part until its frame is whole.
    Bytes all = Login(1, 1, 1, Filled(0xD0), Filled(0xC0), "admin", "s3cret");
    for (unsigned id = 2; id < 6; ++id) {
        const Bytes check = Frame(0x0005, id, {});
        all.insert(all.end(), check.begin(), check.end());
    }
    auto whole = device.Peer();
    Drain(*whole);
    Feed(*whole, all);
    auto split = device.Peer();
    Drain(*split);
    for (const std::uint8_t b : all) {
        split->OnBytes(&b, 1, 0);
    }
    const auto a = Drain(*whole);
    const auto b = Drain(*split);
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 5u);
    // Starts at 1 because index 0 is LOGIN_OK, so answer 1 belongs to id 2. The two login answers
    // are not compared with each other: both sessions are open at once and carry different
    // connection numbers.
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(a[i].type, 0x0006u);
        EXPECT_EQ(a[i].id, i + 1);
        EXPECT_EQ(b[i].id, i + 1);
    }
}

}  // namespace
