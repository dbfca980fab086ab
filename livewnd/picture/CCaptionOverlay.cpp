/*
 * Draws a caption once into a bitmap and then lays it over many video frames cheaply. Init fixes
 * the place, size and colours, SetText renders the text, and Blend writes the result into a YUY2
 * surface. Between them sits a cached list of the exact bytes the caption changes, rebuilt when
 * the text has been rendered again or the surface size differs. Const methods fill that cache too,
 * so calls on one object from several threads need a lock outside.
 */
#include "livewnd/picture/CCaptionOverlay.h"

#include "livewnd/picture/Yuy2Picture.h"
#include "platform/colorref.h"

#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <array>

namespace livewnd {

namespace {

constexpr int kLangJapanese = 1041;
constexpr int kLangKorean = 1042;

// The system's caption faces are not installed here; map them once to the
// installed families that cover the same scripts.
void MapCaptionFaces() {
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("굴림"), QStringLiteral("NanumGothic"));
        QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), QStringLiteral("NanumGothic"));
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
        return true;
    }();
    (void)done;
}

// Outline first at the eight neighbours of (1, 2), then the text itself.
constexpr std::array<std::array<int, 2>, 8> kOutline = {
    {{0, 3}, {0, 2}, {0, 1}, {1, 3}, {1, 1}, {2, 3}, {2, 2}, {2, 1}}};

}  // namespace

CaptionFont CaptionFontFor(int languageId) {
    switch (languageId) {
        case kLangJapanese:
            return {QStringLiteral("MS UI Gothic"), 128};
        case kLangKorean:
            return {QStringLiteral("굴림"), 129};
        default:
            return {QStringLiteral("Verdana"), 1};
    }
}

int SystemLanguageId() {
    // Languages without a caption face of their own return 0x0409, which CaptionFontFor answers
    // with its default face.
    switch (QLocale::system().language()) {
        case QLocale::Japanese:
            return kLangJapanese;
        case QLocale::Korean:
            return kLangKorean;
        default:
            return 0x0409;
    }
}

CCaptionOverlay::~CCaptionOverlay() {
    Free();
}

void CCaptionOverlay::Init(int x, int y, int pictureWidth, int pictureHeight, int fontScale,
                           uint32_t text, uint32_t outline, uint32_t key, int languageId) {
    // Dropping the old state first makes the next SetText render even if the text is the same, and
    // makes the write list stale, since place and key colour are not part of its check.
    Free();
    const CaptionSize size = CaptionGeometry(pictureWidth, pictureHeight, fontScale);
    m_nX = x;
    m_nY = y;
    // A negative size would become a huge count in the assign below, so it is cut to 0.
    m_nBitmapWidth = std::max(0, size.bitmapWidth);
    m_nBitmapHeight = std::max(0, size.bitmapHeight);
    m_nFontHeight = size.fontHeight;
    m_crText = text;
    m_crOutline = outline;
    m_crKey = key;
    m_strFace = CaptionFontFor(languageId).face;
    m_pixels.assign(static_cast<size_t>(m_nBitmapWidth) * static_cast<size_t>(m_nBitmapHeight) * 3,
                    0);
}

bool CCaptionOverlay::SetText(bool sizeFlag, const QString& text) {
    // Returns true only when the bitmap was really redrawn, so it may be called with unchanged
    // text for every frame. A change of the flag alone also forces a redraw.
    if (m_bDrawn && text == m_strText && sizeFlag == m_bSizeFlag) {
        return false;
    }
    m_strText = text;
    m_bSizeFlag = sizeFlag;
    // A bitmap without area still counts as drawn, which lets the check above stop repeated calls.
    if (m_nBitmapWidth <= 0 || m_nBitmapHeight <= 0) {
        m_bDrawn = true;
        return false;
    }
    MapCaptionFaces();
    QImage image(m_nBitmapWidth, m_nBitmapHeight, QImage::Format_RGB888);
    // Everything the text does not cover keeps the key colour and stays transparent in the blend.
    image.fill(platform::ColorrefToQColor(m_crKey));
    if (!text.isEmpty()) {
        QPainter p(&image);
        QFont font(m_strFace);
        font.setPixelSize(std::max(1, m_nFontHeight));
        font.setWeight(QFont::DemiBold);
        font.setStyleHint(QFont::SansSerif);
        // Blending keys on one exact colour, so edges must not be smoothed
        // into it.
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        const auto draw = [&](int dx, int dy, uint32_t colour) {
            p.setPen(platform::ColorrefToQColor(colour));
            p.drawText(QRect(dx, dy, m_nBitmapWidth, m_nBitmapHeight),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        };
        // The outline copies surround the text by one pixel on each side; the text comes last so
        // that they do not cover it.
        for (const auto& o : kOutline) {
            draw(o[0], o[1], m_crOutline);
        }
        draw(1, 2, m_crText);
    }
    // Keep the bitmap as a bottom-up blue-green-red picture, the form the
    // blend reads.
    const size_t rowBytes = static_cast<size_t>(m_nBitmapWidth) * 3;
    for (int row = 0; row < m_nBitmapHeight; ++row) {
        // QImage may pad its rows, so each is fetched by number, while m_pixels has none. Image
        // row 0 goes to the last stored row, and red and blue change places.
        const uchar* s = image.constScanLine(row);
        uint8_t* d = m_pixels.data() + rowBytes * static_cast<size_t>(m_nBitmapHeight - 1 - row);
        for (int i = 0; i < m_nBitmapWidth; ++i) {
            d[3 * i] = s[3 * i + 2];
            d[3 * i + 1] = s[3 * i + 1];
            d[3 * i + 2] = s[3 * i];
        }
    }
    m_bDrawn = true;
    // This count tells PrepareWrites that its list belongs to an older rendering.
    ++m_nRenders;
    return true;
}

void CCaptionOverlay::PrepareWrites(int surfaceWidth, int surfaceHeight) const {
    if (m_nWritesRender == m_nRenders && m_nWritesWidth == surfaceWidth &&
        m_nWritesHeight == surfaceHeight) {
        return;
    }
    m_writes.clear();
    m_nWritesRender = m_nRenders;
    m_nWritesWidth = surfaceWidth;
    m_nWritesHeight = surfaceHeight;
    // Rows below the caption cannot change, so the trial surfaces end at its last row or at the
    // surface's, whichever comes first.
    const int rows = std::min(surfaceHeight, m_nY + m_nBitmapHeight);
    if (surfaceWidth <= 0 || rows <= 0 || m_nX < 0 || m_nY < 0) {
        return;
    }
    // The blend run on two surfaces of different fill: the bytes it writes
    // come out equal in both, all others keep their fill.
    const int pitch = surfaceWidth * 2;
    std::vector<uint8_t> a(static_cast<size_t>(pitch) * static_cast<size_t>(rows), 0x00);
    std::vector<uint8_t> b(a.size(), 0xFF);
    const CaptionBitmap bitmap{m_pixels.data(),
                               m_nBitmapWidth,
                               m_nBitmapHeight,
                               platform::ColorrefRed(m_crKey),
                               platform::ColorrefGreen(m_crKey),
                               platform::ColorrefBlue(m_crKey)};
    BlendCaption(bitmap, a.data(), pitch, surfaceWidth, rows, m_nX, m_nY);
    BlendCaption(bitmap, b.data(), pitch, surfaceWidth, rows, m_nX, m_nY);
    for (int r = m_nY; r < rows; ++r) {
        for (int i = 0; i < pitch; ++i) {
            const size_t at = static_cast<size_t>(r) * static_cast<size_t>(pitch) + i;
            // BlendCaption never reads the surface, so a byte it writes is the same in both, such
            // as 76 and 76, while an untouched one stays 0 and 255.
            if (a[at] == b[at]) {
                // Entries are added row by row from the top, an order BlendRows relies on. Sixteen
                // bits hold the byte offsets of surfaces up to 32768 pixels wide.
                m_writes.push_back({static_cast<uint16_t>(r), static_cast<uint16_t>(i), a[at]});
            }
        }
    }
}

void CCaptionOverlay::Blend(uint8_t* surface, int pitch, int surfaceWidth, int surfaceHeight,
                            const uint8_t* rows) const {
    if (!m_bDrawn || m_pixels.empty() || surface == nullptr) {
        return;
    }
    PrepareWrites(surfaceWidth, surfaceHeight);
    for (const Write& w : m_writes) {
        // rows holds one flag per surface row, and 0 leaves that row without its caption bytes;
        // null means that the whole caption is written. The list stores offsets within a row, so
        // any pitch of the real surface works.
        if (rows == nullptr || rows[w.row] != 0) {
            surface[static_cast<ptrdiff_t>(w.row) * pitch + w.offset] = w.value;
        }
    }
}

void CCaptionOverlay::BlendRows(int surfaceWidth, int surfaceHeight, int* first, int* last) const {
    *first = 0;
    *last = 0;
    if (!m_bDrawn || m_pixels.empty()) {
        return;
    }
    PrepareWrites(surfaceWidth, surfaceHeight);
    // The range is half-open and covers only rows that really receive bytes: writes in rows 6 to
    // 21 give 6 and 22. Without writes both stay 0.
    if (!m_writes.empty()) {
        *first = m_writes.front().row;
        *last = m_writes.back().row + 1;
    }
}

void CCaptionOverlay::Free() {
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_writes.clear();
    // No rendering has the number -1, so the next PrepareWrites must rebuild its list. m_nRenders
    // itself is not reset and goes on counting.
    m_nWritesRender = -1;
    m_bDrawn = false;
    m_strText.clear();
    m_nBitmapWidth = 0;
    m_nBitmapHeight = 0;
}

}  // namespace livewnd
