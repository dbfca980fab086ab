// Texts from a device: strict UTF-8 checks, control characters dropped, and
// the fixed-size name fields of the server record filled without cutting a
// character.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace servoc {

// Decodes UTF-8 that must be valid (no overlong forms, surrogates, code
// points above U+10FFFF or cut-off sequences); control characters
// (U+0000-U+001F, U+007F-U+009F) are dropped. False for invalid input.
bool DecodeDeviceText(const std::uint8_t* data, std::size_t size, QString* out);

// True for "a.b.c.d" with four decimal numbers 0-255 (no signs, spaces or
// leading zeros).
bool IsDottedIPv4(const QString& text);

// Fills the three name fields of one channel: CP949 in 12 bytes (at most 11
// and a zero), UTF-16 in 9 units (at most 8 and a zero; a surrogate pair is
// kept or dropped whole) and CP949 in 18 bytes (at most 17 and a zero).
void FillChannelName(const QString& name, char* narrow12, char16_t* wide9, char* narrowEx18);

}  // namespace servoc
