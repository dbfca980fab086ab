#include "tools/devsim/StreamPeer.h"

#include "tools/devsim/BackupFeed.h"
#include "tools/devsim/SearchFeed.h"
#include "tools/devsim/SessionTable.h"
#include "tools/devsim/Trace.h"

#include <cstdio>
#include <ctime>

namespace devsim {

namespace {

constexpr std::uint8_t kLiveNext = 0x11;
constexpr std::uint8_t kFrameMode = 0x13;
constexpr std::uint8_t kLine = 0x1B;
constexpr std::uint8_t kSearchNext = 0x23;
constexpr std::uint8_t kSearchReady = 0x27;

// Audio records say 352 x 240 (resolution code 2); video frames carry the
// resolution code of their own picture size.
constexpr std::uint8_t kAudioResolution = 2;
constexpr int kGarbagePauseMs = 30;

const char* CommandName(std::uint8_t type) {
    switch (type) {
        case kLiveNext:
            return "LIVE_NEXT";
        case kFrameMode:
            return "FRAME_MODE";
        case kLine:
            return "LINE";
        case kSearchNext:
            return "SEARCH_NEXT";
        case kSearchReady:
            return "SEARCH_READY";
        default:
            return nullptr;
    }
}

bool HasMagic(const std::uint8_t* p) {
    return p[0] == 'Q' && p[1] == 'D' && p[2] == 'V' && p[3] == 'R';
}

}  // namespace

std::size_t CommandSize(const std::uint8_t* header) {
    const std::uint8_t flags = header[8];
    const std::uint8_t type = header[9];
    return (flags == 0x19 || type == kFrameMode || type == kLine) ? 16 : 12;
}

StreamPeer::StreamPeer(const Fixture& fixture, int channel, const StreamFaults& faults, int rate,
                       std::string transport, Trace& trace)
    : m_fixture(fixture),
      m_channel(channel),
      m_faults(faults),
      m_transport(std::move(transport)),
      m_trace(trace),
      m_capture(rate) {}

std::uint8_t StreamPeer::RateCode() const {
    return static_cast<std::uint8_t>(m_capture.Rate() > 0 ? m_capture.Rate()
                                                          : CaptureClock::kDefaultRate);
}

void StreamPeer::OnBytes(Bytes& buffer, std::int64_t nowMs) {
    std::size_t at = 0;
    while (buffer.size() - at >= 12) {
        if (!HasMagic(buffer.data() + at)) {
            ++at;  // not a command: look for the next one
            continue;
        }
        const std::size_t size = CommandSize(buffer.data() + at);
        if (buffer.size() - at < size) {
            break;
        }
        OnCommand(buffer.data() + at, size, nowMs);
        at += size;
    }
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(at));
}

void StreamPeer::OnDatagram(const std::uint8_t* data, std::size_t size, std::int64_t nowMs) {
    if (size < 12 || !HasMagic(data) || size < CommandSize(data)) {
        m_trace.Line(m_transport + " ch=" + std::to_string(m_channel) + " BAD_COMMAND");
        return;
    }
    OnCommand(data, CommandSize(data), nowMs);
}

void StreamPeer::OnCommand(const std::uint8_t* cmd, std::size_t size, std::int64_t nowMs) {
    const std::uint8_t type = cmd[9];
    char line[160];
    if (m_gate != nullptr && !m_gate->Admits(cmd[11], m_address)) {
        std::snprintf(line, sizeof line, "%s ch=%d chbyte=0x%02X conn=%u REFUSED type=0x%02X",
                      m_transport.c_str(), m_channel, cmd[5], cmd[11], type);
        m_trace.Line(line);
        return;
    }
    m_connection = cmd[11];
    const char* name = CommandName(type);
    std::snprintf(line, sizeof line, "%s ch=%d chbyte=0x%02X conn=%u %s", m_transport.c_str(),
                  m_channel, cmd[5], cmd[11], name != nullptr ? name : "UNKNOWN");
    std::string text = line;
    int value = 0;
    if (size == 16) {
        value = cmd[14] | (cmd[15] << 8);
        text += " value=" + std::to_string(value);
    }
    if (name == nullptr) {
        char code[16];
        std::snprintf(code, sizeof code, " type=0x%02X", type);
        text += code;
    }
    m_trace.Line(text);

    switch (type) {
        case kLiveNext:
            m_search = false;
            // A flooding device sends its extra frames right behind the
            // first, and its pictures are captured afresh afterwards.
            for (int i = 0; i < m_faults.push; ++i) {
                Answer(nowMs, i == 0);
            }
            if (m_faults.push > 1) {
                m_capture.Restart();
            }
            break;
        case kSearchReady:
            m_search = true;
            break;
        case kSearchNext:
            m_search = true;
            if (AnswerBackup() || AnswerSearch()) {
                break;
            }
            for (int i = 0; i < m_faults.push; ++i) {
                Answer(nowMs, false);
            }
            break;
        case kFrameMode:
            m_keyOnly = value == 1;
            break;
        case kLine:
            m_lineOff = value == 1;
            while (!m_lineOff && m_pending > 0) {
                --m_pending;
                Answer(nowMs, true);
            }
            break;
        default:
            break;
    }
}

const FixtureFrame& StreamPeer::NextPicture() {
    const auto& frames = m_fixture.frames;
    // In key-frame mode the pictures in between are passed over, but the
    // clock runs on as if they had been sent.
    while (m_keyOnly && !frames[m_cursor % frames.size()].key) {
        ++m_cursor;
        m_pts += m_capture.TicksPerPicture();
    }
    const FixtureFrame& f = frames[m_cursor % frames.size()];
    ++m_cursor;
    return f;
}

FrameFields StreamPeer::VideoFields(const FixtureFrame& f) {
    FrameFields fields;
    fields.time = static_cast<std::uint32_t>(std::time(nullptr));
    fields.flags = f.key ? 0x00 : 0x01;
    fields.format =
        static_cast<std::uint8_t>((ResolutionCodeFor(f.width, f.height) << 5) | RateCode());
    fields.codec = m_fixture.mpeg4 ? 0 : 2;
    fields.sequence = ++m_sequence;
    fields.cameraName = "DEVSIM CH" + std::to_string(m_channel);
    return fields;
}

Bytes StreamPeer::NextVideoFrame(std::uint64_t* pts) {
    const FixtureFrame& f = NextPicture();
    const FrameFields fields = VideoFields(f);
    *pts = m_pts;
    Bytes frame = BuildVideoFrame(fields, f.data, m_pts, !m_fixture.mpeg4, m_faults.jpegToEnd);
    m_pts += m_capture.TicksPerPicture();
    return frame;
}

void StreamPeer::Answer(std::int64_t nowMs, bool paced) {
    if (m_closeWhenSent) {
        return;
    }
    if (m_faults.stallAfter > 0 && m_answered >= m_faults.stallAfter) {
        return;
    }
    if (m_lineOff) {
        ++m_pending;
        return;
    }
    ++m_answered;
    // An audio record goes with the picture captured next and takes no
    // picture's time of its own.
    std::uint64_t pts = m_pts;
    Bytes frame;
    // File audio keeps the sound's own pace: a record whenever 512 ms have
    // passed, going with the next answer.
    const bool fileAudio =
        m_faults.audioPackets && !m_search && m_audioDueMs >= 0 && nowMs >= m_audioDueMs;
    if (m_faults.audioPackets && m_audioDueMs < 0) {
        m_audioDueMs = nowMs;
    }
    if (fileAudio || (!m_faults.audioPackets && m_faults.audioEvery > 0 &&
                      m_answered % (m_faults.audioEvery + 1) == 0)) {
        FrameFields fields;
        fields.time = static_cast<std::uint32_t>(std::time(nullptr));
        fields.flags = 0x04;
        fields.format = static_cast<std::uint8_t>((kAudioResolution << 5) | RateCode());
        fields.codec = m_fixture.mpeg4 ? 0 : 2;
        fields.sequence = m_sequence;
        if (fileAudio) {
            frame = BuildAudioFrame(fields, m_pts, &m_faults.audioPackets->Packet(m_audioPacket++));
            m_audioDueMs += AudioPackets::kPacketMs;
        } else {
            frame = BuildAudioFrame(fields, m_pts);
        }
    } else {
        frame = NextVideoFrame(&pts);
    }
    // Search answers (recorded video) come as fast as they are asked for.
    const std::int64_t due = paced && !m_search ? m_capture.DueMs(pts, nowMs) : nowMs;
    const std::size_t first = m_out.size();
    if (m_faults.garbageEvery > 0 && m_answered % m_faults.garbageEvery == 0) {
        m_out.push_back({GarbagePacket(), kGarbagePauseMs});
    }
    const std::uint8_t channelByte = static_cast<std::uint8_t>(0x10 | (m_channel & 0x0F));
    for (auto& p :
         Packetize(frame, m_search ? kSearchData : kLiveData, channelByte, m_connection)) {
        m_out.push_back({std::move(p), m_faults.slowMs});
    }
    m_out[first].notBeforeMs = due;
    if (m_faults.dropAfter > 0 && m_answered >= m_faults.dropAfter) {
        m_closeWhenSent = true;
    }
}

namespace {

// The device time of a backup picture as the PC's clock counts it: the
// stamps then lie on the same axis as the range the program chose.
std::uint32_t PcStamp(std::int64_t controlSeconds) {
    const ControlTime t = ControlTime::FromSeconds(controlSeconds);
    std::tm tm{};
    tm.tm_year = t.Year() - 1900;
    tm.tm_mon = t.Month() - 1;
    tm.tm_mday = t.Day();
    tm.tm_hour = t.Hour();
    tm.tm_min = t.Minute();
    tm.tm_sec = t.Second();
    tm.tm_isdst = -1;
    return static_cast<std::uint32_t>(std::mktime(&tm));
}

}  // namespace

bool StreamPeer::AnswerBackup() {
    BackupFeed* feed = m_gate != nullptr ? m_gate->Backup() : nullptr;
    if (feed == nullptr || m_connection == 0 || m_closeWhenSent) {
        return m_backup;
    }
    std::int64_t seconds = 0;
    const BackupFeed::Step step = feed->Next(m_connection, m_channel, &seconds);
    if (step == BackupFeed::Step::NotRunning) {
        // A copy that was stopped or ended: nothing more comes.
        if (m_backup) {
            m_closeWhenSent = true;
        }
        return m_backup;
    }
    m_backup = true;
    if (step == BackupFeed::Step::Held) {
        if (m_held++ == 0 && m_wake) {
            feed->Hold(m_connection, m_wake);
        }
        return true;
    }
    if (step == BackupFeed::Step::Ended) {
        m_closeWhenSent = true;
        return true;
    }
    QueueRecordedFrame(seconds, feed->Fps(), 1);
    if (step == BackupFeed::Step::Last ||
        (m_faults.dropAfter > 0 && m_answered >= m_faults.dropAfter)) {
        // An orderly end behind the last picture.
        m_closeWhenSent = true;
    }
    return true;
}

void StreamPeer::QueueRecordedFrame(std::int64_t seconds, int fps, int pictures) {
    ++m_answered;
    const FixtureFrame& f = NextPicture();
    FrameFields fields = VideoFields(f);
    fields.time = PcStamp(seconds);
    // Exact for any rate: each stamp is worked out from the count, so the
    // 90 kHz steps that do not divide evenly never add up to a drift.
    const std::uint64_t pts = 90000 + static_cast<std::uint64_t>(m_recordedPictures) * 90000 /
                                          static_cast<std::uint64_t>(fps);
    m_recordedPictures += pictures;
    const Bytes frame = BuildVideoFrame(fields, f.data, pts, !m_fixture.mpeg4, m_faults.jpegToEnd);
    const std::uint8_t channelByte = static_cast<std::uint8_t>(0x10 | (m_channel & 0x0F));
    for (auto& p : Packetize(frame, kSearchData, channelByte, m_connection)) {
        m_out.push_back({std::move(p), m_faults.slowMs});
    }
}

bool StreamPeer::AnswerSearch() {
    SearchFeed* feed = m_gate != nullptr ? m_gate->Search() : nullptr;
    if (feed == nullptr || m_connection == 0 || m_closeWhenSent) {
        return false;
    }
    std::int64_t seconds = 0;
    int pictures = 1;
    const SearchFeed::Step step = feed->Next(m_connection, m_channel, &seconds, &pictures);
    if (step == SearchFeed::Step::NotRunning) {
        // A search that was stopped or ended: its connections get nothing
        // more until a new one starts.
        return m_searched;
    }
    m_searched = true;
    if (step == SearchFeed::Step::Held) {
        if (m_held++ == 0 && m_wake) {
            feed->Hold(m_connection, m_wake);
        }
        return true;
    }
    if (step == SearchFeed::Step::Ended) {
        return true;  // the control side ends the search
    }
    QueueRecordedFrame(seconds, feed->Fps(), pictures);
    return true;
}

void StreamPeer::ReleaseHeld() {
    const int held = m_held;
    m_held = 0;
    for (int i = 0; i < held; ++i) {
        if (!AnswerBackup()) {
            AnswerSearch();
        }
    }
}

}  // namespace devsim
