/*
 * Exercises platform::AsyncSocket against real sockets on the loopback interface. The socket turns
 * readiness into notices posted to the object given to Select; Recorder stores them in order of
 * arrival, and Spin runs the event loop, without which none would be delivered. Most tests follow
 * the same order, Open, Select, Connect, then Spin, and compare the recorded notices with what
 * should have come. Counts matter as much as contents: a notice too many is a failure, so several
 * tests keep the loop running after the expected one to see that nothing follows.
 */
#include "platform/async_socket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Select is given this number and each notice carries it back, which is how Recorder tells these
// notices from other events.
constexpr unsigned kMessage = platform::WM_USER + 77;

// One notice taken apart: the id comes from its WParam, the event and the error are both packed in
// its LParam. An error of 0 means success.
struct Seen {
    platform::SocketId id;
    unsigned event;
    int error;
};

class Recorder : public QObject {
public:
    std::vector<Seen> seen;
    // Called after the notice is stored, so the handler already finds it in seen. It lets a test
    // act during delivery, for example read from the socket.
    std::function<void(const Seen&)> onNotice;
    bool event(QEvent* e) override {
        if (auto* n = platform::AsNotice(e); n != nullptr && n->Message() == kMessage) {
            Seen s{n->WParam(), platform::SelectEvent(n->LParam()),
                   platform::SelectError(n->LParam())};
            seen.push_back(s);
            if (onNotice) {
                onNotice(s);
            }
            return true;
        }
        // Everything else must reach QObject, or its own events, such as deferred deletion, would
        // be swallowed.
        return QObject::event(e);
    }
    int Count(unsigned event) const {
        int n = 0;
        for (const auto& s : seen) {
            // Compares for equality although the events are flags, since a notice reports a single
            // event.
            n += s.event == event ? 1 : 0;
        }
        return n;
    }
};

// Runs the event loop (sleeping while idle) until done or ms have passed.
void Spin(int ms, const std::function<bool()>& done = nullptr) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(done && done())) {
        QEventLoop loop;
        // Without this timer, exec() on an idle loop would not return and the time limit would
        // never be looked at.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// A loopback listener (TCP) or bound socket (UDP) on an ephemeral port.
struct LocalPeer {
    int fd = -1;
    sockaddr_in addr{};
    explicit LocalPeer(int type) {
        fd = ::socket(AF_INET, type, 0);
        // The port stays 0, so the kernel picks a free one at bind; getsockname then writes it
        // into addr, where the tests read it to connect.
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t size = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
        // Once listening, the kernel completes connections by itself, so a client's connect can
        // succeed before the test calls accept.
        if (type == SOCK_STREAM) {
            ::listen(fd, 4);
        }
    }
    ~LocalPeer() { ::close(fd); }
};

// FD_WRITE is left out because an idle connected socket is writable and would add a notice to the
// ones being counted.
constexpr unsigned kAll = platform::FD_READ | platform::FD_CONNECT | platform::FD_CLOSE;

// Follows 12 bytes, sent as three times 4. They raise one notice; reading 2 leaves 10 and raises a
// second; reading those 10 leaves nothing, so there is no third. The receiver must therefore read
// after a notice to get the next one.
TEST(AsyncSocketTest, TcpConnectReportsOnceAndReadsDoNotPileUp) {
    LocalPeer listener(SOCK_STREAM);
    Recorder r;
    platform::AsyncSocket s;
    ASSERT_TRUE(s.Open(SOCK_STREAM));
    s.Select(&r, kMessage, kAll);
    ASSERT_EQ(s.Connect(listener.addr), 0);
    Spin(30000, [&] { return r.Count(platform::FD_CONNECT) > 0; });
    ASSERT_EQ(r.Count(platform::FD_CONNECT), 1);
    EXPECT_EQ(r.seen[0].error, 0);
    EXPECT_EQ(r.seen[0].id, s.Id());
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(::send(peer, "abcd", 4, 0), 4);
    }
    Spin(300);
    // Data is waiting, but one notice stays one notice until a read.
    EXPECT_EQ(r.Count(platform::FD_READ), 1);
    char b[2];
    ASSERT_EQ(s.Receive(b, 2), 2);
    Spin(30000, [&] { return r.Count(platform::FD_READ) == 2; });
    EXPECT_EQ(r.Count(platform::FD_READ), 2);  // more is left: level-triggered
    char rest[64];
    EXPECT_EQ(s.Receive(rest, sizeof rest), 10);
    Spin(200);
    EXPECT_EQ(r.Count(platform::FD_READ), 2);
    EXPECT_EQ(r.Count(platform::FD_CONNECT), 1);
    ::close(peer);
}

TEST(AsyncSocketTest, WriteReadinessFollowsTheConnectWhenAsked) {
    LocalPeer listener(SOCK_STREAM);
    Recorder r;
    platform::AsyncSocket s;
    ASSERT_TRUE(s.Open(SOCK_STREAM));
    s.Select(&r, kMessage, platform::FD_CONNECT | platform::FD_WRITE);
    ASSERT_EQ(s.Connect(listener.addr), 0);
    Spin(30000, [&] { return r.seen.size() >= 2; });
    ASSERT_EQ(r.seen.size(), 2u);
    // The connect comes first even though the socket becomes writable at the same moment, so a
    // receiver can start sending on FD_WRITE knowing that the connect was reported.
    EXPECT_EQ(r.seen[0].event, platform::FD_CONNECT);
    EXPECT_EQ(r.seen[1].event, platform::FD_WRITE);
    EXPECT_EQ(s.Send("ok", 2), 2);
}

TEST(AsyncSocketTest, RefusedConnectCarriesTheError) {
    sockaddr_in closed{};
    {
        // Borrows a free port and gives it back at the end of the block, so the address is valid
        // but nobody listens there.
        LocalPeer gone(SOCK_STREAM);
        closed = gone.addr;
    }
    Recorder r;
    platform::AsyncSocket s;
    ASSERT_TRUE(s.Open(SOCK_STREAM));
    s.Select(&r, kMessage, kAll);
    const int rc = s.Connect(closed);
    // On loopback the refusal may arrive while Connect is still running or only afterwards. Both
    // are accepted: an error returned directly, or 0 followed by a single FD_CONNECT that carries
    // the error.
    if (rc == 0) {
        Spin(30000, [&] { return !r.seen.empty(); });
        ASSERT_EQ(r.seen.size(), 1u);
        EXPECT_EQ(r.seen[0].event, platform::FD_CONNECT);
        EXPECT_EQ(r.seen[0].error, ECONNREFUSED);
    } else {
        EXPECT_EQ(rc, ECONNREFUSED);
    }
    Spin(200);
    // A connect that failed must not be followed by read or close notices, although the system
    // marks such a socket as readable.
    EXPECT_EQ(r.Count(platform::FD_READ) + r.Count(platform::FD_CLOSE), 0);
}

TEST(AsyncSocketTest, DatagramSocketConnectsAtOnce) {
    LocalPeer device(SOCK_DGRAM);
    Recorder r;
    platform::AsyncSocket s;
    ASSERT_TRUE(s.Open(SOCK_DGRAM));
    s.Select(&r, kMessage, kAll);
    // Connecting a datagram socket only sets its peer, with no handshake to wait for. The notice
    // still comes, so callers can treat both socket types alike.
    ASSERT_EQ(s.Connect(device.addr), 0);
    Spin(30000, [&] { return !r.seen.empty(); });
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].event, platform::FD_CONNECT);
    EXPECT_EQ(r.seen[0].error, 0);
}

TEST(AsyncSocketTest, PeerCloseIsReportedOnceAndThenSilent) {
    LocalPeer listener(SOCK_STREAM);
    Recorder r;
    platform::AsyncSocket s;
    ASSERT_TRUE(s.Open(SOCK_STREAM));
    s.Select(&r, kMessage, kAll);
    ASSERT_EQ(s.Connect(listener.addr), 0);
    // The connection, the data and the close are all in place before the loop first runs, so the
    // notices have to sort out several conditions that hold at once.
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_EQ(::send(peer, "xy", 2, 0), 2);
    ::close(peer);
    // The receiver reads on every FD_READ, as a tile does.
    r.onNotice = [&](const Seen& n) {
        if (n.event == platform::FD_READ) {
            char b[16];
            (void)s.Receive(b, sizeof b);
        }
    };
    Spin(30000, [&] { return r.Count(platform::FD_CLOSE) > 0; });
    ASSERT_EQ(r.Count(platform::FD_CLOSE), 1);
    EXPECT_GE(r.Count(platform::FD_READ), 1);
    const std::size_t after = r.seen.size();

    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    {
        // A single long loop, because the 5 ms slices of Spin would use processor time of their
        // own and blur the measurement.
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
    }
    rusage later{};
    ::getrusage(RUSAGE_SELF, &later);
    // User and system time together, in milliseconds: seconds times 1000 plus microseconds divided
    // by 1000.
    auto cpuMs = [](const rusage& u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    };
    EXPECT_EQ(r.seen.size(), after);
    // A stream whose peer has closed stays readable for good. If the socket kept watching it, the
    // loop would wake without pause and use most of the second; 50 ms leaves room for normal
    // idling.
    EXPECT_LT(cpuMs(later) - cpuMs(before), 50.0);
}

TEST(AsyncSocketTest, IdsAreNeverReused) {
    LocalPeer device(SOCK_DGRAM);
    Recorder r;
    platform::AsyncSocket s;
    ASSERT_TRUE(s.Open(SOCK_DGRAM));
    const platform::SocketId first = s.Id();
    const int fd = s.Descriptor();
    s.Select(&r, kMessage, kAll);
    s.Connect(device.addr);  // its FD_CONNECT is queued, not yet delivered
    s.Close();
    ASSERT_TRUE(s.Open(SOCK_DGRAM));
    // The kernel hands out the lowest free descriptor, so the number just closed is the one it
    // gives back.
    EXPECT_EQ(s.Descriptor(), fd);  // the number comes back...
    EXPECT_NE(s.Id(), first);       // ...the id does not
    Spin(200);
    // The queued notice outlives Close and arrives with the old id. Receivers have to compare ids,
    // not descriptors, to ignore notices from a socket they have already replaced.
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].id, first);
}

TEST(AsyncSocketTest, OnlyDottedIpv4TextIsAnAddress) {
    struct Case {
        const char* text;
        bool parsed;
        std::uint32_t address;
    };
    for (const Case& c :
         {Case{"127.0.0.1", true, 0x7F000001}, Case{"192.168.0.10", true, 0xC0A8000A},
          Case{"255.255.255.255", true, platform::kAllOnesAddress}, Case{"localhost", false, 0},
          Case{"1.2.3", false, 0}, Case{"1.2.3.4 ", false, 0}, Case{"", false, 0},
          Case{nullptr, false, 0}}) {
        // A marker that must still be there after a failed parse, which shows that the output is
        // written only on success.
        std::uint32_t address = 12345;
        EXPECT_EQ(platform::ParseIpv4(c.text, &address), c.parsed) << (c.text ? c.text : "null");
        EXPECT_EQ(address, c.parsed ? c.address : 12345u) << (c.text ? c.text : "null");
    }
}

TEST(AsyncSocketTest, OptionsBindingAndTheSenderOfADatagram) {
    LocalPeer device(SOCK_DGRAM);
    // Ipv4Endpoint holds host byte order while sockaddr_in holds network order, hence the
    // conversions here and in the other direction below.
    const platform::Ipv4Endpoint deviceAt{ntohl(device.addr.sin_addr.s_addr),
                                          ntohs(device.addr.sin_port)};
    platform::AsyncSocket s;
    ASSERT_TRUE(s.Open(platform::kDatagramSocket));
    ASSERT_TRUE(s.SetReceiveBuffer(65536));
    ASSERT_TRUE(s.SetReuseAddress(true));
    int value = 0;
    socklen_t size = sizeof value;
    ASSERT_EQ(::getsockopt(s.Descriptor(), SOL_SOCKET, SO_RCVBUF, &value, &size), 0);
    // Linux doubles the requested size for its own bookkeeping, so the value read back is not
    // equal to the one set.
    EXPECT_GE(value, 65536);
    ASSERT_EQ(::getsockopt(s.Descriptor(), SOL_SOCKET, SO_REUSEADDR, &value, &size), 0);
    EXPECT_EQ(value, 1);

    // Port 0 lets the kernel choose; LocalEndpoint must then report the chosen port, which the
    // device needs for its reply.
    ASSERT_TRUE(s.Bind({platform::kLoopbackAddress, 0}));
    const platform::Ipv4Endpoint local = s.LocalEndpoint();
    EXPECT_EQ(local.address, platform::kLoopbackAddress);
    EXPECT_NE(local.port, 0);
    ASSERT_EQ(s.Connect(deviceAt), 0);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(local.address);
    to.sin_port = htons(local.port);
    ASSERT_EQ(::sendto(device.fd, "hi", 2, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 2);
    char b[8];
    platform::Ipv4Endpoint from;
    ssize_t n = -1;
    // Select was not called, so no notice will announce the datagram. The condition itself tries
    // to read, and a negative result means nothing has arrived yet.
    Spin(30000, [&] { return (n = s.ReceiveFrom(b, sizeof b, &from)) >= 0; });
    EXPECT_EQ(n, 2);
    EXPECT_EQ(from, deviceAt);

    s.Close();
    EXPECT_EQ(s.LocalEndpoint(), platform::Ipv4Endpoint{});
}

TEST(AsyncSocketTest, ShutdownEndsTheStreamForThePeerBeforeTheClose) {
    LocalPeer listener(SOCK_STREAM);
    platform::AsyncSocket s;
    ASSERT_TRUE(s.Open(platform::kStreamSocket));
    EXPECT_FALSE(s.ShutdownAndWait(1000));  // nothing connected, nothing to end
    ASSERT_EQ(s.Connect(listener.addr), 0);
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // Succeeds although the peer has neither read nor closed anything. The socket stays open
    // afterwards, so Close is still needed.
    ASSERT_TRUE(s.ShutdownAndWait(1000));
    EXPECT_TRUE(s.IsOpen());
    char b[4];
    // Zero is the end of the stream; a reset would give -1.
    EXPECT_EQ(::recv(peer, b, sizeof b, 0), 0);  // an orderly end, not a reset
    s.Close();
    ::close(peer);
}

}  // namespace
