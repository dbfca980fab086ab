/*
 * Turns YUY2 pictures into an RGB32 image of the view's destination size and paints that image on
 * request. A draw refreshes the caption bitmap, works out which rows the view shows, brings
 * changed rows up to date, blends the caption, converts the marked rows and then asks the window
 * to repaint. Painting reads just the finished image, so it needs neither the picture nor the
 * surface. Init has to succeed before a draw has any effect. The row flags link the steps: copying
 * sets them, conversion uses and clears them, and m_lock guards them against drawing and painting
 * on different threads.
 */
#include "livewnd/picture/CDDrawRenderer.h"

#include "platform/repaint_batch.h"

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

// Black in YUY2: no light, no colour. Zero bytes would be a deep green.
void FillBlack(std::vector<uint8_t>& surface) {
    // YUY2 alternates a brightness byte with a colour byte, and 0x80 is the neutral colour value.
    for (size_t i = 0; i + 1 < surface.size(); i += 2) {
        surface[i] = 0x00;
        surface[i + 1] = 0x80;
    }
}

// A real surface has its own pitch; keep ours longer than the row so that
// code which confuses the two shows up in tests.
int SurfacePitch(int width) {
    // Two bytes a pixel plus 64 spare: a 704-pixel row holds 1408 bytes and has a pitch of 1472.
    return width * 2 + 64;
}

}  // namespace

CDDrawRenderer::~CDDrawRenderer() {
    Release();
}

// An earlier surface is released before the new size is checked, so a refused size leaves the
// renderer not ready instead of showing the old picture.
int CDDrawRenderer::Init(QObject* window, int x, int y, int pictureWidth, int pictureHeight,
                         int viewWidth, int viewHeight, bool flip) {
    std::lock_guard lock(m_lock);
    if (m_bReady) {
        ReleaseLocked();
    }
    // The width must be even because two neighbouring YUY2 pixels share one pair of colour bytes.
    const bool sizeOk = pictureWidth > 0 && pictureHeight > 0 && pictureWidth % 2 == 0 &&
                        pictureWidth <= kMaxPictureWidth && pictureHeight <= kMaxPictureHeight;
    if (m_bFailNextInit || !sizeOk) {
        m_bFailNextInit = false;
        return -1;
    }
    m_nPitch = SurfacePitch(pictureWidth);
    m_surface.assign(static_cast<size_t>(m_nPitch) * static_cast<size_t>(pictureHeight), 0);
    FillBlack(m_surface);
    m_dirtyRows.assign(static_cast<size_t>(pictureHeight), 1);
    // Forces UpdateShownRows to work the flags out again: the destination height may be unchanged
    // while the number of picture rows is not.
    m_shownRows.clear();
    m_nShownFor = -1;
    m_pPlainPicture = nullptr;
    m_image = QImage();
    m_window = window;
    m_nX = x;
    m_nY = y;
    m_nPictureWidth = pictureWidth;
    m_nPictureHeight = pictureHeight;
    m_nViewWidth = viewWidth;
    m_nViewHeight = viewHeight;
    m_bFlip = flip;
    m_bAllDirty = true;
    m_bReady = true;
    m_overlay.Init(kCaptionX, kCaptionY, pictureWidth, pictureHeight, kCaptionFontScale,
                   kCaptionText, kCaptionOutline, kCaptionKey);
    return 0;
}

// Relies on m_shownRows, m_pPlainPicture and the caption range already being set for this picture.
// Row flags are indexed by surface row, which under a flip is not the picture row.
void CDDrawRenderer::CopyIntoSurface(const uint8_t* picture, uint64_t bands, bool flip,
                                     bool deinterlace) {
    const int rowBytes = m_nPictureWidth * 2;
    const int rows = m_nPictureHeight;
    if (picture == nullptr) {
        FillBlack(m_surface);
        std::fill(m_dirtyRows.begin(), m_dirtyRows.end(), uint8_t{1});
        // The next picture has nothing to differ from.
        m_bAllDirty = true;
        return;
    }
    // Flips into a packed scratch picture first, then filters from there into the surface. Bands
    // and shown rows are ignored, so every row is marked.
    if (deinterlace && flip) {
        // Rare enough to be done whole.
        m_flipped.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(rows));
        CopyYuy2(picture, m_nPictureWidth, rows, m_flipped.data(), rowBytes, true);
        DeinterlaceYuy2(m_flipped.data(), rowBytes, rows, m_surface.data(), m_nPitch);
        std::fill(m_dirtyRows.begin(), m_dirtyRows.end(), uint8_t{1});
        return;
    }
    for (int band = 0; band * 16 < rows; ++band) {
        // Bands from 64 on have no bit and are always copied; testing the number first also avoids
        // shifting a 64-bit value too far.
        if (band < 64 && ((bands >> band) & 1) == 0) {
            continue;
        }
        const int first = band * 16;
        // The last band may be short: with 360 rows, band 22 covers only rows 352 to 359.
        const int last = std::min(rows, first + 16);
        if (deinterlace) {
            // A row's filter reads the rows beside it; runs of shown rows are
            // filtered at once.
            const int from = std::max(0, first - 1);
            // Widens the band by one row each way, because an edge row's change alters its
            // neighbour's result. Band 2 holds rows 32 to 47, so rows 31 to 48 are filtered again.
            const int to = std::min(rows, last + 1);
            for (int r = from; r < to;) {
                if (!m_shownRows[static_cast<size_t>(r)]) {
                    ++r;
                    continue;
                }
                int end = r + 1;
                while (end < to && m_shownRows[static_cast<size_t>(end)]) {
                    ++end;
                }
                DeinterlaceYuy2Rows(picture, rowBytes, rows, m_surface.data(), m_nPitch, r, end);
                std::fill(m_dirtyRows.begin() + r, m_dirtyRows.begin() + end, uint8_t{1});
                r = end;
            }
            continue;
        }
        for (int r = first; r < last; ++r) {
            // Under a flip with 288 rows, band 0 lands on surface rows 287 down to 272.
            const int to = flip ? rows - 1 - r : r;
            if (!m_shownRows[static_cast<size_t>(to)]) {
                continue;
            }
            // A plain row is marked without being copied, since the conversion reads it from the
            // picture itself.
            if (!ShownFromPicture(to)) {
                std::memcpy(m_surface.data() + static_cast<ptrdiff_t>(to) * m_nPitch,
                            picture + static_cast<ptrdiff_t>(r) * rowBytes,
                            static_cast<size_t>(rowBytes));
            }
            m_dirtyRows[static_cast<size_t>(to)] = 1;
        }
    }
}

void CDDrawRenderer::UpdateShownRows() {
    const ViewRect d = DestinationLocked();
    const int h = d.bottom - d.top;
    const int rows = m_nPictureHeight;
    if (h == m_nShownFor && m_shownRows.size() == static_cast<size_t>(rows)) {
        return;
    }
    m_nShownFor = h;
    // Near the picture's own height nearly every row shows: the surface is
    // kept whole. Well below it (a D1 picture in a quarter tile) about half
    // the rows are left out.
    if (4 * h >= 3 * rows) {
        // For 576 rows this applies from a destination height of 432 upward.
        m_shownRows.assign(static_cast<size_t>(rows), 1);
        return;
    }
    m_shownRows.assign(static_cast<size_t>(rows), 0);
    for (int y = 0; y < h; ++y) {
        // Must use the same mapping as ConvertDirtyRows, or the conversion would read rows that
        // were never brought up to date.
        m_shownRows[static_cast<size_t>(NearestSource(y, h, rows))] = 1;
    }
}

bool CDDrawRenderer::ShownFromPicture(int row) const {
    // Caption rows go through the surface because blending must not write into the caller's
    // picture. The range excludes its end, so 0, 0 leaves every row plain.
    return m_pPlainPicture != nullptr && (row < m_nCaptionFirst || row >= m_nCaptionLast);
}

const uint8_t* CDDrawRenderer::SourceRow(int row) const {
    if (ShownFromPicture(row)) {
        return m_pPlainPicture + static_cast<ptrdiff_t>(row) * m_nPictureWidth * 2;
    }
    return m_surface.data() + static_cast<ptrdiff_t>(row) * m_nPitch;
}

std::vector<uint8_t> CDDrawRenderer::WholeSurfaceLocked() const {
    std::vector<uint8_t> surface = m_surface;
    for (int r = 0; r < m_nPictureHeight && m_pPlainPicture != nullptr; ++r) {
        if (ShownFromPicture(r)) {
            std::memcpy(surface.data() + static_cast<ptrdiff_t>(r) * m_nPitch, SourceRow(r),
                        static_cast<size_t>(m_nPictureWidth) * 2);
        }
    }
    return surface;
}

// Only the left and top of DestinationRect are kept. Right and bottom are exclusive: a view 352
// wide with an inset of 2 ends at 350. A tiny view can give an empty rectangle, which callers
// check for.
ViewRect CDDrawRenderer::DestinationLocked() const {
    ViewRect d = DestinationRect(m_nViewWidth, m_nViewHeight);
    d.right = m_nViewWidth - m_nDestInset;
    d.bottom = m_nViewHeight - m_nDestInset;
    return d;
}

void CDDrawRenderer::ConvertDirtyRows() {
    const ViewRect d = DestinationLocked();
    const int w = d.right - d.left;
    const int h = d.bottom - d.top;
    // The row flags stay set here, so nothing marked is lost while the view has no room.
    if (w <= 0 || h <= 0) {
        return;
    }
    if (m_image.width() != w || m_image.height() != h ||
        m_columns.size() != static_cast<size_t>(w)) {
        // A new QImage has undefined contents, so every row must be converted once. Release
        // empties both the image and the column map, which brings a new picture width through here
        // even if the view kept its size.
        m_image = QImage(w, h, QImage::Format_RGB32);
        std::fill(m_dirtyRows.begin(), m_dirtyRows.end(), uint8_t{1});
        m_columns.resize(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) {
            m_columns[static_cast<size_t>(x)] = NearestSource(x, w, m_nPictureWidth);
        }
        m_runs.clear();
        if (Yuy2ScaledByRuns(m_nPictureWidth, w)) {
            m_runs = FindColumnRuns(m_columns.data(), w);
        }
    }
    auto* bits = reinterpret_cast<uint32_t*>(m_image.bits());
    const int stride = static_cast<int>(m_image.bytesPerLine() / 4);
    // No source row is -1, so the first image row never tries to copy the one above it.
    int lastSource = -1;
    for (int y = 0; y < h; ++y) {
        const int sy = NearestSource(y, h, m_nPictureHeight);
        if (!m_dirtyRows[static_cast<size_t>(sy)]) {
            continue;
        }
        uint32_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
        if (sy == lastSource) {
            // A view taller than the picture shows a row twice.
            std::memcpy(row, row - stride, static_cast<size_t>(w) * 4);
            continue;
        }
        const uint8_t* source = SourceRow(sy);
        if (m_runs.empty()) {
            Yuy2RowToRgb32Scaled(source, m_nPictureWidth, row, w, m_columns.data());
        } else {
            Yuy2RowToRgb32Runs(source, m_runs, row, w);
        }
        lastSource = sy;
    }
    // Marks on rows the view skips are dropped too; a change of view size redoes everything
    // anyway.
    std::fill(m_dirtyRows.begin(), m_dirtyRows.end(), uint8_t{0});
}

void CDDrawRenderer::Draw(const uint8_t* picture, const QString& caption, int /*unused*/) {
    DrawBands(picture, caption, ~uint64_t{0});
}

void CDDrawRenderer::DrawBands(const uint8_t* picture, const QString& caption, uint64_t bands) {
    // Taken under the lock and used after it is released, so the repaint request does not run with
    // m_lock held.
    QPointer<QObject> window;
    {
        std::lock_guard lock(m_lock);
        if (!m_bReady) {
            return;
        }
        // A 704-wide picture in a 350-wide view gets the large caption; a 352-wide picture never
        // does.
        const bool large = m_nPictureWidth > kLargeCaptionWidth && m_nPictureWidth > m_nViewWidth;
        if (m_bCaptionShown && m_overlay.SetText(large, caption)) {
            // The old caption's pixels must go too.
            m_bAllDirty = true;
        }
        // The public setting can change without the lock, so the draw compares it with its own
        // copy and then works from that copy.
        if (m_bDeinterlace != m_bDeinterlaced) {
            m_bDeinterlaced = m_bDeinterlace;
            m_bAllDirty = true;
        }
        if (m_bAllDirty) {
            bands = ~uint64_t{0};
            // Cleared before CopyIntoSurface, which sets it again for a null picture; clearing it
            // afterwards would lose that request.
            m_bAllDirty = false;
        }
        UpdateShownRows();
        int first = 0;
        int last = 0;
        if (m_bCaptionShown) {
            m_overlay.BlendRows(m_nPictureWidth, m_nPictureHeight, &first, &last);
        }
        // Rows that are neither flipped, deinterlaced nor under the caption
        // are converted straight from the picture: the surface is not needed
        // for them.
        const bool flip = m_bFlip;
        // A 576-row picture is filtered when the setting is on, a 288-row one is not.
        const bool deinterlace = m_bDeinterlaced && m_nPictureHeight > kDeinterlaceMinHeight;
        // This pointer and the caption range must be set before copying, as ShownFromPicture
        // decides from them which rows skip the surface.
        m_pPlainPicture = picture != nullptr && !flip && !deinterlace ? picture : nullptr;
        m_nCaptionFirst = first;
        m_nCaptionLast = last;
        CopyIntoSurface(picture, bands, flip, deinterlace);
        // Caption rows that were copied again get the caption again; blending
        // rows that still hold it writes the same bytes.
        bool captionCopied = false;
        for (int r = first; r < last && !captionCopied; ++r) {
            captionCopied = m_dirtyRows[static_cast<size_t>(r)] != 0;
        }
        if (captionCopied) {
            m_overlay.Blend(m_surface.data(), m_nPitch, m_nPictureWidth, m_nPictureHeight,
                            m_shownRows.data());
            std::fill(m_dirtyRows.begin() + first, m_dirtyRows.begin() + last, uint8_t{1});
        }
        // Plain rows are read from the caller's buffer here, so the image is complete before the
        // draw returns.
        ConvertDirtyRows();
        window = m_window;
    }
    platform::RepaintBatch::Update(window);
}

void CDDrawRenderer::SetViewSize(int width, int height) {
    std::lock_guard lock(m_lock);
    m_nViewWidth = width;
    m_nViewHeight = height;
    // The image is rebuilt at the next draw; until then Paint stretches the old one.
    m_bAllDirty = true;
}

void CDDrawRenderer::SetDestinationInset(int inset) {
    std::lock_guard lock(m_lock);
    m_nDestInset = inset;
    m_bAllDirty = true;
}

void CDDrawRenderer::SetFlip(bool flip) {
    std::lock_guard lock(m_lock);
    // The exchange returns the previous value, so setting the same flip again costs no full
    // redraw.
    if (m_bFlip.exchange(flip) != flip) {
        m_bAllDirty = true;
    }
}

void CDDrawRenderer::Release() {
    std::lock_guard lock(m_lock);
    ReleaseLocked();
}

// The caller holds m_lock. The destination inset and the caption switch survive a release.
void CDDrawRenderer::ReleaseLocked() {
    m_bReady = false;
    m_pPlainPicture = nullptr;
    // Init on a ready renderer passes through here, so the deinterlace setting has to be applied
    // again after it.
    m_bDeinterlace = false;
    m_surface.clear();
    // Clearing a vector keeps its memory; this asks for it to be given back.
    m_surface.shrink_to_fit();
    m_flipped.clear();
    m_flipped.shrink_to_fit();
    m_image = QImage();
    m_columns.clear();
    m_runs.clear();
    m_dirtyRows.clear();
    m_shownRows.clear();
    m_nShownFor = -1;
    m_bAllDirty = true;
    m_window = nullptr;
    m_nPitch = 0;
}

void CDDrawRenderer::Paint(QPainter& painter) const {
    std::lock_guard lock(m_lock);
    const ViewRect d = DestinationLocked();
    if (d.right <= d.left || d.bottom <= d.top) {
        return;
    }
    if (!m_bReady || m_image.isNull()) {
        // Nothing drawn yet: black, never what was on screen before.
        painter.fillRect(QRect(d.left, d.top, d.right - d.left, d.bottom - d.top), Qt::black);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect target(d.left, d.top, d.right - d.left, d.bottom - d.top);
    if (m_image.size() == target.size()) {
        painter.drawImage(target.topLeft(), m_image);
    } else {
        // The view changed size since the last picture.
        painter.drawImage(target, m_image);
    }
    painter.restore();
}

ViewRect CDDrawRenderer::Destination() const {
    std::lock_guard lock(m_lock);
    return DestinationLocked();
}

QImage CDDrawRenderer::PresentedImage() const {
    std::lock_guard lock(m_lock);
    if (!m_bReady) {
        return QImage();
    }
    // Built at picture size from the surface, independent of the view-sized image that Paint uses.
    const std::vector<uint8_t> surface = WholeSurfaceLocked();
    QImage image(m_nPictureWidth, m_nPictureHeight, QImage::Format_RGB32);
    Yuy2ToRgb32(surface.data(), m_nPitch, m_nPictureWidth, m_nPictureHeight,
                reinterpret_cast<uint32_t*>(image.bits()),
                static_cast<int>(image.bytesPerLine() / 4));
    return image;
}

std::vector<uint8_t> CDDrawRenderer::SurfaceCopy(int* pitch) const {
    std::lock_guard lock(m_lock);
    if (pitch != nullptr) {
        *pitch = m_nPitch;
    }
    // After a release this is an empty vector, with a pitch of 0.
    return WholeSurfaceLocked();
}

}  // namespace livewnd
