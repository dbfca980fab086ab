/*
 * Holds one decoded picture in a zeroed heap buffer and turns compressed frames into it. Allocate
 * has to succeed before Decode does anything; the decoder itself is opened by the first frame that
 * needs it and then reused. Rows stay stored bottom first, and CopyTopDown turns them for
 * painting, saving and printing. Close drops decoder, buffer and picture flag together, but keeps
 * the invert setting.
 */
#include "gatewnd/CGatePicture.h"

#include "outside/Zentrel/Zentrel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Decode passes the decoder no output size, so the two constants must agree: 360 * 3 * 243 =
// 262440 bytes.
static_assert(CGatePicture::kPictureBytes == ZENTREL_PICTURE_BYTES);

CGatePicture::CGatePicture() = default;

CGatePicture::~CGatePicture() {
    Close();
}

// The memory comes from calloc, so the default delete[] would be the wrong way to release it.
void CGatePicture::FreeBuffer::operator()(std::uint8_t* p) const {
    std::free(p);
}

bool CGatePicture::Allocate() {
    if (m_buffer == nullptr) {
        // calloc hands out fresh pages already zero: a buffer this large
        // costs no writing, and only the picture's part is ever touched.
        m_buffer.reset(static_cast<std::uint8_t*>(std::calloc(kBufferBytes, 1)));
        m_bHasPicture = false;
    }
    return m_buffer != nullptr;
}

void CGatePicture::Close() {
    if (m_handle != nullptr) {
        decompress601_close(m_handle);
        m_handle = nullptr;
    }
    m_buffer.reset();
    m_bHasPicture = false;
}

bool CGatePicture::Decode(const std::uint8_t* data, std::uint32_t length) {
    if (m_buffer == nullptr || data == nullptr || length == 0) {
        return false;
    }
    if (m_handle == nullptr) {
        m_handle = decompress601_open();
        if (m_handle == nullptr) {
            return false;
        }
    }
    ZENTREL_INPUT_HEADER in{};
    in.header.biSize = sizeof(ZENTREL_INPUT_HEADER);
    in.header.biWidth = kWidth;
    in.header.biHeight = kHeight;
    in.header.biPlanes = 1;
    in.header.biBitCount = 24;
    in.header.biCompression = ZENTREL_FOURCC_ADV1;
    in.header.biSizeImage = length;
    ZENTREL_BITMAPINFOHEADER out{};
    out.biSize = sizeof(ZENTREL_BITMAPINFOHEADER);
    out.biWidth = kWidth;
    out.biHeight = kHeight;
    out.biPlanes = 1;
    out.biBitCount = 24;
    out.biCompression = ZENTREL_BI_RGB;
    // The output pointer skips the first kPictureOffset bytes; Picture, CopyTopDown and SwapRows
    // must use the same offset.
    ZENTREL_REQUEST request{1, 0, 0, &in, data, &out, m_buffer.get() + kPictureOffset};
    if (decompress601_ex(m_handle, &request) != ZENTREL_OK) {
        return false;
    }
    // Runs once per decoded frame, in place; a second pass over the same picture would undo the
    // first.
    if (m_bInvert) {
        SwapRows();
    }
    m_bHasPicture = true;
    return true;
}

const std::uint8_t* CGatePicture::Picture() const {
    return m_buffer != nullptr ? m_buffer.get() + kPictureOffset : nullptr;
}

bool CGatePicture::CopyTopDown(std::uint8_t* destination) const {
    if (m_buffer == nullptr || destination == nullptr) {
        return false;
    }
    const std::uint8_t* picture = Picture();
    for (int y = 0; y < kHeight; ++y) {
        // Destination row 0 takes stored row 242, and row 242 takes stored row 0.
        std::memcpy(destination + static_cast<std::size_t>(y) * kRowBytes,
                    picture + static_cast<std::size_t>(kHeight - 1 - y) * kRowBytes, kRowBytes);
    }
    return true;
}

void CGatePicture::SwapRows() {
    std::uint8_t* picture = m_buffer.get() + kPictureOffset;
    // With 243 rows this makes 121 swaps and stops when both indexes reach 121, so the middle row
    // stays where it is.
    for (int top = 0, bottom = kHeight - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(picture + static_cast<std::size_t>(top) * kRowBytes,
                         picture + static_cast<std::size_t>(top + 1) * kRowBytes,
                         picture + static_cast<std::size_t>(bottom) * kRowBytes);
    }
}
