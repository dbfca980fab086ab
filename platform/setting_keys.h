// Every value of the settings section in one table: its stored name, its
// type, its default and how a stored value is read. Settings' typed
// accessors read through this table, so a value's name and default are
// written here and nowhere else; a new value is a new key and a new row.
#pragma once

#include "platform/colorref.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

namespace platform {

// In the order of the table's rows.
enum class SettingKey : std::uint8_t {
    Deinterace,
    UseSelect,
    ColorSelect,
    UseRecord,
    ColorRecord,
    UseEvent,
    ColorEvent,
    JpegFolder,
    RecordFolder,
    NameSort,
    OldFileDelete,
    HddFree,
    FontName,
    Password,
    BackupFolder,
    Connecting,
    DnsCheck,
    UserCheck,
    ConnectFailed,
    CipherKey,
    DefaultPassword,
    DeviceAccount,
    DvrPassword,
};

enum class SettingType : std::uint8_t {
    Flag,   // a DWORD that counts as set only when it is exactly 1
    Dword,  // all 32 bits, unsigned (colours)
    Int,    // a DWORD read as signed
    Text,
};

// How a stored value that is there but says nothing is read.
enum class SettingRule : std::uint8_t {
    None,
    ZeroIsDefault,   // a stored 0 reads as the default
    EmptyIsDefault,  // an empty text reads as the default
};

struct SettingInfo {
    SettingKey key;
    const char* name;  // compared without case, as registry value names are
    SettingType type;
    std::uint32_t number = 0;  // the default of a flag (0 or 1), DWORD or int
    const char* text = "";     // the default of a text, UTF-8
    SettingRule rule = SettingRule::None;
    // The live window library's default, where it differs from the viewer's.
    std::optional<std::uint32_t> livmorNumber{};
};

inline constexpr SettingInfo kSettingTable[] = {
    {SettingKey::Deinterace, "Deinterace", SettingType::Flag, 0, "", SettingRule::None, 1},
    {SettingKey::UseSelect, "UseSelect", SettingType::Flag, 1},
    {SettingKey::ColorSelect, "ColorSelect", SettingType::Dword, MakeColorref(255, 255, 0)},
    {SettingKey::UseRecord, "UseRecord", SettingType::Flag, 1},
    {SettingKey::ColorRecord, "ColorRecord", SettingType::Dword, MakeColorref(0, 255, 0)},
    {SettingKey::UseEvent, "UseEvent", SettingType::Flag, 0},
    {SettingKey::ColorEvent, "ColorEvent", SettingType::Dword, MakeColorref(255, 0, 0)},
    // Empty: a subfolder of the program folder (Settings::JpegFolderOr).
    {SettingKey::JpegFolder, "JpegFolder", SettingType::Text},
    {SettingKey::RecordFolder, "RecordFolder", SettingType::Text},
    {SettingKey::NameSort, "NameSort", SettingType::Flag, 0},
    {SettingKey::OldFileDelete, "OldFileDelete", SettingType::Flag, 1},
    // Gigabytes to keep free; negatives are kept.
    {SettingKey::HddFree, "HDDFree", SettingType::Int, 1, "", SettingRule::ZeroIsDefault},
    {SettingKey::FontName, "FontName", SettingType::Text, 0, "MS Sans Serif",
     SettingRule::EmptyIsDefault},
    // Empty: the caller uses DefaultPassword.
    {SettingKey::Password, "Password", SettingType::Text},
    {SettingKey::BackupFolder, "BackupFolder", SettingType::Text},
    // Captions of the picture panes.
    {SettingKey::Connecting, "CONNECTING", SettingType::Text, 0, "연결중..."},
    {SettingKey::DnsCheck, "DNSCHECK", SettingType::Text, 0, "DNS 확인중"},
    {SettingKey::UserCheck, "USERCHECK", SettingType::Text, 0, "사용자 확인중"},
    {SettingKey::ConnectFailed, "CONNECTFAILE", SettingType::Text, 0, "연결 실패."},
    // Installation values that were built into the programs before.
    {SettingKey::CipherKey, "CipherKey", SettingType::Text, 0, "quvak"},
    {SettingKey::DefaultPassword, "DefaultPassword", SettingType::Text, 0, "pelto"},
    {SettingKey::DeviceAccount, "DeviceAccount", SettingType::Text, 0, "molva"},
    {SettingKey::DvrPassword, "DvrPassword", SettingType::Text, 0, "57193846"},
};

constexpr const SettingInfo& SettingInfoOf(SettingKey key) {
    return kSettingTable[static_cast<std::size_t>(key)];
}

constexpr const char* SettingName(SettingKey key) {
    return SettingInfoOf(key).name;
}

namespace detail {
constexpr bool SettingRowsFollowTheKeys() {
    for (std::size_t i = 0; i < std::size(kSettingTable); ++i) {
        if (static_cast<std::size_t>(kSettingTable[i].key) != i) {
            return false;
        }
    }
    return static_cast<std::size_t>(SettingKey::DvrPassword) + 1 == std::size(kSettingTable);
}
}  // namespace detail

static_assert(detail::SettingRowsFollowTheKeys(),
              "one row per key, in the order of the keys, the last key last");

}  // namespace platform
