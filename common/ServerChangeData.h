// The change notice the manager sends a running viewer after it has changed a
// group or a server: one fixed-size 356-byte record, little-endian, no header.
//
// Integers are signed 32-bit; texts are CP949 in fixed fields, ended by a zero
// byte with the rest of the field zero. The record is written and read field
// by field at fixed offsets, never by laying a struct over the bytes, so the
// layout does not depend on the compiler's padding or the host's byte order.
//
// The record carries the device's login password (the viewer needs it); it
// travels only over the user-private window link and is never logged.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

struct SERVERCHANGE_DATA {
    // Encoded size; a data block of any other size is not a notice.
    static constexpr std::size_t kSize = 356;

    // Field sizes in bytes, the closing zero included.
    static constexpr std::size_t kGroupNameSize = 21;
    static constexpr std::size_t kIPSize = 16;
    static constexpr std::size_t kMACSize = 18;
    static constexpr std::size_t kModelSize = 5;
    static constexpr std::size_t kNameSize = 15;
    static constexpr std::size_t kLoginIDSize = 17;
    static constexpr std::size_t kLoginPWSize = 9;
    static constexpr std::size_t kMemoSize = 210;

    enum Kinds : std::int32_t { kGroup = 0, kServer = 1 };
    enum Actions : std::int32_t { kAdded = 0, kModified = 1, kDeleted = 2 };

    std::int32_t Kind = 0;
    std::int32_t Action = 0;
    // Index of the Group row (kind 0) or of the ServerList row (kind 1).
    std::int32_t Index = 0;
    QString GroupName;
    // -1 wherever the notice does not fill a number.
    std::int32_t GroupIndex = -1;
    std::int32_t ServerIndex = -1;
    QString IP;
    std::int32_t IPType = -1;
    QString MAC;
    QString Model;
    QString Name;
    QString LoginID;
    QString LoginPW;
    std::int32_t SWRUse = -1;
    std::int32_t Port = -1;
    std::int32_t Right = -1;
    std::int32_t Type = -1;
    QString Memo;

    // The 356 bytes of the record. Each text is cut to its field size - 1
    // bytes at a character boundary, so the closing zero always fits; the
    // padding bytes are zero.
    QByteArray Encode() const;

    // The record in exactly kSize bytes; nothing for any other size. Each text
    // is read up to its first zero byte and never past its own field.
    static std::optional<SERVERCHANGE_DATA> Decode(const std::uint8_t* data, std::size_t size);
    static std::optional<SERVERCHANGE_DATA> Decode(const QByteArray& bytes);
};
