/*
 * Places each event setting in the block by a field table and leaves decoding, editing and writing
 * to a SetupBlockModel built on it. Load accepts a block and sets the channel count, edits go
 * through Model(), and Encode returns the block with those edits. The two MaxTime helpers hold no
 * state; they only translate between the stored byte and a combo position.
 */
#include "manager/setup/EventSetupBlock.h"

namespace {

using K = SetupFieldKind;

// The Field enum indexes this table, so both must keep the same order. The relay switches are
// interleaved: with a stride of 5, RELAY Sensor lies at 1073, 1078, 1083 and 1088, with the other
// three causes in the bytes after each.
constexpr SetupField kTable[] = {
    {.name = "CHECK", .offset = 0, .hi = 1, .control = 1104},
    {.name = "MESSAGE", .offset = 451, .hi = 1, .control = 1106},
    {.name = "BUZZER", .offset = 452, .hi = 1, .control = 1108},
    {.name = "SWITCH TO EVENT SCREEN", .offset = 453, .hi = 1, .control = 1110},
    {.name = "EVENT DISPLAY MIN TIME", .offset = 454, .hi = 4, .control = 1111},
    {.name = "EVENT DISPLAY MAX TIME", .offset = 455, .lo = 2, .hi = 99, .control = 1112},
    {.name = "TEXT MONITORING", .offset = 456, .hi = 1, .control = 1115},
    {.name = "SENSOR TYPE", .offset = 458, .count = 17, .hi = 1, .control = 1117},
    {.name = "MD SETUP", .offset = 475, .count = 16, .hi = 1, .control = 1121},
    {.name = "AREA DISPLAY", .offset = 492, .count = 16, .hi = 1, .control = 1130},
    {.name = "RELAY Sensor",
     .offset = 1073,
     .count = 4,
     .stride = 5,
     .hi = 1,
     .control = 1065,
     .each = "RELAY"},
    {.name = "RELAY Motion",
     .offset = 1074,
     .count = 4,
     .stride = 5,
     .hi = 1,
     .control = 1066,
     .each = "RELAY"},
    {.name = "RELAY V-loss",
     .offset = 1075,
     .count = 4,
     .stride = 5,
     .hi = 1,
     .control = 1067,
     .each = "RELAY"},
    {.name = "RELAY Power",
     .offset = 1076,
     .count = 4,
     .stride = 5,
     .hi = 1,
     .control = 1068,
     .each = "RELAY"},
    {.name = "SYNC CHANNEL", .offset = 1620, .control = 1122, .writable = false},
    {.name = "CHECK PROTOCAL", .offset = 1622, .control = 1125, .writable = false},
    {.name = "HEADER1",
     .offset = 1623,
     .kind = K::Text,
     .size = 11,
     .limit = 10,
     .control = 1126,
     .writable = false},
    {.name = "HEADER2",
     .offset = 1634,
     .kind = K::Text,
     .size = 11,
     .limit = 10,
     .control = 1127,
     .writable = false},
    {.name = "DELIMITER",
     .offset = 1645,
     .kind = K::Text,
     .size = 11,
     .limit = 10,
     .control = 1128,
     .writable = false},
    {.name = "LINES", .offset = 1660, .control = 1069, .writable = false},
};

}  // namespace

std::span<const SetupField> EventSetupBlock::Table() {
    return kTable;
}

EventSetupBlock::EventSetupBlock() : m_model(kTable) {}

bool EventSetupBlock::Load(const QByteArray& block, unsigned model) {
    if (block.size() != kSize) {
        return false;
    }
    // Reached only after the length test, so a refused block leaves the old count and values.
    m_channels = model == 0x8003 ? 9 : 16;
    m_model.Load(block);
    return true;
}

int EventSetupBlock::MaxTimeItem(int value) {
    if (value == kAlways) {
        return 0;
    }
    // 2 gives item 1 and 98 gives item 97, while 0, 1 or 100 give -1.
    return value >= 2 && value <= 98 ? value - 1 : -1;
}

// Reverses MaxTimeItem for items 0 to 97; the caller keeps to that range.
int EventSetupBlock::MaxTimeValue(int item) {
    return item == 0 ? kAlways : item + 1;
}
