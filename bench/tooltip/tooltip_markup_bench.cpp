/*
 * Times tooltip markup from text to drawing calls: each pass parses the text, measures the layout
 * and draws it into a rectangle of the measured size. Fixed metrics and a painter that shows
 * nothing keep fonts and screen output out of the times. The benchmarks share this path and differ
 * only in their text.
 */
#include "uictrl/markup/TipLayout.h"
#include "uictrl/markup/TipMarkupParser.h"

#include <benchmark/benchmark.h>

namespace {

class Metrics : public tipmarkup::ITipMetrics {
public:
    int TextHeight() const override { return 13; }
    int AverageCharWidth() const override { return 6; }
    // The width is 7 per UTF-16 unit whatever the font, so "CH01" measures 28 x 13 on any machine.
    tipmarkup::TipSize TextExtent(const QString& text, const tipmarkup::TipFont&) const override {
        return {static_cast<int>(text.size()) * 7, 13};
    }
    // Each zero side falls back to 16 on its own: cx 40 with cy 0 gives 40 x 16.
    tipmarkup::TipSize PictureSize(const tipmarkup::TipPicture& p) const override {
        return {p.cx != 0 ? static_cast<int>(p.cx) : 16, p.cy != 0 ? static_cast<int>(p.cy) : 16};
    }
};

class Painter : public tipmarkup::ITipPainter {
public:
    void DrawRun(int x, int, const QString&, const tipmarkup::TipFont&, tipmarkup::Colorref, bool,
                 tipmarkup::Colorref) override {
        // Consuming an argument keeps the compiler from discarding the work that led to this call.
        benchmark::DoNotOptimize(x);
    }
    void DrawHorzLine(int x1, int, int, tipmarkup::Colorref) override {
        benchmark::DoNotOptimize(x1);
    }
    void DrawPicture(const tipmarkup::TipPicture&, const tipmarkup::TipRect& r) override {
        benchmark::DoNotOptimize(r.left);
    }
};

void Run(benchmark::State& state, const QString& text) {
    Metrics metrics;
    Painter painter;
    for (auto _ : state) {
        // Built anew in each pass, so no pass can reuse an earlier one's layout.
        tipmarkup::TipLayout layout;
        layout.SetItems(tipmarkup::TipMarkupParser::Parse(text));
        const tipmarkup::TipSize size = layout.Measure(metrics);
        layout.Draw(metrics, painter, {0, 0, size.cx, size.cy});
        benchmark::DoNotOptimize(size);
    }
    // A QString unit takes two bytes, hence the factor 2.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_DeviceTip(benchmark::State& state) {
    Run(state, QStringLiteral("<al_c><b>CH01</b> Gate<br><hr=100%><br><al>Server\t<ct=0xFF0000>"
                              "192.168.0.10</ct><br>State\t<cti=2>recording</cti><br>Disk\t"
                              "<cbi=13> 80% </cbi> <i>used</i>"));
}
BENCHMARK(BM_DeviceTip);

// 64 KiB of tags with the largest counts and widths.
void BM_HostileCounts(benchmark::State& state) {
    QString text;
    // Pieces of 96 characters are added whole, so the text stops at 683 pieces, 65568 characters.
    while (text.size() < 65536) {
        text += QStringLiteral(
            "<br=4294967295><t=4294967295><hr=4294967295><hr=4294967295%>"
            "<bmp=7 cx=4294967295 cy=4294967295>x");
    }
    Run(state, text);
}
BENCHMARK(BM_HostileCounts);

// 64 KiB of an unterminated tag name and value.
void BM_UnterminatedTag(benchmark::State& state) {
    // With no closing bracket, all 65540 characters belong to one open tag.
    Run(state, QStringLiteral("<br=") + QString(65536, u'9'));
}
BENCHMARK(BM_UnterminatedTag);

}  // namespace

BENCHMARK_MAIN();
