// The device's side of the control protocol: reads what a client sends and
// writes what a device sends, with the login proofs. Written from the
// protocol document apart from the client library, so a misreading of the
// layout on one side shows up as a failure instead of agreeing with itself.
#pragma once

#include "tools/devsim/ControlTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

using Bytes = std::vector<std::uint8_t>;
using Nonce = std::array<std::uint8_t, 16>;
using Proof = std::array<std::uint8_t, 32>;

namespace ctl {

constexpr std::size_t kHeaderSize = 12;
constexpr std::uint32_t kMaxPayload = 65536;
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kMaxBlock = kMaxPayload - 4;
// Setup page 9 (network camera settings) is one fixed-size block.
constexpr int kCameraPage = 9;
constexpr std::size_t kCameraPageSize = 224;

enum Type : std::uint16_t {
    kHello = 0x0001,
    kLogin = 0x0002,
    kLoginOk = 0x0003,
    kLoginFail = 0x0004,
    kLiveCheck = 0x0005,
    kLiveAnswer = 0x0006,
    kChClose = 0x0007,
    kClosed = 0x0008,
    kAudioCmd = 0x0101,
    kAudioIn = 0x0102,
    kRelay = 0x0103,
    kPtz = 0x0104,
    kCamCtrl = 0x0105,
    kOsdCtrl = 0x0106,
    kVideoCtrl = 0x0107,
    kSearchTime = 0x0201,
    kSearchPause = 0x0202,
    kSearchSpeed = 0x0203,
    kSearchStop = 0x0204,
    kRecRange = 0x0280,
    kSearchReady = 0x0281,
    kSearchState = 0x0282,
    kSearchEnd = 0x0283,
    kSetupLoad = 0x0301,
    kSetupSave = 0x0302,
    kSetupEnd = 0x0303,
    kSetupData = 0x0381,
    kSetupSaved = 0x0382,
    kSetupClosed = 0x0383,
    kBackupTime = 0x0401,
    kBackupPause = 0x0402,
    kBackupStop = 0x0403,
    kBackupReply = 0x0481,
    kBackupProgress = 0x0482,
    kBackupEnd = 0x0483,
    kEvent = 0x0581,
    kAddress = 0x0582,
};

}  // namespace ctl

struct ControlFrame {
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    Bytes payload;
};

// A client's message, decoded. Only the fields of its type are set.
struct ControlRequest {
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    // LOGIN
    std::uint8_t version = 0;
    std::uint8_t mode = 0;
    Nonce clientNonce{};
    Proof proof{};
    std::string account;  // the UTF-8 bytes as sent: the proof covers them
    // AUDIO_CMD talk, RELAY on/off, CAM_CTRL pressed, the pause flags, SEARCH_SPEED
    int value = 0;
    // AUDIO_IN format, RELAY number, CAM_CTRL/VIDEO_CTRL channel 1-16, OSD_CTRL
    // channel from 0, SETUP page
    int number = 0;
    // AUDIO_IN audio, PTZ block, CAM_CTRL and OSD_CTRL keys, VIDEO_CTRL values,
    // SETUP_SAVE block
    Bytes bytes;
    ControlTime begin;  // SEARCH_TIME start, BACKUP_TIME begin
    ControlTime end;    // BACKUP_TIME end
};

// What decoding a payload found.
enum class ControlDecode {
    Ok,
    Malformed,  // a client type whose payload does not match its layout
    Ignored,    // a type the device does not know, or one only a device sends
};

// LOGIN_OK's fields after the device proof.
struct LoginOkFields {
    Proof deviceProof{};
    std::uint16_t model = 0;
    std::uint8_t right = 1;
    std::uint8_t connection = 1;
    std::uint8_t quad = 0;
    std::uint8_t nameKind = 1;
    std::uint8_t ipType = 0;
    std::uint8_t caps = 0;
    std::uint16_t webPort = 80;
    std::uint8_t webFlag = 0;
    std::array<std::uint8_t, 6> mac{};
    std::string relayAddress;
    std::array<std::string, 16> names;
    std::uint8_t channels = 0;  // sent when not 0
};

class ControlCodec {
public:
    // The message's name, or nullptr for a type version 1 does not have.
    static const char* Name(std::uint16_t type);
    // Types a client sends (a device acts on these).
    static bool IsClientType(std::uint16_t type);

    // A client message's payload. A LOGIN whose version byte a device does
    // not speak may have another layout: Decode reads only the version then
    // (see DecodeLoginVersion).
    static ControlDecode Decode(std::uint16_t type, std::uint16_t id, const std::uint8_t* payload,
                                std::size_t size, ControlRequest* out);
    // LOGIN's first byte, the version the client chose; false when empty.
    static bool DecodeLoginVersion(const std::uint8_t* payload, std::size_t size,
                                   std::uint8_t* version);

    // Header and payload; the payload must be at most kMaxPayload bytes.
    static Bytes Frame(std::uint16_t type, std::uint16_t id, const Bytes& payload);
    static Bytes Empty(std::uint16_t type, std::uint16_t id);
    // A payload of one u16 (LOGIN_FAIL, SEARCH_END, SETUP_SAVED, BACKUP_REPLY, BACKUP_END).
    static Bytes U16(std::uint16_t type, std::uint16_t id, std::uint16_t value);
    static Bytes Hello(std::uint8_t lowest, std::uint8_t highest, const Nonce& deviceNonce);
    // False (nothing written) when a text is longer than 255 bytes.
    static bool LoginOk(std::uint16_t id, const LoginOkFields& fields, Bytes* out);
    static Bytes RecRange(const ControlTime& first, const ControlTime& last);
    static Bytes SearchState(std::uint16_t id, bool paused, std::uint16_t speed);
    static Bytes SetupData(std::uint16_t id, std::uint16_t page, const Bytes& block);
    static Bytes BackupProgress(const ControlTime& reached);
    // channelIndex counted from 0.
    static Bytes Event(std::uint8_t channelIndex, bool on);
    static bool Address(const std::string& relayAddress, Bytes* out);

    static Proof LoginProof(const std::string& password, std::uint8_t version, std::uint8_t mode,
                            const Nonce& deviceNonce, const Nonce& clientNonce,
                            const std::string& account);
    static Proof DeviceProof(const std::string& password, const Nonce& clientNonce,
                             const Nonce& deviceNonce);
    // Compares in time independent of where they differ.
    static bool SameProof(const Proof& a, const Proof& b);

    // Well-formed UTF-8: no overlong forms, surrogates, code points above
    // U+10FFFF or cut-off sequences.
    static bool IsUtf8(const std::string& text);
    // Drops U+0000-U+001F and U+007F-U+009F from valid UTF-8.
    static std::string DropControls(const std::string& text);
};

}  // namespace devsim
