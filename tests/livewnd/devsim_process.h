// Starts devsim as a child process on a free loopback port range and stops
// it again; reads its command trace.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace streamtest {

inline std::string DevsimPath() {
    if (const char* dir = std::getenv("KX_BIN_DIR"); dir != nullptr) {
        const std::string path = std::string(dir) + "/devsim";
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return KX_DEVSIM_PATH;
}

inline std::string FixturePath(const std::string& name) {
    return std::string(KX_STREAM_FIXTURES) + "/" + name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// Runs the event loop, sleeping while idle, until done or ms have passed.
inline void Spin(int ms, const std::function<bool()>& done = nullptr) {
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    while (t.elapsed() < ms && !(done && done())) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Runs the event loop for ms without waking up on its own, so the process's
// CPU time over the span is what the sockets cost.
inline void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class DevsimProcess {
public:
    DevsimProcess() {
        char dir[] = "/tmp/devsim-test-XXXXXX";
        if (::mkdtemp(dir) != nullptr) {
            m_dir = dir;
        }
    }
    ~DevsimProcess() {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // Starts devsim with the given options on a random base port, trying
    // other ports while the chosen ones are taken.
    bool Start(const std::vector<std::string>& options) {
        std::mt19937 rng(std::random_device{}());
        // Below the ephemeral range, so client sockets do not take them.
        std::uniform_int_distribution<int> pick(1000, 1590);
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int base = pick(rng) * 20;
            if (Launch(base, options)) {
                m_basePort = base;
                return true;
            }
        }
        return false;
    }

    void Stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

    // Ends it at once, as a crash or a pulled cable would: no goodbye on any
    // connection.
    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

    int BasePort() const { return m_basePort; }
    std::string TracePath() const { return m_dir + "/trace.txt"; }

    std::vector<std::string> TraceLines() const {
        std::ifstream in(TracePath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    int CountTrace(const std::string& part) const {
        int n = 0;
        for (const auto& line : TraceLines()) {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

private:
    bool Launch(int base, const std::vector<std::string>& options) {
        std::vector<std::string> args = {DevsimPath(),  "--address",          "127.0.0.1",
                                         "--base-port", std::to_string(base), "--trace",
                                         TracePath()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) {
            return false;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        if (pid < 0) {
            ::close(out[0]);
            return false;
        }
        std::string text;
        bool ready = false;
        for (;;) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) {
                break;
            }
            char buffer[512];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.find("devsim: ready") != std::string::npos) {
                ready = true;
                break;
            }
        }
        ::close(out[0]);
        if (!ready) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
            return false;
        }
        m_pid = pid;
        return true;
    }

    std::string m_dir;
    pid_t m_pid = -1;
    int m_basePort = 0;
};

}  // namespace streamtest
