// The stream socket and reassembly against a running devsim on loopback.
#include "livewnd/stream/CLiveStream.h"
#include "livewnd/stream/StreamPacket.h"

#include "devsim_process.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>

#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using streamtest::DevsimProcess;
using streamtest::Spin;
using Bytes = std::vector<std::uint8_t>;

// Stands in for the tile: takes WM_LIVE_SOCKET notices, and plays the frame
// pipeline by taking every frame off the queue and asking for the next.
class StreamHost : public QObject {
public:
    CFrameQueue queue;
    CLiveStream stream{queue};
    int notices = 0;
    int closes = 0;
    int closeError = -1;
    std::vector<Bytes> frames;
    int keepTaking = 1 << 30;

    StreamHost() {
        stream.SetClosedHandler([this](int error) {
            ++closes;
            closeError = error;
        });
    }
    ~StreamHost() override { stream.CloseStream(); }

    bool event(QEvent* e) override {
        auto* n = platform::AsNotice(e);
        if (n == nullptr || n->Message() != WM_LIVE_SOCKET) {
            return QObject::event(e);
        }
        ++notices;
        stream.OnReceiveSocketVideo(n->WParam(), n->LParam());
        TakeFrames();
        return true;
    }

    void TakeFrames() {
        while (static_cast<int>(frames.size()) < keepTaking && queue.GetSize() > 0) {
            auto f = queue.RemoveHead();
            frames.emplace_back(f->m_pData, f->m_pData + f->m_nSize);
            stream.Assembler().FrameRemoved();
        }
    }

    bool Open(int port, int type, bool live = true) {
        return stream.Open(this, "127.0.0.1", port, type, 1, 7, live);
    }
};

int OpenDescriptors() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

double CpuMs() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// The picture bytes of a frame: behind the PES header for MPEG-4; for JPEG
// the payload length minus 72 bytes from frame offset 72.
Bytes Picture(const Bytes& frame, bool jpeg) {
    if (jpeg) {
        const FrameHeader h = DecodeFrameHeader(frame.data());
        return Bytes(frame.begin() + 72, frame.begin() + h.payloadLength);
    }
    const std::size_t start = 40 + 9 + frame.at(40 + 8);
    return Bytes(frame.begin() + static_cast<long>(start), frame.end());
}

TEST(LiveStreamLoopbackTest, WholeFramesArriveInOrderOverTcpAndUdp) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--channels", "2"}));
    const Bytes m4v = streamtest::ReadBytes(streamtest::FixturePath("testsrc-352x240.m4v"));
    const Bytes mjpeg = streamtest::ReadBytes(streamtest::FixturePath("testsrc2-352x240.mjpeg"));
    ASSERT_FALSE(m4v.empty());
    ASSERT_FALSE(mjpeg.empty());
    struct Case {
        int channel;
        int type;
        int count;
    };
    // 75 pictures make the MPEG-4 fixture once; 20 make the JPEG one twice.
    const Case cases[] = {{1, LIVE_SOCKET_TCP, 75},
                          {1, LIVE_SOCKET_UDP, 75},
                          {2, LIVE_SOCKET_TCP, 20},
                          {2, LIVE_SOCKET_UDP, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " type " << c.type);
        const bool jpeg = c.channel == 2;
        StreamHost host;
        host.keepTaking = c.count;
        ASSERT_TRUE(host.Open(devsim.BasePort() + c.channel, c.type));
        Spin(60000, [&] { return static_cast<int>(host.frames.size()) >= c.count; });
        ASSERT_EQ(static_cast<int>(host.frames.size()), c.count);

        Bytes pictures;
        for (int i = 0; i < c.count; ++i) {
            const Bytes& f = host.frames[static_cast<std::size_t>(i)];
            const FrameHeader h = DecodeFrameHeader(f.data());
            ASSERT_EQ(h.payloadLength + 40, f.size());
            EXPECT_EQ(h.sequence, static_cast<std::uint32_t>(i + 1));
            EXPECT_EQ(h.Kind(), FRAME_KIND_VIDEO);
            EXPECT_EQ(h.ResolutionCode(), 2);
            EXPECT_EQ(h.IsMpeg4(), !jpeg);
            EXPECT_EQ(h.CameraName(), "DEVSIM CH" + std::to_string(c.channel));
            EXPECT_EQ(Bytes(f.begin() + 40, f.begin() + 44), (Bytes{0, 0, 1, 0xE0}));
            const Bytes p = Picture(f, jpeg);
            if (jpeg) {
                // The whole picture, and nothing of it behind the cut.
                EXPECT_EQ(Bytes(p.begin(), p.begin() + 2), (Bytes{0xFF, 0xD8}));
                EXPECT_EQ(Bytes(p.end() - 2, p.end()), (Bytes{0xFF, 0xD9}));
            } else {
                EXPECT_EQ(h.IsKey(), i % 25 == 0) << i;
            }
            pictures.insert(pictures.end(), p.begin(), p.end());
        }
        Bytes expected = jpeg ? mjpeg : m4v;
        if (jpeg) {
            expected.insert(expected.end(), mjpeg.begin(), mjpeg.end());
        }
        EXPECT_TRUE(pictures == expected);
        EXPECT_EQ(host.closes, 0);

        QElapsedTimer t;
        t.start();
        host.stream.CloseStream();
        const qint64 closeMs = t.elapsed();
        RecordProperty(
            "close_ms_channel_" + std::to_string(c.channel) + "_type_" + std::to_string(c.type),
            static_cast<int>(closeMs));
        // The wait for the device's side of the shutdown is bounded at one
        // second; a close never hangs on it. The rest is room for a loaded machine.
        EXPECT_LT(closeMs, 5000);
    }
}

TEST(LiveStreamLoopbackTest, TraceShowsOneRequestPerFrameTakenOff) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--channels", "1", "--audio-every", "4"}));
    StreamHost host;
    host.keepTaking = 30;
    ASSERT_TRUE(host.Open(devsim.BasePort() + 1, LIVE_SOCKET_TCP));
    Spin(30000, [&] { return host.frames.size() >= 30; });
    ASSERT_EQ(host.frames.size(), 30u);
    // The request for frame 31 is answered, but nobody takes it.
    Spin(30000, [&] { return host.queue.GetSize() > 0 && devsim.CountTrace("LIVE_NEXT") >= 31; });
    Spin(300);
    EXPECT_EQ(host.queue.GetSize(), 1);
    EXPECT_EQ(devsim.CountTrace("LIVE_NEXT"), 31);
    // Audio records (every fifth answer) count like pictures.
    int audio = 0;
    for (const auto& f : host.frames) {
        audio += DecodeFrameHeader(f.data()).Kind() == FRAME_KIND_AUDIO ? 1 : 0;
    }
    EXPECT_EQ(audio, 6);
    const auto lines = devsim.TraceLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "tcp ch=1 chbyte=0x11 conn=7 LIVE_NEXT");
}

TEST(LiveStreamLoopbackTest, KeyFrameModeAndSearchCommandsReachTheDevice) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--channels", "1"}));
    {
        StreamHost host;
        host.keepTaking = 2;
        ASSERT_TRUE(host.Open(devsim.BasePort() + 1, LIVE_SOCKET_TCP));
        Spin(30000, [&] { return host.frames.size() >= 2; });
        // The answer to the third request waits in the queue.
        Spin(30000, [&] { return host.queue.GetSize() > 0; });
        host.stream.Assembler().IFrameOnly();
        host.keepTaking = 5;
        host.TakeFrames();
        Spin(30000, [&] { return host.frames.size() >= 5; });
        ASSERT_EQ(host.frames.size(), 5u);
        // The request after the mode change and every later one get key frames.
        for (std::size_t i = 3; i < 5; ++i) {
            EXPECT_TRUE(DecodeFrameHeader(host.frames[i].data()).IsKey()) << i;
        }
        EXPECT_EQ(devsim.CountTrace("FRAME_MODE value=1"), 1);

        // With the line off the device holds its answer until the line is on.
        Spin(30000, [&] { return host.queue.GetSize() > 0; });
        host.stream.Assembler().LineOff();
        host.keepTaking = 6;
        host.TakeFrames();
        Spin(30000, [&] { return devsim.CountTrace("LIVE_NEXT") >= 7; });
        Spin(300);
        EXPECT_EQ(host.queue.GetSize(), 0);
        host.stream.Assembler().LineOn();
        Spin(30000, [&] { return host.queue.GetSize() > 0; });
        EXPECT_EQ(host.queue.GetSize(), 1);
        EXPECT_EQ(devsim.CountTrace("LINE value=1"), 1);
        EXPECT_EQ(devsim.CountTrace("LINE value=2"), 1);
    }
    {
        StreamHost host;
        host.keepTaking = 3;
        ASSERT_TRUE(host.Open(devsim.BasePort() + 1, LIVE_SOCKET_UDP, /*live=*/false));
        Spin(30000,
             [&] { return devsim.CountTrace("udp ch=1 chbyte=0x11 conn=7 SEARCH_READY") > 0; });
        EXPECT_TRUE(host.frames.empty());  // ready alone brings no frame
        host.stream.Assembler().SendNextFrameCall(true);
        Spin(30000, [&] { return host.frames.size() >= 3; });
        EXPECT_EQ(host.frames.size(), 3u);
        // The first request by hand, then one per frame taken off; the last
        // one may still be on its way to the device.
        const char* next = "udp ch=1 chbyte=0x11 conn=7 SEARCH_NEXT";
        Spin(30000, [&] { return devsim.CountTrace(next) >= 4; });
        EXPECT_EQ(devsim.CountTrace(next), 4);
    }
}

TEST(LiveStreamLoopbackTest, GarbageFromTheDeviceDoesNotStopTheStream) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--channels", "1", "--garbage-every", "3"}));
    StreamHost host;
    host.keepTaking = 12;
    ASSERT_TRUE(host.Open(devsim.BasePort() + 1, LIVE_SOCKET_TCP));
    Spin(30000, [&] { return host.frames.size() >= 12; });
    ASSERT_EQ(host.frames.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(DecodeFrameHeader(host.frames[i].data()).sequence, i + 1);
    }
}

TEST(LiveStreamLoopbackTest, SlowThenStalledDevice) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--channels", "1", "--slow-ms", "2", "--stall-after", "6"}));
    StreamHost host;
    ASSERT_TRUE(host.Open(devsim.BasePort() + 1, LIVE_SOCKET_TCP));
    Spin(30000, [&] { return host.frames.size() >= 6; });
    Spin(30000, [&] { return devsim.CountTrace("LIVE_NEXT") >= 7; });
    Spin(500);
    ASSERT_EQ(host.frames.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(DecodeFrameHeader(host.frames[i].data()).sequence, i + 1);
    }
    EXPECT_EQ(devsim.CountTrace("LIVE_NEXT"), 7);  // asked again, never answered
    EXPECT_EQ(host.closes, 0);
}

TEST(LiveStreamLoopbackTest, FloodingDeviceMeetsTheCongestionRules) {
    // One request answered with 60 frames that nobody takes off: nine are
    // queued as they come, then only key frames (pictures 26 and 51), and
    // beyond ten queued nothing more.
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--channels", "1", "--push", "60"}));
    StreamHost host;
    host.keepTaking = 0;
    ASSERT_TRUE(host.Open(devsim.BasePort() + 1, LIVE_SOCKET_TCP));
    Spin(30000, [&] { return host.queue.GetSize() >= 11; });
    Spin(300);
    std::vector<std::uint32_t> sequences;
    for (int i = 0; i < host.queue.GetSize(); ++i) {
        sequences.push_back(DecodeFrameHeader(host.queue.GetAt(i)->m_pData).sequence);
    }
    EXPECT_EQ(sequences, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 26, 51}));
    EXPECT_EQ(devsim.CountTrace("LIVE_NEXT"), 1);
}

TEST(LiveStreamLoopbackTest, DroppedConnectionIsReportedAndCostsNothing) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--channels", "1", "--drop-after", "5"}));
    StreamHost host;
    ASSERT_TRUE(host.Open(devsim.BasePort() + 1, LIVE_SOCKET_TCP));
    Spin(30000, [&] { return host.closes > 0; });
    ASSERT_EQ(host.closes, 1);
    EXPECT_EQ(host.closeError, 0);
    EXPECT_EQ(host.frames.size(), 5u);
    EXPECT_FALSE(host.stream.Socket().IsOpen());

    const int notices = host.notices;
    const double before = CpuMs();
    streamtest::Idle(1000);
    const double used = CpuMs() - before;
    RecordProperty("cpu_ms_in_the_second_after_close", static_cast<int>(used));
    EXPECT_EQ(host.notices, notices);
    EXPECT_EQ(host.closes, 1);
    EXPECT_LT(used, 50.0);  // a spinning notifier would use the whole second
}

TEST(LiveStreamLoopbackTest, ThousandOpenCloseCyclesKeepTheDescriptorCount) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--channels", "1"}));
    StreamHost host;
    host.keepTaking = 0;
    const int before = OpenDescriptors();
    for (int i = 0; i < 1000; ++i) {
        const int type = i % 2 == 0 ? LIVE_SOCKET_TCP : LIVE_SOCKET_UDP;
        const int seen = host.notices;
        ASSERT_TRUE(host.Open(devsim.BasePort() + 1, type)) << i;
        Spin(30000, [&] { return host.notices > seen; });  // the connect was reported
        host.stream.CloseStream();
    }
    Spin(100);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(CLiveSocket::ActiveStartups(), 0);
    EXPECT_EQ(host.closes, 0);
}

TEST(LiveStreamLoopbackTest, AddressThatIsNotDottedIpv4NeverConnects) {
    for (const char* address : {"camera.example", "", "300.1.1.1", "255.255.255.255"}) {
        SCOPED_TRACE(address);
        StreamHost host;
        EXPECT_FALSE(host.stream.Open(&host, address, 9, LIVE_SOCKET_TCP, 1, 0, true));
        Spin(100);
        EXPECT_EQ(host.notices, 0);
        host.stream.CloseStream();
    }
}

TEST(LiveStreamLoopbackTest, DatagramsFromOthersAreNotTaken) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--channels", "1"}));
    StreamHost host;
    host.keepTaking = 1;
    ASSERT_TRUE(host.Open(devsim.BasePort() + 1, LIVE_SOCKET_UDP));
    Spin(30000, [&] { return !host.frames.empty(); });
    ASSERT_EQ(host.frames.size(), 1u);
    // The device's answer to the second request, which nobody takes.
    Spin(30000, [&] { return host.queue.GetSize() > 0; });

    // A whole one-packet key frame from another port on the same host.
    Bytes frame(40 + 20, 0);
    frame[0] = 20;
    const char name[] = "FORGED";
    std::copy(name, name + 6, frame.begin() + 24);
    Bytes packet = {'Q', 'D', 'V', 'R', 0, 0x11, 72, 0, 0x10, 0x12, 0, 0};
    packet.insert(packet.end(), frame.begin(), frame.end());
    const int intruder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(host.stream.Socket().LocalPort()));
    for (int i = 0; i < 5; ++i) {
        ::sendto(intruder, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
    }
    ::close(intruder);
    Spin(300);
    for (int i = 0; i < host.queue.GetSize(); ++i) {
        const CFrameBuf* f = host.queue.GetAt(i);
        EXPECT_NE(DecodeFrameHeader(f->m_pData).CameraName(), "FORGED");
    }
    EXPECT_EQ(host.queue.GetSize(), 1);  // only the device's answer to the last request
}

}  // namespace
