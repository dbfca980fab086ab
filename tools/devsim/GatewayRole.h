// The gateway role: a TCP listener where each monitor control connects for
// one channel (docs/gateway-protocol.md), served by its own GatewayPeer,
// with the fixture's pictures paced at the rate each control asks for.
#pragma once

#include "tools/devsim/DeviceRole.h"
#include "tools/devsim/GatewayOptions.h"
#include "tools/devsim/GatewayPeer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

class GatewayRole final : public DeviceRole {
public:
    GatewayRole(std::string address, GatewayOptions options);
    ~GatewayRole() override;

    // Reads the fixture; false with a message when it holds no picture.
    bool Load(std::string* error);
    bool Start(EventLoop& loop, Trace& trace, std::string* error) override;
    void Describe(std::ostream& out) const override;

private:
    struct Connection {
        int fd = -1;
        std::unique_ptr<GatewayPeer> peer;
        bool halfClosed = false;
        std::int64_t closeByMs = 0;
    };

    void OnAccept();
    void OnReadable(std::uint64_t id, short revents);
    void Pump(std::uint64_t id);
    void Finish(std::uint64_t id, const std::string& reason);
    void Tick();

    std::string m_address;
    GatewayOptions m_options;
    std::string m_fixturePath;
    std::vector<gw::Bytes> m_pictures;
    std::unique_ptr<GatewayContext> m_context;
    int m_listenFd = -1;
    std::map<std::uint64_t, Connection> m_connections;
    std::uint64_t m_nextId = 1;
    EventLoop* m_loop = nullptr;
};

}  // namespace devsim
