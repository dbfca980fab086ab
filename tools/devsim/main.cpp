// devsim: plays the device side of the protocols on loopback, for tests and
// demos. Each role binds its own sockets on one shared event loop.
#include "tools/devsim/BackupFeed.h"
#include "tools/devsim/ControlRole.h"
#include "tools/devsim/ControlScript.h"
#include "tools/devsim/EventLoop.h"
#include "tools/devsim/Fixture.h"
#include "tools/devsim/GatewayRole.h"
#include "tools/devsim/LanRole.h"
#include "tools/devsim/Options.h"
#include "tools/devsim/SearchFeed.h"
#include "tools/devsim/SessionTable.h"
#include "tools/devsim/SetupPages.h"
#include "tools/devsim/StreamRole.h"
#include "tools/devsim/Trace.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// The one piece of state the signal handler shares with main, which passes its address to
// EventLoop::Run.
std::atomic<bool> g_stop{false};

// Only stores the flag, because little else is allowed inside a signal handler; the teardown is
// left to main after Run returns.
void OnSignal(int) {
    g_stop = true;
}

// Fixtures beside the program (copied there by the build), else in the
// source tree the program was built from.
std::filesystem::path FixtureFolder() {
    std::error_code ec;
    // The link names the running binary itself, so the lookup depends neither on the working
    // directory nor on argv[0].
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / "fixtures" / "stream";
        // With an error code passed in, a missing folder reads as false instead of throwing, and
        // the source tree is used.
        if (std::filesystem::is_directory(beside, ec)) {
            return beside;
        }
    }
    return std::filesystem::path(KX_DEVSIM_SOURCE_FIXTURES);
}

std::string DefaultFixture(int channel) {
    // Odd channels get the first file and even ones the second: with four channels, 1 and 3 play
    // the m4v, 2 and 4 the mjpeg.
    const char* name = channel % 2 == 1 ? "testsrc-352x240.m4v" : "testsrc2-352x240.mjpeg";
    return (FixtureFolder() / name).string();
}

}  // namespace

int main(int argc, char** argv) {
    devsim::Options options;
    std::string error;
    if (!devsim::ParseOptions(argc, argv, &options, &error)) {
        std::cerr << "devsim: " << error << '\n' << devsim::UsageText();
        return 2;
    }
    if (options.help) {
        std::cout << devsim::UsageText();
        return 0;
    }

    // Sized up front so that channel ch can be loaded straight into index ch - 1, the order
    // StreamRole expects.
    std::vector<devsim::Fixture> fixtures(static_cast<std::size_t>(options.channels));
    for (int ch = 1; ch <= options.channels; ++ch) {
        auto given = options.fixtures.find(ch);
        const std::string path =
            given != options.fixtures.end() ? given->second : DefaultFixture(ch);
        if (!devsim::LoadFixture(path, &fixtures[static_cast<std::size_t>(ch - 1)], &error)) {
            std::cerr << "devsim: " << error << '\n';
            return 2;
        }
    }

    if (!options.faults.audioPacketsFile.empty()) {
        options.faults.audioPackets =
            devsim::AudioPackets::Load(options.faults.audioPacketsFile, &error);
        if (!options.faults.audioPackets) {
            std::cerr << "devsim: " << error << '\n';
            return 2;
        }
    }

    devsim::SetupPages pages;
    if (!options.control.setupFolder.empty() && !pages.Load(options.control.setupFolder, &error)) {
        std::cerr << "devsim: " << error << '\n';
        return 2;
    }
    devsim::ControlScript script;
    if (!options.control.script.empty() && !script.Load(options.control.script, &error)) {
        std::cerr << "devsim: " << error << '\n';
        return 2;
    }

    // Declared before the roles and so destroyed after them, which keeps the reference given to
    // Start valid for as long as a role lives.
    devsim::Trace trace;
    if (!options.trace.empty() && !trace.Open(options.trace)) {
        std::cerr << "devsim: cannot write trace " << options.trace << '\n';
        return 2;
    }

    // Without this, writing to a connection whose peer has gone would end the process; ignored,
    // the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    devsim::EventLoop loop;
    // The control protocol at the base port, channel n's video at base port + n.
    devsim::SessionTable sessions(!options.control.accounts.empty());
    devsim::BackupFeed backup(options.control.recFps);
    sessions.SetBackupFeed(&backup);
    devsim::SearchFeed search(options.control.recFps);
    sessions.SetSearchFeed(&search);
    // Declared after the loop, the trace, the session table and the feeds, so at return the roles
    // are destroyed before them.
    std::vector<std::unique_ptr<devsim::DeviceRole>> roles;
    roles.push_back(std::make_unique<devsim::ControlRole>(
        options.address, options.basePort, options.control, options.channels, std::move(pages),
        std::move(script), sessions));
    auto stream = std::make_unique<devsim::StreamRole>(
        options.address, options.basePort, std::move(fixtures), options.faults, options.rate);
    // Has to happen before Start, and before the move below leaves the local pointer empty.
    stream->SetSessions(&sessions);
    roles.push_back(std::move(stream));
    if (options.gateway.port != 0) {
        auto gateway = std::make_unique<devsim::GatewayRole>(options.address, options.gateway);
        // Load is called through the concrete type while the local pointer still owns the role; a
        // failure exits before any role has been started.
        if (!gateway->Load(&error)) {
            std::cerr << "devsim: " << error << '\n';
            return 2;
        }
        roles.push_back(std::move(gateway));
    }
    if (options.lan.Enabled()) {
        auto lan = std::make_unique<devsim::LanRole>(options.lan);
        if (!lan->Load(&error)) {
            std::cerr << "devsim: " << error << '\n';
            return 2;
        }
        roles.push_back(std::move(lan));
    }
    // Roles start in list order: control, stream, then gateway and LAN when they are enabled. The
    // first failure leaves main, and the roles already started are destroyed with the vector.
    for (auto& role : roles) {
        if (!role->Start(loop, trace, &error)) {
            std::cerr << "devsim: " << error << '\n';
            // A taken port has its own exit code, so a caller can try another.
            return error.find("in use") != std::string::npos ? 3 : 1;
        }
        role->Describe(std::cout);
    }
    // std::endl also flushes, so a caller reading through a pipe gets this line at once, and only
    // after every role has started.
    std::cout << "devsim: ready" << std::endl;
    loop.Run(&g_stop);
    // Sessions that end as the roles go have no video left to stop.
    sessions.OnWithdraw(nullptr);
    // Detached by hand because at return the roles go first, then both feeds, and the table last,
    // so it would outlive what it points to.
    sessions.SetBackupFeed(nullptr);
    sessions.SetSearchFeed(nullptr);
    return 0;
}
