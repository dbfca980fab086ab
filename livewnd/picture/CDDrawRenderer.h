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
    // null picture clears the surface to black.
    void Draw(const uint8_t* picture, const QString& caption, int unused = -1);
    // Draw for a picture that differs from the one drawn last only in the
    // 16-row bands set in `bands` (bit 0 the top band): the surface and the
    // screen image are redone there only.
    void DrawBands(const uint8_t* picture, const QString& caption, uint64_t bands);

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
    // nearest-neighbour sampling; black until a picture has been drawn.
    void Paint(QPainter& painter) const;

    // The destination rectangle for the current view size.
    ViewRect Destination() const;
    // A copy of the presented picture (picture size), for tests. Rows that
    // a view well below the picture's height skips are not kept up to date.
    // Rows shown straight from the picture are read from it: the last
    // picture drawn must still be there, unchanged.
    QImage PresentedImage() const;
    // A copy of the surface and its pitch, for tests (rows as above).
    std::vector<uint8_t> SurfaceCopy(int* pitch) const;
    int PictureWidth() const { return m_nPictureWidth; }
    int PictureHeight() const { return m_nPictureHeight; }

    // Set by the tile from its deinterlace setting after Init.
    std::atomic<bool> m_bDeinterlace{false};

    // Test hook: the next Init fails as a surface that cannot be made would.
    void FailNextInit() { m_bFailNextInit = true; }

private:
    void ReleaseLocked();
    ViewRect DestinationLocked() const;
    // Brings the surface rows of the changed source rows that the view
    // shows up to date and marks them in m_dirtyRows (rows shown straight
    // from the picture are only marked).
    void CopyIntoSurface(const uint8_t* picture, uint64_t bands, bool flip, bool deinterlace);
    // The surface rows the destination rectangle shows, for its height.
    void UpdateShownRows();
    // Converts the marked surface rows into the screen image, which has the
    // size of the destination rectangle.
    void ConvertDirtyRows();
    // Whether picture row `row` is shown straight from the picture drawn
    // (nothing is done to it), and where the conversion reads it.
    bool ShownFromPicture(int row) const;
    const uint8_t* SourceRow(int row) const;
    // The surface with the rows shown from the picture filled in (tests).
    std::vector<uint8_t> WholeSurfaceLocked() const;

    mutable std::recursive_mutex m_lock;
    CCaptionOverlay m_overlay;
    QPointer<QObject> m_window;
    // The surface holds the rows something is done to (flip, deinterlace,
    // caption); the others are converted straight from the picture being
    // drawn, m_pPlainPicture (null when every row goes through the surface).
    std::vector<uint8_t> m_surface;
    const uint8_t* m_pPlainPicture = nullptr;
    int m_nCaptionFirst = 0;  // picture rows the caption is blended into
    int m_nCaptionLast = 0;
    std::vector<uint8_t> m_flipped;
    int m_nPitch = 0;
    // The picture as painted: RGB32 at the destination rectangle's size, so
    // painting copies it unscaled and only tiles that are drawn pay for it.
    QImage m_image;
    std::vector<uint8_t> m_dirtyRows;  // surface rows changed since the last conversion
    std::vector<int> m_columns;        // source column of each image column
    std::vector<ColumnRun> m_runs;     // their runs, for a view a little narrower
    // Surface rows some image row shows. A view well below the picture's
    // height skips rows; the surface keeps those as they were, since nothing
    // shows them (a size change redoes the whole surface).
    std::vector<uint8_t> m_shownRows;
    int m_nShownFor = -1;          // the destination height m_shownRows is for
    bool m_bAllDirty = true;       // everything is redone at the next draw
    bool m_bDeinterlaced = false;  // the deinterlace setting the surface was made with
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
