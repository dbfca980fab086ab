// The tile's caption (camera name) drawn into the YUY2 surface of the
// renderer: the text is rendered once into a small keyed bitmap whenever it
// changes, and that bitmap is blended into every frame.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace livewnd {

// Font of the caption for a language id (1041 Japanese, 1042 Korean, others).
struct CaptionFont {
    QString face;
    int charset;
};
CaptionFont CaptionFontFor(int languageId);

// The language id of the running system's locale, in the numbering above.
int SystemLanguageId();

class CCaptionOverlay {
public:
    CCaptionOverlay() = default;
    virtual ~CCaptionOverlay();
    CCaptionOverlay(const CCaptionOverlay&) = delete;
    CCaptionOverlay& operator=(const CCaptionOverlay&) = delete;

    // Colours are COLORREF values (0x00BBGGRR).
    void Init(int x, int y, int pictureWidth, int pictureHeight, int fontScale, uint32_t text,
              uint32_t outline, uint32_t key, int languageId = SystemLanguageId());

    // Renders the bitmap when the text or the size flag changed, or nothing
    // was drawn yet. Returns true when it rendered.
    bool SetText(bool sizeFlag, const QString& text);

    // Blends the caption into a YUY2 surface of the given size. The bytes the
    // blend writes are worked out once per text and surface size and then
    // only stored, since the caption changes far less often than the picture.
    // With `rows` (one flag per surface row) only the rows flagged are
    // written.
    void Blend(uint8_t* surface, int pitch, int surfaceWidth, int surfaceHeight,
               const uint8_t* rows = nullptr) const;
    // Surface rows the blend writes: first and one past the last (0, 0: none).
    void BlendRows(int surfaceWidth, int surfaceHeight, int* first, int* last) const;

    void Free();

    int BitmapWidth() const { return m_nBitmapWidth; }
    int BitmapHeight() const { return m_nBitmapHeight; }
    int FontHeight() const { return m_nFontHeight; }
    const QString& FontFace() const { return m_strFace; }
    // The rendered bitmap: blue-green-red, bottom row first.
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    int RenderCount() const { return m_nRenders; }

private:
    bool m_bDrawn = false;
    QString m_strText;
    QString m_strFace;
    int m_nX = 0;
    int m_nY = 0;
    int m_nBitmapWidth = 0;
    int m_nBitmapHeight = 0;
    int m_nFontHeight = 0;
    std::vector<uint8_t> m_pixels;
    uint32_t m_crText = 0;
    uint32_t m_crOutline = 0;
    uint32_t m_crKey = 0;
    bool m_bSizeFlag = false;
    int m_nRenders = 0;

    // The blend's writes for one surface size, made from the bitmap on first use.
    struct Write {
        uint16_t row;
        uint16_t offset;  // byte in the row
        uint8_t value;
    };
    void PrepareWrites(int surfaceWidth, int surfaceHeight) const;
    mutable std::vector<Write> m_writes;
    mutable int m_nWritesWidth = -1;
    mutable int m_nWritesHeight = -1;
    mutable int m_nWritesRender = -1;
};

}  // namespace livewnd
