// Snapshots of a live tile: the shown picture copied for the host, and saved
// as a captioned JPEG in the snapshot folder. The picture is read under the
// tile's display lock, so a frame being decoded is never copied half-written.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class CKVXLiveWnd;

namespace livewnd {

// The tile's CopyFrameImage: 24-bit blue-green-red rows from the top into
// dst; 0, or -1 when there is no picture or it does not fit in capacity.
// width and height (when given) receive the size of the picture copied, or
// 0 when nothing was.
int TileCopyFrameImage(CKVXLiveWnd& tile, std::uint8_t* dst, std::size_t capacity,
                       int* width = nullptr, int* height = nullptr);

// The tile's SaveJpeg. Returns the file written, empty when none was.
QString TileSaveJpeg(CKVXLiveWnd& tile);

}  // namespace livewnd
