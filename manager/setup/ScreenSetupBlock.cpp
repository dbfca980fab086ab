/*
 * Maps the screen block by a field table and adds what the plain model lacks: two title forms and
 * a dwell time for all entries at once. The length of the received block selects the form, so
 * Title, SetTitle and Encode all ask Wide() and agree on which title field is live. Load must come
 * first, as it also sets the channel count that limits the sequence entries.
 */
#include "manager/setup/ScreenSetupBlock.h"

#include "platform/cp949.h"

namespace {

using K = SetupFieldKind;

// Entries follow the Field enum, which indexes them. The wide titles begin at 621, just past the
// short form, so there they fail the model's Fits test and stay empty.
constexpr SetupField kTable[] = {
    {.name = "TITLE",
     .offset = 1,
     .count = 16,
     .stride = 12,
     .kind = K::Text,
     .size = 12,
     .limit = 12,
     .control = 1054,
     .cut = true},
    {.name = "BRIGHTNESS", .offset = 193, .count = 16, .hi = 14, .control = 1068},
    {.name = "CONTRAST", .offset = 209, .count = 16, .hi = 18, .control = 1069},
    {.name = "SHARPNESS", .offset = 225, .count = 16, .hi = 3, .control = 1094},
    {.name = "DWELL TIME", .offset = 242, .count = 24, .hi = 99, .control = 1322, .each = "entry"},
    {.name = "ORDER", .offset = 266, .count = 24, .hi = 24, .control = 1074, .each = "position"},
    {.name = "VIDEO LOSS SKIP", .offset = 304, .hi = 1, .control = 1076},
    {.name = "DATE & TIME", .offset = 305, .hi = 1, .control = 1078},
    {.name = "HDD FREE SPACE", .offset = 306, .hi = 1, .control = 1080},
    {.name = "RECORD STATUS", .offset = 307, .hi = 1, .control = 1082},
    {.name = "TITLE DISPLAY", .offset = 308, .hi = 1, .control = 1084},
    {.name = "REMOTE ID", .offset = 309, .hi = 1, .control = 1095},
    {.name = "LIVE COVERT", .offset = 312, .count = 16, .hi = 1, .control = 1087},
    {.name = "PLAY COVERT", .offset = 328, .count = 16, .hi = 1, .control = 1065},
    {.name = "SPOT TITLE DISPLAY", .offset = 360, .hi = 1, .control = 1090},
    {.name = "SPOT MODE", .offset = 361, .hi = 1, .control = 1091},
    {.name = "SPOT EVENT SCREEN", .offset = 362, .hi = 1, .control = 1066},
    {.name = "VIDEO OUTPUT", .offset = 381, .control = 1098, .writable = false},
    {.name = "TITLE",
     .offset = 621,
     .count = 16,
     .stride = 16,
     .kind = K::Wide,
     .size = 16,
     .limit = 8,
     .control = 1054,
     .cut = true},
};

}  // namespace

std::span<const SetupField> ScreenSetupBlock::Table() {
    return kTable;
}

ScreenSetupBlock::ScreenSetupBlock() : m_model(kTable) {}

bool ScreenSetupBlock::Load(const QByteArray& block, unsigned model) {
    if (block.size() != kSize && block.size() != kWideSize) {
        return false;
    }
    m_channels = model == 0x8003 ? 9 : 16;
    m_model.Load(block);
    return true;
}

QByteArray ScreenSetupBlock::Encode() const {
    // In the wide form the short titles go back as they came.
    if (Wide()) {
        return m_model.Encode({kTitle});
    }
    return m_model.Encode();
}

QString ScreenSetupBlock::Title(int channel) const {
    return m_model.Text(Wide() ? kWideTitle : kTitle, channel);
}

QString ScreenSetupBlock::SetTitle(int channel, const QString& text) {
    QString stored;
    if (Wide()) {
        stored = text.left(8);
        // Seven letters and an emoji make 9 units; the cut at 8 would leave half a surrogate pair,
        // so that half goes too.
        if (stored.size() == 8 && stored[7].isHighSurrogate()) {
            stored.chop(1);
        }
        m_model.SetText(kWideTitle, stored, channel);
    } else {
        // Converting to bytes and back makes the stored text match what fits: seven Hangul
        // syllables need 14 bytes, so six remain.
        stored = platform::FromCp949(platform::ToCp949Limited(text, 12));
        m_model.SetText(kTitle, stored, channel);
    }
    return stored;
}

void ScreenSetupBlock::SetDwell(int entry, int value) {
    // With 9 channels Entries() is 13, so entry 13 means all and sets 0 to 12.
    if (entry == Entries()) {
        for (int k = 0; k < Entries(); ++k) {
            m_model.SetValue(kDwell, value, k);
        }
    } else if (entry >= 0 && entry < Entries()) {
        // The model would accept up to 23 here, so this test keeps the unused entries unchanged on
        // a 9-channel device.
        m_model.SetValue(kDwell, value, entry);
    }
}
