// One named field of a device setup block: where it lies, how it is
// stored, which values the device takes, and the control that edits it.
// Every block is described by a table of these, and one model class
// (SetupBlockModel) reads, writes and checks any block through its table.
#pragma once

#include <cstdint>

enum class SetupFieldKind : std::uint8_t {
    Byte,    // one unsigned byte
    UInt16,  // unsigned 16-bit, little-endian
    Int32,   // signed 32-bit, little-endian
    Text,    // CP949 text, zero-padded in `size` bytes
    Wide,    // UTF-16LE text, zero-padded in `size` bytes
};

struct SetupField {
    const char* name;  // as the page labels it, for the message of a bad value
    int offset;
    int count = 1;   // elements (channels, entries)
    int stride = 1;  // bytes from one element to the next
    SetupFieldKind kind = SetupFieldKind::Byte;
    int size = 1;         // text fields: bytes of the field
    std::int64_t lo = 0;  // numbers: the range the device takes
    std::int64_t hi = 255;
    std::int64_t extra = -1;  // one more value the device takes outside lo-hi, or -1
    int limit = 0;            // text fields: most bytes of text (CP949 bytes; Wide: code units)
    int control = 0;          // the control that edits it (focused on a bad value)
    bool writable = true;     // false: shown only, always sent back as received
    bool cut = false;         // text: a longer text is cut on a character boundary, never refused
    const char* each = "CH";  // what one element is called in a message ("CH 03")

    bool InRange(std::int64_t v) const {
        return (v >= lo && v <= hi) || (extra >= 0 && v == extra);
    }
};
