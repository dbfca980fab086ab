// The snapshot JPEG writer over libjpeg-turbo. Errors reach the user through
// a message sink (the GUI installs one that shows a box); libjpeg's fatal
// errors jump back to the writer, which cleans up and fails.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace livewnd {

// caption: "JPEG Fatal Error", "JPEG Error", or empty for the writer's own
// texts ("JpegFile :\nCan't open <path>\n", "Memory error").
using JpegMessageSink = std::function<void(const QString& caption, const QString& text)>;

// Process-wide; an empty sink writes to stderr.
void SetJpegMessageSink(JpegMessageSink sink);

// Writes width x height pixels (red-green-blue, rows from the top) as a
// baseline JPEG of the given quality, in colour or as grey. False when there
// is nothing to write or on any error (no file is left behind then).
bool WriteRgbJpeg(const QString& path, const std::uint8_t* pixels, unsigned width, unsigned height,
                  bool colour, int quality);

}  // namespace livewnd
