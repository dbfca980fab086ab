/*
 * Turns text bytes from the device into a QString, checks dotted IPv4 addresses and fills
 * fixed-size channel name fields. Decoding walks strict UTF-8 one code point at a time and drops
 * control characters. The three public functions share no state and can be called in any order.
 */
#include "outside/Servoc/ServocText.h"

#include "platform/cp949.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace servoc {

namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Reads one code point at data[i]; false for an invalid sequence.
bool NextCodePoint(const std::uint8_t* data, std::size_t size, std::size_t* i, char32_t* out) {
    std::uint8_t lead = data[*i];
    std::size_t extra;
    char32_t c;
    char32_t lowest;
    if (lead < 0x80) {
        *out = lead;
        *i += 1;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        // Smallest value that needs three bytes; E0 80 80 decodes to 0 and is refused as overlong.
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        lowest = 0x10000;
    } else {
        return false;
    }
    // The caller keeps *i below size, so the subtraction cannot wrap. Two bytes left with extra 2
    // fails.
    if (size - *i <= extra) {
        return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        std::uint8_t b = data[*i + k];
        if ((b & 0xC0) != 0x80) {
            return false;
        }
        // Each continuation byte adds six bits: C3 A9 gives 3, then 0xE9.
        c = (c << 6) | (b & 0x3F);
    }
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return false;
    }
    *out = c;
    *i += extra + 1;
    return true;
}

}  // namespace

bool DecodeDeviceText(const std::uint8_t* data, std::size_t size, QString* out) {
    QString text;
    text.reserve(static_cast<qsizetype>(size));
    std::size_t i = 0;
    while (i < size) {
        char32_t c;
        if (!NextCodePoint(data, size, &i, &c)) {
            return false;
        }
        if (IsControl(c)) {
            // The index has already moved on, so the character is dropped without failing the
            // text.
            continue;
        }
        // QString holds UTF-16, so U+1F600 is stored as the pair D83D DE00.
        if (c >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(static_cast<char16_t>(c)));
        }
    }
    *out = text;
    // Reached only when all bytes were valid; on failure out keeps its old value.
    return true;
}

bool IsDottedIPv4(const QString& text) {
    // Empty parts are kept, so "1..2.3" has four parts and fails on the empty one.
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        // Three digits at most keep value below 1000, so it cannot overflow.
        if (part.isEmpty() || part.size() > 3) {
            return false;
        }
        // "0" passes, "01" does not.
        if (part.size() > 1 && part[0] == u'0') {
            return false;
        }
        int value = 0;
        for (QChar ch : part) {
            if (ch < u'0' || ch > u'9') {
                return false;
            }
            value = value * 10 + (ch.unicode() - u'0');
        }
        if (value > 255) {
            return false;
        }
    }
    return true;
}

void FillChannelName(const QString& name, char* narrow12, char16_t* wide9, char* narrowEx18) {
    platform::ToCp949Field(name, reinterpret_cast<std::uint8_t*>(narrow12), 12, true);
    platform::ToCp949Field(name, reinterpret_cast<std::uint8_t*>(narrowEx18), 18, true);
    // With at most 8 units copied, clearing all 9 leaves a terminating zero.
    std::memset(wide9, 0, 9 * sizeof(char16_t));
    qsizetype n = std::min<qsizetype>(name.size(), 8);
    // A high surrogate whose partner would fall outside the field goes too.
    if (n > 0 && n < name.size() && name[n - 1].isHighSurrogate()) {
        --n;
    }
    for (qsizetype k = 0; k < n; ++k) {
        wide9[k] = name[k].unicode();
    }
}

}  // namespace servoc
