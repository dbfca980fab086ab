// Text as devices and files hold it: CP949 (Korean Windows code page; ASCII
// plus two-byte characters whose lead byte is 0x81-0xFE), converted through
// glibc iconv. Inside the programs text is QString/UTF-8.
//
// Characters that CP949 cannot hold are encoded as '?'; bytes that are not
// valid CP949 (a stray lead byte, a bad pair, a cut-off last character) are
// decoded as '?' too. Each conversion is complete and thread-safe (each
// thread uses its own converters).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace platform {

QByteArray ToCp949(const QString& text);
QString FromCp949(const QByteArray& bytes);

// The text encoded in at most `maxBytes` bytes: characters that do not fit
// whole are dropped from the end, so a two-byte character is never cut.
QByteArray ToCp949Limited(const QString& text, std::size_t maxBytes);

// Decodes a fixed-size field: the bytes up to the first zero, or the whole
// field when it has no zero (a 16-byte name may fill its field). Never reads
// past `size`.
QString FromCp949Field(const std::uint8_t* data, std::size_t size);

// Fills a fixed-size field: the text limited to `size` bytes (whole
// characters only), then zeros to the end. With `terminated` one byte is kept
// for a closing zero. Returns the number of text bytes written.
std::size_t ToCp949Field(const QString& text, std::uint8_t* data, std::size_t size,
                         bool terminated = false);

// Length of the CP949 character starting with `lead`: 2 for a lead byte
// (0x81-0xFE), else 1.
constexpr std::size_t Cp949CharLength(std::uint8_t lead) {
    return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
}

}  // namespace platform
