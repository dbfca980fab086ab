// Feeds arbitrary bytes (as UTF-8) through the parser and both layout passes.
#include "fuzz/quiet_qt.h"
#include "uictrl/markup/TipLayout.h"
#include "uictrl/markup/TipMarkupParser.h"
#include "uictrl/markup/TipPlacement.h"

#include <cstddef>
#include <cstdint>

namespace {

// Fixed character sizes stand in for real fonts, so the same input gives the same layout on any
// machine.
class Metrics : public tipmarkup::ITipMetrics {
public:
    int TextHeight() const override { return 13; }
    int AverageCharWidth() const override { return 6; }
    tipmarkup::TipSize TextExtent(const QString& text,
                                  const tipmarkup::TipFont& font) const override {
        // Weight above 400 widens a character from 7 to 8 and italic raises the height from 13 to
        // 15: "abc" at weight 700 in italic measures 24 by 15.
        return {static_cast<int>(text.size()) * (font.weight > 400 ? 8 : 7), font.italic ? 15 : 13};
    }
    tipmarkup::TipSize PictureSize(const tipmarkup::TipPicture& p) const override {
        // Ids divisible by 3, 0 included, report an empty size, so the layout also meets pictures
        // that take no room.
        if (p.id % 3 == 0) {
            return {};
        }
        return {p.cx != 0 ? static_cast<int>(p.cx) : 16, p.cy != 0 ? static_cast<int>(p.cy) : 16};
    }
};

class Painter : public tipmarkup::ITipPainter {
public:
    void DrawRun(int x, int y, const QString& text, const tipmarkup::TipFont&, tipmarkup::Colorref,
                 bool, tipmarkup::Colorref) override {
        sum += x + y + static_cast<int>(text.size());
    }
    void DrawHorzLine(int x1, int x2, int y, tipmarkup::Colorref) override { sum += x1 + x2 + y; }
    void DrawPicture(const tipmarkup::TipPicture&, const tipmarkup::TipRect& r) override {
        sum += r.left + r.top;
    }
    long long sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // fromUtf8 replaces invalid sequences instead of failing, so broken input still reaches the
    // parser.
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tipmarkup::TipLayout layout;
    layout.SetItems(tipmarkup::TipMarkupParser::Parse(text));
    Metrics metrics;
    const tipmarkup::TipSize textSize = layout.Measure(metrics);
    Painter painter;
    // The target begins at 3, 5 rather than the origin and is exactly as large as Measure
    // reported.
    layout.Draw(metrics, painter, tipmarkup::TipRect{3, 5, 3 + textSize.cx, 5 + textSize.cy});
    unsigned direction = size % 4;
    const tipmarkup::TipSizes sizes = tipmarkup::DefaultTipSizes(true);
    const tipmarkup::TipSize box = tipmarkup::TipBoxSize(textSize, {32, 32}, sizes, 0x27);
    // The x value runs from 0 to 1499 while the width passed is 1280, so an input of 1400 bytes
    // starts beyond the right edge.
    const tipmarkup::TipRect rect = tipmarkup::CalculateInfoBoxRect(
        {static_cast<int>(size % 1500), 700}, box, 1280, 1024, sizes, 0x27, direction);
    tipmarkup::GetWindowShape(box, {rect.left, rect.top}, sizes, 0x27, direction);
    return 0;
}
