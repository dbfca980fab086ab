// The mark-up of the two information tooltips (device information and disk
// space) and where they point. Plain functions, so their text is checked
// against golden strings without a display.
//
// Every text that comes from a device or from the device list (channel and
// server names, group names, addresses, memos) is escaped before it enters
// the mark-up: a "<" in a name is shown, never read as a tag.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

namespace kxchannels {

// UI texts by number.
using TextLookup = std::function<QString(int)>;

// "BHQ-110" ... "Virtual"; empty for a code without a name.
QString ModelName(std::uint16_t model);

struct DeviceInfo {
    bool gateway = false;
    // Heading of a live tile: the channel number and the channel's caption.
    int channel = 0;
    QString channelName;
    QString groupName;
    // The tab's server (for a virtual server: the virtual server).
    QString serverName;
    // Details: the tab's server, or for a virtual server the real server
    // that carries the channel (hasDetails false when it is not in the
    // list).
    bool virtualServer = false;
    bool hasDetails = true;
    QString detailName;  // the real server's name (virtual only)
    QString address;
    int port = 0;         // the tab's server's base port
    int realChannel = 0;  // 1-based (virtual only)
    std::uint16_t model = 0;
    QString memo;
};
QString DeviceInfoMarkup(const DeviceInfo& info, const TextLookup& text);

// The point the device information tooltip shows at: the tile's centre,
// moved down by (screen height / N) / (N + 2), or for a live tile at double
// size by 50 + (screen height / N) / N, with N the tab's split.
QPoint DeviceInfoAnchor(const QRect& tile, int screenHeight, int split, bool doubleSizeLive);

// A size in MB: "%3d MB" up to 1000, above that grouped by thousands
// ("  1,001 MB", "  2,000,000 MB").
QString FormatMegabytes(std::uint64_t mb);

struct DiskInfo {
    QString recordFolder;
    // The mount point the folder lies on (a drive letter's place).
    QString drive;
    // Bytes; both 0 when the disk could not be asked.
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
};
QString DiskSpaceMarkup(const DiskInfo& disk, const TextLookup& text);

}  // namespace kxchannels
