// Two-pass layout of tooltip mark-up: the measure pass fills the line table
// and gives the text size; the draw pass places every run, rule and picture
// from that table. Both passes must see the same items and font.
#pragma once

#include "uictrl/markup/TipMetrics.h"
#include "uictrl/markup/TipTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tipmarkup {

struct TipLine {
    int width = 0;
    int height = 0;
    bool operator==(const TipLine&) const = default;
};

class TipLayout {
public:
    static constexpr int kColorCount = 21;
    static constexpr int kTextColor = 17;
    static constexpr int kBackColor = 18;
    // Outside text reaches the mark-up, so counts and widths are bounded:
    // no tag can make the layout loop for long or overflow a coordinate.
    static constexpr std::uint32_t kMaxCount = 100;
    static constexpr std::uint32_t kMaxRuleWidth = 4096;
    static constexpr std::uint32_t kMaxPercent = 100;
    static constexpr std::uint32_t kMaxPictureSize = 1024;
    static constexpr std::int64_t kMaxCoord = 1 << 20;

    using ColorTable = std::array<Colorref, kColorCount>;

    void SetItems(TipItems items) {
        m_items = std::move(items);
        m_lines.clear();
    }
    const TipItems& Items() const { return m_items; }
    void SetFont(const TipFont& font) { m_font = font; }
    const TipFont& Font() const { return m_font; }
    void SetColors(const ColorTable& colors) { m_colors = colors; }

    // Lays the text out from (0, 0); returns the widest line and the total
    // height, and leaves the line table behind for Draw.
    TipSize Measure(const ITipMetrics& metrics);
    // Draws into the area, using the table of the last Measure.
    void Draw(const ITipMetrics& metrics, ITipPainter& painter, const TipRect& area) const;

    const std::vector<TipLine>& Lines() const { return m_lines; }

    // Windows' MulDiv for the values used here: a * b / c rounded, 0 for c 0.
    static std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c);

private:
    struct Pass;
    void Walk(Pass& pass) const;

    TipItems m_items;
    TipFont m_font;
    ColorTable m_colors{};
    std::vector<TipLine> m_lines;
};

}  // namespace tipmarkup
