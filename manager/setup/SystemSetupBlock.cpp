/*
 * Describes the system block as a table of fields and leaves reading, checking and encoding to one
 * SetupBlockModel built on it. Load refuses a block of another size before it changes anything,
 * then keeps the model code, which decides the channel count and the live mode switch. The rows
 * must stay in the order of the Field enum, whose values pick them.
 */
#include "manager/setup/SystemSetupBlock.h"

#include "platform/cp949.h"

namespace {

using K = SetupFieldKind;

constexpr SetupField kTable[] = {
    {.name = "LANGUAGE", .offset = 0, .hi = 11, .control = 1153},
    {.name = "KEY BUZZER", .offset = 1, .hi = 1, .control = 1155},
    {.name = "REMOTE LIVE MODE", .offset = 4, .hi = 1, .control = 1156},
    {.name = "DATE FORMAT", .offset = 31, .hi = 2, .control = 1164},
    {.name = "DAYLIGHT SAVING", .offset = 32, .hi = 1, .control = 1165},
    {.name = "CAMERA ID", .offset = 56, .count = 16, .hi = 255, .control = 1075},
    {.name = "PTZ MODEL", .offset = 73, .count = 16, .hi = 5, .control = 1056},
    {.name = "REMOTE ID", .offset = 121, .hi = 16, .control = 1157},
    {.name = "DVR ALIAS",
     .offset = 122,
     .kind = K::Text,
     .size = 20,
     .limit = 20,
     .control = 1325,
     .cut = true},
};

}  // namespace

std::span<const SetupField> SystemSetupBlock::Table() {
    return kTable;
}

SystemSetupBlock::SystemSetupBlock() : m_model(kTable) {}

bool SystemSetupBlock::Load(const QByteArray& block, unsigned model) {
    if (block.size() != kSize) {
        return false;
    }
    m_channels = model == 0x8003 ? 9 : 16;
    m_modelCode = model;
    m_model.Load(block);
    return true;
}

QString SystemSetupBlock::SetAlias(const QString& text) {
    // The text goes to CP949 and back, so the caller sees what was stored: 21 ASCII letters come
    // back as 20.
    const QString stored = platform::FromCp949(platform::ToCp949Limited(text, 20));
    m_model.SetText(kAlias, stored);
    return stored;
}
