/*
 * Builds the snapshot picture and stores it as a JPEG. SnapshotImage takes a packed copy of the
 * frame, corrects the colour order, scales it and draws the caption; SaveJpeg prepares the texts,
 * calls it, picks a file name and passes packed rows to the JPEG writer. The caller's frame data
 * must stay valid until the copy is done.
 */
#include "livewnd/record/SnapshotPicture.h"

#include "livewnd/record/JpegFile.h"

#include <QDir>
#include <QFont>
#include <QPainter>

#include <vector>

namespace livewnd {

QImage SnapshotImage(const FramePicture& picture, const QString& captionLine) {
    // Negative sizes count as zero here, as converting them to size_t would ask for a huge buffer;
    // CopyFrameImage then refuses the picture.
    std::vector<std::uint8_t> bgr(
        static_cast<std::size_t>(picture.width > 0 ? picture.width : 0) *
        static_cast<std::size_t>(picture.height > 0 ? picture.height : 0) * 3);
    if (CopyFrameImage(picture, bgr.data(), bgr.size()) != 0) {
        return QImage();
    }
    // Blue-green-red read as red-green-blue, then swapped back.
    QImage source(bgr.data(), picture.width, picture.height, picture.width * 3,
                  QImage::Format_RGB888);
    int outWidth = 0;
    int outHeight = 0;
    SnapshotOutputSize(picture.width, picture.height, &outWidth, &outHeight);
    // The source image only borrows the bgr buffer; rgbSwapped makes new pixels, so the result may
    // outlive it.
    QImage image = source.rgbSwapped().scaled(outWidth, outHeight, Qt::IgnoreAspectRatio,
                                              Qt::FastTransformation);

    QPainter painter(&image);
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(20);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    auto draw = [&](int x, int y) {
        // Every copy ends 3 pixels short of the right edge and at row 35, so a long caption is cut
        // off there.
        const QRect rect(x, y, outWidth - 3 - x, 35 - y);
        painter.save();
        painter.setClipRect(rect);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, captionLine);
        painter.restore();
    };
    painter.setPen(Qt::black);
    // Black copies one pixel around (5, 3) form an outline that keeps the text readable on bright
    // pictures; the white text must come last to lie on top.
    const int offsets[6][2] = {{4, 2}, {4, 3}, {5, 2}, {5, 4}, {6, 3}, {6, 4}};
    for (const auto& o : offsets) {
        draw(o[0], o[1]);
    }
    painter.setPen(Qt::white);
    draw(5, 3);
    painter.end();
    return image;
}

QString SaveJpeg(const SnapshotRequest& request) {
    if (request.picture.data == nullptr) {
        return QString();
    }
    const QString timeText =
        SnapshotTimeText(SnapshotTime(request.lastFrame, request.mpeg4, std::time(nullptr)));
    const QString caption = SnapshotCaption(request.camera, timeText, request.live);
    QImage image = SnapshotImage(request.picture, caption);
    if (image.isNull()) {
        return QString();
    }
    // The folder is made only once there is a picture, so a missing frame leaves no empty folder
    // behind.
    QDir().mkpath(request.folder);
    const QString path =
        SnapshotFilePath(request.folder, request.channel, request.camera, timeText);
    image = image.convertToFormat(QImage::Format_RGB888);
    // QImage pads its rows to four bytes, so a row 5 pixels wide takes 16 bytes instead of 15; the
    // padding is dropped here.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width()) * image.height() * 3);
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* line = image.constScanLine(y);
        std::copy(line, line + image.width() * 3,
                  rgb.begin() + static_cast<std::ptrdiff_t>(y) * image.width() * 3);
    }
    if (!WriteRgbJpeg(path, rgb.data(), static_cast<unsigned>(image.width()),
                      static_cast<unsigned>(image.height()), true, 75)) {
        return QString();
    }
    return path;
}

}  // namespace livewnd
