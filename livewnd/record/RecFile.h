// The .kvx recording file: its 104-byte header, the 12-byte index entries,
// the frame hand-off record, and the helpers that name recording files.
// Layouts are little-endian and encoded byte by byte.
#pragma once

#include "platform/notice.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace livewnd {

constexpr int kRecHeaderSize = 104;
constexpr int kRecIndexEntrySize = 12;
constexpr int kRecSecondMapSize = 75;
constexpr int kRecSlotSeconds = 600;

constexpr unsigned WM_LIVE_RECORD_FILE = platform::WM_USER + 1129;
constexpr unsigned WM_RECORD_FRAME = platform::WM_USER + 1170;
constexpr unsigned WM_RECORD_CLOSE = platform::WM_USER + 1171;

struct RecFileHeader {
    std::array<std::uint8_t, 4> magic{{'K', 'V', 'X', 'R'}};
    std::uint16_t serverIndex = 0;
    std::uint8_t channel = 0;
    std::array<std::uint8_t, 16> cameraName{};
    std::array<std::uint8_t, kRecSecondMapSize> secondMap{};
    std::uint32_t indexOffset = 0;

    bool HasMagic() const { return magic == std::array<std::uint8_t, 4>{{'K', 'V', 'X', 'R'}}; }
    bool IsSecondMarked(int second) const;
    void MarkSecond(int second);
};

void EncodeRecFileHeader(const RecFileHeader& h, std::uint8_t* out);
// Reads kRecHeaderSize bytes.
RecFileHeader DecodeRecFileHeader(const std::uint8_t* in);

struct RecIndexEntry {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint8_t flags = 0;
    std::uint8_t format = 0;
    std::uint8_t sinceKey = 0;
};

void EncodeRecIndexEntry(const RecIndexEntry& e, std::uint8_t* out);
RecIndexEntry DecodeRecIndexEntry(const std::uint8_t* in);

// What the tile hands to the writer with each frame copy.
struct RecordFrameInfo {
    std::uint32_t time = 0;
    std::uint32_t length = 0;
    std::uint8_t flags = 0;
    std::uint8_t format = 0;
};

// Second of the ten-minute slot for a PC time, from local time:
// (minute mod 10) * 60 + second.
int SlotSecond(std::time_t t);

// The ten-minute slot of a local time, comparable across dates and hours:
// two times share a file exactly when their keys are equal.
std::int64_t SlotKey(std::time_t t);

// One path component made safe: separators, drive colons, wildcard and
// quote characters and control characters become '_', and a name made only
// of dots becomes '_'. Empty stays empty.
QString CleanPathComponent(const QString& name);

// "<folder>/<server> CH<nn> <yy-mm-dd HH->" plus the minute's tens digit and
// "0 Live.kvx", from local time. The server name is cleaned first.
QString RecordFileName(const QString& folder, const QString& serverName, int channel,
                       std::time_t start);

// The recording folder: the base folder, or with nameSort a sub-folder
// named after the (cleaned) server.
QString RecordFolderFor(const QString& baseFolder, const QString& serverName, bool nameSort);

// The side file that holds the index of an open recording.
inline QString SideFilePath(const QString& kvxPath) {
    return kvxPath + QStringLiteral(".imsi");
}

// The five texts the host reads for each closed recording.
struct RecordFileTexts {
    QString startDate;   // "%Y%m%d"
    QString startTime;   // hour and tens of minutes, "1430"
    QString recordData;  // "00"
    QString isEvent;     // "00000"
    QString recordPath;
};
RecordFileTexts MakeRecordFileTexts(std::time_t start, const QString& path);

// Moves a slot time text ("HHMM") by whole ten-minute steps of the same day;
// a step that would go before midnight leaves the text unchanged.
QString SearchTimeChange(const QString& timeText, int steps);

}  // namespace livewnd
