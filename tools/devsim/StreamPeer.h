// What one viewer connection to one channel sees: the stream commands it
// sends and the frames it is answered with, with the faults the options ask
// for. The transport (TCP connection or UDP peer) sends the queued output.
#pragma once

#include "tools/devsim/CaptureClock.h"
#include "tools/devsim/Fixture.h"
#include "tools/devsim/Options.h"
#include "tools/devsim/StreamFrames.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace devsim {

class SessionTable;
class Trace;

struct OutItem {
    Bytes bytes;
    int pauseAfterMs = 0;
    // Not sent before this time (ms, the event loop's clock): a live picture
    // waits for its capture.
    std::int64_t notBeforeMs = 0;
};

class StreamPeer {
public:
    // rate: pictures per second of the live stream (0: each live request is
    // answered at once, as search requests always are).
    StreamPeer(const Fixture& fixture, int channel, const StreamFaults& faults, int rate,
               std::string transport, Trace& trace);

    // Takes the commands out of the front of buffer (a byte stream), leaving
    // an incomplete one for later. nowMs: the time they arrived.
    void OnBytes(Bytes& buffer, std::int64_t nowMs);
    // One datagram holds one command.
    void OnDatagram(const std::uint8_t* data, std::size_t size, std::int64_t nowMs);

    std::deque<OutItem>& Output() { return m_out; }
    // The drop fault has fired: the transport ends the connection once the
    // output is sent.
    bool CloseWhenSent() const { return m_closeWhenSent; }

    // Commands then count only with a connection number that sessions admits
    // for this peer address (IPv4, host order); others are traced as refused.
    void SetGate(const SessionTable* sessions, std::uint32_t address) {
        m_gate = sessions;
        m_address = address;
    }
    // The connection number of the last command served (0 before any).
    std::uint8_t ConnectionNumber() const { return m_connection; }
    std::uint32_t Address() const { return m_address; }

    // Called when requests held by a paused backup may go on; the transport
    // then calls ReleaseHeld and sends what it queued.
    void SetWake(std::function<void()> wake) { m_wake = std::move(wake); }
    void ReleaseHeld();

private:
    // Handles one whole command of 12 or 16 bytes.
    void OnCommand(const std::uint8_t* cmd, std::size_t size, std::int64_t nowMs);
    // paced: a live answer that waits for its picture's capture.
    void Answer(std::int64_t nowMs, bool paced);
    // The next picture of the fixture (in key-frame mode the next key
    // picture: the capture clock runs on over those passed over), and the
    // fields of its frame header.
    const FixtureFrame& NextPicture();
    FrameFields VideoFields(const FixtureFrame& picture);
    // The next picture of the fixture and the stamp it carries.
    Bytes NextVideoFrame(std::uint64_t* pts);
    // A request of a backup session: answered from the copy (BackupFeed).
    // False when the connection number has no copy and never had one.
    bool AnswerBackup();
    // A request of a search session: the next recorded picture from the
    // search's time (SearchFeed). False when the number has no search and
    // this connection never served one.
    bool AnswerSearch();
    // The next fixture picture stamped with a recording time, queued as
    // recorded data (backup and search answer alike). Its PES stamp follows
    // the recording's picture rate fps: it lies `pictures` recorded pictures
    // behind the next one's, whichever way the recording is played, so a
    // player paces it as it was recorded.
    void QueueRecordedFrame(std::int64_t seconds, int fps, int pictures);
    // The frame-rate code of the header's format byte.
    std::uint8_t RateCode() const;

    const Fixture& m_fixture;
    int m_channel;
    StreamFaults m_faults;
    std::string m_transport;
    Trace& m_trace;
    std::deque<OutItem> m_out;
    CaptureClock m_capture;

    std::size_t m_cursor = 0;
    std::uint32_t m_sequence = 0;
    std::uint64_t m_pts = 90000;
    // Recorded pictures stamped so far, counted in pictures of the recording.
    std::int64_t m_recordedPictures = 0;
    int m_answered = 0;
    int m_pending = 0;
    bool m_keyOnly = false;
    bool m_lineOff = false;
    bool m_search = false;
    bool m_closeWhenSent = false;
    std::uint8_t m_connection = 0;
    const SessionTable* m_gate = nullptr;
    std::uint32_t m_address = 0;
    std::function<void()> m_wake;
    bool m_backup = false;
    // The connection has served a search (the number's search may end).
    bool m_searched = false;
    int m_held = 0;
    // --audio-packets: the next packet and when its record is due.
    std::size_t m_audioPacket = 0;
    std::int64_t m_audioDueMs = -1;
};

// 12 for the plain commands, 16 for frame mode and line (whose length field
// still says 12).
std::size_t CommandSize(const std::uint8_t* header);

}  // namespace devsim
