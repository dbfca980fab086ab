// The snapshot picture: the shown picture stretched to the output size with
// its caption line burnt in, written as a quality-75 JPEG.
#pragma once

#include "livewnd/record/Snapshot.h"

#include <QImage>
#include <QString>

#include <ctime>

namespace livewnd {

// The picture at the output size with the caption drawn in, as the JPEG
// will hold it. Null when the picture is missing.
QImage SnapshotImage(const FramePicture& picture, const QString& captionLine);

// Everything SaveJpeg needs from the tile, read under its display lock.
struct SnapshotRequest {
    FramePicture picture;
    QString camera;
    int channel = 0;
    std::time_t lastFrame = 0;
    bool mpeg4 = false;
    bool live = false;
    QString folder;  // the JpegFolder setting
};

// Writes one snapshot into the folder (made when missing) under the first
// free name. Returns the file written; empty when nothing was written.
QString SaveJpeg(const SnapshotRequest& request);

}  // namespace livewnd
