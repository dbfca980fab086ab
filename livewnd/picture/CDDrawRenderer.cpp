#include "livewnd/picture/CDDrawRenderer.h"

#include <QMetaObject>
#include <QPainter>

#include <cstring>

namespace livewnd {

namespace {

// Deinterlacing only pays off on full-height (two-field) pictures.
constexpr int kDeinterlaceMinHeight = 400;
// Captions are drawn large only for wide pictures shown larger than the view.
constexpr int kLargeCaptionWidth = 400;
// Largest picture a stream can announce (704 x 576), with room for 720.
constexpr int kMaxPictureWidth = 720;
constexpr int kMaxPictureHeight = 576;

// A real surface has its own pitch; keep ours longer than the row so that
// code which confuses the two shows up in tests.
int SurfacePitch(int width) {
    return width * 2 + 64;
}

}  // namespace

CDDrawRenderer::~CDDrawRenderer() {
    Release();
}

int CDDrawRenderer::Init(QObject* window, int x, int y, int pictureWidth, int pictureHeight,
                         int viewWidth, int viewHeight, bool flip) {
    std::lock_guard lock(m_lock);
    if (m_bReady) {
        ReleaseLocked();
    }
    const bool sizeOk = pictureWidth > 0 && pictureHeight > 0 && pictureWidth % 2 == 0 &&
                        pictureWidth <= kMaxPictureWidth && pictureHeight <= kMaxPictureHeight;
    if (m_bFailNextInit || !sizeOk) {
        m_bFailNextInit = false;
        return -1;
    }
    m_nPitch = SurfacePitch(pictureWidth);
    m_surface.assign(static_cast<size_t>(m_nPitch) * static_cast<size_t>(pictureHeight), 0);
    m_image = QImage(pictureWidth, pictureHeight, QImage::Format_RGB32);
    m_image.fill(Qt::black);
    m_window = window;
    m_nX = x;
    m_nY = y;
    m_nPictureWidth = pictureWidth;
    m_nPictureHeight = pictureHeight;
    m_nViewWidth = viewWidth;
    m_nViewHeight = viewHeight;
    m_bFlip = flip;
    m_bReady = true;
    m_overlay.Init(kCaptionX, kCaptionY, pictureWidth, pictureHeight, kCaptionFontScale,
                   kCaptionText, kCaptionOutline, kCaptionKey);
    return 0;
}

void CDDrawRenderer::CopyIntoSurface(const uint8_t* picture) {
    const int rowBytes = m_nPictureWidth * 2;
    if (picture == nullptr) {
        std::fill(m_surface.begin(), m_surface.end(), uint8_t{0});
        return;
    }
    if (m_bDeinterlace && m_nPictureHeight > kDeinterlaceMinHeight) {
        const uint8_t* source = picture;
        if (m_bFlip) {
            m_flipped.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(m_nPictureHeight));
            CopyYuy2(picture, m_nPictureWidth, m_nPictureHeight, m_flipped.data(), rowBytes, true);
            source = m_flipped.data();
        }
        DeinterlaceYuy2(source, rowBytes, m_nPictureHeight, m_surface.data(), m_nPitch);
        return;
    }
    CopyYuy2(picture, m_nPictureWidth, m_nPictureHeight, m_surface.data(), m_nPitch, m_bFlip);
}

void CDDrawRenderer::Draw(const uint8_t* picture, const QString& caption, int /*unused*/) {
    QPointer<QObject> window;
    {
        std::lock_guard lock(m_lock);
        if (!m_bReady) {
            return;
        }
        CopyIntoSurface(picture);
        if (m_bCaptionShown) {
            const bool large =
                m_nPictureWidth > kLargeCaptionWidth && m_nPictureWidth > m_nViewWidth;
            m_overlay.SetText(large, caption);
            m_overlay.Blend(m_surface.data(), m_nPitch, m_nPictureWidth, m_nPictureHeight);
        }
        Yuy2ToRgb32(m_surface.data(), m_nPitch, m_nPictureWidth, m_nPictureHeight,
                    reinterpret_cast<uint32_t*>(m_image.bits()),
                    static_cast<int>(m_image.bytesPerLine() / 4));
        window = m_window;
    }
    if (window != nullptr) {
        QMetaObject::invokeMethod(window, "update", Qt::QueuedConnection);
    }
}

void CDDrawRenderer::SetViewSize(int width, int height) {
    std::lock_guard lock(m_lock);
    m_nViewWidth = width;
    m_nViewHeight = height;
}

void CDDrawRenderer::SetDestinationInset(int inset) {
    std::lock_guard lock(m_lock);
    m_nDestInset = inset;
}

void CDDrawRenderer::SetFlip(bool flip) {
    m_bFlip = flip;
}

void CDDrawRenderer::Release() {
    std::lock_guard lock(m_lock);
    ReleaseLocked();
}

void CDDrawRenderer::ReleaseLocked() {
    m_bReady = false;
    m_bDeinterlace = false;
    m_surface.clear();
    m_surface.shrink_to_fit();
    m_flipped.clear();
    m_flipped.shrink_to_fit();
    m_image = QImage();
    m_window = nullptr;
    m_nPitch = 0;
}

void CDDrawRenderer::Paint(QPainter& painter) const {
    std::lock_guard lock(m_lock);
    if (!m_bReady || m_image.isNull()) {
        return;
    }
    ViewRect d = DestinationRect(m_nViewWidth, m_nViewHeight);
    d.right = m_nViewWidth - m_nDestInset;
    d.bottom = m_nViewHeight - m_nDestInset;
    if (d.right <= d.left || d.bottom <= d.top) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(d.left, d.top, d.right - d.left, d.bottom - d.top), m_image);
    painter.restore();
}

ViewRect CDDrawRenderer::Destination() const {
    std::lock_guard lock(m_lock);
    ViewRect d = DestinationRect(m_nViewWidth, m_nViewHeight);
    d.right = m_nViewWidth - m_nDestInset;
    d.bottom = m_nViewHeight - m_nDestInset;
    return d;
}

QImage CDDrawRenderer::PresentedImage() const {
    std::lock_guard lock(m_lock);
    return m_image.copy();
}

std::vector<uint8_t> CDDrawRenderer::SurfaceCopy(int* pitch) const {
    std::lock_guard lock(m_lock);
    if (pitch != nullptr) {
        *pitch = m_nPitch;
    }
    return m_surface;
}

}  // namespace livewnd
