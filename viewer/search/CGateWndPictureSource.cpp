#include "viewer/search/CGateWndPictureSource.h"

#include "gatewnd/CKVXGateWnd.h"

bool CGateWndPictureSource::CopyFrameImage(std::uint8_t* destination, std::size_t capacity) {
    // A closed window has no frame buffer and would copy nothing.
    if (m_pWnd == nullptr || destination == nullptr || !m_pWnd->Picture().HasBuffer() ||
        capacity < CGatePicture::kPictureBytes) {
        return false;
    }
    m_pWnd->CopyFrameImage(destination);
    return true;
}
