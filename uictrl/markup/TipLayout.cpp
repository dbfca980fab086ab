/*
 * Lays out a list of text runs and tags by walking it twice with the same code. The measure walk
 * advances a pen, collects each line's width and height in m_lines and returns the overall size.
 * The draw walk repeats the same steps, but takes line sizes from that table, because alignment
 * and vertical placement depend on what comes later in the line. Measure therefore has to run
 * before Draw, and again after the items or the font change. Positions are computed in 64 bits and
 * clamped before they are narrowed to int.
 */
#include "uictrl/markup/TipLayout.h"

#include <algorithm>

namespace tipmarkup {

namespace {

enum class Align { Left, Center, Right };

std::int64_t Clamp(std::int64_t v) {
    return std::clamp<std::int64_t>(v, -TipLayout::kMaxCoord, TipLayout::kMaxCoord);
}

// A missing value and an explicit 0 both count as 1; 5000 is cut to 100.
std::uint32_t Count(const TipItem& item) {
    const std::uint32_t n = item.hasValue ? item.value : 1;
    return std::clamp<std::uint32_t>(n, 1, TipLayout::kMaxCount);
}

}  // namespace

// The state of one pass over the items; the draw pass reads the line table
// that the measure pass wrote.
struct TipLayout::Pass {
    const ITipMetrics* metrics = nullptr;
    ITipPainter* painter = nullptr;  // null in the measure pass
    std::vector<TipLine>* lines = nullptr;
    const std::vector<TipLine>* table = nullptr;
    TipRect area;
    TipSize result;
    // Sum of the percent rules met while measuring; it can be turned into pixels only once the
    // widest line is known.
    std::int64_t percentAfterLast = 0;
};

// Works on magnitudes so that halves round away from zero for either sign: 5 * 50 / 100 is (250 +
// 50) / 100 = 3, and -5 gives -3.
std::int64_t TipLayout::MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) {
        return 0;
    }
    const std::int64_t num = a * b;
    const bool negative = (num < 0) != (c < 0);
    const std::int64_t an = num < 0 ? -num : num;
    const std::int64_t ac = c < 0 ? -c : c;
    const std::int64_t q = (an + ac / 2) / ac;
    return negative ? -q : q;
}

// The old table is cleared first, since the walk only appends. The pass keeps its default area, so
// no area width plays a part in measuring.
TipSize TipLayout::Measure(const ITipMetrics& metrics) {
    m_lines.clear();
    Pass pass;
    pass.metrics = &metrics;
    pass.lines = &m_lines;
    Walk(pass);
    return pass.result;
}

void TipLayout::Draw(const ITipMetrics& metrics, ITipPainter& painter, const TipRect& area) const {
    Pass pass;
    pass.metrics = &metrics;
    pass.painter = &painter;
    pass.table = &m_lines;
    pass.area = area;
    Walk(pass);
}

// Runs either pass; a painter in the pass means drawing. Whatever ends a line or moves the pen
// must stay in step between the two passes, as lineIndex is the only link between a line being
// drawn and its measured entry. Font, colours and alignment start from the defaults and carry over
// line ends until a tag changes them.
void TipLayout::Walk(Pass& pass) const {
    if (m_items.empty()) {
        return;
    }
    const bool drawing = pass.painter != nullptr;
    const ITipMetrics& metrics = *pass.metrics;
    const std::int64_t textHeight = std::max(0, metrics.TextHeight());
    // At least 1, because the tab step divides by it.
    const std::int64_t tabWidth =
        std::max<std::int64_t>(1, 4 * std::int64_t{metrics.AverageCharWidth()});
    const std::int64_t left = pass.area.left;
    const std::int64_t right = pass.area.right;
    const std::int64_t areaWidth = pass.area.Width();

    std::int64_t pen = left;
    std::int64_t top = pass.area.top;
    std::int64_t lineHeight = textHeight;
    std::int64_t widest = 0;
    std::size_t lineIndex = 0;
    bool lineStarted = false;
    Align align = Align::Left;
    TipFont font = m_font;
    Colorref textColor = m_colors[kTextColor];
    Colorref backColor = m_colors[kBackColor];
    bool opaque = false;

    // The measured size of the current line. With no entry, as when Draw runs after SetItems has
    // cleared the table, it falls back to zero width and one text height.
    auto recorded = [&]() -> TipLine {
        if (pass.table != nullptr && lineIndex < pass.table->size()) {
            return (*pass.table)[lineIndex];
        }
        return TipLine{0, static_cast<int>(textHeight)};
    };
    auto startItem = [&] {
        if (!drawing || lineStarted) {
            return;
        }
        lineStarted = true;
        const std::int64_t width = recorded().width;
        if (align == Align::Center) {
            pen = left + (areaWidth - width) / 2;
        } else if (align == Align::Right) {
            pen = right - width;
        }
    };
    auto endLine = [&](std::uint32_t count) {
        std::int64_t height = lineHeight;
        if (drawing) {
            height = recorded().height;
        } else {
            const std::int64_t width = pen - left;
            pass.lines->push_back(TipLine{static_cast<int>(width), static_cast<int>(height)});
            widest = std::max(widest, width);
        }
        top = Clamp(top + std::int64_t{count} * height);
        ++lineIndex;
        pen = left;
        lineHeight = textHeight;
        lineStarted = false;
    };
    // Measures or draws one picture. The requested size is capped before the metrics see it, and a
    // picture without extent takes no room in either pass.
    auto picture = [&](TipPicture pic) {
        pic.cx = std::min(pic.cx, kMaxPictureSize);
        pic.cy = std::min(pic.cy, kMaxPictureSize);
        const TipSize size = metrics.PictureSize(pic);
        if (size.cx <= 0 || size.cy <= 0) {
            return;
        }
        if (drawing) {
            startItem();
            const std::int64_t lineH = recorded().height;
            // Image list pictures hang from the top of the line, the others stand on its bottom:
            // 16 high in a line of 32 starts 16 down.
            const std::int64_t y =
                pic.kind == TipPictureKind::ImageList ? top : top + lineH - size.cy;
            pass.painter->DrawPicture(
                pic, TipRect{static_cast<int>(pen), static_cast<int>(y),
                             static_cast<int>(pen + size.cx), static_cast<int>(y + size.cy)});
        } else {
            lineHeight = std::max<std::int64_t>(lineHeight, size.cy);
        }
        pen = Clamp(pen + size.cx);
    };

    for (const TipItem& item : m_items) {
        if (item.kind == TipItem::Kind::Text) {
            const TipSize extent = metrics.TextExtent(item.text, font);
            if (drawing) {
                startItem();
                // Text sits at the bottom of the line, so a run beside a tall picture lines up
                // with the picture's lower edge.
                const std::int64_t y = top + recorded().height - textHeight;
                pass.painter->DrawRun(static_cast<int>(pen), static_cast<int>(y), item.text, font,
                                      textColor, opaque, backColor);
            } else {
                lineHeight = std::max<std::int64_t>(lineHeight, extent.cy);
            }
            pen = Clamp(pen + std::max(0, extent.cx));
            continue;
        }
        const std::uint32_t v = item.value;
        switch (item.tag) {
            case TipTag::Bold:
                // Derived from the base font, not the current one, so nested bold tags don't add
                // up and one closing tag ends them all: 400 becomes 800, 700 is capped at 900.
                font.weight = item.closing ? m_font.weight : std::min(2 * m_font.weight, 900);
                break;
            case TipTag::Italic:
                font.italic = !item.closing;
                break;
            case TipTag::Underline:
                font.underline = !item.closing;
                break;
            case TipTag::StrikeOut:
                font.strikeOut = !item.closing;
                break;
            case TipTag::Break:
                endLine(Count(item));
                break;
            case TipTag::Tab: {
                // Arithmetic, not a loop: from between two stops the first
                // step reaches the next stop, from a stop every step is whole.
                const std::int64_t offset = std::max<std::int64_t>(0, pen - left);
                // With stops every 32, an offset of 40 goes to (1 + 1) * 32 = 64, and 64 goes on
                // to 96.
                pen = Clamp(left + (offset / tabWidth + Count(item)) * tabWidth);
                break;
            }
            case TipTag::TextColor:
                // The closing form needs no case of its own: a tag without a value restores the
                // default colour.
                textColor = item.hasValue ? v : m_colors[kTextColor];
                break;
            case TipTag::TextColorIndex: {
                const std::uint32_t index = item.hasValue ? v : kTextColor;
                // An index outside the table leaves the current colour as it is.
                if (index < kColorCount) {
                    textColor = m_colors[index];
                }
                break;
            }
            case TipTag::BackColor:
                backColor = item.hasValue ? v : m_colors[kBackColor];
                opaque = !item.closing;
                break;
            case TipTag::BackColorIndex: {
                const std::uint32_t index = item.hasValue ? v : kBackColor;
                if (index < kColorCount) {
                    backColor = m_colors[index];
                    opaque = !item.closing;
                }
                break;
            }
            case TipTag::AlignLeft:
                align = Align::Left;
                break;
            case TipTag::AlignCenter:
                align = Align::Center;
                break;
            case TipTag::AlignRight:
                align = Align::Right;
                break;
            case TipTag::Rule: {
                // A percentage refers to the area width, which only the draw pass has: 50% of 300
                // draws 150 pixels. The measure pass leaves the pen alone and just adds up the
                // percentages.
                if (item.hasValue && item.percent) {
                    const std::int64_t n = std::min(v, kMaxPercent);
                    if (drawing) {
                        const std::int64_t width = MulDiv(areaWidth, n, 100);
                        const std::int64_t y = top + recorded().height / 2;
                        pass.painter->DrawHorzLine(static_cast<int>(pen),
                                                   static_cast<int>(pen + width),
                                                   static_cast<int>(y), textColor);
                        pen = Clamp(pen + width);
                    } else {
                        pass.percentAfterLast = Clamp(pass.percentAfterLast + n);
                    }
                    break;
                }
                const std::int64_t width = item.hasValue ? std::min(v, kMaxRuleWidth) : 100;
                if (drawing) {
                    const std::int64_t y = top + recorded().height / 2;
                    pass.painter->DrawHorzLine(static_cast<int>(pen), static_cast<int>(pen + width),
                                               static_cast<int>(y), textColor);
                }
                pen = Clamp(pen + width);
                break;
            }
            case TipTag::ImageList: {
                TipPicture pic;
                pic.kind = TipPictureKind::ImageList;
                pic.id = item.hasValue ? v : 0;
                picture(pic);
                break;
            }
            case TipTag::Icon:
            case TipTag::Bitmap:
                // Id 0 means no picture here, while an image list accepts 0 as an index.
                if (item.picture.id != 0) {
                    picture(item.picture);
                }
                break;
        }
    }
    // The last line has no break tag to close it. After a trailing break this records one more,
    // empty line.
    endLine(1);

    if (!drawing) {
        // Percentages are resolved against the widest line: 50 with a widest line of 200 adds 100
        // to the last entry.
        if (pass.percentAfterLast != 0 && !pass.lines->empty()) {
            TipLine& last = pass.lines->back();
            last.width =
                static_cast<int>(Clamp(last.width + MulDiv(widest, pass.percentAfterLast, 100)));
        }
        pass.result = TipSize{static_cast<int>(widest), static_cast<int>(top - pass.area.top)};
    }
}

}  // namespace tipmarkup
