/*
 * Builds tooltip mark-up by appending pieces to one string, with labels from the caller's text
 * lookup and values from a filled-in struct. Both builders share Heading and kRule for their
 * section titles, and names, folders and memos pass through Esc on the way in. Data that is not
 * there shows as empty fields, a bare section or zero sizes. The anchor point is worked out
 * separately, from the tile and the screen height alone.
 */
#include "viewer/channels/ChannelTooltips.h"

#include "outside/Servoc/CInfoServer.h"
#include "uictrl/markup/TipMarkupParser.h"

#include <algorithm>

namespace kxchannels {

namespace {

// These numbers go to the text lookup, so they must agree with the caller's numbering of UI texts.
enum {
    kTextDeviceInfo = 84,
    kTextChannel = 85,
    kTextGroup = 86,
    kTextServer = 87,
    kTextDiskTitle = 88,
    kTextDiskDrive = 89,
    kTextDiskTotal = 90,
    kTextDiskUsed = 91,
    kTextDiskFree = 92,
};

const QString kRule = QStringLiteral("<ct=0x00AA00><hr=100%></ct><br>");

QString Esc(const QString& deviceText) {
    return tipmarkup::TipMarkupParser::Escape(deviceText);
}

// The title enters the mark-up unescaped, so it has to be a UI text and not a device's.
QString Heading(const QString& title) {
    return QStringLiteral("<b><ct=0xFF00FF><al_l>%1</b><br>").arg(title);
}

}  // namespace

QString ModelName(std::uint16_t model) {
    return CInfoServer::Model2Name(model);
}

QString DeviceInfoMarkup(const DeviceInfo& info, const TextLookup& text) {
    // Joined piece by piece rather than with arg(), so that a "%1" in a
    // device's text stays text.
    const QString br = QStringLiteral("<br>");
    const QString tab = QStringLiteral("<t>: ");
    QString m;
    // A gateway tile has no channel number or caption to show, so its heading is the bare label.
    if (info.gateway) {
        m += Heading(text(kTextChannel));
    } else {
        m += QStringLiteral("<b><ct=0xFF00FF><al_l>") + text(kTextChannel) + tab +
             QString::number(info.channel) + QStringLiteral(" (") + Esc(info.channelName) +
             QStringLiteral(")</b><br>");
    }
    m += kRule;
    m += text(kTextGroup) + tab + Esc(info.groupName) + br;
    m += text(kTextServer) + tab + Esc(info.serverName) + br + br;
    m += Heading(text(kTextDeviceInfo));
    m += kRule;
    if (info.virtualServer) {
        // Without details the section ends after its heading and rule, so no empty or zero fields
        // appear for a real server that was not found.
        if (info.hasDetails) {
            m += text(kTextServer) + tab + Esc(info.detailName) + br;
            m += QStringLiteral("Address") + tab + Esc(info.address) + br;
            m += QStringLiteral("Channel") + tab + QString::number(info.realChannel) + br;
            m += QStringLiteral("Model") + tab + ModelName(info.model) + br;
            m += QStringLiteral("Memo") + tab + Esc(info.memo) + br;
        }
    } else {
        m += QStringLiteral("Address : ") + Esc(info.address) + br;
        m += QStringLiteral("Port : ") + QString::number(info.port) + br;
        m += QStringLiteral("Model : ") + ModelName(info.model) + br;
        m += QStringLiteral("Memo : ") + Esc(info.memo) + br;
    }
    return m;
}

QPoint DeviceInfoAnchor(const QRect& tile, int screenHeight, int split, bool doubleSizeLive) {
    // A split below 1 counts as 1, which keeps the divisions below from dividing by zero.
    const int n = split < 1 ? 1 : split;
    const QPoint centre((tile.left() + tile.left() + tile.width()) / 2,
                        (tile.top() + tile.top() + tile.height()) / 2);
    const int cell = screenHeight / n;
    // With a screen 1080 high and split 2, cell is 540: the tip moves down 540 / 4 = 135, or 50 +
    // 540 / 2 = 320 for a live tile at double size.
    const int down = doubleSizeLive ? 50 + cell / n : cell / (n + 2);
    return {centre.x(), centre.y() + down};
}

QString FormatMegabytes(std::uint64_t mb) {
    // Exactly 1000 still takes this branch and prints without a comma.
    if (mb <= 1000) {
        return QStringLiteral("%1 MB").arg(mb, 3);
    }
    // Groups from the lowest; the first one keeps the three-place width.
    QString tail;
    std::uint64_t rest = mb;
    // Each round cuts off the lowest three digits, zero-padded so that 1001 gives ",001" and not
    // ",1". For 1234567 the tail grows to ",567" and then ",234,567", leaving 1 in front.
    while (rest >= 1000) {
        tail = QStringLiteral(",%1").arg(rest % 1000, 3, 10, QLatin1Char('0')) + tail;
        rest /= 1000;
    }
    return QStringLiteral("%1%2 MB").arg(rest, 3).arg(tail);
}

QString DiskSpaceMarkup(const DiskInfo& disk, const TextLookup& text) {
    constexpr std::uint64_t kMb = std::uint64_t{1} << 20;
    const std::uint64_t total = disk.totalBytes / kMb;
    // Free space is capped at the total, since the unsigned subtraction below would otherwise wrap
    // to a huge used size.
    const std::uint64_t free = std::min(disk.freeBytes / kMb, total);
    const std::uint64_t used = total - free;
    // A total of 0, as for a disk that could not be asked, gives 0 % instead of a division by
    // zero. Otherwise the share rounds down: 500 of 2000 MB free gives 25.
    const std::uint64_t share = total == 0 ? 0 : free * 100 / total;
    QString m;
    m += Heading(text(kTextDiskTitle));
    m += kRule;
    m += Esc(disk.recordFolder) + QStringLiteral("<br><br><br>");
    m += QStringLiteral("<b><ct=0xFF00FF><al_l>(") + Esc(disk.drive) + QStringLiteral(") ") +
         text(kTextDiskDrive) + QStringLiteral("</b><br>");
    m += kRule;
    m += text(kTextDiskTotal) + QStringLiteral(" : <t><t><t>") + FormatMegabytes(total) +
         QStringLiteral("<br><br>");
    m += text(kTextDiskUsed) + QStringLiteral(" : <t><t>") + FormatMegabytes(used) +
         QStringLiteral("<br>");
    m += text(kTextDiskFree) + QStringLiteral(" : <t>") + FormatMegabytes(free) +
         QStringLiteral("<t>(") + QString::number(share) + QStringLiteral(" %)<br>");
    return m;
}

}  // namespace kxchannels
