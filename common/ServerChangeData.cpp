/*
 * Converts a change record to and from its fixed byte layout. Encode and Decode work through one
 * shared set of offsets, using PutInt32 and GetInt32 for numbers and PutText and GetText for CP949
 * text. The two must stay mirror images: a field that is added, moved or resized has to change in
 * the offsets, the header's sizes and both methods, in sender and receiver alike.
 */
#include "common/ServerChangeData.h"

#include "platform/cp949.h"

namespace {

// Field offsets of the record. Bytes 33-35 and 354-355 are padding: written
// as zero, not read.
constexpr std::size_t kKindAt = 0;
constexpr std::size_t kActionAt = 4;
constexpr std::size_t kIndexAt = 8;
constexpr std::size_t kGroupNameAt = 12;
constexpr std::size_t kGroupIndexAt = 36;
constexpr std::size_t kServerIndexAt = 40;
constexpr std::size_t kIPAt = 44;
constexpr std::size_t kIPTypeAt = 60;
constexpr std::size_t kMACAt = 64;
constexpr std::size_t kModelAt = 82;
constexpr std::size_t kNameAt = 87;
constexpr std::size_t kLoginIDAt = 102;
constexpr std::size_t kLoginPWAt = 119;
constexpr std::size_t kSWRUseAt = 128;
constexpr std::size_t kPortAt = 132;
constexpr std::size_t kRightAt = 136;
constexpr std::size_t kTypeAt = 140;
constexpr std::size_t kMemoAt = 144;

using Record = SERVERCHANGE_DATA;
// These checks tie the offsets to the header's field sizes, so a resized text breaks the build
// instead of overlapping its neighbour. For example, 12 + 21 + 3 padding bytes = 36 for the group
// index, and 144 + 210 + 2 = 356 for the end of the record.
static_assert(kGroupNameAt + Record::kGroupNameSize + 3 == kGroupIndexAt);
static_assert(kIPAt + Record::kIPSize == kIPTypeAt);
static_assert(kMACAt + Record::kMACSize == kModelAt);
static_assert(kModelAt + Record::kModelSize == kNameAt);
static_assert(kNameAt + Record::kNameSize == kLoginIDAt);
static_assert(kLoginIDAt + Record::kLoginIDSize == kLoginPWAt);
static_assert(kLoginPWAt + Record::kLoginPWSize == kSWRUseAt);
static_assert(kMemoAt + Record::kMemoSize + 2 == Record::kSize);

// Writes the lowest byte first on any host. The value goes through unsigned, so negatives keep
// their bit pattern: in hexadecimal, 356 becomes 64 01 00 00 and -1 becomes FF FF FF FF.
void PutInt32(std::uint8_t* out, std::size_t at, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    out[at] = static_cast<std::uint8_t>(u);
    out[at + 1] = static_cast<std::uint8_t>(u >> 8);
    out[at + 2] = static_cast<std::uint8_t>(u >> 16);
    out[at + 3] = static_cast<std::uint8_t>(u >> 24);
}

std::int32_t GetInt32(const std::uint8_t* in, std::size_t at) {
    // Each byte is widened to 32 unsigned bits before the shift; left as a promoted int, a top
    // byte of 80 hexadecimal or more would be shifted into the sign bit.
    const std::uint32_t u =
        static_cast<std::uint32_t>(in[at]) | static_cast<std::uint32_t>(in[at + 1]) << 8 |
        static_cast<std::uint32_t>(in[at + 2]) << 16 | static_cast<std::uint32_t>(in[at + 3]) << 24;
    return static_cast<std::int32_t>(u);
}

void PutText(std::uint8_t* out, std::size_t at, std::size_t size, const QString& text) {
    platform::ToCp949Field(text, out + at, size, /*terminated=*/true);
}

QString GetText(const std::uint8_t* in, std::size_t at, std::size_t size) {
    return platform::FromCp949Field(in + at, size);
}

}  // namespace

QByteArray SERVERCHANGE_DATA::Encode() const {
    // Zero filling supplies the padding bytes, which no Put call below touches.
    QByteArray bytes(static_cast<qsizetype>(kSize), '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    PutInt32(out, kKindAt, Kind);
    PutInt32(out, kActionAt, Action);
    PutInt32(out, kIndexAt, Index);
    PutText(out, kGroupNameAt, kGroupNameSize, GroupName);
    PutInt32(out, kGroupIndexAt, GroupIndex);
    PutInt32(out, kServerIndexAt, ServerIndex);
    PutText(out, kIPAt, kIPSize, IP);
    PutInt32(out, kIPTypeAt, IPType);
    PutText(out, kMACAt, kMACSize, MAC);
    PutText(out, kModelAt, kModelSize, Model);
    PutText(out, kNameAt, kNameSize, Name);
    PutText(out, kLoginIDAt, kLoginIDSize, LoginID);
    PutText(out, kLoginPWAt, kLoginPWSize, LoginPW);
    PutInt32(out, kSWRUseAt, SWRUse);
    PutInt32(out, kPortAt, Port);
    PutInt32(out, kRightAt, Right);
    PutInt32(out, kTypeAt, Type);
    PutText(out, kMemoAt, kMemoSize, Memo);
    return bytes;
}

std::optional<SERVERCHANGE_DATA> SERVERCHANGE_DATA::Decode(const std::uint8_t* data,
                                                           std::size_t size) {
    // This is the one bounds check: with exactly 356 bytes present, every fixed offset below lies
    // inside the block. Numbers are passed on as they stand, so Kind and Action may hold values
    // outside their enums.
    if (data == nullptr || size != kSize) {
        return std::nullopt;
    }
    SERVERCHANGE_DATA r;
    r.Kind = GetInt32(data, kKindAt);
    r.Action = GetInt32(data, kActionAt);
    r.Index = GetInt32(data, kIndexAt);
    r.GroupName = GetText(data, kGroupNameAt, kGroupNameSize);
    r.GroupIndex = GetInt32(data, kGroupIndexAt);
    r.ServerIndex = GetInt32(data, kServerIndexAt);
    r.IP = GetText(data, kIPAt, kIPSize);
    r.IPType = GetInt32(data, kIPTypeAt);
    r.MAC = GetText(data, kMACAt, kMACSize);
    r.Model = GetText(data, kModelAt, kModelSize);
    r.Name = GetText(data, kNameAt, kNameSize);
    r.LoginID = GetText(data, kLoginIDAt, kLoginIDSize);
    r.LoginPW = GetText(data, kLoginPWAt, kLoginPWSize);
    r.SWRUse = GetInt32(data, kSWRUseAt);
    r.Port = GetInt32(data, kPortAt);
    r.Right = GetInt32(data, kRightAt);
    r.Type = GetInt32(data, kTypeAt);
    r.Memo = GetText(data, kMemoAt, kMemoSize);
    return r;
}

std::optional<SERVERCHANGE_DATA> SERVERCHANGE_DATA::Decode(const QByteArray& bytes) {
    return Decode(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size()));
}
