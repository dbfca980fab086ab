// Frames per second that one viewer gets from a devsim channel when it asks
// for the next frame as soon as the last one is whole: over TCP and UDP, for
// the MPEG-4 channel (small frames) and the JPEG channel (frames of many
// packets). Served on demand (--rate 0) this is what the simulator and the
// transport can carry; at the default rate it is the camera's 25 per second.
#include "livewnd/devsim_process.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kHeader = 12;
constexpr int kMaxPacket = 1412;
constexpr std::uint8_t kLastPacket = 0x10;

class Viewer {
public:
    Viewer(int port, bool udp) : m_udp(udp) {
        m_fd = ::socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
        timeval timeout{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Viewer() { ::close(m_fd); }
    bool Ok() const { return m_ok; }

    // Asks for one frame and reads it whole; false when it does not come.
    bool NextFrame(std::uint8_t channelByte) {
        const std::uint8_t cmd[kHeader] = {'Q', 'D', 'V',  'R',  0,    channelByte,
                                           12,  0,   0x30, 0x11, 0x80, 1};
        if (::send(m_fd, cmd, sizeof cmd, MSG_NOSIGNAL) != kHeader) {
            return false;
        }
        for (;;) {
            std::uint8_t packet[kMaxPacket];
            int length = 0;
            if (m_udp) {
                length = static_cast<int>(::recv(m_fd, packet, sizeof packet, 0));
                if (length < kHeader) {
                    return false;
                }
            } else {
                if (!ReadAll(packet, kHeader)) {
                    return false;
                }
                length = packet[6] | (packet[7] << 8);
                if (length < kHeader || length > kMaxPacket ||
                    !ReadAll(packet + kHeader, length - kHeader)) {
                    return false;
                }
            }
            m_bytes += length;
            if ((packet[8] & kLastPacket) != 0) {
                return true;
            }
        }
    }
    long long Bytes() const { return m_bytes; }

private:
    bool ReadAll(std::uint8_t* out, int n) {
        while (n > 0) {
            const ssize_t got = ::recv(m_fd, out, static_cast<std::size_t>(n), 0);
            if (got <= 0) {
                return false;
            }
            out += got;
            n -= static_cast<int>(got);
        }
        return true;
    }

    int m_fd = -1;
    bool m_udp;
    bool m_ok = false;
    long long m_bytes = 0;
};

// args: 0 TCP / 1 UDP, channel (1 MPEG-4, 2 JPEG), rate (0: on demand).
void BM_DevsimFrames(benchmark::State& state) {
    const bool udp = state.range(0) == 1;
    const int channel = static_cast<int>(state.range(1));
    const int rate = static_cast<int>(state.range(2));
    streamtest::DevsimProcess devsim;
    if (!devsim.Start({"--channels", "2", "--rate", std::to_string(rate)})) {
        state.SkipWithError("devsim did not start");
        return;
    }
    Viewer viewer(devsim.BasePort() + channel, udp);
    if (!viewer.Ok()) {
        state.SkipWithError("no connection");
        return;
    }
    const auto channelByte = static_cast<std::uint8_t>(0x10 | channel);
    for (auto _ : state) {
        int frames = 0;
        int lost = 0;
        const auto t0 = std::chrono::steady_clock::now();
        double wall = 0;
        while (wall < 3.0) {
            if (viewer.NextFrame(channelByte)) {
                ++frames;
            } else {
                ++lost;
            }
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        state.SetIterationTime(wall);
        state.counters["frames_per_s"] = frames / wall;
        state.counters["MB_per_s"] = static_cast<double>(viewer.Bytes()) / wall / 1e6;
        state.counters["lost"] = lost;
    }
}
BENCHMARK(BM_DevsimFrames)
    ->ArgNames({"udp", "channel", "rate"})
    ->ArgsProduct({{0, 1}, {1, 2}, {0, 25}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
