/*
 * Checks how tooltip markup is split into a list of text and tag items. Small builders make the
 * expected items, and the table compares them with the parser's whole output, so a missing, extra
 * or reordered item fails a case. Separate tests cover number reading, very long input and the
 * round trip through Escape, which lets outside text pass through the parser as plain text.
 */
#include "uictrl/markup/TipMarkupParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tipmarkup {
namespace {

TipItem Text(const QString& s) {
    TipItem item;
    item.kind = TipItem::Kind::Text;
    item.text = s;
    return item;
}

TipItem Tag(TipTag tag, bool closing = false) {
    TipItem item;
    item.kind = TipItem::Kind::Tag;
    item.tag = tag;
    item.closing = closing;
    return item;
}

// hasValue keeps a value of 0 apart from no value at all: a tab tag with an unreadable or empty
// value is expected as Valued with 0, while a bare rule tag is expected as Tag.
TipItem Valued(TipTag tag, std::uint32_t value, bool closing = false) {
    TipItem item = Tag(tag, closing);
    item.hasValue = true;
    item.value = value;
    return item;
}

TipItem Percent(std::uint32_t value) {
    TipItem item = Valued(TipTag::Rule, value);
    item.percent = true;
    return item;
}

// The id is expected twice, as the tag's value and inside the picture. The mask colour is filled
// in even when mask is false, and stays 0xFF00FF when the markup names a mask without a colour.
TipItem Picture(TipTag tag, std::uint32_t id, std::uint32_t cx, std::uint32_t cy, bool mask,
                Colorref maskColor = 0xFF00FF) {
    TipItem item = Valued(tag, id);
    item.picture.kind = tag == TipTag::Icon ? TipPictureKind::Icon : TipPictureKind::Bitmap;
    item.picture.id = id;
    item.picture.cx = cx;
    item.picture.cy = cy;
    item.picture.hasMask = mask;
    item.picture.mask = maskColor;
    return item;
}

struct ParseCase {
    const char* name;
    QString text;
    TipItems expected;
};

class ParserTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParserTable, ItemsMatch) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(TipMarkupParser::Parse(c.text), c.expected) << c.name;
}

// A tag left open ends at a newline, or at a tab after its name, and that character is consumed,
// so no break or tab item follows. A tab within the name is skipped instead, which joins b and r
// into a break tag. An icon takes two properties at most: cy=3 and cx=4 are kept and the later
// cx=99 is ignored. Values follow C prefixes, so 0x10 is 16 and 010 is 8.
const ParseCase kCases[] = {
    {"double_lt_is_one_lt", "a<<b", {Text("a<b")}},
    {"final_lt_is_text", "ab<", {Text("ab<")}},
    {"lone_final_lt", "<", {Text("<")}},
    {"carriage_return_dropped", "a\r\nb", {Text("a"), Valued(TipTag::Break, 1), Text("b")}},
    {"newline_is_br", "abc\ndef", {Text("abc"), Valued(TipTag::Break, 1), Text("def")}},
    {"tab_is_t", "a\tb", {Text("a"), Valued(TipTag::Tab, 1), Text("b")}},
    {"upper_case_name", "<B>x</b>", {Tag(TipTag::Bold), Text("x"), Tag(TipTag::Bold, true)}},
    {"unknown_tag_ignored", "<zap=3>x</zap>", {Text("x")}},
    {"all_style_tags",
     "<i><u><s></s></u></i>",
     {Tag(TipTag::Italic), Tag(TipTag::Underline), Tag(TipTag::StrikeOut),
      Tag(TipTag::StrikeOut, true), Tag(TipTag::Underline, true), Tag(TipTag::Italic, true)}},
    {"spaces_around_name_and_value", "< ct = 0xff >", {Valued(TipTag::TextColor, 255)}},
    {"value_hex_octal_decimal_text",
     "<br=3><t=0x10><t=010><t=abc><t=>",
     {Valued(TipTag::Break, 3), Valued(TipTag::Tab, 16), Valued(TipTag::Tab, 8),
      Valued(TipTag::Tab, 0), Valued(TipTag::Tab, 0)}},
    {"closing_without_value", "</ct>", {Tag(TipTag::TextColor, true)}},
    {"colour_tags",
     "<cti=11><cb=0x123456><cbi=2></cb></cbi>",
     {Valued(TipTag::TextColorIndex, 11), Valued(TipTag::BackColor, 0x123456),
      Valued(TipTag::BackColorIndex, 2), Tag(TipTag::BackColor, true),
      Tag(TipTag::BackColorIndex, true)}},
    {"alignment_tags",
     "<al><al_l><al_c><AL_R>",
     {Tag(TipTag::AlignLeft), Tag(TipTag::AlignLeft), Tag(TipTag::AlignCenter),
      Tag(TipTag::AlignRight)}},
    {"rule_pixels_and_percent",
     "<hr><hr=40><hr=50%>",
     {Tag(TipTag::Rule), Valued(TipTag::Rule, 40), Percent(50)}},
    {"image_list", "<ilst><ilst=2>", {Tag(TipTag::ImageList), Valued(TipTag::ImageList, 2)}},
    {"icon_two_properties_at_most",
     "<icon=5 cy=3 cx=4 cx=99>",
     {Picture(TipTag::Icon, 5, 4, 3, false)}},
    {"bmp_mask_without_value", "<bmp=7 mask cx=8>", {Picture(TipTag::Bitmap, 7, 8, 0, true)}},
    {"bmp_mask_value_and_extra_property_skipped",
     "<bmp=7 foo=1 mask=0xff00>",
     {Picture(TipTag::Bitmap, 7, 0, 0, true, 0xFF00)}},
    {"tag_without_gt_ends_at_newline_consumed", "<b x\nrest", {Tag(TipTag::Bold), Text("rest")}},
    {"tag_without_gt_ends_at_tab_consumed", "<u \tz", {Tag(TipTag::Underline), Text("z")}},
    {"tab_inside_name_skipped", "<b\tr=2>", {Valued(TipTag::Break, 2)}},
    {"tag_at_end_without_gt", "x<b", {Text("x"), Tag(TipTag::Bold)}},
    {"empty", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Lexical, ParserTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParseCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(TipMarkupParserTest, NumbersReadLikeStrtoul) {
    // Odd forms are here on purpose: reading stops at the first character that doesn't fit, so 08
    // is 0 (8 is no octal digit), 12ab is 12 and 1x2 is 1. -1 wraps to 0xFFFFFFFF after the cast,
    // whatever the width of long.
    const char* values[] = {"0",          "7",   "12", "0x1F",     "0XfF", "017",
                            "08",         "abc", "0x", "+5",       "-1",   "12ab",
                            "4294967295", "1x2", "",   "0x00FF00", "%"};
    for (const char* v : values) {
        const auto expected = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 0));
        EXPECT_EQ(TipMarkupParser::ParseUInt(QString::fromLatin1(v)), expected) << v;
    }
    // A 32-bit strtoul saturates; so does the reader, whatever the host's long.
    EXPECT_EQ(TipMarkupParser::ParseUInt("99999999999"), 0xFFFFFFFFu);
}

TEST(TipMarkupParserTest, HugeTagsStayBounded) {
    // A name or value of a million characters is scanned once and dropped.
    const QString longName = "<" + QString(1000000, u'x') + ">ok";
    EXPECT_EQ(TipMarkupParser::Parse(longName), TipItems{Text("ok")});
    const QString longValue = "<br=" + QString(1000000, u'9') + ">";
    // The number of digits doesn't matter: the value saturates and the break is still produced.
    // Limiting the count is left to the layout.
    EXPECT_EQ(TipMarkupParser::Parse(longValue), TipItems{Valued(TipTag::Break, 0xFFFFFFFFu)});
}

}  // namespace
}  // namespace tipmarkup

namespace tipmarkup {
namespace {

TEST(TipMarkupParserTest, EscapedOutsideTextReadsBackAsOneRun) {
    // The text holds whole tags, a tab, a newline and a final opening bracket. The tags must come
    // back as literal characters, and the tab and newline as one space each, so nothing in it can
    // start a tag or a new line.
    const QString device = "CAM<b>1\t<br=99>\nlobby<";
    const TipItems items = TipMarkupParser::Parse(TipMarkupParser::Escape(device));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "CAM<b>1 <br=99> lobby<");
}

}  // namespace
}  // namespace tipmarkup
