// Plain records shared by the tooltip mark-up parser, its layout engine and
// the tooltip window: geometry, fonts, pictures and the parsed items.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace tipmarkup {

using Colorref = std::uint32_t;  // 0x00BBGGRR

struct TipPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TipPoint&) const = default;
};

struct TipSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const TipSize&) const = default;
};

struct TipRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const TipRect&) const = default;
};

// The parts of the tooltip font that tags change.
struct TipFont {
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const TipFont&) const = default;
};

enum class TipPictureKind { ImageList, Icon, Bitmap };

struct TipPicture {
    TipPictureKind kind = TipPictureKind::ImageList;
    std::uint32_t id = 0;  // image index, icon or bitmap resource id
    std::uint32_t cx = 0;  // 0: the picture's own size
    std::uint32_t cy = 0;
    bool hasMask = false;
    Colorref mask = 0xFF00FF;
    bool operator==(const TipPicture&) const = default;
};

enum class TipTag {
    Bold,
    Italic,
    Underline,
    StrikeOut,
    Break,
    Tab,
    TextColor,
    TextColorIndex,
    BackColor,
    BackColorIndex,
    AlignLeft,
    AlignCenter,
    AlignRight,
    Rule,
    ImageList,
    Icon,
    Bitmap,
};

// One parsed piece of a tip: a text run or a known tag.
struct TipItem {
    enum class Kind { Text, Tag };
    Kind kind = Kind::Text;
    QString text;  // Text: the run with "<<" already folded
    TipTag tag = TipTag::Bold;
    bool closing = false;
    bool hasValue = false;
    std::uint32_t value = 0;
    bool percent = false;  // the value text ended in "%"
    TipPicture picture;    // Icon and Bitmap: id and properties
    bool operator==(const TipItem&) const = default;
};

using TipItems = std::vector<TipItem>;

}  // namespace tipmarkup
