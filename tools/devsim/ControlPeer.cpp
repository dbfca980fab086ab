/*
 * Plays the device's end of one control connection, from HELLO to the close. OnBytes cuts the
 * input into frames and OnFrame decodes them; a LOGIN goes to OnLogin and other requests to
 * OnRequest, which passes them on by group to OnSearch, OnSetup or OnBackup. Tick does what
 * depends on time: idle limits, the end of a search and the progress of a backup. Replies are
 * queued in m_out, and the steps are written to the trace. The number in m_connection stands for
 * the logged-in session and is the key to the search and backup feeds, while m_closing stops
 * further input and timed work.
 */
#include "tools/devsim/ControlPeer.h"

#include "tools/devsim/BackupFeed.h"
#include "tools/devsim/SearchFeed.h"
#include "tools/devsim/SessionTable.h"
#include "tools/devsim/SetupPages.h"
#include "tools/devsim/TalkDump.h"
#include "tools/devsim/Trace.h"

#include <algorithm>
#include <cstdio>

#include <openssl/sha.h>

namespace devsim {

namespace {

// Trace values stay one word: spaces, '=', '%' and control bytes are
// written as %XX.
std::string Word(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        // char may be signed, so without the cast a UTF-8 byte such as C3 could be negative and
        // pass for a control byte.
        const auto c = static_cast<std::uint8_t>(ch);
        if (c <= 0x20 || c == '=' || c == '%' || c == 0x7F) {
            // Three characters and the terminator: a space becomes %20. '%' is escaped as well, so
            // an escape cannot be confused with text that looked like one.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Two lowercase digits per byte with no separator: 0A FF becomes "0aff".
std::string Hex(const Bytes& bytes) {
    std::string out;
    char two[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// digits is the least width, padded with zeros: 0x104 with 4 gives "0x0104". The buffer has room
// for "0x", nine digits and the terminator.
std::string HexValue(unsigned value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// The highest byte comes first, so 0x7F000001 reads 127.0.0.1.
std::string AddressText(std::uint32_t a) {
    return std::to_string(a >> 24) + '.' + std::to_string((a >> 16) & 0xFF) + '.' +
           std::to_string((a >> 8) & 0xFF) + '.' + std::to_string(a & 0xFF);
}

// Which connection mode a request group belongs to; 0: any mode.
int ModeOf(std::uint16_t type) {
    // The high byte of the type is its group. Group and mode numbers do not run in step: setup is
    // group 3 but mode 4, and backup is group 4 but mode 3.
    switch (type >> 8) {
        case 0x02:
            return 2;  // search
        case 0x03:
            return 4;  // remote setup
        case 0x04:
            return 3;  // backup
        default:
            return 0;  // live view requests are taken in every mode
    }
}

}  // namespace

// Both clocks start at the accept time: m_acceptMs limits the wait for a LOGIN and m_lastFrameMs
// the silence after it. The nonce is kept because OnLogin needs the one sent in HELLO to recompute
// the proof.
ControlPeer::ControlPeer(ControlContext& context, std::uint64_t session, std::uint32_t address,
                         const Nonce& deviceNonce, std::int64_t nowMs)
    : m_context(context),
      m_session(session),
      m_address(address),
      m_deviceNonce(deviceNonce),
      m_acceptMs(nowMs),
      m_lastFrameMs(nowMs) {
    const ControlOptions& o = m_context.options;
    // HELLO is queued before any input is handled, since the client needs its nonce to build the
    // login proof.
    Send(ControlCodec::Hello(static_cast<std::uint8_t>(o.versionLow),
                             static_cast<std::uint8_t>(o.versionHigh), m_deviceNonce));
    Line("HELLO versions=" + std::to_string(o.versionLow) + '-' + std::to_string(o.versionHigh) +
         " peer=" + AddressText(m_address));
}

// Gives the connection number back even when neither Close nor Ended has run.
ControlPeer::~ControlPeer() {
    EndSession();
}

// Appends to the output queue and sends nothing itself, so frames leave in the order of these
// calls.
void ControlPeer::Send(const Bytes& frame) {
    m_out.insert(m_out.end(), frame.begin(), frame.end());
}

void ControlPeer::Line(const std::string& text) {
    m_context.trace.Line("ctl " + text + " sess=" + std::to_string(m_session));
}

// The first reason stays when Close is called again. m_out is left as it is, so a LOGIN_FAIL or
// CLOSED queued just before is still there to be sent.
void ControlPeer::Close(const std::string& reason) {
    if (!m_closing) {
        m_closing = true;
        m_closeReason = reason;
    }
    EndSession();
}

// A connection number of 0 means no session, which makes repeated calls harmless. The number is
// cleared before Withdraw, so a call that came back here during it would find nothing to withdraw.
void ControlPeer::EndSession() {
    if (m_connection != 0) {
        const std::uint8_t number = m_connection;
        m_connection = 0;
        m_loggedIn = false;
        m_context.sessions.Withdraw(number);
    }
}

// Writes the final CLOSE line once, however often it is called.
void ControlPeer::Ended(const std::string& reason) {
    if (m_ended) {
        return;
    }
    m_ended = true;
    EndSession();
    Line("CLOSE reason=" + reason);
}

// One call may bring part of a frame or several. The reader keeps an unfinished one until more
// bytes arrive, and the loop runs until it has no complete frame left.
void ControlPeer::OnBytes(const std::uint8_t* data, std::size_t size, std::int64_t nowMs) {
    if (m_closing) {
        return;  // the rest of what a leaving client sends is not read
    }
    m_reader.Append(data, size);
    for (;;) {
        ControlFrame frame;
        std::string reason;
        const auto status = m_reader.Next(&frame, &reason);
        if (status == ControlReader::Status::NeedMore) {
            return;
        }
        if (status == ControlReader::Status::Error) {
            Line("BAD_FRAME reason=" + reason);
            Close("bad-frame");
            return;
        }
        // A complete frame resets the idle time, whatever it holds. Bytes of an unfinished frame
        // do not.
        m_lastFrameMs = nowMs;
        OnFrame(frame, nowMs);
        // OnFrame may have closed the connection; frames already buffered behind that one must not
        // be acted on.
        if (m_closing) {
            return;
        }
    }
}

void ControlPeer::OnFrame(const ControlFrame& frame, std::int64_t nowMs) {
    const char* name = ControlCodec::Name(frame.type);
    // In silent mode frames are traced and get no reply. Noting the LOGIN keeps Tick from closing
    // for want of one, and as m_loggedIn stays false, the idle limit does not apply either.
    if (m_context.options.silent) {
        Line(std::string(name != nullptr ? name : "UNKNOWN") + " type=" + HexValue(frame.type, 4) +
             " id=" + std::to_string(frame.id) + " unanswered");
        m_loginSeen = m_loginSeen || frame.type == ctl::kLogin;
        return;
    }
    // LOGIN takes its own path because its version has to be judged before Decode applies this
    // version's layout.
    if (frame.type == ctl::kLogin) {
        OnLogin(frame);
        return;
    }
    ControlRequest r;
    switch (ControlCodec::Decode(frame.type, frame.id, frame.payload.data(), frame.payload.size(),
                                 &r)) {
        // An ignored type leaves the connection open, while a malformed payload closes it.
        case ControlDecode::Ignored:
            Line("IGNORED type=" + HexValue(frame.type, 4) +
                 (name != nullptr ? std::string(" name=") + name : std::string()) +
                 " length=" + std::to_string(frame.payload.size()));
            return;
        case ControlDecode::Malformed:
            // name is not null here: Decode reports Malformed for client types alone, and those
            // have a name.
            Line("MALFORMED name=" + std::string(name) + " id=" + std::to_string(frame.id) +
                 " length=" + std::to_string(frame.payload.size()));
            Close("malformed");
            return;
        case ControlDecode::Ok:
            OnRequest(r, nowMs);
            return;
    }
}

// The reply is queued before Close. A refused login ends the connection, so a client has to
// connect again for another try.
void ControlPeer::FailLogin(std::uint16_t id, std::uint16_t code, const std::string& line) {
    Send(ControlCodec::U16(ctl::kLoginFail, id, code));
    Line(line + " fail=" + std::to_string(code));
    Close("login-fail");
}

// The checks run in a fixed order: repeated LOGIN, version, layout, busy, proof, free session. The
// first that fails decides the code the client sees, and no session number is taken before the
// last one.
void ControlPeer::OnLogin(const ControlFrame& frame) {
    // One LOGIN per connection: a second closes it, even after a successful first.
    if (m_loginSeen) {
        Line("OUT_OF_ORDER name=LOGIN id=" + std::to_string(frame.id));
        Close("order");
        return;
    }
    m_loginSeen = true;
    const ControlOptions& o = m_context.options;
    // Another version may lay LOGIN out differently: its version byte is
    // all a device reads before refusing it.
    std::uint8_t version = 0;
    // An empty payload makes DecodeLoginVersion return false and falls through to Decode, which
    // reports it as malformed instead of as a wrong version.
    if (ControlCodec::DecodeLoginVersion(frame.payload.data(), frame.payload.size(), &version) &&
        (version < o.versionLow || version > o.versionHigh)) {
        FailLogin(frame.id, 8, "LOGIN version=" + std::to_string(version));
        return;
    }
    ControlRequest r;
    if (ControlCodec::Decode(frame.type, frame.id, frame.payload.data(), frame.payload.size(),
                             &r) != ControlDecode::Ok) {
        Line("MALFORMED name=LOGIN id=" + std::to_string(frame.id) +
             " length=" + std::to_string(frame.payload.size()));
        Close("malformed");
        return;
    }
    // The cleaned name serves for the lookup and the trace. The proof below is computed from
    // r.account, the bytes as sent, or a name with control characters would fail its own proof.
    const std::string account = ControlCodec::DropControls(r.account);
    const std::string line = "LOGIN account=" + Word(account) + " mode=" + std::to_string(r.mode);
    if (o.busy) {
        FailLogin(r.id, 4, line);
        return;
    }
    const Account* found = nullptr;
    // The loop does not stop at a match, so the last of several accounts with the same id counts.
    for (const auto& a : o.accounts) {
        if (a.id == account) {
            found = &a;
        }
    }
    // An unknown account costs the same HMAC as a wrong password.
    const std::string password = found != nullptr ? found->password : std::string();
    const Proof expected = ControlCodec::LoginProof(password, r.version, r.mode, m_deviceNonce,
                                                    r.clientNonce, r.account);
    // Both tests are needed: found is read below for the account's right. A wrong password and an
    // unknown account get the same code 1, so the reply does not tell them apart.
    if (!ControlCodec::SameProof(expected, r.proof) || found == nullptr) {
        FailLogin(r.id, 1, line);
        return;
    }
    if (m_context.sessions.Count() >= static_cast<std::size_t>(o.maxSessions)) {
        FailLogin(r.id, 2, line);
        return;
    }
    const std::uint8_t number = m_context.sessions.Issue(m_address);
    // Issue gives 0 when it has no number, which is also the value for no session in m_connection.
    // The client sees the same code 2 as for a reached limit.
    if (number == 0) {
        FailLogin(r.id, 2, line);
        return;
    }
    LoginOkFields f;
    f.deviceProof = ControlCodec::DeviceProof(password, r.clientNonce, m_deviceNonce);
    f.model = o.model;
    f.right = static_cast<std::uint8_t>(found->right);
    f.connection = number;
    f.quad = static_cast<std::uint8_t>(o.quad);
    f.nameKind = static_cast<std::uint8_t>(o.nameKind);
    f.ipType = static_cast<std::uint8_t>(o.ipType);
    f.caps = static_cast<std::uint8_t>(o.caps);
    f.webPort = static_cast<std::uint16_t>(o.webPort);
    f.webFlag = static_cast<std::uint8_t>(o.webFlag);
    f.mac = o.mac;
    f.relayAddress = o.relayAddress;
    f.channels = static_cast<std::uint8_t>(m_context.channels);
    // Channel n goes to index n - 1. A configured name comes first, then "CHn" for a channel the
    // device has, then an empty text: with 4 channels and no names set, CH1 to CH4 are followed by
    // 12 empty ones.
    for (int ch = 1; ch <= 16; ++ch) {
        auto given = o.names.find(ch);
        f.names[static_cast<std::size_t>(ch - 1)] =
            given != o.names.end() ? given->second
                                   : (ch <= m_context.channels ? "CH" + std::to_string(ch) : "");
    }
    Bytes ok;
    // m_connection is not set yet, so the EndSession inside Close would not return the number.
    // That is why it is withdrawn by hand here.
    if (!ControlCodec::LoginOk(r.id, f, &ok)) {
        // The options were checked to fit; a relay address from a script is too.
        m_context.sessions.Withdraw(number);
        FailLogin(r.id, 4, line);
        return;
    }
    Send(ok);
    m_loggedIn = true;
    m_mode = r.mode;
    m_connection = number;
    Line(line + " ok conn=" + std::to_string(number) + " right=" + std::to_string(found->right));
    // Search and backup connections are told the recorded range straight after LOGIN_OK, before a
    // request of theirs is answered.
    if (m_mode == 2 || m_mode == 3) {
        Send(ControlCodec::RecRange(o.recFirst, o.recLast));
        Line("REC_RANGE first=" + o.recFirst.ToString() + " last=" + o.recLast.ToString());
    }
}

// Live checks and CH_CLOSE are answered first, with or without a login. For the rest the trace
// text is built before the session, mode and channel tests, so an ignored request still shows its
// arguments.
void ControlPeer::OnRequest(const ControlRequest& r, std::int64_t nowMs) {
    std::string line = std::string(ControlCodec::Name(r.type)) + " id=" + std::to_string(r.id);
    switch (r.type) {
        case ctl::kLiveCheck:
            // A muted check gets no answer, but it has already reset the idle time in OnBytes.
            if (nowMs < m_muteUntil) {
                Line(line + " muted");
            } else {
                Send(ControlCodec::Empty(ctl::kLiveAnswer, r.id));
                Line(line + " answered");
            }
            return;
        case ctl::kChClose:
            // The video of this session stops before CLOSED goes out.
            EndSession();
            Send(ControlCodec::Empty(ctl::kClosed, r.id));
            Line(line + " closed");
            // The session has already ended above, so this call just records the reason and stops
            // further input.
            Close("ch-close");
            return;
        default:
            break;
    }
    switch (r.type) {
        case ctl::kAudioCmd:
            line += std::string(" talk=") + (r.value == 1 ? "on" : "off");
            break;
        case ctl::kAudioIn:
            line +=
                " format=" + std::to_string(r.number) + " length=" + std::to_string(r.bytes.size());
            break;
        case ctl::kRelay:
            // A relay state of 0 is on and 1 is off, unlike AUDIO_CMD, where 1 is on and 2 is off.
            line +=
                " relay=" + std::to_string(r.number) + " state=" + (r.value == 0 ? "on" : "off");
            break;
        case ctl::kPtz:
            line += " ch=" + std::to_string(r.number) + " block=" + Hex(r.bytes);
            break;
        case ctl::kCamCtrl:
            line += " ch=" + std::to_string(r.number) + " pressed=" + std::to_string(r.value) +
                    " keys=" + Hex(r.bytes);
            break;
        case ctl::kOsdCtrl:
            line += " index=" + std::to_string(r.number) + " keys=" + Hex(r.bytes);
            break;
        case ctl::kVideoCtrl:
            line += " ch=" + std::to_string(r.number) + " codec=" + std::to_string(r.bytes[0]) +
                    " resolution=" + std::to_string(r.bytes[1]) +
                    " rate=" + std::to_string(r.bytes[2]) +
                    " bitrate=" + std::to_string(r.bytes[3]);
            break;
        case ctl::kSearchTime:
            line += " start=" + r.begin.ToString();
            break;
        case ctl::kSearchPause:
        case ctl::kBackupPause:
            line += " pause=" + std::to_string(r.value);
            break;
        case ctl::kSearchSpeed:
            line += " speed=" + HexValue(static_cast<unsigned>(r.value), 4);
            break;
        case ctl::kSetupLoad:
            line += " page=" + std::to_string(r.number);
            break;
        case ctl::kSetupSave: {
            // A setup block can be tens of kilobytes, so the trace identifies it by length and the
            // first 8 digest bytes, 16 hex digits.
            std::uint8_t digest[SHA256_DIGEST_LENGTH];
            SHA256(r.bytes.data(), r.bytes.size(), digest);
            line += " page=" + std::to_string(r.number) + " len=" + std::to_string(r.bytes.size()) +
                    " sha256=" + Hex(Bytes(digest, digest + 8));
            break;
        }
        case ctl::kBackupTime:
            line += " begin=" + r.begin.ToString() + " end=" + r.end.ToString();
            break;
        default:
            break;
    }
    // Requests count only in a session, and only in their own mode.
    if (!m_loggedIn) {
        Line(line + " ignored=before-login");
        return;
    }
    const int mode = ModeOf(r.type);
    // A SEARCH_TIME on a backup connection (mode 3) is traced and gets no reply, and the
    // connection stays open.
    if (mode != 0 && mode != m_mode) {
        Line(line + " ignored=mode");
        return;
    }
    switch (r.type >> 8) {
        case 0x01: {
            // CAM_CTRL and VIDEO_CTRL count channels from 1 and OSD_CTRL from 0, hence > for the
            // first two and >= for the last. With 4 channels, CAM_CTRL 5 and OSD_CTRL 4 are both
            // out of range.
            const bool noChannel = ((r.type == ctl::kCamCtrl || r.type == ctl::kVideoCtrl) &&
                                    r.number > m_context.channels) ||
                                   (r.type == ctl::kOsdCtrl && r.number >= m_context.channels);
            if (r.type == ctl::kAudioIn) {
                AppendTalkDump(m_context.options.talkDump, r.bytes);
            }
            // Requests of this group get no reply; the trace is their visible result. The other
            // groups add their outcome to the line, which is written after the switch.
            Line(line + (noChannel ? " ignored=channel" : ""));
            return;
        }
        case 0x02:
            OnSearch(r, &line);
            break;
        case 0x03:
            OnSetup(r, &line);
            break;
        case 0x04:
            OnBackup(r, nowMs, &line);
            break;
        default:
            break;
    }
    Line(line);
}

void ControlPeer::OnSearch(const ControlRequest& r, std::string* line) {
    const ControlOptions& o = m_context.options;
    switch (r.type) {
        case ctl::kSearchTime:
            // A zero recLast means there are no recordings. A start before the first one is
            // allowed and moved up to it: with recordings from second 100 to 200, a start at 50
            // gives the feed 100 and 201, one past the last second.
            if (!o.recLast.IsZero() && r.begin.Seconds() <= o.recLast.Seconds()) {
                m_searching = true;
                // A new search starts unpaused but keeps the speed set earlier.
                m_searchPaused = false;
                // The table may have no search feed. The protocol state and the replies are the
                // same without one.
                if (SearchFeed* feed = m_context.sessions.Search()) {
                    feed->Start(m_connection, std::max(r.begin.Seconds(), o.recFirst.Seconds()),
                                o.recLast.Seconds() + 1);
                }
                Send(ControlCodec::Empty(ctl::kSearchReady, r.id));
                *line += " ready";
            } else {
                m_searching = false;
                Send(ControlCodec::U16(ctl::kSearchEnd, r.id, 4));
                *line += " end=4";
            }
            break;
        case ctl::kSearchPause:
        case ctl::kSearchSpeed:
            // Both requests change one value and are answered with the pair, so the client gets
            // the full state either way.
            if (r.type == ctl::kSearchPause) {
                m_searchPaused = r.value == 1;
            } else {
                m_searchSpeed = static_cast<std::uint16_t>(r.value);
            }
            if (SearchFeed* feed = m_context.sessions.Search()) {
                feed->Pause(m_connection, m_searchPaused);
                if (r.type == ctl::kSearchSpeed) {
                    // Decode let exactly one direction bit through, so a clear 0x100 means
                    // backward: 0x0204 passes speed 4 and false.
                    feed->SetSpeed(m_connection, m_searchSpeed & 0xFF,
                                   (m_searchSpeed & 0x100) != 0);
                }
            }
            Send(ControlCodec::SearchState(r.id, m_searchPaused, m_searchSpeed));
            *line += " paused=" + std::to_string(m_searchPaused ? 1 : 0);
            // A speed request already has its value in the trace line, so it is added for a pause
            // alone.
            if (r.type == ctl::kSearchPause) {
                *line += " speed=" + HexValue(m_searchSpeed, 4);
            }
            break;
        case ctl::kSearchStop:
            m_searching = false;
            if (SearchFeed* feed = m_context.sessions.Search()) {
                feed->End(m_connection);
            }
            // The end the client asked for carries code 1 and the request's id. SendSearchEnd,
            // which answers no request, uses id 0.
            Send(ControlCodec::U16(ctl::kSearchEnd, r.id, 1));
            *line += " end=1";
            break;
        default:
            break;
    }
}

void ControlPeer::OnSetup(const ControlRequest& r, std::string* line) {
    switch (r.type) {
        case ctl::kSetupLoad: {
            const Bytes& block = m_context.pages.Get(r.number);
            Send(ControlCodec::SetupData(r.id, static_cast<std::uint16_t>(r.number), block));
            *line += " length=" + std::to_string(block.size());
            break;
        }
        case ctl::kSetupSave:
            // Decode has already refused page 0, an empty block and a page 9 of the wrong size, so
            // the store gets a block that passed those tests.
            m_context.pages.Put(r.number, r.bytes);
            Send(ControlCodec::U16(ctl::kSetupSaved, r.id, static_cast<std::uint16_t>(r.number)));
            *line += " saved";
            break;
        case ctl::kSetupEnd:
            // Ends the setup exchange but not the connection: the session stays logged in and can
            // load a page again.
            Send(ControlCodec::Empty(ctl::kSetupClosed, r.id));
            *line += " closed";
            break;
        default:
            break;
    }
}

void ControlPeer::OnBackup(const ControlRequest& r, std::int64_t nowMs, std::string* line) {
    const ControlOptions& o = m_context.options;
    switch (r.type) {
        case ctl::kBackupTime: {
            // Times that are equal are accepted. backupRefuse makes the device refuse a valid
            // request too.
            if (r.end.Seconds() < r.begin.Seconds() || o.backupRefuse) {
                Send(ControlCodec::U16(ctl::kBackupReply, r.id, 1));
                *line += " reply=1";
                break;
            }
            // The acceptance goes out before the recordings are looked at, so a valid range with
            // nothing recorded gets reply 0 and then BACKUP_END 4.
            Send(ControlCodec::U16(ctl::kBackupReply, r.id, 0));
            *line += " reply=0";
            const bool recorded = !o.recFirst.IsZero();
            // The copy is the overlap of request and recordings. With recordings from 100 to 200,
            // a request for 50 to 150 copies 100 to 150, while 10 to 50 gives from 100 and to 50,
            // which is no overlap.
            const std::int64_t from = std::max(r.begin.Seconds(), o.recFirst.Seconds());
            const std::int64_t to = std::min(r.end.Seconds(), o.recLast.Seconds());
            if (!recorded || from > to) {
                m_backupRunning = false;
                Send(ControlCodec::U16(ctl::kBackupEnd, 0, 4));
                *line += " end=4";
                break;
            }
            m_backupRunning = true;
            m_backupPaused = false;
            // The whole progress state is reset, as an earlier backup may have left values behind.
            // -1 makes the first time reached count as new, and 0 in m_backupDoneMs means the feed
            // has not finished.
            m_backupStep = 0;
            m_backupNextMs = nowMs + kBackupStepMs;
            m_backupFrom = ControlTime::FromSeconds(from);
            m_backupTo = ControlTime::FromSeconds(to);
            m_backupDoneMs = 0;
            m_backupReported = -1;
            m_backupStartMs = nowMs;
            if (BackupFeed* feed = m_context.sessions.Backup()) {
                feed->Start(m_connection, from, to);
            }
            break;
        }
        case ctl::kBackupPause:
            // Resuming starts a full interval. Without this the due time would have passed during
            // a long pause and a report would go out at once. A repeated resume does not push it
            // back again.
            if (m_backupPaused && r.value == 0) {
                m_backupNextMs = nowMs + kBackupStepMs;
            }
            m_backupPaused = r.value == 1;
            if (BackupFeed* feed = m_context.sessions.Backup()) {
                feed->Pause(m_connection, m_backupPaused);
            }
            break;
        case ctl::kBackupStop:
            m_backupRunning = false;
            if (BackupFeed* feed = m_context.sessions.Backup()) {
                feed->End(m_connection);
            }
            // STOP is answered with code 1 even when no backup is running.
            Send(ControlCodec::U16(ctl::kBackupEnd, r.id, 1));
            *line += " end=1";
            break;
        default:
            break;
    }
}

void ControlPeer::Tick(std::int64_t nowMs) {
    if (m_closing) {
        return;
    }
    const int idle = m_context.options.idleMs;
    // After a login the silence since the last complete frame counts; before a LOGIN has been
    // seen, the time since the accept does. Either limit closes the connection and skips the
    // feeds.
    if (m_loggedIn && nowMs - m_lastFrameMs >= idle) {
        Line("TIMEOUT idle=" + std::to_string(nowMs - m_lastFrameMs));
        Close("idle");
        return;
    }
    if (!m_loginSeen && nowMs - m_acceptMs >= idle) {
        Line("TIMEOUT no-login=" + std::to_string(nowMs - m_acceptMs));
        Close("no-login");
        return;
    }
    SearchFeed* search = m_context.sessions.Search();
    // SendSearchEnd clears m_searching, so the end of the range is reported once per search.
    if (m_searching && search != nullptr && search->TakeRangeEnd(m_connection)) {
        // A channel has played to the end of the recordings.
        SendSearchEnd(2);
    }
    // With a feed to follow, its position is reported; otherwise the branch below reports evenly
    // spaced steps by the clock.
    if (m_backupRunning && BackupFeedRead(nowMs)) {
        TickBackupFeed(nowMs);
    } else if (m_backupRunning && !m_backupPaused && nowMs >= m_backupNextMs) {
        ++m_backupStep;
        // Multiplying before dividing keeps rounding from adding up: 4 steps over 10 seconds would
        // report 2, 5, 7 and 10. The last step lands exactly on m_backupTo.
        const std::int64_t from = m_backupFrom.Seconds();
        const std::int64_t span = m_backupTo.Seconds() - from;
        const ControlTime reached =
            ControlTime::FromSeconds(from + span * m_backupStep / kBackupSteps);
        Send(ControlCodec::BackupProgress(reached));
        Line("BACKUP_PROGRESS time=" + reached.ToString());
        if (m_backupStep >= kBackupSteps) {
            m_backupRunning = false;
            if (BackupFeed* feed = m_context.sessions.Backup()) {
                feed->End(m_connection);
            }
            Send(ControlCodec::U16(ctl::kBackupEnd, 0, 2));
            Line("BACKUP_END code=2");
        } else {
            // The next step counts from now, not from the time this one was due, so a late tick
            // does not cause a burst of reports.
            m_backupNextMs = nowMs + kBackupStepMs;
        }
    }
}

// A copy that no video connection reads is reported by the clock instead.
bool ControlPeer::BackupFeedRead(std::int64_t nowMs) const {
    // The feed is followed when it can report a position, and also during the first
    // kBackupUnreadMs, which gives a video connection time to begin reading. During that wait
    // TickBackupFeed returns without a report.
    const BackupFeed* feed = m_context.sessions.Backup();
    std::int64_t reached = 0;
    bool done = false;
    return feed != nullptr && (feed->Reached(m_connection, &reached, &done) ||
                               nowMs - m_backupStartMs < kBackupUnreadMs);
}

// With recordings to copy, the reports follow the pictures sent: the time
// the slowest channel has reached, at most every step, and the end a little
// after the last picture went out, so the windows have read it all.
void ControlPeer::TickBackupFeed(std::int64_t nowMs) {
    // Backup() may be null, so this must be called after BackupFeedRead has returned true, as Tick
    // does.
    BackupFeed& feed = *m_context.sessions.Backup();
    std::int64_t reached = 0;
    bool done = false;
    if (!feed.Reached(m_connection, &reached, &done)) {
        return;
    }
    // A report needs both a new position and an elapsed interval, so a feed that stands still does
    // not repeat itself.
    if (reached != m_backupReported && nowMs >= m_backupNextMs) {
        m_backupReported = reached;
        m_backupNextMs = nowMs + kBackupStepMs;
        const ControlTime at = ControlTime::FromSeconds(reached);
        Send(ControlCodec::BackupProgress(at));
        Line("BACKUP_PROGRESS time=" + at.ToString());
    }
    if (!done) {
        return;
    }
    // Notes the first tick that finds the feed done. Later ticks measure the delay from there and
    // must not move it.
    if (m_backupDoneMs == 0) {
        m_backupDoneMs = nowMs;
    }
    if (nowMs - m_backupDoneMs >= kBackupEndDelayMs) {
        m_backupRunning = false;
        feed.End(m_connection);
        Send(ControlCodec::U16(ctl::kBackupEnd, 0, 2));
        Line("BACKUP_END code=2");
    }
}

// Channels count from 1 here and from 0 on the wire: channel 3 is sent as 2. Without a login, or
// while closing, the call does nothing.
void ControlPeer::SendEvent(int channel, bool on) {
    if (!m_loggedIn || m_closing) {
        return;
    }
    Send(ControlCodec::Event(static_cast<std::uint8_t>(channel - 1), on));
    Line("EVENT ch=" + std::to_string(channel) + " state=" + (on ? "1" : "0"));
}

// The frame is built inside the condition, so an address over 255 bytes is dropped before anything
// is queued or traced.
void ControlPeer::SendAddress(const std::string& relayAddress) {
    Bytes frame;
    if (!m_loggedIn || m_closing || !ControlCodec::Address(relayAddress, &frame)) {
        return;
    }
    Send(frame);
    Line("ADDRESS relay=" + Word(relayAddress));
}

// Ends a search without a request, hence id 0. It takes effect on a logged-in search connection,
// whether or not a search is running.
void ControlPeer::SendSearchEnd(int code) {
    if (!m_loggedIn || m_closing || m_mode != 2) {
        return;
    }
    m_searching = false;
    if (SearchFeed* feed = m_context.sessions.Search()) {
        feed->End(m_connection);
    }
    Send(ControlCodec::U16(ctl::kSearchEnd, 0, static_cast<std::uint16_t>(code)));
    Line("SEARCH_END code=" + std::to_string(code));
}

// The backup counterpart, for mode 3. Clearing m_backupRunning keeps Tick from sending a second
// end.
void ControlPeer::SendBackupEnd(int code) {
    if (!m_loggedIn || m_closing || m_mode != 3) {
        return;
    }
    m_backupRunning = false;
    if (BackupFeed* feed = m_context.sessions.Backup()) {
        feed->End(m_connection);
    }
    Send(ControlCodec::U16(ctl::kBackupEnd, 0, static_cast<std::uint16_t>(code)));
    Line("BACKUP_END code=" + std::to_string(code));
}

void ControlPeer::Mute(std::int64_t nowMs, std::int64_t spanMs) {
    if (!m_loggedIn || m_closing) {
        return;
    }
    // A span of 0 mutes without an end. Otherwise the end itself is no longer muted: 500 ms from
    // 1000 leaves checks before 1500 unanswered, and one at 1500 gets its answer.
    m_muteUntil = spanMs == 0 ? kForever : nowMs + spanMs;
    Line("MUTE ms=" + std::to_string(spanMs));
}

// Closes without queuing a message, so the client gets no CLOSED as it would after CH_CLOSE.
void ControlPeer::Drop() {
    if (!m_loggedIn || m_closing) {
        return;
    }
    Line("DROP");
    Close("drop");
}

}  // namespace devsim
