// What one viewer connection to one channel sees: the stream commands it
// sends and the frames it is answered with, with the faults the options ask
// for. The transport (TCP connection or UDP peer) sends the queued output.
#pragma once

#include "tools/devsim/Fixture.h"
#include "tools/devsim/Options.h"
#include "tools/devsim/StreamFrames.h"

#include <cstdint>
#include <deque>
#include <string>

namespace devsim {

class Trace;

struct OutItem {
    Bytes bytes;
    int pauseAfterMs = 0;
};

class StreamPeer {
public:
    StreamPeer(const Fixture& fixture, int channel, const StreamFaults& faults,
               std::string transport, Trace& trace);

    // Takes the commands out of the front of buffer (a byte stream), leaving
    // an incomplete one for later.
    void OnBytes(Bytes& buffer);
    // One datagram holds one command.
    void OnDatagram(const std::uint8_t* data, std::size_t size);

    std::deque<OutItem>& Output() { return m_out; }
    // The drop fault has fired: the transport ends the connection once the
    // output is sent.
    bool CloseWhenSent() const { return m_closeWhenSent; }

private:
    // Handles one whole command of 12 or 16 bytes.
    void OnCommand(const std::uint8_t* cmd, std::size_t size);
    void Answer();
    Bytes NextVideoFrame();

    const Fixture& m_fixture;
    int m_channel;
    StreamFaults m_faults;
    std::string m_transport;
    Trace& m_trace;
    std::deque<OutItem> m_out;

    std::size_t m_cursor = 0;
    std::uint32_t m_sequence = 0;
    std::uint64_t m_pts = 90000;
    int m_answered = 0;
    int m_pending = 0;
    bool m_keyOnly = false;
    bool m_lineOff = false;
    bool m_search = false;
    bool m_closeWhenSent = false;
    std::uint8_t m_connection = 0;
};

// 12 for the plain commands, 16 for frame mode and line (whose length field
// still says 12).
std::size_t CommandSize(const std::uint8_t* header);

}  // namespace devsim
