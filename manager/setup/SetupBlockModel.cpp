/*
 * Decodes a block into two parallel slot lists, one as received and one for editing, and builds
 * the outgoing block from their differences. Load fills both, the setters touch only the editable
 * one, and Changed compares them for AnyChanged, Check and Encode. Fits guards each access to the
 * block's bytes, so a table may describe more than a short block holds. Setters accept values of
 * any range; Check is the step that reports bad ones and belongs before Encode, which does not
 * call it.
 */
#include "manager/setup/SetupBlockModel.h"

#include "platform/cp949.h"

#include <algorithm>
#include <cstring>

namespace {

// A range of 2 to 99 gives "2 to 99"; an extra value of 0 or more adds " or " and that value.
QString RangeText(const SetupField& f) {
    QString text = QStringLiteral("%1 to %2").arg(f.lo).arg(f.hi);
    if (f.extra >= 0) {
        text += QStringLiteral(" or %1").arg(f.extra);
    }
    return text;
}

}  // namespace

// Slots of all fields lie in one flat list, and m_first holds the running total of counts: fields
// with 16, 16 and 24 elements start at 0, 16 and 32. The span does not own the table, which must
// outlive the model.
SetupBlockModel::SetupBlockModel(std::span<const SetupField> table) : m_table(table) {
    std::size_t total = 0;
    for (const SetupField& f : m_table) {
        m_first.push_back(total);
        total += static_cast<std::size_t>(f.count);
    }
    m_arrived.resize(total);
    m_values.resize(total);
}

void SetupBlockModel::Load(const QByteArray& block) {
    m_block = block;
    m_loaded = true;
    for (int f = 0; f < FieldCount(); ++f) {
        for (int i = 0; i < Field(f).count; ++i) {
            m_arrived[SlotIndex(f, i)] = Decode(f, i);
        }
    }
    // Both lists start equal, so nothing counts as changed after a load.
    m_values = m_arrived;
}

void SetupBlockModel::Clear() {
    m_block.fill(0);
    m_block.clear();
    m_loaded = false;
    // The slots are reset but not removed, so Value and Text still work and give 0 and an empty
    // text.
    for (Slot& s : m_arrived) {
        s = Slot{};
    }
    for (Slot& s : m_values) {
        s = Slot{};
    }
}

int SetupBlockModel::Offset(int field, int index) const {
    const SetupField& f = Field(field);
    return f.offset + index * f.stride;
}

bool SetupBlockModel::Fits(int field, int index) const {
    const SetupField& f = Field(field);
    int width = f.size;
    if (f.kind == SetupFieldKind::UInt16) {
        width = 2;
    } else if (f.kind == SetupFieldKind::Int32) {
        width = 4;
    } else if (f.kind == SetupFieldKind::Byte) {
        width = 1;
    }
    // The whole element must fit, not just its first byte: 16 bytes at offset 621 need a block of
    // at least 637.
    return index >= 0 && index < f.count && Offset(field, index) + width <= m_block.size();
}

// The index is not checked, and one past the count would land in the next field's slots, so
// getters need a valid index.
std::size_t SetupBlockModel::SlotIndex(int field, int index) const {
    return m_first[static_cast<std::size_t>(field)] + static_cast<std::size_t>(index);
}

SetupBlockModel::Slot SetupBlockModel::Decode(int field, int index) const {
    Slot s;
    if (!Fits(field, index)) {
        return s;
    }
    const SetupField& f = Field(field);
    const int o = Offset(field, index);
    const auto* data = reinterpret_cast<const std::uint8_t*>(m_block.constData()) + o;
    switch (f.kind) {
        case SetupFieldKind::Byte:
            s.number = data[0];
            break;
        case SetupFieldKind::UInt16:
            s.number = data[0] | (data[1] << 8);
            break;
        case SetupFieldKind::Int32: {
            // Assembled unsigned, because shifting a high byte into the sign bit of an int is best
            // avoided; FF FF FF FF then converts to -1.
            const std::uint32_t u = static_cast<std::uint32_t>(data[0]) |
                                    (static_cast<std::uint32_t>(data[1]) << 8) |
                                    (static_cast<std::uint32_t>(data[2]) << 16) |
                                    (static_cast<std::uint32_t>(data[3]) << 24);
            s.number = static_cast<std::int32_t>(u);
            break;
        }
        case SetupFieldKind::Text:
            s.text = platform::FromCp949Field(data, static_cast<std::size_t>(f.size));
            break;
        case SetupFieldKind::Wide: {
            QString text;
            // Ends at the first zero unit or at the end of the field, so a text filling the whole
            // field needs no terminator.
            for (int u = 0; u + 1 < f.size; u += 2) {
                const char16_t unit = static_cast<char16_t>(data[u] | (data[u + 1] << 8));
                if (unit == 0) {
                    break;
                }
                text.append(QChar(unit));
            }
            s.text = text;
            break;
        }
    }
    return s;
}

std::int64_t SetupBlockModel::Value(int field, int index) const {
    return m_values[SlotIndex(field, index)].number;
}

void SetupBlockModel::SetValue(int field, std::int64_t value, int index) {
    if (index >= 0 && index < Field(field).count) {
        m_values[SlotIndex(field, index)].number = value;
    }
}

std::int64_t SetupBlockModel::ReceivedValue(int field, int index) const {
    return m_arrived[SlotIndex(field, index)].number;
}

QString SetupBlockModel::Text(int field, int index) const {
    return m_values[SlotIndex(field, index)].text;
}

void SetupBlockModel::SetText(int field, const QString& text, int index) {
    if (index >= 0 && index < Field(field).count) {
        m_values[SlotIndex(field, index)].text = text;
    }
}

QString SetupBlockModel::ReceivedText(int field, int index) const {
    return m_arrived[SlotIndex(field, index)].text;
}

// Compares contents rather than recording edits, so typing the received value again makes the
// element unchanged.
bool SetupBlockModel::Changed(int field, int index) const {
    const Slot& a = m_arrived[SlotIndex(field, index)];
    const Slot& v = m_values[SlotIndex(field, index)];
    const SetupFieldKind k = Field(field).kind;
    if (k == SetupFieldKind::Text || k == SetupFieldKind::Wide) {
        return a.text != v.text;
    }
    return a.number != v.number;
}

bool SetupBlockModel::AnyChanged() const {
    for (int f = 0; f < FieldCount(); ++f) {
        for (int i = 0; i < Field(f).count; ++i) {
            // The same conditions under which Encode writes, except that a skip list is not
            // considered here.
            if (Field(f).writable && Fits(f, i) && Changed(f, i)) {
                return true;
            }
        }
    }
    return false;
}

void SetupBlockModel::WriteElement(QByteArray* block, int field, int index) const {
    const SetupField& f = Field(field);
    const int o = Offset(field, index);
    // Fits measures the received block, so the target must be at least as long for the same offset
    // to be valid.
    if (!Fits(field, index) || o < 0 || block->size() < m_block.size()) {
        return;
    }
    auto* data = reinterpret_cast<std::uint8_t*>(block->data()) + o;
    const Slot& v = m_values[SlotIndex(field, index)];
    switch (f.kind) {
        case SetupFieldKind::Byte:
            // Keeps the low 8 bits only: 300 would be written as 44, which is why Check comes
            // first.
            data[0] = static_cast<std::uint8_t>(v.number);
            break;
        case SetupFieldKind::UInt16:
            data[0] = static_cast<std::uint8_t>(v.number);
            data[1] = static_cast<std::uint8_t>(v.number >> 8);
            break;
        case SetupFieldKind::Int32: {
            const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v.number));
            for (int b = 0; b < 4; ++b) {
                data[b] = static_cast<std::uint8_t>(u >> (8 * b));
            }
            break;
        }
        case SetupFieldKind::Text: {
            // Cleared, then the text in whole characters; a limit below the
            // field's size keeps the closing zero.
            const int room = f.limit > 0 ? std::min(f.limit, f.size) : f.size;
            // Without clearing, shortening "CAMERA" to "CAM" would leave "ERA" behind it.
            std::memset(data, 0, static_cast<std::size_t>(f.size));
            const QByteArray bytes =
                platform::ToCp949Limited(v.text, static_cast<std::size_t>(room));
            std::memcpy(data, bytes.constData(), static_cast<std::size_t>(bytes.size()));
            break;
        }
        case SetupFieldKind::Wide: {
            std::memset(data, 0, static_cast<std::size_t>(f.size));
            // Bounded by the field's size alone, so 16 bytes hold 8 units and limit plays no part.
            const int units = std::min<int>(static_cast<int>(v.text.size()), f.size / 2);
            for (int u = 0; u < units; ++u) {
                const char16_t c = v.text[u].unicode();
                data[2 * u] = static_cast<std::uint8_t>(c);
                data[2 * u + 1] = static_cast<std::uint8_t>(c >> 8);
            }
            break;
        }
    }
}

QByteArray SetupBlockModel::Encode(const std::vector<int>& skip) const {
    // The copy shares its bytes until the first write detaches it, so m_block stays as received.
    QByteArray out = m_block;
    for (int f = 0; f < FieldCount(); ++f) {
        if (!Field(f).writable || std::find(skip.begin(), skip.end(), f) != skip.end()) {
            continue;
        }
        for (int i = 0; i < Field(f).count; ++i) {
            if (Changed(f, i)) {
                WriteElement(&out, f, i);
            }
        }
    }
    return out;
}

std::optional<SetupFieldError> SetupBlockModel::Check(const std::vector<int>& skip) const {
    for (int f = 0; f < FieldCount(); ++f) {
        const SetupField& field = Field(f);
        if (!field.writable || std::find(skip.begin(), skip.end(), f) != skip.end()) {
            continue;
        }
        for (int i = 0; i < field.count; ++i) {
            // An unchanged element passes even when its received value is out of range, as it goes
            // back untouched.
            if (!Fits(f, i) || !Changed(f, i)) {
                continue;
            }
            QString problem;
            if (field.kind == SetupFieldKind::Text) {
                // Measured in CP949 bytes, not characters: six Hangul syllables count as 12.
                const int bytes = static_cast<int>(platform::ToCp949(Text(f, i)).size());
                if (!field.cut && field.limit > 0 && bytes > field.limit) {
                    problem = QStringLiteral("%1 takes at most %2 bytes of text (%3 typed)")
                                  .arg(QString::fromLatin1(field.name))
                                  .arg(field.limit)
                                  .arg(bytes);
                }
            } else if (field.kind == SetupFieldKind::Wide) {
                // cut to the field, never refused
            } else if (!field.InRange(Value(f, i))) {
                problem = QStringLiteral("%1 takes %2 (%3 given)")
                              .arg(QString::fromLatin1(field.name), RangeText(field))
                              .arg(Value(f, i));
            }
            if (!problem.isEmpty()) {
                if (field.count > 1) {
                    const QString each = QString::fromLatin1(field.each);
                    // Elements are numbered from 1 in the message: index 2 gives ", CH 03", while
                    // index 1 of a relay field gives ", RELAY 2".
                    problem += each == QLatin1String("CH")
                                   ? QStringLiteral(", CH %1").arg(i + 1, 2, 10, QLatin1Char('0'))
                                   : QStringLiteral(", %1 %2").arg(each).arg(i + 1);
                }
                return SetupFieldError{f, i, field.control, problem};
            }
        }
    }
    return std::nullopt;
}
