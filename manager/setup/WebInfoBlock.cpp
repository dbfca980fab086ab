/*
 * Keeps a device's settings in a table-driven SetupBlockModel and the typed administrator account
 * beside it, in two strings of its own. Encode builds the block from the model and blanks what the
 * chosen network type or DHCP makes pointless; SaveBlock puts the save code and the account on top
 * of that. Neither of them validates, so Check has to run before SaveBlock, which would cut an
 * overlong account without a word.
 */
#include "manager/setup/WebInfoBlock.h"

#include "platform/cp949.h"

#include <cstring>

namespace {

using K = SetupFieldKind;

// The rows follow the order of the Field enum. Text limits lie below the field size, so a zero is
// left at the end. The four channel records are interleaved with a stride of 20: the title of
// channel 3 starts at 139 + 2 * 20 = 179, and the last record ends at 217, just before AUDIO OUT.
constexpr SetupField kTable[] = {
    {.name = "code", .offset = 8, .writable = true},
    {.name = "ID",
     .offset = 10,
     .kind = K::Text,
     .size = 17,
     .limit = 16,
     .control = 1055,
     .writable = false},
    {.name = "PASSWORD",
     .offset = 27,
     .kind = K::Text,
     .size = 17,
     .limit = 8,
     .control = 1054,
     .writable = false},
    {.name = "model", .offset = 61, .kind = K::UInt16, .hi = 65535, .writable = false},
    {.name = "IP ADDRESS", .offset = 69, .count = 4, .control = 1369, .each = "octet"},
    {.name = "SUBNET MASK", .offset = 73, .count = 4, .control = 1370, .each = "octet"},
    {.name = "GATEWAY", .offset = 77, .count = 4, .control = 1371, .each = "octet"},
    {.name = "DNS", .offset = 81, .count = 4, .control = 1372, .each = "octet"},
    {.name = "CONTROL PORT",
     .offset = 85,
     .kind = K::UInt16,
     .lo = 1,
     .hi = 65535,
     .control = 1375},
    {.name = "HTTP PORT", .offset = 87, .kind = K::UInt16, .lo = 1, .hi = 65535, .control = 1134},
    {.name = "FTP PORT", .offset = 89, .kind = K::UInt16, .lo = 1, .hi = 65535, .control = 1135},
    {.name = "TYPE", .offset = 91, .hi = 1, .control = 1366},
    {.name = "DHCP", .offset = 92, .hi = 1, .control = 1367},
    {.name = "SWR", .offset = 93, .hi = 1, .control = 1373},
    {.name = "xDSL ID", .offset = 94, .kind = K::Text, .size = 31, .limit = 30, .control = 1215},
    {.name = "xDSL PASSWORD",
     .offset = 125,
     .kind = K::Text,
     .size = 11,
     .limit = 10,
     .control = 1216},
    {.name = "MODE", .offset = 136, .lo = 1, .hi = 2, .control = 1357},
    {.name = "RESOLUTION", .offset = 137, .hi = 2, .control = 1070},
    {.name = "VIDEO", .offset = 138, .count = 4, .stride = 20, .hi = 1, .control = 1341},
    {.name = "TITLE",
     .offset = 139,
     .count = 4,
     .stride = 20,
     .kind = K::Text,
     .size = 17,
     .limit = 16,
     .control = 1360},
    {.name = "FRAME RATE", .offset = 156, .count = 4, .stride = 20, .hi = 30, .control = 1072},
    {.name = "BITRATE",
     .offset = 157,
     .count = 4,
     .stride = 20,
     .hi = 4,
     .extra = 255,
     .control = 1361},
    {.name = "AUDIO OUT", .offset = 218, .count = 4, .hi = 1, .control = 1345},
    {.name = "AUDIO IN", .offset = 222, .hi = 1, .control = 1073},
};

// Address, mask, gateway and DNS lie back to back, four octets each, in bytes 69 to 84; the
// control port follows at 85.
constexpr int kAddressFirst = 69;
constexpr int kAddressBytes = 16;

// Zeroes the whole field first, so a shorter text leaves nothing of the former one behind. The
// block must reach to offset + size; SaveBlock checks its length before calling.
void WriteText(QByteArray* block, int offset, int size, int limit, const QString& text) {
    auto* data = reinterpret_cast<std::uint8_t*>(block->data()) + offset;
    std::memset(data, 0, static_cast<std::size_t>(size));
    const QByteArray bytes = platform::ToCp949Limited(text, static_cast<std::size_t>(limit));
    std::memcpy(data, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

std::span<const SetupField> WebInfoBlock::Table() {
    return kTable;
}

WebInfoBlock::WebInfoBlock() : m_model(kTable) {}

bool WebInfoBlock::Load(const QByteArray& block, unsigned model) {
    if (block.size() != kSize) {
        return false;
    }
    // The table describes four channels for every model; this count tells how many the device has.
    m_channels = model == 0x2002 ? 4 : 1;
    m_model.Load(block);
    // An account typed for the previous block is dropped, so SetAdmin has to come after Load. A
    // refused block leaves both the settings and the account alone.
    WipeAdmin();
    return true;
}

void WebInfoBlock::Clear() {
    m_model.Clear();
    WipeAdmin();
}

QByteArray WebInfoBlock::Encode() const {
    // The xDSL account is written only while xDSL is chosen.
    const bool dsl = m_model.Value(kNetType) == 1;
    QByteArray out = dsl ? m_model.Encode() : m_model.Encode({kDslId, kDslPassword});
    // The writes below use fixed offsets, so a result of any other size is handed on untouched.
    if (out.size() != kSize) {
        return out;
    }
    // An xDSL account has no use on Ethernet, and DHCP gives the addresses:
    // both go back as zeros whether or not the user touched them.
    if (!dsl) {
        // The ID field (31 bytes) and the password field (11) adjoin, so this clears bytes 94 to
        // 135 and stops before MODE at 136.
        std::memset(out.data() + 94, 0, 31 + 11);
    }
    if (m_model.Value(kDhcp) == 1) {
        std::memset(out.data() + kAddressFirst, 0, kAddressBytes);
    }
    return out;
}

QByteArray WebInfoBlock::SaveBlock() const {
    QByteArray out = Encode();
    if (out.size() != kSize) {
        return out;
    }
    out[8] = static_cast<char>(kSaveCode);
    // The table marks both fields as not writable, so the account goes into the outgoing copy
    // alone and never into the model.
    WriteText(&out, 10, 17, 16, m_adminId);
    WriteText(&out, 27, 17, 8, m_adminPassword);
    return out;
}

std::optional<SetupFieldError> WebInfoBlock::Check() const {
    // The limit counts CP949 bytes, not characters: nine Korean syllables make 18 bytes and are
    // refused.
    const int idBytes = static_cast<int>(platform::ToCp949(m_adminId).size());
    if (idBytes > 16) {
        return SetupFieldError{
            kAdminId, 0, 1055,
            QStringLiteral("ID takes at most 16 bytes of text (%1 typed)").arg(idBytes)};
    }
    const int pwBytes = static_cast<int>(platform::ToCp949(m_adminPassword).size());
    if (pwBytes > 8) {
        // The count is no secret; the password itself never enters a message.
        return SetupFieldError{kAdminPassword, 0, 1054,
                               QStringLiteral("PASSWORD takes at most 8 bytes of text")};
    }
    // On Ethernet the xDSL fields are left out, since Encode sends them as zeros whatever they
    // hold.
    return m_model.Value(kNetType) == 1 ? m_model.Check() : m_model.Check({kDslId, kDslPassword});
}

void WebInfoBlock::SetNetType(int type) {
    m_model.SetValue(kNetType, type);
}

void WebInfoBlock::SetDhcp(int on) {
    m_model.SetValue(kDhcp, on);
}

// Byte 3 gives item 4, and bytes 5 to 254 give -1.
int WebInfoBlock::BitrateItem(int value) {
    if (value == kNoBitrate) {
        return 0;
    }
    return value >= 0 && value <= 4 ? value + 1 : -1;
}

// Reverses BitrateItem for items 0 to 5. The item is not range-checked, so the caller passes one
// from the list.
int WebInfoBlock::BitrateValue(int item) {
    return item == 0 ? kNoBitrate : item - 1;
}

// The texts are kept at full length here, so that Check can report one that is too long.
void WebInfoBlock::SetAdmin(const QString& id, const QString& password) {
    WipeAdmin();
    m_adminId = id;
    m_adminPassword = password;
}

void WebInfoBlock::WipeAdmin() {
    m_adminId.fill(QChar(0));
    m_adminId.clear();
    m_adminPassword.fill(QChar(0));
    m_adminPassword.clear();
}
