/*
 * Scans mark-up once from left to right and turns it into text and tag items in source order. Run
 * gathers literal characters and hands over to ReadTag just past each opening "<"; ReadTag reads
 * the name, the value and any picture properties, then skips to the tag's end. All the readers
 * share the cursor m_pos, and each leaves it where the next one expects it, so their order
 * matters. Malformed input raises no error: readers stop at the end of the text, and unknown tags
 * yield no item.
 */
#include "uictrl/markup/TipMarkupParser.h"

#include <array>
#include <utility>

namespace tipmarkup {

namespace {

// Names and values longer than this can't be meaningful; the scan goes on,
// but keeps no more, so a huge tag costs no more memory than a short one.
constexpr qsizetype kMaxTokenChars = 64;

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The 99 lies above every base in use, so one comparison with the base rejects both foreign
// characters and digits too large for it.
int DigitValue(QChar c) {
    if (c >= u'0' && c <= u'9') {
        return c.unicode() - u'0';
    }
    if (c >= u'a' && c <= u'z') {
        return c.unicode() - u'a' + 10;
    }
    if (c >= u'A' && c <= u'Z') {
        return c.unicode() - u'A' + 10;
    }
    return 99;
}

struct TagName {
    const char16_t* name;
    TipTag tag;
};

// Names must be lower case, as LookUpTag compares exactly and ReadTag lowers the name first.
constexpr std::array<TagName, 18> kTags = {{
    {u"b", TipTag::Bold},
    {u"i", TipTag::Italic},
    {u"u", TipTag::Underline},
    {u"s", TipTag::StrikeOut},
    {u"br", TipTag::Break},
    {u"t", TipTag::Tab},
    {u"ct", TipTag::TextColor},
    {u"cti", TipTag::TextColorIndex},
    {u"cb", TipTag::BackColor},
    {u"cbi", TipTag::BackColorIndex},
    {u"al", TipTag::AlignLeft},
    {u"al_l", TipTag::AlignLeft},
    {u"al_c", TipTag::AlignCenter},
    {u"al_r", TipTag::AlignRight},
    {u"hr", TipTag::Rule},
    {u"ilst", TipTag::ImageList},
    {u"icon", TipTag::Icon},
    {u"bmp", TipTag::Bitmap},
}};

}  // namespace

// The parser keeps only a reference to the text, so it must not outlive this call.
TipItems TipMarkupParser::Parse(const QString& text) {
    TipItems items;
    TipMarkupParser parser(text);
    parser.Run(items);
    return items;
}

QString TipMarkupParser::Escape(const QString& plain) {
    QString out;
    out.reserve(plain.size());
    for (const QChar c : plain) {
        if (c == u'<') {
            // Run reads the pair back as a single "<", so "a<b" survives as text.
            out += u"<<";
        } else if (c == u'\t' || c == u'\n' || c == u'\r') {
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::uint32_t TipMarkupParser::ParseUInt(const QString& value) {
    qsizetype i = 0;
    const qsizetype n = value.size();
    while (i < n && value.at(i).isSpace()) {
        ++i;
    }
    bool negative = false;
    if (i < n && (value.at(i) == u'+' || value.at(i) == u'-')) {
        negative = value.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && value.at(i) == u'0') {
        base = 8;
        // Hex needs a digit after the x: "0x1F" is 31, while "0x" alone stays octal and stops at
        // the x with 0. "010" is 8.
        if (i + 2 < n && (value.at(i + 1) == u'x' || value.at(i + 1) == u'X') &&
            DigitValue(value.at(i + 2)) < 16) {
            base = 16;
            i += 2;
        }
    }
    std::uint64_t result = 0;
    for (; i < n; ++i) {
        const int d = DigitValue(value.at(i));
        if (d >= base) {
            break;
        }
        result = result * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Checked after each digit, so the 64-bit result can't wrap. The sign is ignored here: a
        // negative number that is too large also gives the maximum.
        if (result > 0xFFFFFFFFu) {
            // strtoul of a 32-bit long gives its largest value on overflow.
            return 0xFFFFFFFFu;
        }
    }
    const auto magnitude = static_cast<std::uint32_t>(result);
    // The negative form wraps as unsigned: "-1" gives 0xFFFFFFFF.
    return negative ? static_cast<std::uint32_t>(0u - magnitude) : magnitude;
}

bool TipMarkupParser::LookUpTag(const QString& lowerName, TipTag& tag) {
    for (const TagName& entry : kTags) {
        if (lowerName == QStringView(entry.name)) {
            tag = entry.tag;
            return true;
        }
    }
    return false;
}

// Pending text is flushed before a tag, tab or newline is handled, which keeps the items in source
// order; "a<<b" never flushes and stays one run, "a<b".
void TipMarkupParser::Run(TipItems& items) {
    QString run;
    auto flush = [&] {
        if (!run.isEmpty()) {
            TipItem item;
            item.kind = TipItem::Kind::Text;
            item.text = std::move(run);
            items.push_back(std::move(item));
            // A moved-from string has no promised content, so it is emptied before the next run.
            run.clear();
        }
    };
    auto pushCount = [&](TipTag tag) {
        TipItem item;
        item.kind = TipItem::Kind::Tag;
        item.tag = tag;
        item.hasValue = true;
        item.value = 1;
        items.push_back(std::move(item));
    };
    const qsizetype n = m_text.size();
    while (m_pos < n) {
        const QChar c = Peek();
        if (c == u'\r') {
            ++m_pos;
        } else if (c == u'\t' || c == u'\n') {
            flush();
            pushCount(c == u'\t' ? TipTag::Tab : TipTag::Break);
            ++m_pos;
        } else if (c == u'<') {
            if (m_pos + 1 == n || m_text.at(m_pos + 1) == u'<') {
                run += u'<';
                // For a lone "<" at the end this steps one past the text, which the loop condition
                // and AtEnd both accept.
                m_pos += 2;
            } else {
                flush();
                ++m_pos;
                ReadTag(items);
            }
        } else {
            run += c;
            ++m_pos;
        }
    }
    flush();
}

// Reads up to a space, "=" or ">". The space is consumed, the other two are left for ReadValue and
// SkipToEndOfTag. Characters past the limit are dropped but still scanned.
QString TipMarkupParser::ReadName() {
    while (!AtEnd() && (Peek() == u' ' || Peek() == u'\r')) {
        ++m_pos;
    }
    QString name;
    while (!AtEnd()) {
        const QChar c = Peek();
        if (c == u' ') {
            ++m_pos;
            break;
        }
        if (c == u'=' || c == u'>') {
            break;
        }
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            // Skipped inside a name; before one it ends the (empty) name so
            // that the tag ends at the tab or newline.
            if (name.isEmpty()) {
                break;
            }
            ++m_pos;
            continue;
        }
        if (name.size() < kMaxTokenChars) {
            name += c;
        }
        ++m_pos;
    }
    return name;
}

bool TipMarkupParser::ReadValue(QString& value) {
    // Looks ahead with its own cursor: without a "=" m_pos stays put, so the blanks and the next
    // property remain unread.
    qsizetype look = m_pos;
    while (look < m_text.size() && IsBlank(m_text.at(look))) {
        ++look;
    }
    if (look >= m_text.size() || m_text.at(look) != u'=') {
        return false;
    }
    m_pos = look + 1;
    while (!AtEnd() && IsBlank(Peek())) {
        ++m_pos;
    }
    value.clear();
    while (!AtEnd()) {
        const QChar c = Peek();
        // The terminator stays unread, so a space parts properties and ">" still ends the tag.
        if (c == u' ' || c == u'>') {
            break;
        }
        if (c != u'\t' && c != u'\n' && c != u'\r' && value.size() < kMaxTokenChars) {
            value += c;
        }
        ++m_pos;
    }
    return true;
}

// Each name uses up one of maxCount, even an unknown or repeated one. Neither name nor value means
// the tag's end was reached.
void TipMarkupParser::ReadProperties(TipPicture& picture, int maxCount) {
    for (int k = 0; k < maxCount && !AtEnd(); ++k) {
        const QString name = ReadName().toLower();
        QString value;
        const bool hasValue = ReadValue(value);
        if (name.isEmpty() && !hasValue) {
            break;
        }
        if (name == u"mask") {
            picture.hasMask = true;
            picture.mask = hasValue ? ParseUInt(value) : 0xFF00FFu;
        } else if (name == u"cx") {
            picture.cx = hasValue ? ParseUInt(value) : 0;
        } else if (name == u"cy") {
            picture.cy = hasValue ? ParseUInt(value) : 0;
        }
    }
}

// Consumes the terminator too, so a tab or newline that ends a tag yields no item of its own.
void TipMarkupParser::SkipToEndOfTag() {
    while (!AtEnd()) {
        const QChar c = Peek();
        ++m_pos;
        if (c == u'>' || c == u'\t' || c == u'\n') {
            return;
        }
    }
}

// Starts just after the "<". Value and properties are read before the tag is accepted, and the
// rest is skipped even for an unknown name, so that none of it turns up as text.
void TipMarkupParser::ReadTag(TipItems& items) {
    QString name = ReadName().toLower();
    TipItem item;
    item.kind = TipItem::Kind::Tag;
    if (name.startsWith(u'/')) {
        item.closing = true;
        name.remove(0, 1);
    }
    QString value;
    item.hasValue = ReadValue(value);
    if (item.hasValue) {
        item.value = ParseUInt(value);
        // ParseUInt stops at the percent sign, so "50%" gives the value 50 with this flag set.
        item.percent = value.endsWith(u'%');
    }
    const bool known = LookUpTag(name, item.tag);
    if (known && (item.tag == TipTag::Icon || item.tag == TipTag::Bitmap)) {
        item.picture.kind =
            item.tag == TipTag::Icon ? TipPictureKind::Icon : TipPictureKind::Bitmap;
        item.picture.id = item.value;
        // An icon takes up to two properties, a bitmap up to three.
        ReadProperties(item.picture, item.tag == TipTag::Icon ? 2 : 3);
    }
    SkipToEndOfTag();
    if (known) {
        items.push_back(std::move(item));
    }
}

}  // namespace tipmarkup
