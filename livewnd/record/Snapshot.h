// What a snapshot is called and what it says: the time text, the caption
// line burnt into the picture, the first free file name, the output size,
// and the 24-bit copy of the shown picture handed to the host.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace livewnd {

// Local time minus UTC at the given moment, in seconds.
long ZoneOffsetSeconds(std::time_t now);

// The time a snapshot names: the last frame's time, moved back by the zone
// offset when the picture came from an MPEG-4 stream (whose stamps are the
// device's local time counted as if it were UTC).
std::time_t SnapshotTime(std::time_t lastFrame, bool mpeg4, std::time_t now);

// "%Y-%m-%d %H-%M-%S" in local time.
QString SnapshotTimeText(std::time_t t);

// "<camera> (L : <time>)" for a live tile, "(S : ...)" otherwise.
QString SnapshotCaption(const QString& camera, const QString& timeText, bool live);

// "<folder>/CH<nn> <camera> <time>.jpg", or with "_1", "_2", ... before
// ".jpg", the first name not yet taken. The camera name is cleaned first.
QString SnapshotFilePath(const QString& folder, int channel, const QString& camera,
                         const QString& timeText);

// The picture size, twice as high for the half-height wide formats
// (wider than 700 and 201..299 high).
void SnapshotOutputSize(int width, int height, int* outWidth, int* outHeight);

// The shown picture as the tile holds it.
struct FramePicture {
    const std::uint8_t* data = nullptr;
    bool yuy2 = false;  // else 24-bit blue-green-red rows from the top
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes per source row
};

// Copies the picture into dst as 24-bit blue-green-red, rows from the top
// (width * height * 3 bytes). Returns 0 (the display mode), or -1 when there
// is no picture or dst cannot hold it; nothing is written then.
int CopyFrameImage(const FramePicture& picture, std::uint8_t* dst, std::size_t capacity);

}  // namespace livewnd
