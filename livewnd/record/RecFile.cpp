/*
 * Turns recording headers and index entries into fixed byte images and back, and derives slot
 * numbers, file names and host texts from local time. Each encoder and its decoder share the same
 * hard-coded offsets, so a layout change must be made in both and would no longer fit recordings
 * already on disk. SlotKey tells which ten-minute file a time belongs to, and SlotSecond gives the
 * bit for it in that file's second map. No state is kept between calls.
 */
#include "livewnd/record/RecFile.h"

#include <QDir>

#include <algorithm>

namespace livewnd {
namespace {

void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::tm LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

QString Two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QChar('0'));
}

}  // namespace

bool RecFileHeader::IsSecondMarked(int second) const {
    if (second < 0 || second >= kRecSlotSeconds) {
        return false;
    }
    // The earliest second sits in the highest bit: second 10 is byte 1, mask 0x80 >> 2 = 0x20. The
    // 600 seconds fill the 75 bytes exactly.
    return (secondMap[static_cast<std::size_t>(second / 8)] & (0x80 >> (second % 8))) != 0;
}

void RecFileHeader::MarkSecond(int second) {
    // Without this range check a stray second would write outside the map.
    if (second < 0 || second >= kRecSlotSeconds) {
        return;
    }
    secondMap[static_cast<std::size_t>(second / 8)] |=
        static_cast<std::uint8_t>(0x80 >> (second % 8));
}

void EncodeRecFileHeader(const RecFileHeader& h, std::uint8_t* out) {
    // Bytes 7 and 99 belong to no field, so clearing the whole block first gives them a defined
    // value.
    std::fill_n(out, kRecHeaderSize, std::uint8_t{0});
    std::copy(h.magic.begin(), h.magic.end(), out);
    PutU16(out + 4, h.serverIndex);
    out[6] = h.channel;
    std::copy(h.cameraName.begin(), h.cameraName.end(), out + 8);
    std::copy(h.secondMap.begin(), h.secondMap.end(), out + 24);
    PutU32(out + 100, h.indexOffset);
}

// Takes the bytes as they are, magic included; the caller checks HasMagic before relying on the
// other fields.
RecFileHeader DecodeRecFileHeader(const std::uint8_t* in) {
    RecFileHeader h;
    std::copy_n(in, 4, h.magic.begin());
    h.serverIndex = GetU16(in + 4);
    h.channel = in[6];
    std::copy_n(in + 8, h.cameraName.size(), h.cameraName.begin());
    std::copy_n(in + 24, h.secondMap.size(), h.secondMap.begin());
    h.indexOffset = GetU32(in + 100);
    return h;
}

void EncodeRecIndexEntry(const RecIndexEntry& e, std::uint8_t* out) {
    PutU32(out, e.offset);
    PutU32(out + 4, e.length);
    out[8] = e.flags;
    out[9] = e.format;
    out[10] = e.sinceKey;
    out[11] = 0;
}

RecIndexEntry DecodeRecIndexEntry(const std::uint8_t* in) {
    RecIndexEntry e;
    e.offset = GetU32(in);
    e.length = GetU32(in + 4);
    e.flags = in[8];
    e.format = in[9];
    e.sinceKey = in[10];
    return e;
}

int SlotSecond(std::time_t t) {
    std::tm tm = LocalTime(t);
    // A leap second (60) counts as 59, since 9 * 60 + 60 = 600 would fall outside the map.
    // 14:37:25 gives 7 * 60 + 25 = 445.
    return (tm.tm_min % 10) * 60 + std::min(tm.tm_sec, 59);
}

std::int64_t SlotKey(std::time_t t) {
    std::tm tm = LocalTime(t);
    // A year is given 400 days, more than tm_yday can reach, so keys of different years never
    // meet. They keep the order of local time but jump at the turn of the year.
    return ((static_cast<std::int64_t>(tm.tm_year) * 400 + tm.tm_yday) * 24 + tm.tm_hour) * 6 +
           tm.tm_min / 10;
}

QString CleanPathComponent(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool bad = u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':' || u == '*' ||
                         u == '?' || u == '"' || u == '<' || u == '>' || u == '|';
        out.append(bad ? QChar('_') : c);
    }
    // Names such as "." and ".." would mean the folder itself or its parent. Starting from false
    // for an empty name keeps it out of the fill below.
    bool onlyDots = !out.isEmpty();
    for (QChar c : out) {
        onlyDots = onlyDots && c == QChar('.');
    }
    if (onlyDots) {
        out.fill(QChar('_'));
    }
    return out;
}

QString RecordFileName(const QString& folder, const QString& serverName, int channel,
                       std::time_t start) {
    // Channel 3 at 14:37 on 7 May 2024 ends in " CH03 24-05-07 14-30 Live.kvx"; every time in the
    // same slot gives the same name.
    std::tm tm = LocalTime(start);
    return folder + QChar('/') + CleanPathComponent(serverName) + QStringLiteral(" CH") +
           Two(channel) + QChar(' ') + Two(tm.tm_year % 100) + QChar('-') + Two(tm.tm_mon + 1) +
           QChar('-') + Two(tm.tm_mday) + QChar(' ') + Two(tm.tm_hour) + QChar('-') +
           QString::number(tm.tm_min / 10) + QStringLiteral("0 Live.kvx");
}

QString RecordFolderFor(const QString& baseFolder, const QString& serverName, bool nameSort) {
    if (!nameSort) {
        return baseFolder;
    }
    return baseFolder + QChar('/') + CleanPathComponent(serverName);
}

RecordFileTexts MakeRecordFileTexts(std::time_t start, const QString& path) {
    std::tm tm = LocalTime(start);
    RecordFileTexts t;
    t.startDate = QString::number(tm.tm_year + 1900) + Two(tm.tm_mon + 1) + Two(tm.tm_mday);
    t.startTime = Two(tm.tm_hour) + QString::number(tm.tm_min / 10) + QChar('0');
    t.recordData = QStringLiteral("00");
    t.isEvent = QStringLiteral("00000");
    t.recordPath = path;
    return t;
}

QString SearchTimeChange(const QString& timeText, int steps) {
    if (steps == 0 || timeText.size() < 3) {
        return timeText;
    }
    bool okHour = false;
    bool okTens = false;
    const int hours = timeText.left(2).toInt(&okHour);
    const int tens = timeText.mid(2, 1).toInt(&okTens);
    if (!okHour || !okTens) {
        return timeText;
    }
    // Only the tens digit of the minutes is read, so "1437" counts as 14:30; three steps back give
    // 870 - 30 = 840 minutes, "1400".
    const long long minutes = hours * 60LL + tens * 10LL + 10LL * steps;
    if (minutes < 0) {
        return timeText;
    }
    return QStringLiteral("%1%2")
        .arg(minutes / 60, 2, 10, QChar('0'))
        .arg(minutes % 60, 2, 10, QChar('0'));
}

}  // namespace livewnd
