// One client's control connection as the device sees it: HELLO, the login
// check, keep-alives, the requests of each connection mode and what the
// device sends on its own. The transport sends the output and ends the
// connection when asked.
#pragma once

#include "tools/devsim/ControlCodec.h"
#include "tools/devsim/ControlReader.h"
#include "tools/devsim/Options.h"

#include <cstdint>
#include <limits>
#include <string>

namespace devsim {

class SessionTable;
class SetupPages;
class Trace;

// What every control connection of one device shares.
struct ControlContext {
    ControlOptions& options;  // the relay address changes when a script says so
    SetupPages& pages;
    SessionTable& sessions;
    Trace& trace;
    int channels = 16;  // channels the device has
};

class ControlPeer {
public:
    static constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();
    // Backup progress: this many reports, this far apart, then the end.
    static constexpr int kBackupSteps = 4;
    static constexpr int kBackupStepMs = 100;
    // With recordings to copy: the wait between the last picture and the end.
    static constexpr int kBackupEndDelayMs = 500;
    // A copy no video connection has asked for this long after it was
    // accepted is reported by the clock, as without recordings.
    static constexpr int kBackupUnreadMs = 1000;

    // Queues HELLO at once. session: the trace's name for this connection;
    // address: the peer's IPv4 address in host order.
    ControlPeer(ControlContext& context, std::uint64_t session, std::uint32_t address,
                const Nonce& deviceNonce, std::int64_t nowMs);
    ~ControlPeer();
    ControlPeer(const ControlPeer&) = delete;
    ControlPeer& operator=(const ControlPeer&) = delete;

    void OnBytes(const std::uint8_t* data, std::size_t size, std::int64_t nowMs);
    // Timed work: backup progress and the idle limits.
    void Tick(std::int64_t nowMs);

    // What the device does on its own (the script). Each acts only on a
    // logged-in session, and the ends only in their connection mode.
    void SendEvent(int channel, bool on);
    void SendAddress(const std::string& relayAddress);
    void SendSearchEnd(int code);
    void SendBackupEnd(int code);
    // LIVE_CHECKs go unanswered for spanMs (0: for good).
    void Mute(std::int64_t nowMs, std::int64_t spanMs);
    void Drop();

    Bytes& Output() { return m_out; }
    // The connection is to end once the output is sent.
    bool Closing() const { return m_closing; }
    const std::string& CloseReason() const { return m_closeReason; }
    // The transport has ended the connection; traced once.
    void Ended(const std::string& reason);

    bool LoggedIn() const { return m_loggedIn; }
    int Mode() const { return m_mode; }
    std::uint8_t ConnectionNumber() const { return m_connection; }

private:
    void OnFrame(const ControlFrame& frame, std::int64_t nowMs);
    void OnLogin(const ControlFrame& frame);
    void OnRequest(const ControlRequest& r, std::int64_t nowMs);
    void OnSearch(const ControlRequest& r, std::string* line);
    void OnSetup(const ControlRequest& r, std::string* line);
    void OnBackup(const ControlRequest& r, std::int64_t nowMs, std::string* line);
    void TickBackupFeed(std::int64_t nowMs);
    bool BackupFeedRead(std::int64_t nowMs) const;
    void FailLogin(std::uint16_t id, std::uint16_t code, const std::string& line);
    void Send(const Bytes& frame);
    void Line(const std::string& text);
    void Close(const std::string& reason);
    // Takes the connection number back (the stream side stops its video).
    void EndSession();

    ControlContext& m_context;
    std::uint64_t m_session;
    std::uint32_t m_address;
    Nonce m_deviceNonce;
    ControlReader m_reader;
    Bytes m_out;

    std::int64_t m_acceptMs;
    std::int64_t m_lastFrameMs;
    std::int64_t m_muteUntil = 0;
    bool m_loginSeen = false;
    bool m_loggedIn = false;
    bool m_closing = false;
    bool m_ended = false;
    std::string m_closeReason;
    int m_mode = 0;
    std::uint8_t m_connection = 0;

    bool m_searching = false;
    bool m_searchPaused = false;
    std::uint16_t m_searchSpeed = 0;

    bool m_backupRunning = false;
    bool m_backupPaused = false;
    int m_backupStep = 0;
    std::int64_t m_backupNextMs = 0;
    ControlTime m_backupFrom;
    ControlTime m_backupTo;
    std::int64_t m_backupDoneMs = 0;
    std::int64_t m_backupReported = -1;
    std::int64_t m_backupStartMs = 0;
};

}  // namespace devsim
