// The folder scan of the player: every recording file of one folder read
// for its channel, camera name and times, filed under channels 1 to 16 in
// order of start time, and the list rows made from them.
//
// Only the header, the index up to the first and back from the last video
// entry, and those two frames' headers are read, and every length is
// checked first: a .kvx whose index offset lies inside the header or past
// the end (a file still being written or cut off by a crash), or whose index
// has more entries than its frames could fill, is left out, as is any file
// too short, of another kind or of a channel outside 1..16. The index is read
// in large blocks, so a file of a damaged index is read in well under a
// second whatever its size. A scan can be asked to stop between blocks.
#pragma once

#include "player/scan/CFileEntry.h"

#include <QString>

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <stop_token>
#include <vector>

namespace player {

constexpr int kChannelCount = 16;
constexpr std::uint64_t kMinRecordingBytes = 2048;
// The list image of a row that is not checked.
constexpr int kImageNotChecked = 5;

using ChannelFiles = std::array<std::vector<std::unique_ptr<CFileEntry>>, kChannelCount>;

// True for a name whose last three characters are "kvx", "KVX", "kve" or
// "KVE".
bool HasRecordingExtension(const QString& fileName);

// Reads one file; null when it is not listed. *channel gets the header's
// channel byte.
std::unique_ptr<CFileEntry> ScanRecordingFile(const QString& path, int* channel,
                                              std::stop_token cancel = {});

// Files entry under its channel: before the first entry of that channel
// that starts later, else at the end. False (entry dropped) for a channel
// outside 1..16.
bool FileEntry(ChannelFiles& files, int channel, std::unique_ptr<CFileEntry> entry);

// Scans every file of the folder, in name order, with or without a trailing
// separator. False when it was asked to stop before the end.
bool ScanFolderFiles(const QString& folder, ChannelFiles& files, std::stop_token cancel = {});

struct ListRow {
    QString path;  // column 0
    int kind = 0;  // item data
    int image = kImageNotChecked;
    QString channel;  // "%d) %s"
    QString start;    // "%y-%m-%d %H-%M-%S"
    QString end;      // "%H-%M-%S"
};

QString StartText(std::uint32_t t);
QString EndText(std::uint32_t t);
// The rows channel by channel, 1 to 16, each in its order.
std::vector<ListRow> ListRows(const ChannelFiles& files);

}  // namespace player
