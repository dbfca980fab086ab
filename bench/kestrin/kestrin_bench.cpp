// The whole viewer, measured from outside. Everything runs offscreen in a
// temporary folder (program folder, profile, settings), never in the user's.
//
// 1. Idle start-up, --startups times: the Kestrin program of this build is
//    started on a 1920 x 1080 offscreen screen with KX_TRACE_TIMING=1; the
//    figure is the time from the launch to its "main-window-shown" trace
//    line, and its RSS and threads 3 s later (idle, at the password prompt).
// 2. Live, --live-runs times: a 16-channel devsim on loopback serves a
//    noise-like 704 x 480 (--size) MPEG-4 stream (2 Mbit/s, 25 pictures a second, a
//    key picture every 25; made with ffmpeg) on every channel. This program
//    starts itself as the viewer (--host: the program's own start-up, with
//    the user's two steps done by a driver: the password typed into the
//    prompt, then a double-click on the device in the server tree) and
//    times the connect command to each tile's first picture. With all 16
//    tiles showing, 16 `ffmpeg -threads 1 -re` decode the same stream to
//    null beside it, and over --seconds the viewer's CPU (all threads), RSS,
//    threads and pictures shown are taken in the same span as the ffmpegs'
//    CPU. Then 16 more ffmpegs each decode the stream once, from launch to
//    exit: their whole CPU (start-up included, as a run timed from outside
//    counts it) beside the viewer's over the same span.
// Each figure comes with the load average. Pin the run with taskset.
#include "bench/bench_streams.h"
#include "livewnd/devsim_process.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "viewer/gateway/RegisterGatewayTiles.h"
#include "viewer/main/CViewerApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kTiles = 16;
constexpr const char* kServer = "DEVSIM";
constexpr const char* kAccount = "demo";
constexpr const char* kPassword = "devsim16";
constexpr const char* kProgramPassword = "pelto";

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}

std::string BinDir() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return ".";
    }
    path[n] = '\0';
    std::string s(path);
    return s.substr(0, s.rfind('/'));
}

// utime + stime of a process, all its threads, in seconds.
double ProcessCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    double utime = 0;
    double stime = 0;
    // Field 3 (state) is the first after the name; utime and stime are 14, 15.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) {
            utime = std::atof(f.c_str());
        } else if (i == 15) {
            stime = std::atof(f.c_str());
        }
    }
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A "Name:  value kB" field of /proc/<pid>/status.
long StatusField(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name, 0) == 0 && line.size() > std::strlen(name) &&
            line[std::strlen(name)] == ':') {
            return std::atol(line.c_str() + std::strlen(name) + 1);
        }
    }
    return -1;
}

struct Stats {
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    double Best() const {
        return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    }
    double Median() const {
        if (values.empty()) {
            return 0;
        }
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// A child process with its standard error read line by line on a thread.
class Child {
public:
    ~Child() { Stop(); }

    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
               bool readStderr) {
        int err[2] = {-1, -1};
        if (readStderr && ::pipe(err) != 0) {
            return false;
        }
        std::vector<char*> argv;
        std::vector<std::string> a = args;
        for (auto& s : a) {
            argv.push_back(s.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> e = env;
        std::vector<char*> envp;
        for (auto& s : e) {
            envp.push_back(s.data());
        }
        envp.push_back(nullptr);
        m_startMs = NowMs();
        m_pid = ::fork();
        if (m_pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(readStderr ? err[1] : null, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (readStderr) {
            ::close(err[1]);
            if (m_pid < 0) {
                ::close(err[0]);
                return false;
            }
            m_reader = std::thread([this, fd = err[0]] { Read(fd); });
        }
        return m_pid > 0;
    }

    void Stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (m_reader.joinable()) {
            m_reader.join();
        }
    }

    // Waits for the program to end by itself; its user + system CPU in
    // seconds, or -1.
    double WaitCpu() {
        int status = 0;
        struct rusage usage {};
        if (m_pid <= 0 || ::wait4(m_pid, &status, 0, &usage) != m_pid) {
            return -1;
        }
        m_pid = -1;
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }

    // The exit code once the program has ended by itself.
    int Wait() {
        int status = 0;
        if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid) {
            return -1;
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t Pid() const { return m_pid; }
    double StartMs() const { return m_startMs; }

    // The lines so far, each with the time it was read.
    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_lock);
        return m_lines;
    }
    // Waits for a line that starts with prefix; its text, or empty.
    std::string WaitFor(const std::string& prefix, double timeoutMs, std::size_t from = 0) const {
        const double end = NowMs() + timeoutMs;
        while (NowMs() < end) {
            {
                std::lock_guard lock(m_lock);
                for (std::size_t i = from; i < m_lines.size(); ++i) {
                    if (m_lines[i].rfind(prefix, 0) == 0) {
                        return m_lines[i];
                    }
                }
            }
            if (m_bEnded) {
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {};
    }

private:
    void Read(int fd) {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                std::lock_guard lock(m_lock);
                m_lines.push_back(pending.substr(0, nl));
                pending.erase(0, nl + 1);
            }
        }
        ::close(fd);
        m_bEnded = true;
    }

    pid_t m_pid = -1;
    double m_startMs = 0;
    std::thread m_reader;
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::atomic<bool> m_bEnded{false};
};

// "kx-trace <ms> <event> [detail]"
struct TraceLine {
    double ms = 0;
    std::string event;
    std::string detail;
};
bool ParseTrace(const std::string& line, TraceLine* out) {
    std::istringstream in(line);
    std::string tag;
    if (!(in >> tag >> out->ms >> out->event) || tag != "kx-trace") {
        return false;
    }
    std::getline(in, out->detail);
    if (!out->detail.empty() && out->detail[0] == ' ') {
        out->detail.erase(0, 1);
    }
    return true;
}

// The temporary program folder and profile.
class Folder {
public:
    Folder() {
        char dir[] = "/tmp/kx-kestrin-bench-XXXXXX";
        if (::mkdtemp(dir) != nullptr) {
            m_root = dir;
        }
        for (const char* sub : {"/prog", "/home", "/home/config", "/home/data", "/home/cache"}) {
            ::mkdir((m_root + sub).c_str(), 0700);
        }
        ::mkdir(Runtime().c_str(), 0700);
        // What the build puts into the program folder beside the program:
        // the idle cells' picture, read at start-up.
        std::error_code ignored;
        std::filesystem::copy_file(BinDir() + "/kvx_logo.jpg", Program() + "/kvx_logo.jpg",
                                   ignored);
        std::ofstream(m_root + "/screen.json")
            << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
 "screens": [{"name": "main", "x": 0, "y": 0, "width": 1920, "height": 1080,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    }
    ~Folder() {
        if (!m_root.empty()) {
            std::system(("rm -rf '" + m_root + "'").c_str());
        }
    }
    bool Ok() const { return !m_root.empty(); }
    std::string Program() const { return m_root + "/prog"; }
    std::string Runtime() const { return m_root + "/home/runtime"; }

    // The environment of a viewer started here.
    std::vector<std::string> Environment() const {
        std::vector<std::string> env = {
            "HOME=" + m_root + "/home",
            "XDG_CONFIG_HOME=" + m_root + "/home/config",
            "XDG_DATA_HOME=" + m_root + "/home/data",
            "XDG_CACHE_HOME=" + m_root + "/home/cache",
            "XDG_RUNTIME_DIR=" + Runtime(),
            "QT_QPA_PLATFORM=offscreen:configfile=" + m_root + "/screen.json",
            "KX_PROGRAM_FOLDER=" + Program(),
            "KX_SETTINGS_FILE=" + Program() + "/Kestrin.ini",
            "KX_LOGINPW_KEY_FILE=" + m_root + "/home/loginpw.key",
            "KX_TRACE_TIMING=1",
        };
        for (const char* keep : {"PATH", "LANG", "TMPDIR"}) {
            if (const char* v = std::getenv(keep); v != nullptr) {
                env.push_back(std::string(keep) + "=" + v);
            }
        }
        return env;
    }

private:
    std::string m_root;
};

// --- the viewer side (--host) ---------------------------------------------

// Does what the user does: types the program password into the prompt, then
// double-clicks the device in the server tree. Then, once a second, tells
// the benchmark how many pictures the tab's tiles have shown.
class Driver : public QObject {
public:
    Driver() {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Step(); });
        m_poll.start();
        m_count.setInterval(1000);
        QObject::connect(&m_count, &QTimer::timeout, [this] { Count(); });
    }

private:
    void Step() {
        // The main window runs modally; the prompt, while it is up, runs
        // modally above it.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        if (modal->objectName() == QLatin1String("dlg_133")) {
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("ctl_1054"));
            auto* ok = modal->findChild<QPushButton*>(QStringLiteral("ctl_1"));
            if (edit != nullptr && ok != nullptr) {
                edit->setText(QString::fromLatin1(kProgramPassword));
                ok->click();
                m_bPrompted = true;
            }
            return;
        }
        if (modal->objectName() != QLatin1String("dlg_102") || !m_bPrompted) {
            return;
        }
        auto* tree = modal->findChild<QTreeWidget*>(QStringLiteral("ctl_1056"));
        if (tree == nullptr) {
            return;
        }
        tree->expandAll();
        const QList<QTreeWidgetItem*> found =
            tree->findItems(QString::fromLatin1(kServer), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.size() != 1) {
            return;
        }
        std::fprintf(stderr, "kx-bench idle-rss %ld\n", StatusField(::getpid(), "VmRSS"));
        for (int p = 0; p < kTiles; ++p) {
            m_tiles.push_back(modal->findChild<CKVXLiveWnd*>(QStringLiteral("live_0_%1").arg(p)));
        }

        m_poll.stop();
        m_count.start();
        emit tree->itemDoubleClicked(found.front(), 0);
    }

    void Count() {
        if (m_tiles.front() != nullptr && m_tiles.front()->Pipeline().PicturesShown() > 0 &&
            !m_bSizeTold) {
            m_bSizeTold = true;
            std::fprintf(stderr, "kx-bench tile %dx%d\n", m_tiles.front()->width(),
                         m_tiles.front()->height());
        }
        long shown = 0;
        for (const QPointer<CKVXLiveWnd>& t : m_tiles) {
            shown += t != nullptr ? t->Pipeline().PicturesShown() : 0;
        }
        std::fprintf(stderr, "kx-bench shown %.3f %ld\n", NowMs(), shown);
    }

    bool m_bPrompted = false;
    bool m_bSizeTold = false;
    QTimer m_poll;
    QTimer m_count;
    std::vector<QPointer<CKVXLiveWnd>> m_tiles;
};

int RunHost(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterGatewayTiles();
    Driver driver;
    return CViewerApp().InitInstance(app);
}

// --- the benchmark side ------------------------------------------------------

struct Options {
    int startups = 10;
    int liveRuns = 1;
    int seconds = 30;
    bool verbose = false;  // the viewer's own lines up to its first pictures
    int width = 704;       // of the noise-like stream
    int height = 480;
};

// The device list with the simulator in it; the device password is sealed
// with the key file of the folder's profile, as the viewer will read it.
bool MakeDatabase(const Folder& folder, int port) {
    Child mkdb;
    const std::string server = std::string(kServer) + ",127.0.0.1," + std::to_string(port) + "," +
                               kAccount + "," + kPassword;
    return mkdb.Start(
               {BinDir() + "/kx_mkdb", "--demo-server", server, folder.Program() + "/Manzor.mdb"},
               folder.Environment(), false) &&
           mkdb.Wait() == 0;
}

void RunStartups(const Folder& folder, int runs) {
    Stats shown;
    Stats rss;
    std::printf("idle start-up of %s/Kestrin\n", BinDir().c_str());
    for (int i = 0; i < runs; ++i) {
        const double load = LoadAverage();
        Child viewer;
        if (!viewer.Start({BinDir() + "/Kestrin"}, folder.Environment(), true)) {
            std::printf("  run %d: Kestrin did not start\n", i + 1);
            continue;
        }
        TraceLine t;
        const std::string line = viewer.WaitFor("kx-trace", 60000);
        if (line.empty() || !ParseTrace(line, &t) || t.event != "main-window-shown") {
            std::printf("  run %d: no main window (%s)\n", i + 1, line.c_str());
            continue;
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const long kb = StatusField(viewer.Pid(), "VmRSS");
        const long threads = StatusField(viewer.Pid(), "Threads");
        viewer.Stop();
        const double ms = t.ms - viewer.StartMs();
        shown.Add(ms);
        rss.Add(static_cast<double>(kb) / 1024.0);
        std::printf(
            "  run %d: main window %.0f ms after launch, idle RSS %.1f MiB, %ld threads, "
            "load %.2f\n",
            i + 1, ms, static_cast<double>(kb) / 1024.0, threads, load);
        std::fflush(stdout);
    }
    std::printf(
        "idle start-up: main window best %.0f ms, median %.0f ms; idle RSS best %.1f MiB, "
        "median %.1f MiB\n",
        shown.Best(), shown.Median(), rss.Best(), rss.Median());
}

struct LiveFigures {
    double firstPictureMaxMs = -1;
    double kestrinPct = 0;
    double ffmpegPct = 0;
    double wholeKestrinPct = 0;  // over the span of the whole ffmpeg runs
    double wholeFfmpegPct = 0;
    double rssMiB = 0;
    long threads = 0;
    double fps = 0;
};

// 16 `ffmpeg -threads 1 -re` decoding the stream to null: over and over
// (loop) or once each.
bool StartDecoders(const std::string& stream, bool loop,
                   std::vector<std::unique_ptr<Child>>* decoders) {
    std::vector<std::string> args = {"/usr/bin/env", "ffmpeg",   "-nostdin", "-loglevel",
                                     "error",        "-threads", "1",        "-re"};
    if (loop) {
        args.insert(args.end(), {"-stream_loop", "-1"});
    }
    args.insert(args.end(), {"-i", stream, "-threads", "1", "-f", "null", "-"});
    const char* path = std::getenv("PATH");
    const std::vector<std::string> env = {std::string("PATH=") +
                                          (path != nullptr ? path : "/usr/bin")};
    for (int i = 0; i < kTiles; ++i) {
        auto d = std::make_unique<Child>();
        if (!d->Start(args, env, false)) {
            std::printf("  ffmpeg did not start\n");
            return false;
        }
        decoders->push_back(std::move(d));
    }
    return true;
}

bool RunLive(const Folder& folder, const std::string& stream, int seconds, bool verbose,
             LiveFigures* out) {
    std::vector<std::string> args = {BinDir() + "/kestrin_bench", "--host"};
    Child viewer;
    if (!viewer.Start(args, folder.Environment(), true)) {
        std::printf("  the viewer did not start\n");
        return false;
    }
    // The connect command, then a first picture in every tile.
    std::map<std::string, double> first;
    double connectMs = -1;
    const double deadline = NowMs() + 90000;
    while (NowMs() < deadline && static_cast<int>(first.size()) < kTiles) {
        for (const std::string& line : viewer.Lines()) {
            TraceLine t;
            if (!ParseTrace(line, &t)) {
                continue;
            }
            if (t.event == "connect" && connectMs < 0) {
                connectMs = t.ms;
            } else if (t.event == "first-picture" && t.detail.rfind("live_0_", 0) == 0 &&
                       first.count(t.detail) == 0) {
                first[t.detail] = t.ms;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (connectMs < 0 || static_cast<int>(first.size()) < kTiles) {
        std::printf("  only %zu of %d tiles showed a picture; the viewer said:\n", first.size(),
                    kTiles);
        const std::vector<std::string> lines = viewer.Lines();
        for (std::size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i) {
            std::printf("    %s\n", lines[i].c_str());
        }
        return false;
    }
    if (verbose) {
        for (const std::string& line : viewer.Lines()) {
            std::printf("    %s\n", line.c_str());
        }
    }
    std::vector<double> delays;
    for (const auto& [name, ms] : first) {
        delays.push_back(ms - connectMs);
    }
    std::sort(delays.begin(), delays.end());
    out->firstPictureMaxMs = delays.back();
    std::printf(
        "  connect to first picture: first tile %.0f ms, median %.0f ms, last tile %.0f ms\n",
        delays.front(), delays[delays.size() / 2], delays.back());
    const std::string tile = viewer.WaitFor("kx-bench tile", 3000);
    if (!tile.empty()) {
        std::printf("  tile size %s\n", tile.c_str() + std::strlen("kx-bench tile "));
    }
    std::string idle = viewer.WaitFor("kx-bench idle-rss", 1000);
    if (!idle.empty()) {
        std::printf("  RSS logged in, before the connect: %.1f MiB\n",
                    std::atof(idle.c_str() + std::strlen("kx-bench idle-rss")) / 1024.0);
    }

    // 16 ffmpegs on the same stream, then a settled span for both.
    std::vector<std::unique_ptr<Child>> decoders;
    if (!StartDecoders(stream, true, &decoders)) {
        return false;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto shownAt = [&viewer](double* ms) {
        long total = -1;
        for (const std::string& line : viewer.Lines()) {
            if (line.rfind("kx-bench shown ", 0) == 0) {
                std::istringstream in(line.substr(15));
                in >> *ms >> total;
            }
        }
        return total;
    };
    const double load0 = LoadAverage();
    const double t0 = NowMs();
    const double k0 = ProcessCpu(viewer.Pid());
    double f0 = 0;
    for (const auto& d : decoders) {
        f0 += ProcessCpu(d->Pid());
    }
    double shownMs0 = 0;
    const long shown0 = shownAt(&shownMs0);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double t1 = NowMs();
    const double k1 = ProcessCpu(viewer.Pid());
    double f1 = 0;
    for (const auto& d : decoders) {
        f1 += ProcessCpu(d->Pid());
    }
    double shownMs1 = 0;
    const long shown1 = shownAt(&shownMs1);
    const double load1 = LoadAverage();
    const double wall = (t1 - t0) / 1000.0;
    out->kestrinPct = 100.0 * (k1 - k0) / wall;
    out->ffmpegPct = 100.0 * (f1 - f0) / wall;
    out->rssMiB = static_cast<double>(StatusField(viewer.Pid(), "VmRSS")) / 1024.0;
    out->threads = StatusField(viewer.Pid(), "Threads");
    out->fps = shownMs1 > shownMs0 ? static_cast<double>(shown1 - shown0) /
                                         ((shownMs1 - shownMs0) / 1000.0) / kTiles
                                   : 0;
    std::printf(
        "  over %.1f s: Kestrin %.1f %% of a core, 16 ffmpeg %.1f %%, ratio %.2f; "
        "RSS %.1f MiB, %ld threads; %.1f pictures/s per tile; load %.2f .. %.2f\n",
        wall, out->kestrinPct, out->ffmpegPct,
        out->ffmpegPct > 0 ? out->kestrinPct / out->ffmpegPct : 0.0, out->rssMiB, out->threads,
        out->fps, load0, load1);
    std::fflush(stdout);
    for (auto& d : decoders) {
        d->Stop();
    }
    decoders.clear();

    // 16 ffmpegs, one pass of the stream each, from launch to exit.
    const double wholeLoad0 = LoadAverage();
    const double w0 = NowMs();
    const double wk0 = ProcessCpu(viewer.Pid());
    if (!StartDecoders(stream, false, &decoders)) {
        return false;
    }
    double wholeFfmpeg = 0;
    for (auto& d : decoders) {
        wholeFfmpeg += std::max(0.0, d->WaitCpu());
    }
    const double wholeWall = (NowMs() - w0) / 1000.0;
    out->wholeKestrinPct = 100.0 * (ProcessCpu(viewer.Pid()) - wk0) / wholeWall;
    out->wholeFfmpegPct = 100.0 * wholeFfmpeg / wholeWall;
    std::printf(
        "  16 whole ffmpeg runs of the stream, start-up included, %.1f s: Kestrin %.1f %%, "
        "16 ffmpeg %.1f %%, ratio %.2f; load %.2f .. %.2f\n",
        wholeWall, out->wholeKestrinPct, out->wholeFfmpegPct,
        out->wholeFfmpegPct > 0 ? out->wholeKestrinPct / out->wholeFfmpegPct : 0.0, wholeLoad0,
        LoadAverage());
    std::fflush(stdout);
    viewer.Stop();
    return true;
}

int RunBenchmark(const Options& o) {
    Folder folder;
    if (!folder.Ok()) {
        std::fprintf(stderr, "kestrin_bench: no temporary folder\n");
        return 1;
    }
    const std::string stream = benchstreams::StreamFor(benchstreams::Content::Noise, o.width,
                                                       o.height, KX_STREAM_FIXTURES);
    if (stream.empty()) {
        std::fprintf(stderr, "kestrin_bench: no stream (ffmpeg missing?)\n");
        return 1;
    }
    std::vector<std::string> options = {
        "--channels", "16",        "--model",
        "8001",       "--account", std::string(kAccount) + ":" + kPassword + ":1",
        "--rate",     "25"};
    for (int ch = 1; ch <= kTiles; ++ch) {
        options.push_back("--fixture");
        options.push_back(std::to_string(ch) + "=" + stream);
    }
    streamtest::DevsimProcess devsim;
    if (!devsim.Start(options)) {
        std::fprintf(stderr, "kestrin_bench: devsim did not start\n");
        return 1;
    }
    if (!MakeDatabase(folder, devsim.BasePort())) {
        std::fprintf(stderr, "kestrin_bench: kx_mkdb failed\n");
        return 1;
    }
    if (o.startups > 0) {
        RunStartups(folder, o.startups);
    }
    Stats kestrin;
    Stats ratio;
    Stats wholeRatio;
    Stats first;
    Stats rss;
    for (int i = 0; i < o.liveRuns; ++i) {
        std::printf("live run %d: 16 tiles of %s\n", i + 1, stream.c_str());
        LiveFigures f;
        if (!RunLive(folder, stream, o.seconds, o.verbose, &f)) {
            continue;
        }
        kestrin.Add(f.kestrinPct);
        ratio.Add(f.ffmpegPct > 0 ? f.kestrinPct / f.ffmpegPct : 0);
        wholeRatio.Add(f.wholeFfmpegPct > 0 ? f.wholeKestrinPct / f.wholeFfmpegPct : 0);
        first.Add(f.firstPictureMaxMs);
        rss.Add(f.rssMiB);
    }
    if (!kestrin.values.empty()) {
        std::printf(
            "live: Kestrin/ffmpeg best %.2f, median %.2f; Kestrin CPU best %.1f %%; RSS "
            "best %.1f MiB; all 16 first pictures best %.0f ms, median %.0f ms after the "
            "connect command\n",
            ratio.Best(), ratio.Median(), kestrin.Best(), rss.Best(), first.Best(), first.Median());
        std::printf("live: Kestrin/ffmpeg over whole ffmpeg runs best %.2f, median %.2f\n",
                    wholeRatio.Best(), wholeRatio.Median());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--host") == 0) {
        return RunHost(argc, argv);
    }
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto next = [&](int* v) {
            if (i + 1 < argc) {
                *v = std::atoi(argv[++i]);
            }
        };
        if (a == "--startups") {
            next(&o.startups);
        } else if (a == "--live-runs") {
            next(&o.liveRuns);
        } else if (a == "--seconds") {
            next(&o.seconds);
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--size" && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &o.width, &o.height) == 2) {
            ++i;
        } else {
            std::fprintf(
                stderr,
                "usage: kestrin_bench [--startups N] [--live-runs N] [--seconds N] [--size WxH] "
                "[--verbose]\n");
            return 2;
        }
    }
    return RunBenchmark(o);
}
