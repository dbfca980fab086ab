/*
 * Takes the picture a tile is showing and either copies it into a caller's buffer or saves it as a
 * JPEG. Both routes describe the pipeline's buffer through ShownPicture under the display lock.
 * The JPEG route makes its own copy there and calls SaveJpeg after the lock is released.
 */
#include "livewnd/tile/TileSnapshot.h"

#include "livewnd/record/SnapshotPicture.h"
#include "livewnd/tile/CKVXLiveWnd.h"

#include <mutex>
#include <vector>

namespace livewnd {
namespace {

// Call with the display lock held.
FramePicture ShownPicture(CKVXLiveWnd& tile) {
    CFramePipeline& pipe = tile.Pipeline();
    FramePicture pic;
    pic.data = pipe.Picture();
    pic.yuy2 = tile.m_bMpeg4 != 0;
    pic.width = pipe.PictureWidth();
    pic.height = pipe.PictureHeight();
    // Two bytes a pixel for YUY2, three otherwise: a picture 704 wide has a pitch of 1408 or 2112.
    pic.pitch = pic.width * (pic.yuy2 ? 2 : 3);
    const std::size_t need = static_cast<std::size_t>(pic.pitch) *
                             static_cast<std::size_t>(pic.height > 0 ? pic.height : 0);
    // Null data stands for no usable picture. A buffer shorter than pitch times height counts as
    // one too, which keeps the copy in TileSaveJpeg inside the buffer.
    if (pic.data == nullptr || pic.width <= 0 || pic.height <= 0 || pipe.PictureBytes() < need) {
        pic.data = nullptr;
    }
    return pic;
}

}  // namespace

int TileCopyFrameImage(CKVXLiveWnd& tile, std::uint8_t* dst, std::size_t capacity, int* width,
                       int* height) {
    std::lock_guard<std::recursive_mutex> lock(tile.Pipeline().DisplayLock());
    const FramePicture pic = ShownPicture(tile);
    const int result = CopyFrameImage(pic, dst, capacity);
    if (width != nullptr) {
        *width = result == 0 ? pic.width : 0;
    }
    if (height != nullptr) {
        *height = result == 0 ? pic.height : 0;
    }
    return result;
}

QString TileSaveJpeg(CKVXLiveWnd& tile) {
    std::vector<std::uint8_t> copy;
    SnapshotRequest request;
    {
        std::lock_guard<std::recursive_mutex> lock(tile.Pipeline().DisplayLock());
        FramePicture pic = ShownPicture(tile);
        if (pic.data == nullptr) {
            return QString();
        }
        copy.assign(pic.data, pic.data + static_cast<std::size_t>(pic.pitch) * pic.height);
        // The request must point at the copy, since the pipeline may reuse its buffer once the
        // lock is gone.
        pic.data = copy.data();
        request.picture = pic;
        request.lastFrame = static_cast<std::time_t>(tile.m_tLastFrame.load());
    }
    request.camera = tile.GetCHName();
    request.channel = tile.m_nChannel;
    request.mpeg4 = tile.m_bMpeg4 != 0;
    request.live = tile.m_bLive != 0;
    request.folder = tile.JpegFolder();
    return SaveJpeg(request);
}

}  // namespace livewnd
