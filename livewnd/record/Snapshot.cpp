/*
 * Works out the time, caption, file name and output size of a snapshot and copies the shown
 * picture into a packed buffer. The time text is made once from SnapshotTime and then goes into
 * both the caption and the file name. Nothing here creates a file; the path is only looked up.
 */
#include "livewnd/record/Snapshot.h"

#include "livewnd/picture/Yuy2Picture.h"
#include "livewnd/record/RecFile.h"

#include <QFile>

#include <cstring>

namespace livewnd {
namespace {

QString Two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QChar('0'));
}

}  // namespace

long ZoneOffsetSeconds(std::time_t now) {
    std::tm local{};
    std::tm utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    // Reading both broken-down times as UTC leaves just the zone offset: 32400 for a zone nine
    // hours ahead.
    return static_cast<long>(timegm(&local) - timegm(&utc));
}

std::time_t SnapshotTime(std::time_t lastFrame, bool mpeg4, std::time_t now) {
    // SnapshotTimeText adds the local offset again, so taking it off here shows the device's own
    // clock reading.
    return mpeg4 ? lastFrame - ZoneOffsetSeconds(now) : lastFrame;
}

QString SnapshotTimeText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return QString::number(tm.tm_year + 1900) + QChar('-') + Two(tm.tm_mon + 1) + QChar('-') +
           Two(tm.tm_mday) + QChar(' ') + Two(tm.tm_hour) + QChar('-') + Two(tm.tm_min) +
           QChar('-') + Two(tm.tm_sec);
}

QString SnapshotCaption(const QString& camera, const QString& timeText, bool live) {
    // All three texts go in with one arg call, so a "%1" inside a camera name is not taken for a
    // placeholder.
    return QStringLiteral("%1 (%2 : %3)")
        .arg(camera, live ? QStringLiteral("L") : QStringLiteral("S"), timeText);
}

QString SnapshotFilePath(const QString& folder, int channel, const QString& camera,
                         const QString& timeText) {
    const QString stem =
        QStringLiteral("%1/CH%2 %3 %4")
            .arg(folder, Two(channel), CleanPathComponent(camera), CleanPathComponent(timeText));
    QString path = stem + QStringLiteral(".jpg");
    for (int n = 1; QFile::exists(path); ++n) {
        path = stem + QStringLiteral("_%1.jpg").arg(n);
    }
    return path;
}

// A 704 x 240 picture becomes 704 x 480, while 704 x 576 stays as it is; the width never changes.
void SnapshotOutputSize(int width, int height, int* outWidth, int* outHeight) {
    *outWidth = width;
    *outHeight = width > 700 && height > 200 && height < 300 ? height * 2 : height;
}

int CopyFrameImage(const FramePicture& picture, std::uint8_t* dst, std::size_t capacity) {
    if (picture.data == nullptr || dst == nullptr || picture.width <= 0 || picture.height <= 0) {
        return -1;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    const std::size_t need = rowBytes * static_cast<std::size_t>(picture.height);
    if (capacity < need) {
        return -1;
    }
    if (picture.yuy2) {
        Yuy2ToBgr24(picture.data, picture.pitch, picture.width, picture.height, dst);
    } else {
        // Source rows may be padded up to the pitch, but the copy is packed, so each row moves
        // separately.
        for (int y = 0; y < picture.height; ++y) {
            std::memcpy(dst + static_cast<std::size_t>(y) * rowBytes,
                        picture.data + static_cast<std::size_t>(y) * picture.pitch, rowBytes);
        }
    }
    return 0;
}

}  // namespace livewnd
