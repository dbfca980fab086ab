/*
 * Keeps the leading bytes of two record blocks and turns seven bytes of the first into display
 * text. Text finds the byte through Offset and looks it up in the list from Values, so the order
 * of each list is the meaning of the byte. The second block is only stored.
 */
#include "manager/setup/RecordSetupBlock.h"

bool RecordSetupBlock::LoadFirst(const QByteArray& block) {
    if (block.size() < kFirstMin) {
        return false;
    }
    // A block of exactly 558 bytes is kept whole, since left() returns what there is.
    m_first = block.left(kFirstKept);
    m_firstLoaded = true;
    return true;
}

bool RecordSetupBlock::LoadSecond(const QByteArray& block) {
    if (block.isEmpty()) {
        return false;
    }
    m_second = block.left(kSecondKept);
    m_secondLoaded = true;
    return true;
}

void RecordSetupBlock::Clear() {
    m_first.clear();
    m_second.clear();
    m_firstLoaded = false;
    m_secondLoaded = false;
}

QStringList RecordSetupBlock::Values(int item) {
    QStringList v;
    switch (item) {
        case kRecordMode:
            return {"M&E", "S&E"};
        case kManual:
            for (char c = 'A'; c <= 'T'; ++c) {
                v << QStringLiteral("PROGRAM %1").arg(QChar(c));
            }
            return v;
        case kPreEvent:
            return {"0 sec", "3 sec", "4 sec", "5 sec"};
        case kPostEvent:
            return {"5 sec",  "10 sec", "15 sec", "20 sec", "25 sec", "30 sec", "40 sec",
                    "50 sec", "1 min",  "2 min",  "3 min",  "4 min",  "5 min"};
        case kWarning:
            for (int n = 1; n <= 10; ++n) {
                v << QStringLiteral("%1 %").arg(n);
            }
            return v;
        case kRepeat:
        case kAudio:
            return {"OFF", "ON"};
        default:
            return v;
    }
}

int RecordSetupBlock::Offset(int item) {
    static constexpr int kOffsets[kItems] = {0, 1, 2, 3, 4, 5, 557};
    return item >= 0 && item < kItems ? kOffsets[item] : -1;
}

QString RecordSetupBlock::Text(int item) const {
    const int offset = Offset(item);
    if (offset < 0 || offset >= m_first.size()) {
        return QString();
    }
    // Read as unsigned, so that a byte of 128 or more cannot become a negative list index.
    const int value = static_cast<std::uint8_t>(m_first[offset]);
    if (item == kRepeat || item == kAudio) {
        return value != 0 ? QStringLiteral("ON") : QStringLiteral("OFF");
    }
    const QStringList values = Values(item);
    // For kPreEvent, byte 2 shows "4 sec" and byte 9 shows "(9)".
    return value < values.size() ? values[value] : QStringLiteral("(%1)").arg(value);
}
