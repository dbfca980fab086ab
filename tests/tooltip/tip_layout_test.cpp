/*
 * Checks tooltip layout without a real font or screen: markup goes through the parser into a
 * TipLayout, which measures against fixed fake widths and draws into a recorder. Lay runs that
 * path once and returns the size, the line table and the recorded drawing calls. The table cases
 * compare the first two, the draw tests the calls. Expected numbers are sums of the fake widths,
 * so a change to FakeMetrics moves them.
 */
#include "uictrl/markup/TipLayout.h"
#include "uictrl/markup/TipMarkupParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tipmarkup {
namespace {

// Every character 7 pixels wide (8 when bold), text 10 high, average
// character 5 wide, so tab stops lie every 20 pixels.
class FakeMetrics : public ITipMetrics {
public:
    int TextHeight() const override { return 10; }
    int AverageCharWidth() const override { return 5; }
    // Lay's default weight is exactly 400, so plain text stays at 7 per character; two bold and
    // two plain characters give 16 + 14 = 30.
    TipSize TextExtent(const QString& text, const TipFont& font) const override {
        const int per = font.weight > 400 ? 8 : 7;
        return TipSize{static_cast<int>(text.size()) * per, 10};
    }
    // An id with no picture gives an empty size, which must add nothing to a line. A zero cx or cy
    // takes the default for that side alone, so icon 5 with cx 8 and no cy is 8 by 32.
    TipSize PictureSize(const TipPicture& p) const override {
        switch (p.kind) {
            case TipPictureKind::ImageList:
                return p.id < 3 ? TipSize{16, 16} : TipSize{};
            case TipPictureKind::Icon:
                return p.id == 5 ? TipSize{p.cx ? int(p.cx) : 32, p.cy ? int(p.cy) : 32}
                                 : TipSize{};
            case TipPictureKind::Bitmap:
                return p.id == 7 ? TipSize{p.cx ? int(p.cx) : 20, p.cy ? int(p.cy) : 12}
                                 : TipSize{};
        }
        return {};
    }
};

struct Op {
    std::string what;  // "run:<text>", "hr", "pic"
    int x = 0;
    int y = 0;
    int x2 = 0;
    TipFont font;
    Colorref color = 0;
    bool opaque = false;
};

// Keeps the calls in the order they were made, so tests can index them. A run's background colour
// and a picture's bottom edge are not recorded.
class RecordingPainter : public ITipPainter {
public:
    void DrawRun(int x, int y, const QString& text, const TipFont& font, Colorref color,
                 bool opaque, Colorref) override {
        ops.push_back(Op{"run:" + text.toStdString(), x, y, 0, font, color, opaque});
    }
    void DrawHorzLine(int x1, int x2, int y, Colorref color) override {
        ops.push_back(Op{"hr", x1, y, x2, {}, color, false});
    }
    void DrawPicture(const TipPicture&, const TipRect& r) override {
        ops.push_back(Op{"pic", r.left, r.top, r.right, {}, 0, false});
    }
    std::vector<Op> ops;
};

TipLayout::ColorTable DefaultColors() {
    TipLayout::ColorTable c{};
    const Colorref base[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                               0x008080, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF,
                               0xFF00FF, 0x00FFFF, 0xC0C0C0, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) {
        c[static_cast<std::size_t>(i)] = base[i];
    }
    // Entry 17 is the colour of text before any colour tag, as ColoursAndFonts checks.
    c[17] = 0x111111;
    c[18] = 0xE1FFFF;
    return c;
}

struct Laid {
    TipSize size;
    std::vector<TipLine> lines;
    std::vector<Op> ops;
};

// Items, colours and font are set first, then Measure runs before Lines and Draw, with the same
// metrics for both passes. areaWidth reaches Draw alone, so the size and line table don't depend
// on it.
Laid Lay(const QString& text, int areaWidth = 200, int weight = 400) {
    FakeMetrics metrics;
    TipLayout layout;
    layout.SetItems(TipMarkupParser::Parse(text));
    layout.SetColors(DefaultColors());
    TipFont font;
    font.weight = weight;
    layout.SetFont(font);
    Laid out;
    out.size = layout.Measure(metrics);
    out.lines = layout.Lines();
    RecordingPainter painter;
    layout.Draw(metrics, painter, TipRect{0, 0, areaWidth, 1000});
    out.ops = painter.ops;
    return out;
}

struct MeasureCase {
    const char* name;
    QString text;
    TipSize size;
    std::vector<TipLine> lines;
};

class MeasureTable : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureTable, SizeAndLineTable) {
    const MeasureCase& c = GetParam();
    const Laid out = Lay(c.text);
    EXPECT_EQ(out.size, c.size) << c.name;
    EXPECT_EQ(out.lines, c.lines) << c.name;
}

// A tab goes to the next multiple of 20: after two characters 14 becomes 20, and one more
// character ends at 27; a count of 2 from 27 goes to 40, then 60. A break of 3 adds 30 to the
// height but one line entry. A percentage rule is measured against the widest line, 50% of 70
// being 35. Huge counts are capped: 100 breaks and the last line make 1010, 100 tab stops make
// 2000.
const MeasureCase kMeasure[] = {
    {"empty_is_nothing", "", {0, 0}, {}},
    {"newline_two_lines", "abc\ndef", {21, 20}, {{21, 10}, {21, 10}}},
    {"br_three_one_entry", "ab<br=3>c", {14, 40}, {{14, 10}, {7, 10}}},
    {"br_zero_counts_one", "ab<br=0>c", {14, 20}, {{14, 10}, {7, 10}}},
    {"tab_between_stops_next_stop", "ab\tc", {27, 10}, {{27, 10}}},
    {"tab_two_from_edge", "<t=2>x", {47, 10}, {{47, 10}}},
    {"tab_on_stop_whole_steps", "<t>x<t=2>", {60, 10}, {{60, 10}}},
    {"rule_default_100", "<hr>", {100, 10}, {{100, 10}}},
    {"rule_pixels", "a<hr=30>", {37, 10}, {{37, 10}}},
    {"rule_percent_widens_last_line", "abcdefghij\n<hr=50%>", {70, 20}, {{70, 10}, {35, 10}}},
    {"icon_raises_line", "a<icon=5>b", {46, 32}, {{46, 32}}},
    {"icon_own_size_properties", "<icon=5 cx=8 cy=40>", {8, 40}, {{8, 40}}},
    {"missing_pictures_add_nothing", "<icon=6><bmp=1><ilst=3><icon>x", {7, 10}, {{7, 10}}},
    {"bold_wider", "<b>ab</b>ab", {30, 10}, {{30, 10}}},
    {"alignment_ignored_in_measure", "<al_r>ab", {14, 10}, {{14, 10}}},
    {"huge_count_bounded", "<br=4000000000>", {0, 1010}, {{0, 10}, {0, 10}}},
    {"huge_tab_bounded", "<t=4000000000>", {2000, 10}, {{2000, 10}}},
    {"huge_rule_bounded", "<hr=4000000000>", {4096, 10}, {{4096, 10}}},
};

INSTANTIATE_TEST_SUITE_P(Layout, MeasureTable, ::testing::ValuesIn(kMeasure),
                         [](const ::testing::TestParamInfo<MeasureCase>& param) {
                             return std::string(param.param.name);
                         });

// Alignment lasts across line breaks until another tag changes it, so the second line is centred
// without a tag of its own. On the third line the return to left comes after the run, which
// therefore stays at 93.
TEST(TipLayoutDrawTest, CentredAndRightLinesUseTheirRecordedWidths) {
    const Laid out = Lay("<al_c>ab\nabcd\n<al_r>x<al>\ny", 100);
    ASSERT_EQ(out.ops.size(), 4u);
    EXPECT_EQ(out.ops[0].x, (100 - 14) / 2);
    EXPECT_EQ(out.ops[1].x, (100 - 28) / 2);
    EXPECT_EQ(out.ops[1].y, 10);
    EXPECT_EQ(out.ops[2].x, 100 - 7);
    EXPECT_EQ(out.ops[3].x, 0);
    EXPECT_EQ(out.ops[3].y, 30);
}

TEST(TipLayoutDrawTest, RunsSitOnTheLineBottomPicturesByKind) {
    const Laid out = Lay("a<icon=5><ilst=1>b\nc");
    ASSERT_EQ(out.ops.size(), 5u);
    EXPECT_EQ(out.ops[0].what, "run:a");
    EXPECT_EQ(out.ops[0].y, 32 - 10);
    EXPECT_EQ(out.ops[1].what, "pic");  // icon: bottom on the line bottom
    EXPECT_EQ(out.ops[1].y, 0);
    EXPECT_EQ(out.ops[2].what, "pic");  // image list: top on the line top
    EXPECT_EQ(out.ops[2].y, 0);
    EXPECT_EQ(out.ops[2].x, 7 + 32);
    EXPECT_EQ(out.ops[3].x, 7 + 32 + 16);
    EXPECT_EQ(out.ops[3].y, 22);
    EXPECT_EQ(out.ops[4].y, 32);  // the next line starts below the tall one
}

TEST(TipLayoutDrawTest, RulesInTextColourAtMidLine) {
    const Laid out = Lay("<cti=11><hr>\n<hr=50%>", 300);
    ASSERT_EQ(out.ops.size(), 2u);
    EXPECT_EQ(out.ops[0].what, "hr");
    EXPECT_EQ(out.ops[0].x, 0);
    EXPECT_EQ(out.ops[0].x2, 100);
    EXPECT_EQ(out.ops[0].y, 5);
    EXPECT_EQ(out.ops[0].color, 0x0000FFu);
    // Drawing takes the percentage from the area, while measuring takes it from the widest line.
    EXPECT_EQ(out.ops[1].x2, 150);  // half the text area
    EXPECT_EQ(out.ops[1].y, 15);
}

TEST(TipLayoutDrawTest, ColoursAndFonts) {
    const Laid out = Lay(
        "a<cti=11>b<cti=21>c<ct=0x123456>d</ct>e<cb=0xABCDEF>f</cb>g<cbi=13>h<u><i><s>k", 500, 700);
    ASSERT_EQ(out.ops.size(), 9u);
    EXPECT_EQ(out.ops[0].color, 0x111111u);  // table entry 17
    EXPECT_EQ(out.ops[1].color, 0x0000FFu);  // red
    EXPECT_EQ(out.ops[2].color, 0x0000FFu);  // index 21 changes nothing
    EXPECT_EQ(out.ops[3].color, 0x123456u);
    // Closing the tag returns to the default from entry 17, not to the red set earlier.
    EXPECT_EQ(out.ops[4].color, 0x111111u);
    EXPECT_TRUE(out.ops[5].opaque);
    EXPECT_FALSE(out.ops[6].opaque);
    EXPECT_TRUE(out.ops[7].opaque);
    EXPECT_TRUE(out.ops[8].font.underline && out.ops[8].font.italic && out.ops[8].font.strikeOut);

    const Laid bold = Lay("<b>x</b>y", 100, 700);
    EXPECT_EQ(bold.ops[0].font.weight, 900);  // twice 700, capped
    EXPECT_EQ(bold.ops[1].font.weight, 700);
    EXPECT_EQ(Lay("<B>x", 100, 400).ops[0].font.weight, 800);
}

TEST(TipLayoutDrawTest, EmptyTextDrawsNothing) {
    EXPECT_TRUE(Lay("").ops.empty());
}

TEST(TipLayoutTest, MulDivRoundsLikeWindows) {
    EXPECT_EQ(TipLayout::MulDiv(200, 50, 100), 100);
    // Halves round away from zero: 3.5 becomes 4 and -3.5 becomes -4.
    EXPECT_EQ(TipLayout::MulDiv(7, 1, 2), 4);
    EXPECT_EQ(TipLayout::MulDiv(-7, 1, 2), -4);
    EXPECT_EQ(TipLayout::MulDiv(5, 5, 0), 0);
}

}  // namespace
}  // namespace tipmarkup
