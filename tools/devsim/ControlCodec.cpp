/*
 * Turns control-protocol payloads into checked request fields and builds the frames a device
 * sends, keeping no state between calls. An incoming payload goes to Decode, which asks
 * IsClientType, and through it Name, whether a client may send the type, and then tests the length
 * before it reads the fields. An outgoing message assembles its payload and hands it to Frame,
 * which puts the 12-byte header in front. Two-byte numbers and the frame length are little-endian.
 * The proof methods hash a fixed sequence of fields under the password, so the order of their
 * inserts is as much a part of the protocol as the frame layouts.
 */
#include "tools/devsim/ControlCodec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace devsim {

namespace {

// Low byte first: the bytes 04 01 give 0x0104. It reads two bytes unchecked, so the caller must
// have tested the length.
std::uint16_t U16At(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The inverse of U16At: 0x0104 is appended as 04 01.
void PutU16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Writes one length byte and then the text without a terminator, so 255 bytes is the longest that
// fits. The length is tested first, and a refused text leaves the buffer as it was.
bool PutStr8(Bytes& out, const std::string& text) {
    if (text.size() > 255) {
        return false;
    }
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return true;
}

// SHA-256 gives 32 bytes, exactly the size of Proof, so the digest is written straight into the
// array.
Proof Hmac(const std::string& key, const Bytes& message) {
    Proof out{};
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
         out.data(), &size);
    return out;
}

}  // namespace

// This switch is also the list of known types: IsClientType takes nullptr to mean unknown. A new
// request type needs a case here, or Decode answers Ignored before it reaches the type's layout.
const char* ControlCodec::Name(std::uint16_t type) {
    switch (type) {
        case ctl::kHello:
            return "HELLO";
        case ctl::kLogin:
            return "LOGIN";
        case ctl::kLoginOk:
            return "LOGIN_OK";
        case ctl::kLoginFail:
            return "LOGIN_FAIL";
        case ctl::kLiveCheck:
            return "LIVE_CHECK";
        case ctl::kLiveAnswer:
            return "LIVE_ANSWER";
        case ctl::kChClose:
            return "CH_CLOSE";
        case ctl::kClosed:
            return "CLOSED";
        case ctl::kAudioCmd:
            return "AUDIO_CMD";
        case ctl::kAudioIn:
            return "AUDIO_IN";
        case ctl::kRelay:
            return "RELAY";
        case ctl::kPtz:
            return "PTZ";
        case ctl::kCamCtrl:
            return "CAM_CTRL";
        case ctl::kOsdCtrl:
            return "OSD_CTRL";
        case ctl::kVideoCtrl:
            return "VIDEO_CTRL";
        case ctl::kSearchTime:
            return "SEARCH_TIME";
        case ctl::kSearchPause:
            return "SEARCH_PAUSE";
        case ctl::kSearchSpeed:
            return "SEARCH_SPEED";
        case ctl::kSearchStop:
            return "SEARCH_STOP";
        case ctl::kRecRange:
            return "REC_RANGE";
        case ctl::kSearchReady:
            return "SEARCH_READY";
        case ctl::kSearchState:
            return "SEARCH_STATE";
        case ctl::kSearchEnd:
            return "SEARCH_END";
        case ctl::kSetupLoad:
            return "SETUP_LOAD";
        case ctl::kSetupSave:
            return "SETUP_SAVE";
        case ctl::kSetupEnd:
            return "SETUP_END";
        case ctl::kSetupData:
            return "SETUP_DATA";
        case ctl::kSetupSaved:
            return "SETUP_SAVED";
        case ctl::kSetupClosed:
            return "SETUP_CLOSED";
        case ctl::kBackupTime:
            return "BACKUP_TIME";
        case ctl::kBackupPause:
            return "BACKUP_PAUSE";
        case ctl::kBackupStop:
            return "BACKUP_STOP";
        case ctl::kBackupReply:
            return "BACKUP_REPLY";
        case ctl::kBackupProgress:
            return "BACKUP_PROGRESS";
        case ctl::kBackupEnd:
            return "BACKUP_END";
        case ctl::kEvent:
            return "EVENT";
        case ctl::kAddress:
            return "ADDRESS";
        default:
            return nullptr;
    }
}

// Types below 0x0100 mix both directions, so the client's three are listed by hand. In the higher
// groups the low byte tells the direction: 0x0204 (SEARCH_STOP) passes, while 0x0281
// (SEARCH_READY) fails because 0x81 is above 0x7F.
bool ControlCodec::IsClientType(std::uint16_t type) {
    switch (type) {
        case ctl::kLogin:
        case ctl::kLiveCheck:
        case ctl::kChClose:
            return true;
        default:
            // Requests: low byte 0x01-0x7F of a known group.
            return Name(type) != nullptr && type >= 0x0100 && (type & 0xFF) >= 0x01 &&
                   (type & 0xFF) <= 0x7F;
    }
}

// Needs one byte and no other part of the layout, so it works on a LOGIN of another version. An
// empty payload leaves *version untouched.
bool ControlCodec::DecodeLoginVersion(const std::uint8_t* payload, std::size_t size,
                                      std::uint8_t* version) {
    if (size < 1) {
        return false;
    }
    *version = payload[0];
    return true;
}

// Each case proves the length before it reads, and refuses surplus bytes as well as missing ones.
// An Ignored type that fails the first test leaves *out alone. A Malformed one may leave it partly
// filled, so the fields are to be used after Ok and not otherwise.
ControlDecode ControlCodec::Decode(std::uint16_t type, std::uint16_t id,
                                   const std::uint8_t* payload, std::size_t size,
                                   ControlRequest* out) {
    if (!IsClientType(type)) {
        return ControlDecode::Ignored;
    }
    *out = ControlRequest();
    out->type = type;
    out->id = id;
    const std::uint8_t* p = payload;
    switch (type) {
        case ctl::kLogin: {
            // The fixed part is version 1, mode 1, a zero u16 2, nonce 16, proof 32 and the
            // account's length byte 1, together 53 bytes. That makes p[52] the last byte this test
            // covers.
            if (size < 53) {
                return ControlDecode::Malformed;
            }
            out->version = p[0];
            out->mode = p[1];
            if (out->mode < 1 || out->mode > 5 || U16At(p + 2) != 0) {
                return ControlDecode::Malformed;
            }
            std::copy(p + 4, p + 20, out->clientNonce.begin());
            std::copy(p + 20, p + 52, out->proof.begin());
            const std::size_t n = p[52];
            // The length byte must account for the rest exactly: a 5-byte account needs a payload
            // of 58 bytes.
            if (size != 53 + n) {
                return ControlDecode::Malformed;
            }
            out->account.assign(reinterpret_cast<const char*>(p + 53), n);
            // Checking here lets OnLogin pass the account to DropControls, which relies on valid
            // UTF-8.
            return IsUtf8(out->account) ? ControlDecode::Ok : ControlDecode::Malformed;
        }
        case ctl::kLiveCheck:
        case ctl::kChClose:
        case ctl::kSearchStop:
        case ctl::kSetupEnd:
        case ctl::kBackupStop:
            return size == 0 ? ControlDecode::Ok : ControlDecode::Malformed;
        case ctl::kAudioCmd:
            if (size != 2) {
                return ControlDecode::Malformed;
            }
            out->value = U16At(p);
            return out->value == 1 || out->value == 2 ? ControlDecode::Ok
                                                      : ControlDecode::Malformed;
        case ctl::kAudioIn: {
            if (size < 4 || p[1] != 0) {
                return ControlDecode::Malformed;
            }
            out->number = p[0];
            const std::size_t length = U16At(p + 2);
            // The format fixes the block size, and 0 marks a format that does not exist. Format 0
            // therefore needs 4 + 2112 = 2116 payload bytes and format 1 needs 1028.
            const std::size_t want = out->number == 0 ? 2112 : out->number == 1 ? 1024 : 0;
            if (want == 0 || length != want || size != 4 + length) {
                return ControlDecode::Malformed;
            }
            out->bytes.assign(p + 4, p + size);
            return ControlDecode::Ok;
        }
        case ctl::kRelay:
            if (size != 2 || p[0] < 1 || p[0] > 4 || p[1] > 1) {
                return ControlDecode::Malformed;
            }
            out->number = p[0];
            out->value = p[1];
            return ControlDecode::Ok;
        case ctl::kPtz:
            // The block goes to the camera's head as it is.
            if (size != 12) {
                return ControlDecode::Malformed;
            }
            // The first byte is copied out as the channel for the trace, but it also stays in the
            // block, which keeps its full 12 bytes.
            out->number = p[0];
            out->bytes.assign(p, p + size);
            return ControlDecode::Ok;
        case ctl::kCamCtrl:
            if (size != 8 || p[0] > 1 || p[1] != 0) {
                return ControlDecode::Malformed;
            }
            out->value = p[0];
            // The channel is a u16 counted from 1, and the four key bytes follow it at offset 4.
            out->number = U16At(p + 2);
            if (out->number < 1 || out->number > 16) {
                return ControlDecode::Malformed;
            }
            out->bytes.assign(p + 4, p + 8);
            return ControlDecode::Ok;
        case ctl::kOsdCtrl:
            if (size != 3) {
                return ControlDecode::Malformed;
            }
            // The channel's upper limit depends on how many the device has, which is not known
            // here. ControlPeer::OnRequest compares it with the channel count.
            out->number = p[0];
            out->bytes.assign(p + 1, p + 3);
            return ControlDecode::Ok;
        case ctl::kVideoCtrl:
            if (size != 6) {
                return ControlDecode::Malformed;
            }
            out->number = U16At(p);
            if (out->number < 1 || out->number > 16) {
                return ControlDecode::Malformed;
            }
            // ControlPeer::OnRequest indexes these four bytes without a size test, so the exact
            // length check above must stay.
            out->bytes.assign(p + 2, p + 6);
            return ControlDecode::Ok;
        case ctl::kSearchTime:
            if (size != 7) {
                return ControlDecode::Malformed;
            }
            out->begin = ControlTime::FromBytes(p);
            return out->begin.IsValid() ? ControlDecode::Ok : ControlDecode::Malformed;
        case ctl::kSearchPause:
        case ctl::kBackupPause:
            if (size != 2) {
                return ControlDecode::Malformed;
            }
            out->value = U16At(p);
            return out->value <= 1 ? ControlDecode::Ok : ControlDecode::Malformed;
        case ctl::kSearchSpeed: {
            if (size != 2) {
                return ControlDecode::Malformed;
            }
            out->value = U16At(p);
            // The low byte is the speed and the high byte must hold exactly one direction bit.
            // 0x0104 is forward and 0x0204 backward, while 0x0304 (both) and 0x0004 (neither) are
            // malformed. The 0xFC00 mask refuses the bits above them.
            const bool forward = (out->value & 0x100) != 0;
            const bool backward = (out->value & 0x200) != 0;
            return forward != backward && (out->value & 0xFC00) == 0 ? ControlDecode::Ok
                                                                     : ControlDecode::Malformed;
        }
        case ctl::kSetupLoad:
            if (size != 2) {
                return ControlDecode::Malformed;
            }
            out->number = U16At(p);
            return out->number != 0 ? ControlDecode::Ok : ControlDecode::Malformed;
        case ctl::kSetupSave: {
            if (size < 4) {
                return ControlDecode::Malformed;
            }
            out->number = U16At(p);
            const std::size_t length = U16At(p + 2);
            // The declared length must match what arrived, and an empty block is refused. Page 9
            // must also have its fixed size, so its payload is 4 + 224 = 228 bytes.
            if (out->number == 0 || length == 0 || size != 4 + length ||
                (out->number == ctl::kCameraPage && length != ctl::kCameraPageSize)) {
                return ControlDecode::Malformed;
            }
            out->bytes.assign(p + 4, p + size);
            return ControlDecode::Ok;
        }
        case ctl::kBackupTime:
            if (size != 14) {
                return ControlDecode::Malformed;
            }
            out->begin = ControlTime::FromBytes(p);
            out->end = ControlTime::FromBytes(p + 7);
            // Validity is tested for each time on its own. An end before the begin still decodes
            // as Ok, and OnBackup answers it with a refusal.
            return out->begin.IsValid() && out->end.IsValid() ? ControlDecode::Ok
                                                              : ControlDecode::Malformed;
        // Reached when a type counts as a client's in IsClientType but has no layout in this
        // switch.
        default:
            return ControlDecode::Ignored;
    }
}

// The header is 'S', 'V', the version, a zero byte, type, id and a four-byte length: 4 + 2 + 2 + 4
// = kHeaderSize. The length counts the payload without the header, so a 2-byte payload writes 02
// 00 00 00 and makes a 14-byte frame.
Bytes ControlCodec::Frame(std::uint16_t type, std::uint16_t id, const Bytes& payload) {
    Bytes out;
    out.reserve(ctl::kHeaderSize + payload.size());
    out.push_back('S');
    out.push_back('V');
    out.push_back(ctl::kVersion);
    out.push_back(0);
    PutU16(out, type);
    PutU16(out, id);
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((n >> shift) & 0xFF));
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes ControlCodec::Empty(std::uint16_t type, std::uint16_t id) {
    return Frame(type, id, {});
}

Bytes ControlCodec::U16(std::uint16_t type, std::uint16_t id, std::uint16_t value) {
    Bytes payload;
    PutU16(payload, value);
    return Frame(type, id, payload);
}

// HELLO answers no request, so it carries id 0, as do RecRange, BackupProgress, Event and Address.
Bytes ControlCodec::Hello(std::uint8_t lowest, std::uint8_t highest, const Nonce& deviceNonce) {
    Bytes payload;
    payload.reserve(4 + deviceNonce.size());
    payload.push_back(lowest);
    payload.push_back(highest);
    PutU16(payload, 0);
    payload.insert(payload.end(), deviceNonce.begin(), deviceNonce.end());
    return Frame(ctl::kHello, 0, payload);
}

// The payload is built aside and *out is assigned last, which is what keeps the caller's buffer
// unchanged when a text does not fit.
bool ControlCodec::LoginOk(std::uint16_t id, const LoginOkFields& f, Bytes* out) {
    Bytes payload(f.deviceProof.begin(), f.deviceProof.end());
    PutU16(payload, f.model);
    // The order of this list is the byte order on the wire; sorting or regrouping it changes the
    // message.
    for (std::uint8_t v : {f.right, f.connection, f.quad, f.nameKind, f.ipType, f.caps}) {
        payload.push_back(v);
    }
    PutU16(payload, f.webPort);
    payload.push_back(f.webFlag);
    payload.insert(payload.end(), f.mac.begin(), f.mac.end());
    if (!PutStr8(payload, f.relayAddress)) {
        return false;
    }
    // The 16 names go out even when empty, as a single zero length byte, because a reader finds a
    // name by stepping over those before it.
    for (const auto& name : f.names) {
        if (!PutStr8(payload, name)) {
            return false;
        }
    }
    // The channel count is an optional last byte, so leaving it out does not move an earlier
    // field.
    if (f.channels != 0) {
        payload.push_back(f.channels);
    }
    *out = Frame(ctl::kLoginOk, id, payload);
    return true;
}

Bytes ControlCodec::RecRange(const ControlTime& first, const ControlTime& last) {
    Bytes payload;
    first.AppendTo(payload);
    last.AppendTo(payload);
    return Frame(ctl::kRecRange, 0, payload);
}

Bytes ControlCodec::SearchState(std::uint16_t id, bool paused, std::uint16_t speed) {
    Bytes payload;
    PutU16(payload, paused ? 1 : 0);
    PutU16(payload, speed);
    return Frame(ctl::kSearchState, id, payload);
}

Bytes ControlCodec::SetupData(std::uint16_t id, std::uint16_t page, const Bytes& block) {
    Bytes payload;
    PutU16(payload, page);
    // The length field is a u16 and the frame has its own limit, so the block must be at most
    // kMaxBlock bytes: 65532 + 4 reaches kMaxPayload exactly.
    PutU16(payload, static_cast<std::uint16_t>(block.size()));
    payload.insert(payload.end(), block.begin(), block.end());
    return Frame(ctl::kSetupData, id, payload);
}

Bytes ControlCodec::BackupProgress(const ControlTime& reached) {
    Bytes payload;
    reached.AppendTo(payload);
    return Frame(ctl::kBackupProgress, 0, payload);
}

Bytes ControlCodec::Event(std::uint8_t channelIndex, bool on) {
    // The braces make a vector of these two elements; parentheses would select the count-and-value
    // constructor instead.
    return Frame(ctl::kEvent, 0, Bytes{channelIndex, static_cast<std::uint8_t>(on ? 1 : 0)});
}

bool ControlCodec::Address(const std::string& relayAddress, Bytes* out) {
    Bytes payload;
    if (!PutStr8(payload, relayAddress)) {
        return false;
    }
    *out = Frame(ctl::kAddress, 0, payload);
    return true;
}

// The message is "SVC1", version, mode, device nonce, client nonce, account: 38 bytes plus the
// account. Both ends must build it byte for byte alike, so the account has to be the bytes the
// client sent, before any clean-up.
Proof ControlCodec::LoginProof(const std::string& password, std::uint8_t version, std::uint8_t mode,
                               const Nonce& deviceNonce, const Nonce& clientNonce,
                               const std::string& account) {
    Bytes message;
    message.reserve(6 + 2 * deviceNonce.size() + account.size());
    for (const char c : std::string("SVC1")) {
        message.push_back(static_cast<std::uint8_t>(c));
    }
    message.push_back(version);
    message.push_back(mode);
    message.insert(message.end(), deviceNonce.begin(), deviceNonce.end());
    message.insert(message.end(), clientNonce.begin(), clientNonce.end());
    // The account is the one part of variable length. Standing last, it needs no length before it
    // to keep the message unambiguous.
    message.insert(message.end(), account.begin(), account.end());
    return Hmac(password, message);
}

// The longer prefix and the swapped nonces make this a different message from LoginProof's, so the
// same password and nonces give another proof in each direction.
Proof ControlCodec::DeviceProof(const std::string& password, const Nonce& clientNonce,
                                const Nonce& deviceNonce) {
    Bytes message;
    message.reserve(8 + 2 * clientNonce.size());
    for (const char c : std::string("SVC1-DEV")) {
        message.push_back(static_cast<std::uint8_t>(c));
    }
    message.insert(message.end(), clientNonce.begin(), clientNonce.end());
    message.insert(message.end(), deviceNonce.begin(), deviceNonce.end());
    return Hmac(password, message);
}

bool ControlCodec::SameProof(const Proof& a, const Proof& b) {
    // Unlike memcmp, this gives no ordering: zero means equal and any other value means different.
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Walks one sequence at a time: the lead byte gives the number of continuation bytes and the
// smallest code point allowed for that length, then the value is put together and tested.
bool ControlCodec::IsUtf8(const std::string& text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = s[i];
        std::size_t more = 0;
        std::uint32_t cp = 0;
        std::uint32_t least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
            least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte (80-BF) in the lead position, or F8-FF, starts no sequence.
            return false;
        }
        // i is below n here, so the subtraction cannot wrap. For a cut-off E2 82, one byte is left
        // and two are wanted.
        if (n - i - 1 < more) {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits. E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The least test catches overlong forms: C0 80 gives 0, below 0x80. ED A0 80 gives 0xD800,
        // a surrogate.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

// Works on bytes, which valid UTF-8 allows: values below 0x80 do not occur inside a longer
// sequence, and C2 occurs only as a lead byte. The result is valid UTF-8 again, possibly empty.
std::string ControlCodec::DropControls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            continue;
        }
        // U+0080-U+009F are C2 80 - C2 9F.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<std::uint8_t>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                // Steps over the second byte of the pair too; otherwise a lone continuation byte
                // would stay in the text. 61 C2 85 62 becomes 61 62.
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace devsim
