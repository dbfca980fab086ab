// Presenter of a tile's decoded YUY2 pictures. It keeps an off-screen YUY2
// surface of the picture size: each draw copies the picture into it (flipped
// and deinterlaced on request), blends the caption in, and turns the surface
// into the RGB image that the tile window paints inside its one-pixel border.
#pragma once

#include "livewnd/picture/CCaptionOverlay.h"
#include "livewnd/picture/Yuy2Picture.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class QPainter;

namespace livewnd {

class CDDrawRenderer {
public:
    CDDrawRenderer() = default;
    virtual ~CDDrawRenderer();
    CDDrawRenderer(const CDDrawRenderer&) = delete;
    CDDrawRenderer& operator=(const CDDrawRenderer&) = delete;

    // Caption colours (COLORREF) and placement the tile's pictures use.
    static constexpr uint32_t kCaptionText = 0xFFFF00;
    static constexpr uint32_t kCaptionOutline = 0x0A000A;
    static constexpr uint32_t kCaptionKey = 0xFF00FF;
    static constexpr int kCaptionX = 5;
    static constexpr int kCaptionY = 3;
    static constexpr int kCaptionFontScale = 18;

    // 0 when the surface was made, -1 on failure (then nothing is shown until
    // the next successful Init). `window` is asked to repaint after each draw.
    int Init(QObject* window, int x, int y, int pictureWidth, int pictureHeight, int viewWidth,
             int viewHeight, bool flip);

    // Shows one picture (pictureWidth x pictureHeight YUY2, rows packed); a
    // null picture clears the surface to zero bytes.
    void Draw(const uint8_t* picture, const QString& caption, int unused = -1);

    void SetViewSize(int width, int height);
    void SetFlip(bool flip);
    bool GetFlip() const { return m_bFlip.load(); }
    void SetPlaceIndex(int place) { m_nPlaceIndex = place; }
    int PlaceIndex() const { return m_nPlaceIndex; }

    // Options for a presenter without the tile's extras (the player's):
    // no caption blended in, and the picture drawn to (1, 1) - (width - inset,
    // height - inset) instead of the tile's inset of 2.
    void SetCaptionShown(bool shown) { m_bCaptionShown = shown; }
    void SetDestinationInset(int inset);
    void Release();
    bool IsReady() const { return m_bReady.load(); }

    // Draws the newest picture into the destination rectangle, scaled with
    // nearest-neighbour sampling.
    void Paint(QPainter& painter) const;

    // The destination rectangle for the current view size.
    ViewRect Destination() const;
    // A copy of the presented picture (picture size), for tests and snapshots.
    QImage PresentedImage() const;
    // A copy of the surface and its pitch, for tests.
    std::vector<uint8_t> SurfaceCopy(int* pitch) const;
    int PictureWidth() const { return m_nPictureWidth; }
    int PictureHeight() const { return m_nPictureHeight; }

    // Set by the tile from its deinterlace setting after Init.
    std::atomic<bool> m_bDeinterlace{false};

    // Test hook: the next Init fails as a surface that cannot be made would.
    void FailNextInit() { m_bFailNextInit = true; }

private:
    void ReleaseLocked();
    void CopyIntoSurface(const uint8_t* picture);

    mutable std::recursive_mutex m_lock;
    CCaptionOverlay m_overlay;
    QPointer<QObject> m_window;
    std::vector<uint8_t> m_surface;
    std::vector<uint8_t> m_flipped;
    int m_nPitch = 0;
    QImage m_image;
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
    int m_nPictureWidth = 0;
    int m_nPictureHeight = 0;
    int m_nX = 0;
    int m_nY = 0;
    int m_nPlaceIndex = 0;
    std::atomic<bool> m_bFlip{false};
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bCaptionShown{true};
    int m_nDestInset = 2;
    bool m_bFailNextInit = false;
};

}  // namespace livewnd
