// The control role: a TCP listener at the base port, each client
// connection served by its own ControlPeer, and the script's timeline.
#pragma once

#include "tools/devsim/ControlPeer.h"
#include "tools/devsim/ControlScript.h"
#include "tools/devsim/DeviceRole.h"
#include "tools/devsim/Options.h"
#include "tools/devsim/SetupPages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace devsim {

class SessionTable;

class ControlRole final : public DeviceRole {
public:
    // channels: the channels the device has (requests for others are
    // ignored). sessions: shared with the stream role.
    ControlRole(std::string address, int port, ControlOptions options, int channels,
                SetupPages pages, ControlScript script, SessionTable& sessions);
    ~ControlRole() override;

    bool Start(EventLoop& loop, Trace& trace, std::string* error) override;
    void Describe(std::ostream& out) const override;

private:
    struct Connection {
        int fd = -1;
        std::unique_ptr<ControlPeer> peer;
        bool halfClosed = false;
        std::int64_t closeByMs = 0;
    };

    void OnAccept();
    void OnReadable(std::uint64_t id, short revents);
    void Pump(std::uint64_t id);
    void Finish(std::uint64_t id, const std::string& reason);
    void Tick();
    void RunScript(std::int64_t nowMs);

    std::string m_address;
    int m_port;
    ControlOptions m_options;
    int m_channels;
    SetupPages m_pages;
    ControlScript m_script;
    SessionTable& m_sessions;
    std::unique_ptr<ControlContext> m_context;
    int m_listenFd = -1;
    std::map<std::uint64_t, Connection> m_connections;
    std::uint64_t m_nextId = 1;
    // The script runs from the first successful login.
    std::int64_t m_scriptStartMs = -1;
    std::size_t m_scriptNext = 0;
    EventLoop* m_loop = nullptr;
    Trace* m_trace = nullptr;
};

}  // namespace devsim
