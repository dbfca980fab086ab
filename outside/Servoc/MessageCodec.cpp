/*
 * Turns typed messages into payload bytes and back, with one Write and one Read overload per
 * message layout. Decoding finds the variant alternative whose kType matches, runs its Read over a
 * bounded cursor and accepts the result only if every check held and no byte is left over.
 * Encoding writes the fields without judging most values, then decodes its own output, so the
 * rules for valid values live in the Read functions alone. A field added to a message must go into
 * both overloads at the same place.
 */
#include "outside/Servoc/MessageCodec.h"

#include "outside/Servoc/FrameCodec.h"
#include "outside/Servoc/ServocText.h"

#include <QByteArray>

#include <type_traits>

namespace servoc {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends fields in little-endian order without padding. Only Str8 can refuse a value, and its
// result must be passed on by the Write that calls it.
class Writer {
public:
    explicit Writer(Bytes* out) : m_out(out) {}
    void U8(std::uint8_t v) { m_out->push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    template <std::size_t N>
    void Raw(const std::array<std::uint8_t, N>& a) {
        m_out->insert(m_out->end(), a.begin(), a.end());
    }
    void Raw(const Bytes& b) { m_out->insert(m_out->end(), b.begin(), b.end()); }
    // A peer drops control characters, so a text holding one would not
    // arrive as sent (and a login proof over it would never match).
    bool Str8(const QString& text) {
        for (QChar ch : text) {
            if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F)) {
                return false;
            }
        }
        QByteArray utf8 = text.toUtf8();
        // The length travels in one byte and counts UTF-8 bytes, not characters: 100 characters of
        // three bytes each make 300 and are refused.
        if (utf8.size() > 255) {
            return false;
        }
        U8(static_cast<std::uint8_t>(utf8.size()));
        m_out->insert(m_out->end(), utf8.begin(), utf8.end());
        return true;
    }
    void TimeField(const Time& t) {
        U16(t.year);
        U8(t.month);
        U8(t.day);
        U8(t.hour);
        U8(t.minute);
        U8(t.second);
    }

private:
    Bytes* m_out;
};

// A bounded cursor: every read checks the remaining length first, and a
// failed read leaves the reader failed.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool ok() const { return m_ok; }
    // False after a failed read as well as with bytes left over, so this one test at the end
    // settles both.
    bool AtEnd() const { return m_ok && m_pos == m_size; }
    std::size_t Left() const { return m_size - m_pos; }

    std::uint8_t U8() {
        if (!Need(1)) {
            // A failed read yields 0 and the failure sticks, so the Read functions can go through
            // all their fields without testing each one.
            return 0;
        }
        return m_data[m_pos++];
    }
    std::uint16_t U16() {
        if (!Need(2)) {
            return 0;
        }
        std::uint16_t v = static_cast<std::uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    template <std::size_t N>
    void Raw(std::array<std::uint8_t, N>* out) {
        if (!Need(N)) {
            return;
        }
        std::copy(m_data + m_pos, m_data + m_pos + N, out->begin());
        m_pos += N;
    }
    void Raw(std::size_t n, Bytes* out) {
        if (!Need(n)) {
            return;
        }
        out->assign(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
    }
    void Str8(QString* out) {
        std::size_t n = U8();
        // If the length byte itself was missing, n is 0 but Need still fails, because the reader
        // is already marked.
        if (!Need(n)) {
            return;
        }
        if (!DecodeDeviceText(m_data + m_pos, n, out)) {
            m_ok = false;
            return;
        }
        m_pos += n;
    }
    void TimeField(Time* t) {
        t->year = U16();
        t->month = U8();
        t->day = U8();
        t->hour = U8();
        t->minute = U8();
        t->second = U8();
    }
    // Can only turn the reader to failed, never back, so checks may come in any order and between
    // reads.
    void Require(bool condition) {
        if (!condition) {
            m_ok = false;
        }
    }

private:
    bool Need(std::size_t n) {
        // m_pos never passes m_size, so the subtraction cannot wrap, whereas adding n to m_pos
        // could overflow for a huge n.
        if (!m_ok || m_size - m_pos < n) {
            m_ok = false;
            return false;
        }
        return true;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

bool IsBool(std::uint16_t v) {
    return v == 0 || v == 1;
}

bool IsSpeed(std::uint16_t v) {
    // Only the high byte is checked, as the direction; any low byte passes.
    std::uint16_t direction = v & 0xFF00;
    return direction == SearchSpeed::kForward || direction == SearchSpeed::kBackward;
}

// Page and length take 4 bytes of the payload, which leaves 65532 for the block. That also fits
// the 16-bit length field.
constexpr std::size_t kMaxBlock = kMaxPayload - 4;
// Blocks of this page have one fixed length; other pages may use any length up to kMaxBlock.
constexpr std::uint16_t kWebInfoPage = 9;
constexpr std::size_t kWebInfoLength = 224;

// --- writers: one per message, plain layout only (Encode checks values by
// reading the bytes back) ---

bool Write(Writer& w, const Hello& m) {
    w.U8(m.lowest);
    w.U8(m.highest);
    // Two bytes that must be zero; the reader rejects anything else.
    w.U16(0);
    w.Raw(m.nonce);
    return true;
}
bool Write(Writer& w, const Login& m) {
    w.U8(m.version);
    w.U8(m.mode);
    w.U16(0);
    w.Raw(m.clientNonce);
    w.Raw(m.proof);
    return w.Str8(m.account);
}
bool Write(Writer& w, const LoginOk& m) {
    w.Raw(m.deviceProof);
    w.U16(m.model);
    w.U8(m.right);
    w.U8(m.connNo);
    w.U8(m.quad);
    w.U8(m.nameKind);
    w.U8(m.ipType);
    w.U8(m.caps);
    w.U16(m.webPort);
    w.U8(m.webFlag);
    w.Raw(m.mac);
    if (!w.Str8(m.relayAddress)) {
        return false;
    }
    for (const QString& name : m.names) {
        if (!w.Str8(name)) {
            return false;
        }
    }
    // The channel count is an optional last byte. Zero leaves it out, which the reader recognises
    // by the payload ending after the names.
    if (m.channels != 0) {
        w.U8(m.channels);
    }
    return true;
}
bool Write(Writer& w, const LoginFail& m) {
    w.U16(m.code);
    return true;
}
// Messages without fields share one empty writer. The list keeps the template from quietly taking
// a message that has fields but no overload of its own.
template <class Empty>
requires(std::is_same_v<Empty, LiveCheck> || std::is_same_v<Empty, LiveAnswer> ||
         std::is_same_v<Empty, ChClose> || std::is_same_v<Empty, Closed> ||
         std::is_same_v<Empty, SearchStop> || std::is_same_v<Empty, SearchReady> ||
         std::is_same_v<Empty, SetupEnd> || std::is_same_v<Empty, SetupClosed> ||
         std::is_same_v<Empty, BackupStop>) bool Write(Writer&, const Empty&) {
    return true;
}
bool Write(Writer& w, const AudioCmd& m) {
    w.U16(m.command);
    return true;
}
bool Write(Writer& w, const AudioIn& m) {
    // Keeps the length from being cut to 16 bits. Whether it suits the format is left to the
    // reader.
    if (m.audio.size() > 0xFFFF) {
        return false;
    }
    w.U8(m.format);
    w.U8(0);
    w.U16(static_cast<std::uint16_t>(m.audio.size()));
    w.Raw(m.audio);
    return true;
}
bool Write(Writer& w, const Relay& m) {
    w.U8(m.relay);
    w.U8(m.action);
    return true;
}
bool Write(Writer& w, const Ptz& m) {
    w.Raw(m.block);
    return true;
}
bool Write(Writer& w, const CamCtrl& m) {
    w.U8(m.pressed);
    w.U8(0);
    w.U16(m.channel);
    w.Raw(m.keys);
    return true;
}
bool Write(Writer& w, const OsdCtrl& m) {
    w.U8(m.channel);
    w.Raw(m.keys);
    return true;
}
bool Write(Writer& w, const VideoCtrl& m) {
    w.U16(m.channel);
    w.Raw(m.values);
    return true;
}
bool Write(Writer& w, const SearchTime& m) {
    w.TimeField(m.start);
    return true;
}
bool Write(Writer& w, const SearchPause& m) {
    w.U16(m.pause);
    return true;
}
bool Write(Writer& w, const SearchSpeed& m) {
    w.U16(m.value);
    return true;
}
bool Write(Writer& w, const RecRange& m) {
    w.TimeField(m.begin);
    w.TimeField(m.end);
    return true;
}
bool Write(Writer& w, const SearchState& m) {
    w.U16(m.paused);
    w.U16(m.speed);
    return true;
}
bool Write(Writer& w, const SearchEnd& m) {
    w.U16(m.code);
    return true;
}
bool Write(Writer& w, const SetupLoad& m) {
    w.U16(m.page);
    return true;
}
template <class Block>
requires(std::is_same_v<Block, SetupSave> ||
         std::is_same_v<Block, SetupData>) bool Write(Writer& w, const Block& m) {
    // Tested before the block length is narrowed to 16 bits below.
    if (m.block.size() > kMaxBlock) {
        return false;
    }
    w.U16(m.page);
    w.U16(static_cast<std::uint16_t>(m.block.size()));
    w.Raw(m.block);
    return true;
}
bool Write(Writer& w, const SetupSaved& m) {
    w.U16(m.page);
    return true;
}
bool Write(Writer& w, const BackupTime& m) {
    w.TimeField(m.begin);
    w.TimeField(m.end);
    return true;
}
bool Write(Writer& w, const BackupPause& m) {
    w.U16(m.pause);
    return true;
}
bool Write(Writer& w, const BackupReply& m) {
    w.U16(m.result);
    return true;
}
bool Write(Writer& w, const BackupProgress& m) {
    w.TimeField(m.position);
    return true;
}
bool Write(Writer& w, const BackupEnd& m) {
    w.U16(m.code);
    return true;
}
bool Write(Writer& w, const Event& m) {
    w.U8(m.channel);
    w.U8(m.state);
    return true;
}
bool Write(Writer& w, const Address& m) {
    return w.Str8(m.address);
}

// --- readers: layout and value checks; the caller checks the end ---

void Read(Reader& r, Hello* m) {
    m->lowest = r.U8();
    m->highest = r.U8();
    // Reading inside the check still moves the cursor past the two bytes, so the nonce starts at
    // offset 4.
    r.Require(r.U16() == 0);
    r.Raw(&m->nonce);
    // The range must start at 1 or higher and not be reversed: 1 to 3 passes, 3 to 1 does not.
    r.Require(m->lowest >= 1 && m->lowest <= m->highest);
}
void Read(Reader& r, Login* m) {
    m->version = r.U8();
    m->mode = r.U8();
    r.Require(r.U16() == 0);
    r.Raw(&m->clientNonce);
    r.Raw(&m->proof);
    r.Str8(&m->account);
    r.Require(m->version >= 1 && m->mode >= 1 && m->mode <= 5);
}
void Read(Reader& r, LoginOk* m) {
    r.Raw(&m->deviceProof);
    m->model = r.U16();
    m->right = r.U8();
    m->connNo = r.U8();
    m->quad = r.U8();
    m->nameKind = r.U8();
    m->ipType = r.U8();
    m->caps = r.U8();
    m->webPort = r.U16();
    m->webFlag = r.U8();
    r.Raw(&m->mac);
    r.Str8(&m->relayAddress);
    // The number of names is fixed by the message type and not sent, so both sides must agree on
    // it.
    for (QString& name : m->names) {
        r.Str8(&name);
    }
    // Without the extra byte, channels keeps its default. If an earlier read failed, this branch
    // is entered too, but U8 then gives 0 and the reader stays failed.
    if (!r.AtEnd()) {
        m->channels = r.U8();
        r.Require(m->channels >= 1 && m->channels <= 16);
    }
    r.Require((m->right == 1 || m->right == 2) && m->connNo != 0);
}
void Read(Reader& r, LoginFail* m) {
    m->code = r.U16();
}
template <class Empty>
requires(std::is_same_v<Empty, LiveCheck> || std::is_same_v<Empty, LiveAnswer> ||
         std::is_same_v<Empty, ChClose> || std::is_same_v<Empty, Closed> ||
         std::is_same_v<Empty, SearchStop> || std::is_same_v<Empty, SearchReady> ||
         std::is_same_v<Empty, SetupEnd> || std::is_same_v<Empty, SetupClosed> ||
         std::is_same_v<Empty, BackupStop>) void Read(Reader&, Empty*) {}
void Read(Reader& r, AudioCmd* m) {
    m->command = r.U16();
    r.Require(m->command == 1 || m->command == 2);
}
void Read(Reader& r, AudioIn* m) {
    m->format = r.U8();
    r.Require(r.U8() == 0);
    std::size_t length = r.U16();
    // The format fixes the exact length, so a block that is shorter or longer than its format
    // allows is rejected before it is copied.
    r.Require((m->format == AudioIn::kAdpcm && length == AudioIn::kAdpcmLength) ||
              (m->format == AudioIn::kRawPcm && length == AudioIn::kRawLength));
    if (r.ok()) {
        r.Raw(length, &m->audio);
    }
}
void Read(Reader& r, Relay* m) {
    m->relay = r.U8();
    m->action = r.U8();
    r.Require(m->relay >= 1 && m->relay <= 4 && IsBool(m->action));
}
void Read(Reader& r, Ptz* m) {
    r.Raw(&m->block);
}
void Read(Reader& r, CamCtrl* m) {
    m->pressed = r.U8();
    r.Require(r.U8() == 0);
    m->channel = r.U16();
    r.Raw(&m->keys);
    r.Require(IsBool(m->pressed));
}
void Read(Reader& r, OsdCtrl* m) {
    m->channel = r.U8();
    r.Raw(&m->keys);
}
void Read(Reader& r, VideoCtrl* m) {
    m->channel = r.U16();
    r.Raw(&m->values);
}
void Read(Reader& r, SearchTime* m) {
    r.TimeField(&m->start);
    r.Require(IsValidTime(m->start));
}
void Read(Reader& r, SearchPause* m) {
    m->pause = r.U16();
    r.Require(IsBool(m->pause));
}
void Read(Reader& r, SearchSpeed* m) {
    m->value = r.U16();
    r.Require(IsSpeed(m->value));
}
void Read(Reader& r, RecRange* m) {
    r.TimeField(&m->begin);
    r.TimeField(&m->end);
    // Either both times are zero or both are valid; one zero and one valid time are refused. Their
    // order is not compared.
    r.Require((m->begin.IsZero() && m->end.IsZero()) ||
              (IsValidTime(m->begin) && IsValidTime(m->end)));
}
void Read(Reader& r, SearchState* m) {
    m->paused = r.U16();
    m->speed = r.U16();
    // Speed 0 is accepted here in addition to the values IsSpeed allows.
    r.Require(IsBool(m->paused) && (m->speed == 0 || IsSpeed(m->speed)));
}
void Read(Reader& r, SearchEnd* m) {
    m->code = r.U16();
}
void Read(Reader& r, SetupLoad* m) {
    m->page = r.U16();
    r.Require(m->page != 0);
}
void Read(Reader& r, SetupSave* m) {
    m->page = r.U16();
    std::size_t length = r.U16();
    // A save must carry at least one byte, and for page 9 exactly 224.
    r.Require(m->page != 0 && length >= 1 && length <= kMaxBlock &&
              (m->page != kWebInfoPage || length == kWebInfoLength));
    if (r.ok()) {
        r.Raw(length, &m->block);
    }
}
void Read(Reader& r, SetupData* m) {
    m->page = r.U16();
    std::size_t length = r.U16();
    // Unlike a save, a reply may be empty, even for page 9.
    r.Require(m->page != 0 && length <= kMaxBlock &&
              (m->page != kWebInfoPage || length == 0 || length == kWebInfoLength));
    if (r.ok()) {
        r.Raw(length, &m->block);
    }
}
void Read(Reader& r, SetupSaved* m) {
    m->page = r.U16();
    r.Require(m->page != 0);
}
void Read(Reader& r, BackupTime* m) {
    r.TimeField(&m->begin);
    r.TimeField(&m->end);
    // Both times must be given, since zero is not a valid time here. An end before the begin is
    // not rejected.
    r.Require(IsValidTime(m->begin) && IsValidTime(m->end));
}
void Read(Reader& r, BackupPause* m) {
    m->pause = r.U16();
    r.Require(IsBool(m->pause));
}
void Read(Reader& r, BackupReply* m) {
    m->result = r.U16();
    r.Require(IsBool(m->result));
}
void Read(Reader& r, BackupProgress* m) {
    r.TimeField(&m->position);
    r.Require(IsValidTime(m->position));
}
void Read(Reader& r, BackupEnd* m) {
    m->code = r.U16();
}
void Read(Reader& r, Event* m) {
    m->channel = r.U8();
    m->state = r.U8();
    r.Require(IsBool(m->state));
}
void Read(Reader& r, Address* m) {
    r.Str8(&m->address);
}

// Reads into a local value first, so out keeps its old content when the payload is malformed.
// Extra bytes after the last field count as malformed too.
template <class T>
DecodeStatus DecodeAs(const std::uint8_t* data, std::size_t size, Message* out) {
    T value;
    Reader r(data, size);
    Read(r, &value);
    if (!r.AtEnd()) {
        return DecodeStatus::Malformed;
    }
    *out = std::move(value);
    return DecodeStatus::Ok;
}

// Tries each alternative of the variant in turn for the matching type.
template <std::size_t I = 0>
DecodeStatus DecodeByType(std::uint16_t type, const std::uint8_t* data, std::size_t size,
                          Message* out) {
    // Past the last alternative the recursion stops, and a type that matched none of them is
    // Unknown.
    if constexpr (I == std::variant_size_v<Message>) {
        return DecodeStatus::Unknown;
    } else {
        using T = std::variant_alternative_t<I, Message>;
        if (type == T::kType) {
            return DecodeAs<T>(data, size, out);
        }
        return DecodeByType<I + 1>(type, data, size, out);
    }
}

}  // namespace

bool IsValidTime(const Time& t) {
    static constexpr std::uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 2000 || t.year > 2099 || t.month < 1 || t.month > 12 || t.day < 1) {
        return false;
    }
    bool leap = t.year % 4 == 0;  // exact for 2000-2099
    // In February 2024 the limit is 28 + 1 = 29, as 2024 divides by 4; in 2023 it stays 28, so the
    // 29th is refused.
    std::uint8_t days = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
    return t.day <= days && t.hour < 24 && t.minute < 60 && t.second < 60;
}

// Builds the payload in a local buffer and replaces out only after all checks have passed. On
// false, out is as it was.
bool MessageCodec::Encode(const Message& message, std::vector<std::uint8_t>* out) {
    Bytes payload;
    Writer w(&payload);
    // Picks the overload for the message held, so a new alternative of the variant needs its own
    // Write and Read.
    bool written = std::visit([&w](const auto& m) { return Write(w, m); }, message);
    if (!written || payload.size() > kMaxPayload) {
        return false;
    }
    // Reading the bytes back applies exactly the checks a peer applies.
    Message check;
    // A relay number of 5, for instance, is written without complaint but fails the 1 to 4 check
    // on reading, so Encode returns false and the message is not sent.
    if (Decode(TypeOf(message), payload.data(), payload.size(), &check) != DecodeStatus::Ok) {
        return false;
    }
    *out = std::move(payload);
    return true;
}

// Appends to out where Encode replaces it, so several frames can be gathered in one buffer.
bool MessageCodec::EncodeFrame(const Message& message, std::uint16_t requestId,
                               std::vector<std::uint8_t>* out) {
    Bytes payload;
    if (!Encode(message, &payload)) {
        return false;
    }
    return FrameCodec::EncodeFrame(TypeOf(message), requestId, payload.data(), payload.size(), out);
}

DecodeStatus MessageCodec::Decode(std::uint16_t type, const std::uint8_t* data, std::size_t size,
                                  Message* out) {
    // A null pointer is accepted only for an empty payload, as messages without fields have.
    if (data == nullptr && size != 0) {
        return DecodeStatus::Malformed;
    }
    // Stands in for a null pointer so the cursor starts from a real address. The size is 0 then,
    // so this byte is not read.
    static const std::uint8_t kNone = 0;
    return DecodeByType(type, data != nullptr ? data : &kNone, size, out);
}

}  // namespace servoc
