// The video stream role: per channel a TCP listener and a UDP socket at
// base port + channel, each viewer connection served by its own StreamPeer.
#pragma once

#include "tools/devsim/DeviceRole.h"
#include "tools/devsim/Fixture.h"
#include "tools/devsim/Options.h"
#include "tools/devsim/StreamPeer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <netinet/in.h>

namespace devsim {

class SessionTable;

class StreamRole final : public DeviceRole {
public:
    // fixtures[i] serves channel i + 1; rate: live pictures per second (0:
    // on demand).
    StreamRole(std::string address, int basePort, std::vector<Fixture> fixtures,
               StreamFaults faults, int rate);
    ~StreamRole() override;

    bool Start(EventLoop& loop, Trace& trace, std::string* error) override;
    void Describe(std::ostream& out) const override;

    // Video then needs a connection number the control side issued (when
    // the device has accounts), and stops when that number's session ends.
    // Call before Start.
    void SetSessions(SessionTable* sessions) { m_sessions = sessions; }

private:
    struct Connection {
        int fd = -1;
        int channel = 0;
        bool udp = false;
        sockaddr_in peerAddress{};
        std::unique_ptr<StreamPeer> peer;
        Bytes input;
        std::size_t offset = 0;
        std::int64_t readyAt = 0;
        bool timerSet = false;
        bool halfClosed = false;
    };
    struct Channel {
        int number = 0;
        int listenFd = -1;
        int udpFd = -1;
        std::map<std::uint64_t, std::uint64_t> udpPeers;  // address key -> connection id
    };

    bool OpenChannel(Channel& ch, std::string* error);
    void OnAccept(Channel& ch);
    void OnTcpReadable(std::uint64_t id, short revents);
    void OnUdpReadable(Channel& ch);
    void Pump(std::uint64_t id);
    void CloseConnection(std::uint64_t id);
    // The session that issued number to address has ended.
    void StopSession(std::uint8_t number, std::uint32_t address);

    std::string m_address;
    int m_basePort;
    std::vector<Fixture> m_fixtures;
    StreamFaults m_faults;
    int m_nRate;
    std::vector<Channel> m_channels;
    std::map<std::uint64_t, Connection> m_connections;
    std::uint64_t m_nextId = 1;
    EventLoop* m_loop = nullptr;
    Trace* m_trace = nullptr;
    SessionTable* m_sessions = nullptr;
};

}  // namespace devsim
