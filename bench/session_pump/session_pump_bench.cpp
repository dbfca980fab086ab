// CPU share of one session's frame pump: a tab of 16 live tiles
// (CKVXLiveWnd, 352 x 240, 25 frames/s from devsim on loopback) connected
// by CServerSession::ConnectLive and shown 4 x 4 in an offscreen window, the
// pump on its own 4 ms timer thread. The figure is the pump thread's CPU time
// per second of wall time over 30 s, in percent of one core; beside it the
// whole process (sockets, painting) and the machine's load. Two streams:
// MPEG-4 on every channel (as livewnd_pump_bench measures), and devsim's
// default mix (odd channels MPEG-4, even JPEG).
#include "common/CChannelInfo.h"
#include "livewnd/devsim_process.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/periodic_timer.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CServocCalls.h"
#include "viewer/session/CSessionLiveWindowFactory.h"
#include "viewer/session/ISessionWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTiles = 16;
constexpr int kCellWidth = 352;
constexpr int kCellHeight = 240;

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The session's periodic timer, with the CPU time of its ticks counted.
class MeasuredTimer final : public platform::TickTimer {
public:
    explicit MeasuredTimer(std::atomic<long long>* cpuNs) : m_cpuNs(cpuNs) {}
    bool Start(unsigned periodMs, Callback callback) override {
        return m_timer.Start(periodMs, [this, callback] {
            const double t0 = ThreadCpuSeconds();
            callback();
            m_cpuNs->fetch_add(static_cast<long long>((ThreadCpuSeconds() - t0) * 1e9));
        });
    }
    void Stop() override { m_timer.Stop(); }
    bool IsRunning() const override { return m_timer.IsRunning(); }

private:
    platform::PeriodicTimer m_timer;
    std::atomic<long long>* m_cpuNs;
};

void BM_SessionPump(benchmark::State& state) {
    const bool allMpeg4 = state.range(0) == 0;
    streamtest::DevsimProcess devsim;
    std::vector<std::string> options = {"--channels", "16", "--rate", "25"};
    if (allMpeg4) {
        for (int ch = 1; ch <= kTiles; ++ch) {
            options.push_back("--fixture");
            options.push_back(std::to_string(ch) + "=" +
                              streamtest::FixturePath("testsrc-352x240.m4v"));
        }
    }
    if (!devsim.Start(options)) {
        state.SkipWithError("devsim did not start");
        return;
    }
    QTemporaryDir folder;
    const QString settingsFile = folder.filePath(QStringLiteral("Kestrin.ini"));
    QWidget view;
    view.setFixedSize(4 * kCellWidth, 4 * kCellHeight);
    CSessionLiveWindowFactory windows(&view, settingsFile);
    CServocCalls calls;
    std::atomic<long long> pumpNs{0};
    CServerSession session(nullptr, 0, &calls, std::make_unique<MeasuredTimer>(&pumpNs));
    session.CreateLiveWindows(windows, folder.path() + QLatin1Char('/'));

    // The server as its login leaves it: 16 channels, devsim's base port.
    CInfoServer server;
    server.m_nIndex = 1;
    server.m_strName = QStringLiteral("DVR");
    server.m_strIP = QStringLiteral("127.0.0.1");
    server.m_nPort = devsim.BasePort();
    server.m_strModel = QStringLiteral("8001");
    server.m_nMaxChannel = kTiles;
    CChannelInfo records[kTiles];
    for (int i = 0; i < kTiles; ++i) {
        records[i].m_strName = QStringLiteral("CAM %1").arg(i + 1);
        server.m_pChannel[i] = &records[i];
    }
    session.m_pServer = &server;
    session.m_byState = CServerSession::kLive;
    session.ConnectLive(1, false);
    // The layout: 4 x 4, every window shown and released.
    view.show();
    for (int i = 0; i < kTiles; ++i) {
        ISessionWindow* wnd = session.Window(i);
        wnd->SetShowRect((i % 4) * kCellWidth, (i / 4) * kCellHeight, kCellWidth - 1,
                         kCellHeight - 1, 0);
        wnd->Show(true);
        wnd->SetPause(false);
    }
    auto shownTotal = [&] {
        long long n = 0;
        for (int i = 0; i < kTiles; ++i) {
            n += session.Window(i)->LiveWnd()->Pipeline().PicturesShown();
        }
        return n;
    };
    streamtest::Spin(8000, [&] {
        for (int i = 0; i < kTiles; ++i) {
            if (session.Window(i)->LiveWnd()->Pipeline().PicturesShown() == 0) {
                return false;
            }
        }
        return true;
    });

    for (auto _ : state) {
        const long long shownBefore = shownTotal();
        const long long pumpBefore = pumpNs.load();
        const double processBefore = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        streamtest::Idle(30000);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double shown = static_cast<double>(shownTotal() - shownBefore);
        state.SetIterationTime(wall);
        state.counters["pump_cpu_pct"] =
            100.0 * static_cast<double>(pumpNs.load() - pumpBefore) * 1e-9 / wall;
        state.counters["process_cpu_pct"] = 100.0 * (ProcessCpuSeconds() - processBefore) / wall;
        state.counters["per_tile_fps"] = shown / wall / kTiles;
        state.counters["load1"] = LoadAverage();
    }
    session.CloseChannels();
}
BENCHMARK(BM_SessionPump)
    ->ArgNames({"jpeg_mix"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
