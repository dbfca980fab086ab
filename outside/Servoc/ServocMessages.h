// The messages of the control protocol as values (docs/servoc-protocol.md).
// MessageCodec turns them into payload bytes and back; nothing here knows the
// byte layout.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace servoc {

// Feeds the defaults of Hello's range and of Login, so a default Hello offers the one-version
// range 1 to 1.
constexpr std::uint8_t kProtocolVersion = 1;

using Nonce = std::array<std::uint8_t, 16>;
using Proof = std::array<std::uint8_t, 32>;

// A device-local time; all fields zero means "no time" where allowed.
struct Time {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    // Compares all six fields with a default Time. Midnight on 1 January 2000 is not zero, because
    // its year field holds 2000.
    bool IsZero() const { return *this == Time{}; }
    // Compares field by field, so a field added to Time counts here and in IsZero without further
    // edits.
    bool operator==(const Time&) const = default;
};

// First alternative of Message, so a default-constructed Message holds a Hello rather than
// nothing. The device sends it, and its nonce is the device's half of the challenge.
struct Hello {
    // TypeOf returns this number, so each message needs its own. The compiler rejects a duplicate
    // only among the types listed as cases in SentByDevice.
    static constexpr std::uint16_t kType = 0x0001;
    std::uint8_t lowest = kProtocolVersion;
    std::uint8_t highest = kProtocolVersion;
    Nonce nonce{};
    bool operator==(const Hello&) const = default;
};
// ClientProof hashes version, mode, clientNonce and account as well as the device's nonce. Set
// those fields before computing proof; changing one afterwards leaves a proof that no longer
// matches the message.
struct Login {
    static constexpr std::uint16_t kType = 0x0002;
    std::uint8_t version = kProtocolVersion;
    std::uint8_t mode = 1;
    Nonce clientNonce{};
    Proof proof{};
    QString account;
    bool operator==(const Login&) const = default;
};
// The device's positive answer to Login. DeviceProof gives the value to expect in deviceProof,
// computed with the same password and the same two nonces.
struct LoginOk {
    static constexpr std::uint16_t kType = 0x0003;
    Proof deviceProof{};
    std::uint16_t model = 0;
    std::uint8_t right = 1;
    std::uint8_t connNo = 1;
    std::uint8_t quad = 0;
    std::uint8_t nameKind = 0;
    std::uint8_t ipType = 0;
    std::uint8_t caps = 0;
    std::uint16_t webPort = 0;
    std::uint8_t webFlag = 0;
    std::array<std::uint8_t, 6> mac{};
    QString relayAddress;
    // Sixteen entries exist whatever the unit's size; channels tells how many are real. Names that
    // were not filled in stay empty strings.
    std::array<QString, 16> names;
    // The channels the unit has, 1-16; 0: not told (the field is optional).
    std::uint8_t channels = 0;
    bool operator==(const LoginOk&) const = default;
};
struct LoginFail {
    static constexpr std::uint16_t kType = 0x0004;
    std::uint16_t code = 1;
    bool operator==(const LoginFail&) const = default;
};
// Has no fields: the type number is the whole message, and two values always compare equal.
struct LiveCheck {
    static constexpr std::uint16_t kType = 0x0005;
    bool operator==(const LiveCheck&) const = default;
};
struct LiveAnswer {
    static constexpr std::uint16_t kType = 0x0006;
    bool operator==(const LiveAnswer&) const = default;
};
struct ChClose {
    static constexpr std::uint16_t kType = 0x0007;
    bool operator==(const ChClose&) const = default;
};
struct Closed {
    static constexpr std::uint16_t kType = 0x0008;
    bool operator==(const Closed&) const = default;
};

struct AudioCmd {
    static constexpr std::uint16_t kType = 0x0101;
    std::uint16_t command = 1;  // 1 talk on, 2 talk off
    bool operator==(const AudioCmd&) const = default;
};
// The format selects which of the two lengths applies. Nothing in this struct ties audio.size() to
// format, and a default value pairs kRawPcm with an empty buffer, so set both together.
struct AudioIn {
    static constexpr std::uint16_t kType = 0x0102;
    static constexpr std::uint8_t kAdpcm = 0;
    static constexpr std::uint8_t kRawPcm = 1;
    static constexpr std::size_t kAdpcmLength = 2112;
    static constexpr std::size_t kRawLength = 1024;
    std::uint8_t format = kRawPcm;
    std::vector<std::uint8_t> audio;
    bool operator==(const AudioIn&) const = default;
};
// The relay counts from 1, unlike the channels in OsdCtrl and Event. Zero means on here, whereas
// in Event a state of 1 means on.
struct Relay {
    static constexpr std::uint16_t kType = 0x0103;
    std::uint8_t relay = 1;   // 1-4
    std::uint8_t action = 0;  // 0 on, 1 off
    bool operator==(const Relay&) const = default;
};
// Same size as PTZCMD_DATA, but the defaults differ: this block starts as all zeros, while that
// record ends in 0xFD, 0xFF, 0x3F. Copy all twelve bytes, the tail included.
struct Ptz {
    static constexpr std::uint16_t kType = 0x0104;
    std::array<std::uint8_t, 12> block{};
    bool operator==(const Ptz&) const = default;
};
struct CamCtrl {
    static constexpr std::uint16_t kType = 0x0105;
    std::uint8_t pressed = 0;
    std::uint16_t channel = 0;
    std::array<std::uint8_t, 4> keys{};
    bool operator==(const CamCtrl&) const = default;
};
struct OsdCtrl {
    static constexpr std::uint16_t kType = 0x0106;
    std::uint8_t channel = 0;  // from 0
    std::array<std::uint8_t, 2> keys{};
    bool operator==(const OsdCtrl&) const = default;
};
// The meaning of each value lies only in its position, so swapping two of them still compiles but
// changes the command.
struct VideoCtrl {
    static constexpr std::uint16_t kType = 0x0107;
    std::uint16_t channel = 0;
    std::array<std::uint8_t, 4> values{};  // codec, resolution, frame rate, bit rate
    bool operator==(const VideoCtrl&) const = default;
};

struct SearchTime {
    static constexpr std::uint16_t kType = 0x0201;
    Time start;
    bool operator==(const SearchTime&) const = default;
};
struct SearchPause {
    static constexpr std::uint16_t kType = 0x0202;
    std::uint16_t pause = 0;
    bool operator==(const SearchPause&) const = default;
};
// The two directions are separate bits above the low byte. A default value is kForward with a low
// byte of zero, not a value of zero.
struct SearchSpeed {
    static constexpr std::uint16_t kType = 0x0203;
    static constexpr std::uint16_t kForward = 0x100;
    static constexpr std::uint16_t kBackward = 0x200;
    std::uint16_t value = kForward;
    bool operator==(const SearchSpeed&) const = default;
};
struct SearchStop {
    static constexpr std::uint16_t kType = 0x0204;
    bool operator==(const SearchStop&) const = default;
};
// Time holds the full year while RECRANGE_DATA holds year - 2000, so 2024 becomes 24. Test IsZero
// before converting: a zero year minus 2000 would wrap to 63536 in a 16-bit field.
struct RecRange {
    static constexpr std::uint16_t kType = 0x0280;
    Time begin;
    Time end;
    bool operator==(const RecRange&) const = default;
};
struct SearchReady {
    static constexpr std::uint16_t kType = 0x0281;
    bool operator==(const SearchReady&) const = default;
};
// Speed starts at 0 here, while SearchSpeed starts at kForward, so the two defaults do not
// describe the same state.
struct SearchState {
    static constexpr std::uint16_t kType = 0x0282;
    std::uint16_t paused = 0;
    std::uint16_t speed = 0;
    bool operator==(const SearchState&) const = default;
};
struct SearchEnd {
    static constexpr std::uint16_t kType = 0x0283;
    std::uint16_t code = 1;
    bool operator==(const SearchEnd&) const = default;
};

struct SetupLoad {
    static constexpr std::uint16_t kType = 0x0301;
    std::uint16_t page = 1;
    bool operator==(const SetupLoad&) const = default;
};
// The block's length is block.size(); no separate count has to be kept in step. SETUP_DATA, by
// contrast, stores its length in a WORD beside the bytes.
struct SetupSave {
    static constexpr std::uint16_t kType = 0x0302;
    std::uint16_t page = 1;
    std::vector<std::uint8_t> block;
    bool operator==(const SetupSave&) const = default;
};
struct SetupEnd {
    static constexpr std::uint16_t kType = 0x0303;
    bool operator==(const SetupEnd&) const = default;
};
// Same fields as SetupSave but sent by the device. Being a distinct type, it lets the variant and
// the type number tell the two directions apart.
struct SetupData {
    static constexpr std::uint16_t kType = 0x0381;
    std::uint16_t page = 1;
    std::vector<std::uint8_t> block;
    bool operator==(const SetupData&) const = default;
};
struct SetupSaved {
    static constexpr std::uint16_t kType = 0x0382;
    std::uint16_t page = 1;
    bool operator==(const SetupSaved&) const = default;
};
struct SetupClosed {
    static constexpr std::uint16_t kType = 0x0383;
    bool operator==(const SetupClosed&) const = default;
};

struct BackupTime {
    static constexpr std::uint16_t kType = 0x0401;
    Time begin;
    Time end;
    bool operator==(const BackupTime&) const = default;
};
struct BackupPause {
    static constexpr std::uint16_t kType = 0x0402;
    std::uint16_t pause = 0;
    bool operator==(const BackupPause&) const = default;
};
struct BackupStop {
    static constexpr std::uint16_t kType = 0x0403;
    bool operator==(const BackupStop&) const = default;
};
// The default result reads as accepted, so a refusal has to be set explicitly.
struct BackupReply {
    static constexpr std::uint16_t kType = 0x0481;
    std::uint16_t result = 0;  // 0 accepted, 1 refused
    bool operator==(const BackupReply&) const = default;
};
// Carries a point in time, whereas WM_BACKUP_PROGRESS reports seconds along the chosen range, so a
// conversion lies between the two.
struct BackupProgress {
    static constexpr std::uint16_t kType = 0x0482;
    Time position;
    bool operator==(const BackupProgress&) const = default;
};
struct BackupEnd {
    static constexpr std::uint16_t kType = 0x0483;
    std::uint16_t code = 1;
    bool operator==(const BackupEnd&) const = default;
};

// ServerEventParam packs these two values for the window: channel 2 with state 1 gives 0x20100.
struct Event {
    static constexpr std::uint16_t kType = 0x0581;
    std::uint8_t channel = 0;  // from 0
    std::uint8_t state = 0;    // 1 on
    bool operator==(const Event&) const = default;
};
struct Address {
    static constexpr std::uint16_t kType = 0x0582;
    QString address;
    bool operator==(const Address&) const = default;
};

using Message =
    std::variant<Hello, Login, LoginOk, LoginFail, LiveCheck, LiveAnswer, ChClose, Closed, AudioCmd,
                 AudioIn, Relay, Ptz, CamCtrl, OsdCtrl, VideoCtrl, SearchTime, SearchPause,
                 SearchSpeed, SearchStop, RecRange, SearchReady, SearchState, SearchEnd, SetupLoad,
                 SetupSave, SetupEnd, SetupData, SetupSaved, SetupClosed, BackupTime, BackupPause,
                 BackupStop, BackupReply, BackupProgress, BackupEnd, Event, Address>;

// The type number of a message value.
inline std::uint16_t TypeOf(const Message& m) {
    // Picks the kType of the alternative held, so a Login yields 0x0002. The decay strips const
    // and the reference from v's type, as a reference type has no members to name. An alternative
    // without kType fails to compile here.
    return std::visit([](const auto& v) { return std::decay_t<decltype(v)>::kType; }, m);
}

// Whether a type is one the device sends (else the client sends it).
constexpr bool SentByDevice(std::uint16_t type) {
    // The session messages 0x0001 to 0x0008 do not show their direction in the number, so they are
    // listed one by one. LoginOk is 0x0003, and without its case the bit test would call it a
    // client message.
    switch (type) {
        case Hello::kType:
        case LoginOk::kType:
        case LoginFail::kType:
        case LiveAnswer::kType:
        case Closed::kType:
            return true;
        case Login::kType:
        case LiveCheck::kType:
        case ChClose::kType:
            return false;
        default:
            // Elsewhere bit 0x80 marks the device's messages: 0x0281 has it and gives true, 0x0201
            // lacks it and gives false. Undefined types are judged by the same bit, so a true
            // result does not mean the type exists.
            return (type & 0x80) != 0;
    }
}

}  // namespace servoc
