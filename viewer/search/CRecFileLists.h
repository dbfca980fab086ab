// The recordings of one folder, as the file search lists them: a list per
// channel 1-16, each in order of start time.
//
// Any folder of the PC may be searched, so nothing in a file is trusted: a
// file is listed only when its header, its first and last index entries and
// the frame headers they point to all lie inside the file and agree, and
// when no index side file says that it is still being written.
#pragma once

#include "viewer/search/CRecFileItem.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CRecFileLists {
public:
    static constexpr int kChannels = 16;
    static constexpr std::int64_t kMinFileSize = 2048;

    // Why a file was or was not listed.
    enum class Verdict {
        Listed,
        NotAFile,      // a folder, device, pipe or socket
        TooShort,      // fewer than kMinFileSize bytes
        WrongName,     // the name does not end in "KVX" or "kvx"
        BeingWritten,  // its index side file exists
        NotRecording,  // unreadable, no magic, or the index offset outside the file
        NoIndex,       // not one whole index entry
        BadFirst,      // the first entry or its frame lies outside or disagrees
        AudioFirst,    // the first entry is not a video frame
        BadLast,       // the last entry or its frame lies outside or disagrees
        BadChannel,    // the header's channel is not 1-16
    };

    // One file's scan. On Listed, item holds the file and channel its 1-16.
    static Verdict ScanFile(const QString& path, CRecFileItem* item, int* channel);
    static bool HasRecordingName(const QString& fileName);

    // Empties the lists, then scans every file of the folder (in name order,
    // which equal start times keep).
    void ScanFolder(const QString& folder);
    void Clear();

    // Channel 1-16.
    const std::vector<std::unique_ptr<CRecFileItem>>& Channel(int channel) const;
    // Channel 1's files first, then channel 2's, and so on.
    std::vector<CRecFileItem*> InListOrder() const;

    // The list's time columns, in local time.
    static QString StartText(std::uint32_t time);  // "%y-%m-%d %H-%M-%S"
    static QString EndText(std::uint32_t time);    // "%H-%M-%S"

private:
    void Insert(int channel, std::unique_ptr<CRecFileItem> item);

    std::array<std::vector<std::unique_ptr<CRecFileItem>>, kChannels> m_lists;
};
