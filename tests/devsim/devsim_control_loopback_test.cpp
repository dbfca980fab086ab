// The devsim program's control port on loopback, driven by a small client
// written here from the protocol document (not the Servoc library): logins,
// keep-alives, the script, bad input, and video that needs a logged-in
// session.
#include "livewnd/devsim_process.h"
#include "support/control_client.h"

#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using kxtest::control::Bytes;
using kxtest::control::DeviceProof;
using kxtest::control::Frame;
using kxtest::control::Message;
using streamtest::DevsimProcess;

// A blocking TCP client with time limits on every read.
class RawClient {
public:
    // Runs on every way out of a test, including a failed ASSERT, so no connection outlives the
    // object that opened it. Close resets m_fd to -1, which makes a second call harmless.
    ~RawClient() { Close(); }

    bool Connect(int port) {
        // Overwrites m_fd without closing an earlier socket, so connect each object once. If the
        // connect fails, the new descriptor stays in m_fd for Close.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    void Close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    void Send(const Bytes& bytes) {
        // MSG_NOSIGNAL turns a write to a connection the device has already closed into a failed
        // assertion instead of a SIGPIPE that would kill the whole test program. A failed ASSERT
        // here leaves only Send; the calling test goes on.
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Up to n bytes within ms; fewer at the end of the stream or the time.
    Bytes Read(std::size_t n, int ms) {
        Bytes out;
        // One deadline covers the whole read. The time left is worked out anew before each poll,
        // so bytes that trickle in cannot stretch the limit.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  until - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{m_fd, POLLIN, 0};
            // Running out of time leaves m_ended false; only recv sets it. That is how callers
            // tell a silent device from one that has closed the connection.
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
                break;
            }
            std::uint8_t buffer[4096];
            // Never asks for more than is still missing, so bytes of the following message stay in
            // the socket for the next call.
            const ssize_t got = ::recv(m_fd, buffer, std::min(sizeof buffer, n - out.size()), 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as the end of the connection.
            if (got <= 0) {
                m_ended = true;
                break;
            }
            out.insert(out.end(), buffer, buffer + got);
        }
        return out;
    }
    // Reads the fixed-size header first, then as many payload bytes as it announces. Each of the
    // two reads gets the full ms, so a call can take twice that. Returns nothing if the header
    // does not arrive whole; a payload cut off by the end or the time comes back short.
    std::optional<Message> ReadMessage(int ms = 30000) {
        const Bytes h = Read(kxtest::control::kHeaderSize, ms);
        if (h.size() < kxtest::control::kHeaderSize) {
            return std::nullopt;
        }
        EXPECT_EQ(h[0], 0x53);
        EXPECT_EQ(h[2], 1);
        const kxtest::control::Header header = kxtest::control::ReadHeader(h.data());
        Message m;
        m.type = header.type;
        m.id = header.id;
        m.payload = Read(header.length, ms);
        return m;
    }
    // True when the device ends the connection within ms.
    bool EndsWithin(int ms) {
        // Pending data has to be read away before recv can report the end, so whatever is still
        // queued is thrown away. Read every message the test cares about before calling this.
        // Reads are cut into 50 ms slices so the deadline is checked often.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_ended && std::chrono::steady_clock::now() < until) {
            Read(1 << 16, 50);
        }
        return m_ended;
    }
    int Fd() const { return m_fd; }
    bool Ended() const { return m_ended; }

private:
    int m_fd = -1;
    bool m_ended = false;
};

// Both nonces are kept so that a test can work out the expected device proof itself. The answer is
// empty when none came.
struct LoginResult {
    Message hello;
    std::optional<Message> answer;
    Bytes deviceNonce;
    Bytes clientNonce;
};

// The device speaks first: its hello carries the nonce that the login needs. The answer is handed
// back unjudged, 0x0003 for a session or 0x0004 for a refusal, so one helper serves both good and
// bad logins.
LoginResult LogIn(RawClient& c, const std::string& account, const std::string& password, int mode,
                  int version = 1) {
    LoginResult r;
    auto hello = c.ReadMessage();
    EXPECT_TRUE(hello.has_value());
    if (!hello) {
        // The answer is still empty here, so the caller's ASSERT on it stops the test.
        return r;
    }
    r.hello = *hello;
    EXPECT_EQ(r.hello.type, 0x0001u);
    // The nonce is everything after the first four payload bytes.
    r.deviceNonce.assign(r.hello.payload.begin() + 4, r.hello.payload.end());
    r.clientNonce.resize(16);
    RAND_bytes(r.clientNonce.data(), 16);
    // The login goes out with message id 1, which the refusal cases expect back in the answer.
    c.Send(
        kxtest::control::Login(1, version, mode, r.deviceNonce, r.clientNonce, account, password));
    r.answer = c.ReadMessage();
    return r;
}

// Waits for devsim to trace the line; on a loaded machine that can take a while.
bool HasTrace(const DevsimProcess& d, const std::string& line) {
    // A reply on the socket does not mean the trace line has been seen yet, so this polls every 20
    // ms and returns at the first match.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (d.CountTrace(line) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Every message until the device ends the connection.
std::vector<Message> ReadToEnd(RawClient& c) {
    std::vector<Message> out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The limit is checked only between messages. An empty result from ReadMessage is not yet the
    // end; Ended decides, and the expectation below tells a real close from a timeout.
    while (!c.Ended() && std::chrono::steady_clock::now() < until) {
        if (auto m = c.ReadMessage()) {
            out.push_back(*m);
        }
    }
    EXPECT_TRUE(c.Ended());
    return out;
}

std::string WriteScript(const std::string& text) {
    // A writable array, because mkstemp fills in the X's in place. It also creates the file, which
    // reserves the name; the text is then written by name, and the temporary stream is closed
    // before the path is returned. The caller removes the file.
    char path[] = "/tmp/devsim-script-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd >= 0) {
        ::close(fd);
    }
    std::ofstream(path) << text;
    return path;
}

TEST(DevsimControlLoopbackTest, LoginsAreAnsweredAsTheDeviceIsSetUp) {
    DevsimProcess limited;
    // An account is name, password and right: guest's 2 comes back below in the login answer. With
    // one session allowed, the holder must be logged in before the table runs, or the user limit
    // case would succeed.
    ASSERT_TRUE(limited.Start({"--account", "admin:s3cret:1", "--account", "guest:visitor:2",
                               "--max-sessions", "1", "--rec-range",
                               "2024-03-01T08:00:00,2024-03-01T12:00:00"}));
    DevsimProcess busy;
    ASSERT_TRUE(busy.Start({"--account", "admin:s3cret:1", "--busy"}));
    DevsimProcess newer;
    ASSERT_TRUE(newer.Start({"--account", "admin:s3cret:1", "--versions", "2-3"}));

    // The one allowed session, held through the table.
    RawClient holder;
    ASSERT_TRUE(holder.Connect(limited.BasePort()));
    const LoginResult held = LogIn(holder, "admin", "s3cret", 2);
    ASSERT_TRUE(held.answer.has_value());
    ASSERT_EQ(held.answer->type, 0x0003u);
    // The first 32 bytes of a good answer prove that the device knows the password, computed over
    // both nonces. Later bytes hold the right at 34 and the connection number at 35.
    EXPECT_EQ(Bytes(held.answer->payload.begin(), held.answer->payload.begin() + 32),
              DeviceProof("s3cret", held.clientNonce, held.deviceNonce));
    const int conn = held.answer->payload[35];
    EXPECT_TRUE(HasTrace(
        limited, "ctl LOGIN account=admin mode=2 ok conn=" + std::to_string(conn) + " right=1"));
    // The recording range follows a good login unasked. It has to be read here, or it would be
    // taken for the answer to the close request further down.
    const auto range = holder.ReadMessage();
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->type, 0x0280u);
    // Two times of seven bytes each, the year low byte first: 0xe8, 0x07 is 0x07e8, or 2024, then
    // month, day, hour, minute and second.
    EXPECT_EQ(range->payload, (Bytes{0xe8, 0x07, 3, 1, 8, 0, 0, 0xe8, 0x07, 3, 1, 12, 0, 0}));

    struct Case {
        const char* name;
        DevsimProcess* device;
        const char* account;
        const char* password;
        int version;
        unsigned code;
        const char* trace;
    };
    // The limited device is full throughout, so the order of its checks shows: a bad password
    // gives 1 and a bad version 8, not the 2 of the user limit. A wrong password and an unknown
    // account get the same code. The wrong password differs only by a trailing space.
    const Case cases[] = {
        {"wrong password", &limited, "admin", "s3cret ", 1, 1,
         "ctl LOGIN account=admin mode=1 fail=1"},
        {"unknown account", &limited, "root", "s3cret", 1, 1,
         "ctl LOGIN account=root mode=1 fail=1"},
        {"user limit", &limited, "guest", "visitor", 1, 2, "ctl LOGIN account=guest mode=1 fail=2"},
        {"version", &limited, "admin", "s3cret", 2, 8, "ctl LOGIN version=2 fail=8"},
        {"busy", &busy, "admin", "s3cret", 1, 4, "ctl LOGIN account=admin mode=1 fail=4"},
        {"version below the device's", &newer, "admin", "s3cret", 1, 8,
         "ctl LOGIN version=1 fail=8"},
    };
    for (const Case& c : cases) {
        RawClient client;
        ASSERT_TRUE(client.Connect(c.device->BasePort())) << c.name;
        const LoginResult r = LogIn(client, c.account, c.password, 1, c.version);
        ASSERT_TRUE(r.answer.has_value()) << c.name;
        EXPECT_EQ(r.answer->type, 0x0004u) << c.name;
        EXPECT_EQ(r.answer->id, 1u) << c.name;
        EXPECT_EQ(r.answer->payload, (Bytes{static_cast<std::uint8_t>(c.code), 0})) << c.name;
        // A refusal also ends the connection; the client does not get a second try on it.
        EXPECT_TRUE(client.EndsWithin(30000)) << c.name;
        EXPECT_TRUE(HasTrace(*c.device, c.trace)) << c.name;
    }
    EXPECT_EQ(newer.CountTrace("ctl HELLO versions=2-3"), 1);

    // CH_CLOSE ends the held session; its place is free again.
    holder.Send(Frame(0x0007, 9, {}));
    const auto closed = holder.ReadMessage();
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(closed->type, 0x0008u);
    EXPECT_EQ(closed->id, 9u);
    // Waiting for the end before the next login gives the device time to free the place.
    EXPECT_TRUE(holder.EndsWithin(30000));
    RawClient again;
    ASSERT_TRUE(again.Connect(limited.BasePort()));
    // The same guest login that was refused with code 2 while the holder was connected.
    const LoginResult second = LogIn(again, "guest", "visitor", 1);
    ASSERT_TRUE(second.answer.has_value());
    EXPECT_EQ(second.answer->type, 0x0003u);
    EXPECT_EQ(second.answer->payload[34], 2);  // guest right

    // Nothing secret in the trace.
    for (const auto& line : limited.TraceLines()) {
        // Also catches the mistyped password from the table, since that contains this text.
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("visitor"), std::string::npos) << line;
    }
}

// The timeline in milliseconds: muted from 0 to 3000, reports at 3200 and 3250, the drop at 6000.
// The second keep-alive leaves about 3100 after the mute is seen, so there are nearly three
// seconds to spare before the drop.
TEST(DevsimControlLoopbackTest, ScriptMutesKeepAlivesSendsReportsAndDrops) {
    // The script's clock starts at the first login and its steps run on
    // devsim's next tick; the spans leave seconds for a slow test process.
    const std::string script = WriteScript(
        "0 mute 3000\n"
        "3200 event 5 1\n"
        "3250 address 10.0.0.7\n"
        "6000 drop\n");
    DevsimProcess device;
    ASSERT_TRUE(device.Start({"--account", "admin:s3cret:1", "--script", script}));
    RawClient client;
    ASSERT_TRUE(client.Connect(device.BasePort()));
    const LoginResult r = LogIn(client, "admin", "s3cret", 1);
    ASSERT_TRUE(r.answer.has_value());
    ASSERT_EQ(r.answer->type, 0x0003u);

    // The mute began no later than the test sees it traced, so 3,100 ms
    // after that it is surely over.
    ASSERT_TRUE(HasTrace(device, "ctl MUTE ms=3000"));
    const auto muteSeen = std::chrono::steady_clock::now();
    client.Send(Frame(0x0005, 2, {}));
    // Waiting for this line shows that the first keep-alive was handled while the mute was still
    // on.
    EXPECT_TRUE(HasTrace(device, "ctl LIVE_CHECK id=2 muted"));
    std::this_thread::sleep_until(muteSeen + std::chrono::milliseconds(3100));
    client.Send(Frame(0x0005, 3, {}));

    // All the session brings until the drop: the late keep-alive's answer
    // and the two reports, the muted one's answer never.
    const std::vector<Message> got = ReadToEnd(client);
    client.Close();
    std::vector<Message> reports;
    int answers = 0;
    for (const Message& m : got) {
        // Sorted by type because the keep-alive's answer may come before, between or after the
        // reports; the reports keep their own order.
        if (m.type == 0x0006u) {
            EXPECT_EQ(m.id, 3u);
            ++answers;
        } else {
            reports.push_back(m);
        }
    }
    EXPECT_EQ(answers, 1);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].type, 0x0581u);
    // The script's event 5 travels as 4, one less; the second value, 1, is sent unchanged.
    EXPECT_EQ(reports[0].payload, (Bytes{4, 1}));
    EXPECT_EQ(reports[1].type, 0x0582u);
    EXPECT_EQ(reports[1].payload, (Bytes{8, '1', '0', '.', '0', '.', '0', '.', '7'}));
    EXPECT_TRUE(HasTrace(device, "ctl LIVE_CHECK id=3 answered"));
    EXPECT_TRUE(HasTrace(device, "ctl CLOSE reason=drop"));
    EXPECT_EQ(device.CountTrace("ctl DROP"), 1);

    // The script played once: the next session keeps its link.
    RawClient next;
    ASSERT_TRUE(next.Connect(device.BasePort()));
    const LoginResult again = LogIn(next, "admin", "s3cret", 1);
    ASSERT_TRUE(again.answer.has_value());
    ASSERT_EQ(again.answer->type, 0x0003u);
    // A replayed script would start with its mute and leave this keep-alive unanswered.
    next.Send(Frame(0x0005, 2, {}));
    const auto m = next.ReadMessage();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->type, 0x0006u);
    EXPECT_FALSE(next.EndsWithin(500));
    std::filesystem::remove(script);
}

TEST(DevsimControlLoopbackTest, VideoNeedsTheConnectionNumberOfASessionAndStopsWithIt) {
    DevsimProcess device;
    ASSERT_TRUE(device.Start({"--account", "admin:s3cret:1", "--rate", "0", "--channels", "1"}));
    RawClient control;
    ASSERT_TRUE(control.Connect(device.BasePort()));
    const LoginResult r = LogIn(control, "admin", "s3cret", 1);
    ASSERT_TRUE(r.answer.has_value());
    ASSERT_EQ(r.answer->type, 0x0003u);
    const std::uint8_t conn = r.answer->payload[35];
    // The video request is the same each time except for its last byte, the connection number from
    // the login answer.
    const auto liveNext = [](std::uint8_t number) {
        return Bytes{'Q', 'D', 'V', 'R', 0, 0x11, 12, 0, 0x30, 0x11, 0x80, number};
    };

    RawClient stranger;
    ASSERT_TRUE(stranger.Connect(device.BasePort() + 1));
    // Only one session exists, so the number after its own belongs to nobody.
    stranger.Send(liveNext(static_cast<std::uint8_t>(conn + 1)));
    // Silence alone could also mean a slow device; the trace line below shows that the request was
    // refused.
    EXPECT_TRUE(stranger.Read(1, 300).empty());
    EXPECT_TRUE(HasTrace(
        device, "tcp ch=1 chbyte=0x11 conn=" + std::to_string(conn + 1) + " REFUSED type=0x11"));

    RawClient video;
    ASSERT_TRUE(video.Connect(device.BasePort() + 1));
    video.Send(liveNext(conn));
    // Takes just the start of the stream, enough to see that the device answers and puts the
    // session's number in the same place as the request.
    const Bytes packet = video.Read(12, 30000);
    ASSERT_EQ(packet.size(), 12u);
    EXPECT_EQ(packet[0], 'Q');
    EXPECT_EQ(packet[11], conn);

    // The session ends: its video stops, and its number counts no more.
    control.Send(Frame(0x0007, 2, {}));
    EXPECT_TRUE(control.EndsWithin(30000));
    // Video already on its way is read and dropped until the end shows.
    EXPECT_TRUE(video.EndsWithin(30000));
    EXPECT_TRUE(
        HasTrace(device, "tcp ch=1 conn=" + std::to_string(conn) + " STOPPED session-ended"));
    RawClient late;
    ASSERT_TRUE(late.Connect(device.BasePort() + 1));
    late.Send(liveNext(conn));
    // The very request that brought video before now brings nothing.
    EXPECT_TRUE(late.Read(1, 300).empty());
}

TEST(DevsimControlLoopbackTest, BadInputClosesOnlyThatConnection) {
    DevsimProcess device;
    ASSERT_TRUE(device.Start({"--account", "admin:s3cret:1", "--idle-ms", "300"}));
    struct Case {
        const char* name;
        Bytes input;
        const char* trace;
    };
    // Only a header is sent, with no payload behind it, so the device must refuse on the announced
    // length instead of waiting for the body. The length is stored low byte first.
    Bytes huge = Frame(0x0999, 1, {});
    huge[10] = 0x01;  // 65,536 + 1 bytes announced
    huge[8] = 0x01;
    // All cases share one device, so each also shows that it survived the one before. The first
    // sends a video request to the control port; the malformed login is framed correctly and fails
    // only on its four-byte payload; the silent client sends nothing and runs into the 300 ms
    // limit.
    const Case cases[] = {
        {"not a frame", Bytes{'Q', 'D', 'V', 'R', 0, 0x11, 12, 0, 0x30, 0x11, 0x80, 5},
         "ctl BAD_FRAME reason=magic"},
        {"too long", huge, "ctl BAD_FRAME reason=length"},
        {"malformed login", Frame(0x0002, 1, {1, 9, 0, 0}), "ctl MALFORMED name=LOGIN"},
        {"silent client", {}, "ctl TIMEOUT no-login="},
    };
    for (const Case& c : cases) {
        RawClient client;
        ASSERT_TRUE(client.Connect(device.BasePort())) << c.name;
        ASSERT_TRUE(client.ReadMessage().has_value()) << c.name;  // HELLO
        if (!c.input.empty()) {
            client.Send(c.input);
        }
        EXPECT_TRUE(client.EndsWithin(30000)) << c.name;
        EXPECT_TRUE(HasTrace(device, c.trace)) << c.name;
    }
    // The device goes on serving.
    RawClient client;
    ASSERT_TRUE(client.Connect(device.BasePort()));
    // LogIn replies to the hello at once, which keeps it inside the 300 ms allowed for logging in.
    const LoginResult r = LogIn(client, "admin", "s3cret", 4);
    ASSERT_TRUE(r.answer.has_value());
    EXPECT_EQ(r.answer->type, 0x0003u);
}

}  // namespace
