// One monitor control's connection to the gateway role: HELLO, the login,
// the channel's pictures at the asked rate, PING answers, and the faults.
#pragma once

#include "tools/devsim/GatewayCodec.h"
#include "tools/devsim/GatewayOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

class Trace;

// Shared by all connections of the role.
struct GatewayContext {
    const GatewayOptions& options;
    // The fixture's pictures, each already in the "ZTV1" wrapping.
    const std::vector<gw::Bytes>& pictures;
    Trace& trace;
};

class GatewayPeer {
public:
    GatewayPeer(GatewayContext& context, std::uint64_t session, const gw::Nonce& nonce,
                std::int64_t nowMs);

    void OnBytes(const std::uint8_t* data, std::size_t size, std::int64_t nowMs);
    // Sends the picture that is due, and ends a silent connection. A
    // picture due while too much waits for the client is skipped, as a
    // device drops for a slow viewer.
    void Tick(std::int64_t nowMs);
    // The earliest time a picture is due; -1 when none is.
    std::int64_t NextDueMs() const { return m_started ? m_nextMs : -1; }

    gw::Bytes& Output() { return m_out; }
    bool Closing() const { return !m_closeReason.empty(); }
    const std::string& CloseReason() const { return m_closeReason; }
    void Ended(const std::string& reason);

private:
    void OnLogin(const gw::Request& r);
    void OnStart(const gw::Request& r);
    void SendPicture();
    void Close(const std::string& reason);
    void Line(const std::string& text);

    GatewayContext& m_context;
    std::uint64_t m_session;
    gw::Nonce m_nonce;
    gw::GatewayCodec m_codec;
    gw::Bytes m_out;
    bool m_loggedIn = false;
    int m_channel = 0;  // of the login, then of the last START
    bool m_started = false;
    int m_rate = 0;
    std::int64_t m_nextMs = 0;
    std::int64_t m_lastHeardMs = 0;
    std::uint32_t m_sequence = 0;
    std::size_t m_picture = 0;
    std::string m_closeReason;
    bool m_ended = false;
};

}  // namespace devsim
